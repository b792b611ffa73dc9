// Wire forms and equality of the account-management messages: teams, access
// lists and API keys, second factors and recovery codes, invitations, team
// models, domains, linked accounts, connectors, tokens, organisations and
// rate-limit requests.
#include "api/schema/message_equality.h"
#include "auth_mgmt/account_mfa.pb.h"
#include "auth_mgmt/account_teams.pb.h"
#include "auth_mgmt/account_user.pb.h"
#include "auth_mgmt/org_accounts.pb.h"
#include "auth_mgmt/org_connectors.pb.h"
#include "auth_mgmt/org_domains.pb.h"
#include "auth_mgmt/org_invitations.pb.h"
#include "auth_mgmt/org_models.pb.h"
#include "auth_mgmt/org_organizations.pb.h"
#include "auth_mgmt/sign_in_requests.pb.h"
#include "tests/api/schema/services/wire_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using zorb::api::messageHash;
using zorb::api::messagesEqual;

// Every row's lambda is called on the spot while the table is built, leaving only strings to
// compare. A tag is the field number times 8 plus the wire type: 0 for varints, 2 for
// length-delimited values, 5 for four-byte values.
TEST(AccountManagementSchema, EncodesOnlyWhatPresenceRulesWrite) {
  const struct {
    const char* what;
    std::string actual;
    const char* expected;
  } cases[] = {
      {"user list of team t1, 25 a page",
       [] {
         // 0A is field 1, length-delimited, followed by length 2 and the letters "t1". 50 is field
         // 10 as a varint, and hex 19 is 25.
         auth_mgmt::ListUsersRequest r;
         r.set_team_id("t1");
         r.set_page_size(25);
         return wire::Hex(r);
       }(),
       "0A 02 74 31 50 19"},
      {"page size 0 is written",
       [] {
         // This page size tracks presence, so a 0 that was set is sent and differs from one that
         // was never set.
         auth_mgmt::ListUsersRequest r;
         r.set_page_size(0);
         return wire::Hex(r);
       }(),
       "50 00"},
      {"all-keys page size 0 is not",
       [] {
         // Here the page size has no presence. Zero is its default and leaves no trace, so a
         // receiver cannot tell it from unset.
         auth_mgmt::ListAllApiKeysRequest r;
         r.set_page_size(0);
         return wire::Hex(r);
       }(),
       ""},
      {"key list: flags around the team id",
       [] {
         auth_mgmt::ListApiKeysRequest r;
         r.set_return_create_user(true);
         r.set_team_id("t");
         r.set_return_modify_user(true);
         return wire::Hex(r);
       }(),
       "08 01 12 01 74 28 01"},
      {"key list filters",
       [] {
         // Strings are never packed: each element repeats the tag 32, which is field 6.
         auth_mgmt::ListApiKeysRequest r;
         r.add_acl_filters("a");
         r.add_acl_filters("b");
         return wire::Hex(r);
       }(),
       "32 01 61 32 01 62"},
      {"qps -1 takes ten bytes",
       [] {
         // A negative number is sign-extended to 64 bits before encoding. Nine bytes carry 63
         // bits, and the tenth, 01, carries the last one.
         auth_mgmt::CreateApiKeyRequest r;
         r.set_qps(-1);
         return wire::Hex(r);
       }(),
       "20 FF FF FF FF FF FF FF FF FF 01"},
      {"tpm 2^40",
       [] {
         auth_mgmt::CreateApiKeyRequest r;
         // The shift is done on an int64_t because 1 << 40 would overflow an int. Each byte
         // carries seven bits from the low end, so five bytes of 80 cover 35 zero bits and the
         // last holds 1 << 5, hex 20.
         r.set_tpm(int64_t{1} << 40);
         return wire::Hex(r);
       }(),
       "30 80 80 80 80 80 20"},
      {"role MEMBER not written, READ_ONLY written",
       [] {
         // MEMBER is the zero value of an enum field without presence, so nothing stands before
         // the bar. A reader therefore takes a missing role as MEMBER.
         auth_mgmt::GetTeamAndRoleResponse a, b;
         a.set_role(auth_mgmt::MEMBER);
         b.set_role(auth_mgmt::READ_ONLY);
         return wire::Hex(a) + "|" + wire::Hex(b);
       }(),
       "|10 02"},
      {"sharing not eligible: paid usage too low",
       [] {
         auth_mgmt::GetTeamDataSharingEligibilityResponse r;
         r.set_status(auth_mgmt::PAID_USAGE_TOO_LOW);
         return wire::Hex(r);
       }(),
       "08 04"},
      {"sign-in methods are packed",
       [] {
         // Packed form writes one tag, the byte length 2 and then both numbers, not a tag for each
         // element.
         auth_mgmt::ExistingEmailSignInMethods m;
         m.add_sign_in_methods(static_cast<prod_auth::SignInMethod>(1));
         m.add_sign_in_methods(static_cast<prod_auth::SignInMethod>(3));
         return wire::Hex(m);
       }(),
       "0A 02 01 03"},
      {"empty security-key challenge",
       [] {
         // Setting a member selects the challenge even when the text is empty, so the tag is still
         // written with length 0.
         auth_mgmt::StartMfaVerificationResponse r;
         r.set_web_authn_challenge("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"authenticator-app challenge",
       [] {
         auth_mgmt::StartMfaVerificationResponse r;
         // Calling the mutable accessor is enough to make the message present; nothing has to be
         // set inside it.
         r.mutable_topt_challenge();
         return wire::Hex(r);
       }(),
       "0A 00"},
      {"empty old password written, empty new one not",
       [] {
         // The two password fields follow different presence rules: the old one can be sent as an
         // explicit empty string, while an empty new one cannot be told from a missing one.
         auth_mgmt::ChangePasswordRequest r;
         r.set_old_clear_text_password("");
         r.set_new_clear_text_password("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"recovery wait 0 is written",
       [] {
         auth_mgmt::GetUseMfaRecoveryCodeRateLimitResponse r;
         r.set_wait_time_seconds(0);
         return wire::Hex(r);
       }(),
       "18 00"},
      {"TOTP device type not written",
       [] {
         // TOTP is the zero value of this enum, so a device of that type encodes like one whose
         // type was never set.
         auth_mgmt::MfaDevice d;
         d.set_device_type(auth_mgmt::TOTP);
         return wire::Hex(d);
       }(),
       ""},
      {"accept with an empty token",
       [] {
         // The token tracks presence in this request but not in the public-info request of the
         // next row, so the same two setters give 12 00 here and nothing there.
         auth_mgmt::AcceptTeamInvitationRequest r;
         r.set_team_id("t");
         r.set_token("");
         return wire::Hex(r);
       }(),
       "0A 01 74 12 00"},
      {"public info with an empty token",
       [] {
         auth_mgmt::GetPublicInviteInfoRequest r;
         r.set_team_id("t");
         r.set_token("");
         return wire::Hex(r);
       }(),
       "0A 01 74"},
      {"invitation role READ_ONLY",
       [] {
         auth_mgmt::UserInvitation i;
         i.set_role(auth_mgmt::READ_ONLY);
         return wire::Hex(i);
       }(),
       "10 02"},
      {"listed invitation: role as text, zero time",
       [] {
         // The role is a string here, unlike the enum in the row before. The time is set last but
         // comes out first, because it is field 4 and the role is field 7.
         auth_mgmt::TeamInvitation i;
         i.set_role("a");
         i.mutable_create_time();
         return wire::Hex(i);
       }(),
       "22 00 3A 01 61"},
      {"embedding rpm 0 written, rps 0 not",
       [] {
         // Only rpm tracks presence. The tag 40 is field 8, and the zero rps disappears.
         auth_mgmt::EmbeddingModel m;
         m.set_rps(0);
         m.set_rpm(0);
         return wire::Hex(m);
       }(),
       "40 00"},
      {"modalities packed",
       [] {
         // TEXT is 1 and AUDIO is 9, packed into field 3.
         auth_mgmt::LanguageModel m;
         m.add_input_modalities(auth_mgmt::TEXT);
         m.add_input_modalities(auth_mgmt::AUDIO);
         return wire::Hex(m);
       }(),
       "1A 02 01 09"},
      {"max prompt length -1",
       [] {
         auth_mgmt::LanguageModel m;
         m.set_max_prompt_length(-1);
         return wire::Hex(m);
       }(),
       "68 FF FF FF FF FF FF FF FF FF 01"},
      {"reasoning set through features",
       [] {
         // Field 17 needs a two-byte tag: 17 * 8 + 2 is 138, which splits into 8A 01. Setting the
         // flag creates the features message, whose two bytes 18 01 are its field 3 set to true.
         auth_mgmt::LanguageModel m;
         m.mutable_features()->set_reasoning(true);
         return wire::Hex(m);
       }(),
       "8A 01 02 18 01"},
      {"empty ic ranges",
       [] {
         auth_mgmt::ListIpRangesForTeamResponse r;
         r.mutable_ip_ranges_ic();
         return wire::Hex(r);
       }(),
       "1A 00"},
      {"empty txt record value",
       [] {
         auth_mgmt::GetDomainResponse r;
         r.set_txt_record_value("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"domain users page size -1 and 0",
       [] {
         // Without presence the -1 takes ten bytes and the 0 takes none, so the string ends at the
         // bar.
         auth_mgmt::ListDomainUsersRequest a, b;
         a.set_page_size(-1);
         b.set_page_size(0);
         return wire::Hex(a) + "|" + wire::Hex(b);
       }(),
       "10 FF FF FF FF FF FF FF FF FF 01|"},
      {"empty turnstile token",
       [] {
         auth_mgmt::AntiAbuseToken t;
         t.set_turnstile_token("");
         return wire::Hex(t);
       }(),
       "0A 00"},
      {"unlink with no method", wire::Hex(auth_mgmt::UnlinkAccountRequest()), ""},
      {"empty credential swap id",
       [] {
         auth_mgmt::LinkAccountResponse r;
         r.set_credential_swap_id("");
         return wire::Hex(r);
       }(),
       "12 00"},
      {"only the user name",
       [] {
         auth_mgmt::SetVaneUserDetailsRequest r;
         r.set_vane_username("u");
         return wire::Hex(r);
       }(),
       "12 01 75"},
      {"migration status 0 is written",
       [] {
         // The value is cast from 0 because the point is the number: even the zero value is
         // written when an enum field tracks presence.
         auth_mgmt::UpdateVaneIntegrationUserStatusRequest r;
         r.set_vane_migration_status(static_cast<auth_mgmt::VaneMigrationStatus>(0));
         return wire::Hex(r);
       }(),
       "08 00"},
      {"token acls before empty ip ranges",
       [] {
         // The setters run in reverse of the field numbers. The output is still name (2), acls (3)
         // and ranges (4), so callers cannot influence the order of known fields.
         auth_mgmt::CreateTeamTokenRequest r;
         r.mutable_ip_ranges();
         r.add_acls("a");
         r.set_name("n");
         return wire::Hex(r);
       }(),
       "12 01 6E 1A 01 61 22 00"},
      {"verdict no", 
       [] {
         // The verdict carries no data of its own; which member is selected is the whole answer,
         // and 12 00 says it is field 2.
         auth_mgmt::CheckIpRangesResponse::WithinIpRange v;
         v.mutable_no();
         return wire::Hex(v);
       }(),
       "12 00"},
      {"-0.0 strength written, +0.0 not",
       [] {
         auth_mgmt::ValidatePasswordResponse r;
         // Whether a float without presence is written depends on its bits, not on comparing it
         // with zero. -0.0 has the sign bit set, giving 00 00 00 80 in little-endian order, while
         // +0.0 is all zeros and is dropped.
         r.set_current_strength(-0.0f);
         r.set_max_strength(0.0f);
         return wire::Hex(r);
       }(),
       "15 00 00 00 80"},
      {"present default address",
       [] {
         auth_mgmt::CheckIpRangesRequest r;
         r.mutable_ip_address();
         return wire::Hex(r);
       }(),
       "0A 00"},
      {"organisation fields in number order",
       [] {
         // Fields 1, 2 and 9 come out in that order although the image was set first. The empty
         // domain is written because it tracks presence; the false flag does not, and vanishes.
         auth_mgmt::Organization o;
         o.set_profile_image("p");
         o.set_domain("");
         o.set_organization_id("o");
         o.set_workos_sso_enabled(false);
         return wire::Hex(o);
       }(),
       "0A 01 6F 12 00 4A 01 70"},
      {"organisation users page size 0 and no token",
       wire::Hex(auth_mgmt::ListOrganizationUsersRequest()), ""},
      {"empty role slug",
       [] {
         auth_mgmt::OrganizationRbacRole r;
         r.set_workos_role_slug("");
         return wire::Hex(r);
       }(),
       "32 00"},
      {"group link with an empty team",
       [] {
         // An empty team is still a link to a team: the present message is written as 12 00 after
         // the group id.
         auth_mgmt::IdpGroupTeam t;
         t.set_group_id("g");
         t.mutable_team();
         return wire::Hex(t);
       }(),
       "0A 01 67 12 00"},
      {"rate-limit increase approved",
       [] {
         auth_mgmt::RequestRateLimitIncreaseResponse r;
         r.set_status(auth_mgmt::REQUEST_RATE_LIMIT_INCREASE_STATUS_APPROVED);
         return wire::Hex(r);
       }(),
       "10 02"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's description says which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Unknown fields are kept but move behind the known ones: 10 05 0A 02 74 31 comes back as 0A 02 74
// 31 10 05. An enum number without a name stays in its field, so 10 07 returns unchanged.
TEST(AccountManagementSchema, DecodingKeepsUnknownFieldsOneofsAndOpenEnums) {
  // Each row gives a description, an instance that fixes the type, the input and the expected
  // encoding. A different oneof member replaces the earlier one, but the same message member twice
  // merges: the first topt payload holds q and u, the second only v, and the result is q and v.
  // Repeated fields accept either packing and are written packed.
  const wire::ReencodeCase cases[] = {
      {"unused field 2 of the user list kept after field 1", auth_mgmt::ListUsersRequest::default_instance(),
       "10 05 0A 02 74 31", "0A 02 74 31 10 05"},
      {"role 7 held", auth_mgmt::GetTeamAndRoleResponse::default_instance(), "10 07", "10 07"},
      {"unpacked sign-in methods read packed", auth_mgmt::ExistingEmailSignInMethods::default_instance(),
       "08 01 08 03", "0A 02 01 03"},
      {"topt then ccr keeps ccr", auth_mgmt::StartMfaDeviceRegistrationResponse::default_instance(),
       "12 00 1A 01 78", "1A 01 78"},
      {"ccr then topt keeps topt", auth_mgmt::StartMfaDeviceRegistrationResponse::default_instance(),
       "1A 01 78 12 00", "12 00"},
      {"topt challenge twice merges", auth_mgmt::StartMfaDeviceRegistrationResponse::default_instance(),
       "12 06 12 01 71 1A 01 75 12 03 1A 01 76", "12 06 12 01 71 1A 01 76"},
      {"device type 7 held", auth_mgmt::MfaDevice::default_instance(), "18 07", "18 07"},
      {"reserved 2 of the resend request kept", auth_mgmt::ResendEmailValidationEmailRequest::default_instance(),
       "10 01", "10 01"},
      {"three devices in order", auth_mgmt::ListMfaDevicesResponse::default_instance(),
       "0A 03 0A 01 63 0A 03 0A 01 61 0A 03 0A 01 62", "0A 03 0A 01 63 0A 03 0A 01 61 0A 03 0A 01 62"},
      {"reserved 3 of the invitation request kept", auth_mgmt::InviteUsersToTeamRequest::default_instance(),
       "18 01 12 00 0A 01 74", "0A 01 74 12 00 18 01"},
      {"unassigned 3 of a listed invitation kept after 10", auth_mgmt::TeamInvitation::default_instance(),
       "18 01 52 00", "52 00 18 01"},
      {"failure reason 7 held", auth_mgmt::FailedInvite::default_instance(), "10 07", "10 07"},
      {"unpacked modalities read packed", auth_mgmt::LanguageModel::default_instance(), "18 01 18 09",
       "1A 02 01 09"},
      {"modality 5 held", auth_mgmt::LanguageModel::default_instance(), "1A 01 05", "1A 01 05"},
      {"range field 1 kept", auth_mgmt::ListIpRangesForTeamResponse::default_instance(), "0A 00", "0A 00"},
      {"domain status 7 held", auth_mgmt::Domain::default_instance(), "30 07", "30 07"},
      {"email then google keeps google", auth_mgmt::LinkedAccount::default_instance(), "0A 00 12 03 0A 01 61",
       "12 03 0A 01 61"},
      {"google twice merges", auth_mgmt::LinkedAccount::default_instance(), "12 03 0A 01 61 12 00",
       "12 03 0A 01 61"},
      {"reserved 3 of link credentials kept", auth_mgmt::LinkAccountRequest::Credentials::default_instance(),
       "0A 00 1A 01 78", "0A 00 1A 01 78"},
      {"interleaved tokens and owners", auth_mgmt::ListTeamTokensResponse::default_instance(),
       "0A 00 12 00 0A 00", "0A 00 0A 00 12 00"},
      {"yes then no keeps no", auth_mgmt::CheckIpRangesResponse::WithinIpRange::default_instance(), "0A 00 12 00",
       "12 00"},
      {"reserved 1 of password validation kept", auth_mgmt::ValidatePasswordRequest::default_instance(),
       "0A 01 78 12 01 67", "12 01 67 0A 01 78"},
      {"status 4 held", auth_mgmt::RequestRateLimitIncreaseResponse::default_instance(), "10 04", "10 04"},
      {"truncated oneof payload fails", auth_mgmt::LinkedAccount::default_instance(), "12 05 0A 01",
       "decode failed"},
  };
  // Failure is part of the table too: 12 05 announces five bytes but only two follow, and the
  // expected text for that row is "decode failed" instead of hex.
  wire::ExpectReencodes(cases);
}

TEST(AccountManagementSchema, PresenceReadsBackAndDefaultsStayAbsent) {
  auto member = wire::Decode<auth_mgmt::TeamMember>("");
  EXPECT_FALSE(member->has_user());
  // Reading an absent message gives a shared default instance and must not create one, which is
  // why presence is checked again afterwards.
  EXPECT_EQ(member->user().ByteSizeLong(), 0u);
  EXPECT_FALSE(member->has_user());

  // 12 00 is an explicit empty token, and without those two bytes the token is absent. Both read
  // as "", so only has_token tells them apart.
  auto accept = wire::Decode<auth_mgmt::AcceptTeamInvitationRequest>("0A 01 74 12 00");
  EXPECT_TRUE(accept->has_token());
  EXPECT_FALSE(wire::Decode<auth_mgmt::AcceptTeamInvitationRequest>("0A 01 74")->has_token());

  auth_mgmt::LanguageModel model;
  EXPECT_FALSE(model.features().reasoning());
  EXPECT_FALSE(model.has_features());

  auth_mgmt::StartMfaDeviceRegistrationResponse registration;
  registration.set_ccr_json("{}");
  // Asking for the member that is not selected yields its default and must leave the selected one
  // alone, so the case is checked after the read.
  EXPECT_EQ(registration.topt_challenge().otp_secret_b32(), "");
  EXPECT_EQ(registration.challenge_case(), auth_mgmt::StartMfaDeviceRegistrationResponse::kCcrJson);

  auth_mgmt::GetDomainResponse original;
  original.mutable_settings()->set_domain("d");
  auth_mgmt::GetDomainResponse copy = original;
  // Clearing the copy's settings must not reach the original, so a copy has to own its nested
  // messages.
  copy.clear_settings();
  EXPECT_TRUE(original.has_settings());

  auto status = wire::Decode<auth_mgmt::RequestRateLimitIncreaseResponse>("");
  // INVALID is the zero value, so an empty response reads as INVALID and not as some successful
  // state.
  EXPECT_EQ(status->status(), auth_mgmt::REQUEST_RATE_LIMIT_INCREASE_STATUS_INVALID);
}

TEST(AccountManagementSchema, EqualityFollowsPresenceOrderAndCanonicalText) {
  auth_mgmt::EmbeddingModel without_rpm, zero_rpm;
  zero_rpm.set_rpm(0);
  EXPECT_FALSE(messagesEqual(without_rpm, zero_rpm));

  auth_mgmt::ValidatePasswordResponse nan;
  nan.set_current_strength(std::numeric_limits<float>::quiet_NaN());
  // The copy has the same bits, yet NaN never equals NaN, so the messages differ.
  auth_mgmt::ValidatePasswordResponse nan_copy = nan;
  EXPECT_FALSE(messagesEqual(nan, nan_copy));
  auth_mgmt::ValidatePasswordResponse plus_zero, minus_zero;
  plus_zero.set_max_strength(0.0f);
  minus_zero.set_max_strength(-0.0f);
  EXPECT_TRUE(messagesEqual(plus_zero, minus_zero));

  using Verdict = auth_mgmt::CheckIpRangesResponse::WithinIpRange;
  // Both members are empty messages, so yes and no have identical payloads and only the selected
  // case separates them. Two verdicts with nothing selected are equal.
  Verdict none_a, none_b, yes_a, yes_b, no;
  yes_a.mutable_yes();
  yes_b.mutable_yes();
  no.mutable_no();
  EXPECT_TRUE(messagesEqual(none_a, none_b));
  EXPECT_TRUE(messagesEqual(yes_a, yes_b));
  EXPECT_FALSE(messagesEqual(yes_a, no));

  auth_mgmt::CheckApiKeyPropagationResponse map_a, map_b, map_c;
  (*map_a.mutable_ic_propagation())["x"] = true;
  (*map_a.mutable_ic_propagation())["y"] = false;
  (*map_b.mutable_ic_propagation())["y"] = false;
  (*map_b.mutable_ic_propagation())["x"] = true;
  // map_c starts as a copy of map_b and gains one entry, so it differs from map_a only by having
  // more. A comparison that merely looked up map_a's entries in the other map would miss that.
  map_c = map_b;
  (*map_c.mutable_ic_propagation())["z"] = true;
  EXPECT_TRUE(messagesEqual(map_a, map_b));
  EXPECT_EQ(messageHash(map_a), messageHash(map_b));
  EXPECT_FALSE(messagesEqual(map_a, map_c));

  // Lists, unlike maps, keep their order as part of the value.
  auth_mgmt::EmbeddingModel aliases_ab, aliases_ba;
  aliases_ab.add_aliases("a");
  aliases_ab.add_aliases("b");
  aliases_ba.add_aliases("b");
  aliases_ba.add_aliases("a");
  EXPECT_FALSE(messagesEqual(aliases_ab, aliases_ba));

  // F8 01 is the tag 248, field 31 as a varint, and 80 02 is 256, field 32. Both messages hold the
  // same two unknown fields in opposite order, and that order counts.
  auto unknown_12 = wire::Decode<auth_mgmt::Domain>("F8 01 01 80 02 02");
  auto unknown_21 = wire::Decode<auth_mgmt::Domain>("80 02 02 F8 01 01");
  ASSERT_TRUE(unknown_12 && unknown_21);
  EXPECT_FALSE(messagesEqual(*unknown_12, *unknown_21));

  auth_mgmt::Organization precomposed, decomposed;
  precomposed.set_name("Caf\xC3\xA9");
  decomposed.set_name("Cafe\xCC\x81");
  EXPECT_TRUE(messagesEqual(precomposed, decomposed));
  EXPECT_EQ(messageHash(precomposed), messageHash(decomposed));
  // The same two spellings as above, stored in a bytes field, are compared byte by byte and
  // differ.
  auth_mgmt::UpdateOrganizationImageRequest bytes_a, bytes_b;
  bytes_a.set_organization_image("\xC3\xA9");
  bytes_b.set_organization_image("e\xCC\x81");
  EXPECT_FALSE(messagesEqual(bytes_a, bytes_b));

  auth_mgmt::Domain success, unrecognised_two;
  success.set_status(auth_mgmt::Domain::VERIFICATION_STATUS_SUCCESS);
  // 30 02 is field 6 with the number 2, which is also the number of SUCCESS. Enums are compared by
  // number, so it does not matter whether the value came from a constant or from the wire.
  unrecognised_two = *wire::Decode<auth_mgmt::Domain>("30 02");
  EXPECT_TRUE(messagesEqual(success, unrecognised_two));

  auto plain = wire::Decode<auth_mgmt::LanguageModel>("0A 01 6D");
  // 98 06 is the tag 792, which is field 99 as a varint. One unknown field is enough to make
  // otherwise equal messages differ.
  auto with_unknown = wire::Decode<auth_mgmt::LanguageModel>("0A 01 6D 98 06 01");
  ASSERT_TRUE(plain && with_unknown);
  EXPECT_FALSE(messagesEqual(*plain, *with_unknown));
  EXPECT_TRUE(messagesEqual(*plain, *wire::Decode<auth_mgmt::LanguageModel>("0A 01 6D")));
}

TEST(AccountManagementSchema, JsonNamesAndWidths) {
  auth_mgmt::CreateApiKeyRequest key;
  key.set_qps(1);
  key.set_tpm(2);
  // The quoted "2" shows that tpm is a 64-bit field, while qps is narrower and stays a plain
  // number.
  EXPECT_EQ(wire::Json(key), R"({"qps":1,"tpm":"2"})");
  auth_mgmt::ListIpRangesForTeamResponse ranges;
  ranges.mutable_ip_ranges_mc();
  EXPECT_EQ(wire::Json(ranges), R"({"ipRangesMc":{}})");
  // Both members are empty objects, yet each one selects a case, so naming two of them is an error
  // rather than the last one winning as in the binary form.
  EXPECT_FALSE(wire::FromJson<auth_mgmt::LinkedAccount>(R"({"emailPassword":{},"googleOauth2":{}})"));
  // Reading accepts the schema's own snake_case name, but writing gives back the camelCase one.
  auto device = wire::FromJson<auth_mgmt::DeleteMfaDeviceRequest>(R"({"multi_factor_device_id":"d"})");
  ASSERT_TRUE(device);
  EXPECT_EQ(wire::Json(*device), R"({"multiFactorDeviceId":"d"})");
}

}  // namespace

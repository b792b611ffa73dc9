// Wire forms of the models, rate-limits, user-selector and model
// configuration messages: presence, open enumerations, unknown fields, number
// widths and JSON names.
#include "model_config/model_config.pb.h"
#include "tests/api/schema/services/wire_test_support.h"
#include "user_selector/user_selector.pb.h"
#include "zorb_api/models.pb.h"
#include "zorb_api/rate_limits.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using model_config::ModelMode;

// Pins how the models, rate-limit, selector and model configuration messages look on the wire and
// in JSON. Two table tests cover setter-to-hex encoding and decoding followed by encoding, and the
// others cover presence after decoding, the enumeration descriptors, JSON names and the uint64
// range. The central distinction is between fields with presence, written even when set to zero,
// and plain fields, left out at their zero value. Changing a field's number, type or presence
// changes the expected hex of the rows that use it.
TEST(ModelsSchema, EncodesOnlyWhatPresenceRulesWrite) {
  const struct {
    const char* what;
    std::string actual;
    const char* expected;
  } cases[] = {
      {"all-default models response", wire::Hex(zorb_api::GetModelsResponse()), ""},
      {"request as the app sends it", wire::Hex(zorb_api::GetModelsRequest()), ""},
      {"model_mode set to UNKNOWN is written",
       [] {
         zorb_api::ModelDescription d;
         d.set_model_mode(model_config::MODEL_MODE_UNKNOWN);
         return wire::Hex(d);
       }(),
       "30 00"},
      {"empty mode_description written, empty mode_name not",
       [] {
         // Two neighbouring strings with different rules: the description has presence and gives
         // "3A 00", while the empty name is indistinguishable from unset and gives nothing.
         zorb_api::ModelDescription d;
         d.set_mode_description("");
         d.set_mode_name("");
         return wire::Hex(d);
       }(),
       "3A 00"},
      {"anonymous default mode is plain",
       [] {
         // The same enumeration value that is written for model_mode above vanishes here, since
         // this field is plain. What remains is the model name "m" in field 5.
         zorb_api::GetModelsResponse r;
         r.set_default_anon_mode(model_config::MODEL_MODE_UNKNOWN);
         r.set_default_anon_model("m");
         return wire::Hex(r);
       }(),
       "2A 01 6D"},
      {"rate-limits request of kind DEFAULT", wire::Hex(zorb_api::GetRateLimitsRequest()), ""},
      {"rate-limits request of kind REASONING",
       [] {
         zorb_api::GetRateLimitsRequest r;
         r.set_request_kind(zorb_api::REASONING);
         return wire::Hex(r);
       }(),
       "08 01"},
      {"optional counters set to 0 are written",
       [] {
         zorb_api::GetRateLimitsResponse r;
         r.set_wait_time_seconds(0);
         r.set_remaining_tokens(0);
         r.set_total_tokens(0);
         return wire::Hex(r);
       }(),
       "18 00 28 00 30 00"},
      {"negative int32 takes ten bytes",
       [] {
         // An int32 is sign-extended to 64 bits before it is written as a varint, so -1 costs ten
         // bytes after the tag, not five.
         zorb_api::GetRateLimitsResponse r;
         r.set_remaining_queries(-1);
         return wire::Hex(r);
       }(),
       "10 FF FF FF FF FF FF FF FF FF 01"},
      {"empty effort limits message is written",
       [] {
         zorb_api::GetRateLimitsResponse r;
         r.mutable_low_effort_rate_limits();
         return wire::Hex(r);
       }(),
       "3A 00"},
      {"new selector", wire::Hex(user_selector::UserSelector()), ""},
      {"fraction is a 32-bit float",
       [] {
         // Tag 15 is field 2 with wire type 5, four fixed bytes. 0.25f has the bit pattern
         // 3E800000, stored lowest byte first as 00 00 80 3E. A double would take wire type 1 and
         // eight bytes.
         user_selector::UserSelector s;
         s.set_fraction(0.25f);
         return wire::Hex(s);
       }(),
       "15 00 00 80 3E"},
      {"rollout 0, anyone false and empty acl are written",
       [] {
         // The setters run in a different order from the output, which follows field numbers: acl
         // in field 1, anyone in field 8, rollout in field 12 as four zero bytes.
         user_selector::UserSelector s;
         s.set_rollout(0);
         s.set_anyone(false);
         s.set_acl("");
         return wire::Hex(s);
       }(),
       "0A 00 40 00 65 00 00 00 00"},
      {"duplicate emails kept in order",
       [] {
         // A repeated field is a list, not a set: each add appends an entry with its own tag, and
         // equal values are not folded together.
         user_selector::UserSelector s;
         s.add_emails("a");
         s.add_emails("a");
         return wire::Hex(s);
       }(),
       "1A 01 61 1A 01 61"},
      {"empty config", wire::Hex(model_config::Config()), ""},
      {"disable_all_mongo false is written",
       [] {
         // Field 25 gives 25 * 8 = 200, which is above 127 and so takes a two-byte tag, C8 01.
         model_config::Config c;
         c.set_disable_all_mongo(false);
         return wire::Hex(c);
       }(),
       "C8 01 00"},
      {"+0.0 fraction not written, -0.0 written",
       [] {
         // The zero test for a plain double looks at the bits, not at numeric equality. +0.0 has
         // no bits set and is skipped. -0.0 has the sign bit set, so it is written as eight bytes,
         // the last being 80, behind the two-byte tag of field 18.
         model_config::Config c;
         c.set_voice_chat_route_to_lap7_fraction(0.0);
         c.set_voice_chat_route_to_lap5_fraction(-0.0);
         return wire::Hex(c);
       }(),
       "91 01 00 00 00 00 00 00 00 80"},
      {"empty models_config is written",
       [] {
         model_config::Config c;
         c.mutable_models_config();
         return wire::Hex(c);
       }(),
       "0A 00"},
      {"all-default per-model record", wire::Hex(model_config::ModelConfig()), ""},
      {"per-model record presence",
       [] {
         // Four setters but three fields in the output: the empty bucket and the empty
         // availability message are both written, while just one of the two varint fields set to
         // zero appears, as 38 00.
         model_config::ModelConfig m;
         m.set_model_mode(model_config::MODEL_MODE_UNKNOWN);
         m.set_rate_limit_bucket("");
         m.set_requires_acl(false);
         m.mutable_availability();
         return wire::Hex(m);
       }(),
       "22 00 38 00 4A 00"},
      {"rate limit with tokens 0 and queries 0",
       [] {
         // Both counters are set to 0, yet only tokens has presence and shows up, as "18 00".
         // PresenceSurvivesDecoding reads the same two bytes back.
         model_config::RateLimit r;
         r.set_queries(0);
         r.set_tokens(0);
         return wire::Hex(r);
       }(),
       "18 00"},
      {"empty default rate limit is written",
       [] {
         model_config::RateLimits r;
         // The accessor ends in an underscore because the field is called default, a C++ keyword,
         // and the generator appends one to such names.
         r.mutable_default_();
         return wire::Hex(r);
       }(),
       "0A 00"},
      {"only plumbexer set",
       [] {
         model_config::ModelRateLimits r;
         r.mutable_plumbexer();
         return wire::Hex(r);
       }(),
       "22 00"},
  };
  // The actual hex is a std::string, so this compares contents with the expected literal, not
  // pointers. A failing row is named and the rest still run.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(ModelsSchema, DecodingKeepsUnknownFieldsAndUnrecognisedEnumValues) {
  // Some rows traced: limits "3A 02 08 01" and "3A 02 18 02" merge into one message of 4 bytes,
  // whereas a scalar read twice keeps the last value. Two map entries with key "en" end as one,
  // the later. The failing rows break off in different places: 0A 05 announces five bytes and one
  // follows, 08 FF ends with the continuation bit set, and in the last row the outer length fits
  // but the inner one runs past it.
  const wire::ReencodeCase cases[] = {
      {"mode 9 held and written back", zorb_api::ModelDescription::default_instance(), "30 09", "30 09"},
      {"unknown field written after the known ones", zorb_api::GetModelsResponse::default_instance(),
       "48 05 2A 01 6D", "2A 01 6D 48 05"},
      {"known fields rewritten in ascending order", zorb_api::ModelDescription::default_instance(),
       "1A 01 69 0A 01 6E", "0A 01 6E 1A 01 69"},
      {"request kind 7 held", zorb_api::GetRateLimitsRequest::default_instance(), "08 07", "08 07"},
      {"scalar read twice keeps the last", zorb_api::GetRateLimitsRequest::default_instance(),
       "12 01 61 12 01 62", "12 01 62"},
      {"second message field is merged", zorb_api::GetRateLimitsResponse::default_instance(),
       "3A 02 08 01 3A 02 18 02", "3A 04 08 01 18 02"},
      {"selector unknown field kept", user_selector::UserSelector::default_instance(), "48 01 40 01",
       "40 01 48 01"},
      {"per-model record field 11 after field 10", model_config::ModelConfig::default_instance(),
       "58 01 52 00", "52 00 58 01"},
      {"map entry with a repeated key keeps the later value", model_config::ModelConfig::default_instance(),
       "0A 06 0A 02 65 6E 12 00 0A 09 0A 02 65 6E 12 03 0A 01 78", "0A 09 0A 02 65 6E 12 03 0A 01 78"},
      {"three overrides keep their order", model_config::RateLimits::default_instance(),
       "12 02 12 00 12 04 0A 02 08 01 12 00", "12 02 12 00 12 04 0A 02 08 01 12 00"},
      {"truncated field fails", zorb_api::ModelDescription::default_instance(), "0A 05 61", "decode failed"},
      {"truncated varint fails", zorb_api::GetRateLimitsRequest::default_instance(), "08 FF", "decode failed"},
      {"length past the end of a nested message fails", zorb_api::GetModelsResponse::default_instance(),
       "0A 03 0A 05 61", "decode failed"},
  };
  // Rows that must fail go through the same comparison, because Reencode returns the text "decode
  // failed" in place of hex.
  wire::ExpectReencodes(cases);
}

TEST(ModelsSchema, PresenceSurvivesDecoding) {
  auto described = wire::Decode<zorb_api::ModelDescription>("30 00 3A 00");
  ASSERT_TRUE(described);
  EXPECT_TRUE(described->has_model_mode());
  // The value read equals that of an unset field, so has_model_mode() is what separates an
  // explicit UNKNOWN from a missing mode.
  EXPECT_EQ(described->model_mode(), model_config::MODEL_MODE_UNKNOWN);
  EXPECT_TRUE(described->has_mode_description());

  auto mode9 = wire::Decode<zorb_api::ModelDescription>("30 09");
  ASSERT_TRUE(mode9);
  // The enumeration is open: an unlisted number stays in the field instead of being dropped or
  // turned into 0. Code that switches on the mode has to expect such values, and ModelMode_IsValid
  // tells them apart.
  EXPECT_EQ(static_cast<int>(mode9->model_mode()), 9);
  EXPECT_FALSE(model_config::ModelMode_IsValid(mode9->model_mode()));

  auto none = wire::Decode<zorb_api::ModelDescription>("");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_model_mode());
  EXPECT_FALSE(none->has_mode_description());

  auto limit = wire::Decode<model_config::RateLimit>("18 00");
  ASSERT_TRUE(limit);
  EXPECT_TRUE(limit->has_tokens());
  // Dereferenced without a check, as zero bytes parse into an all-default message.
  EXPECT_FALSE(wire::Decode<model_config::RateLimit>("")->has_tokens());

  auto selector = wire::Decode<user_selector::UserSelector>("40 00");
  ASSERT_TRUE(selector);
  EXPECT_TRUE(selector->has_anyone());
  EXPECT_FALSE(selector->anyone());
  // An explicit false must survive encoding too: this selector gives "40 00", a new one gives
  // nothing.
  EXPECT_NE(wire::Hex(*selector), wire::Hex(user_selector::UserSelector()));
}

TEST(ModelsSchema, ModelModeListsItsSixValuesInOrder) {
  const auto* e = model_config::ModelMode_descriptor();
  // Fatal on a mismatch, since value(i) below takes a position that has to be within the count.
  ASSERT_EQ(e->value_count(), 6);
  EXPECT_EQ(e->value(0)->name(), "MODEL_MODE_UNKNOWN");
  EXPECT_EQ(e->value(4)->name(), "MODEL_MODE_BRONTAL");
  // value(4) picks by position in the declaration, while number() is what goes on the wire.
  // Checking both catches a reordering as well as a renumbering.
  EXPECT_EQ(e->value(4)->number(), 4);
  EXPECT_EQ(e->value(5)->name(), "MODEL_MODE_ZORB_4_MINI_THINKING");
  const auto* kinds = zorb_api::RequestKind_descriptor();
  ASSERT_EQ(kinds->value_count(), 4);
  EXPECT_EQ(kinds->value(3)->name(), "PLUMBEXER");
}

TEST(ModelsSchema, JsonUsesCamelNamesAndAcceptsProtoNames) {
  zorb_api::ModelDescription d;
  d.set_model_id("grok");
  d.set_model_mode(model_config::MODEL_MODE_BRONTAL);
  EXPECT_EQ(wire::Json(d), R"({"modelId":"grok","modelMode":"MODEL_MODE_BRONTAL"})");

  auto by_proto_name = wire::FromJson<zorb_api::ModelDescription>(R"({"model_id":"grok","badge_text":"b"})");
  auto by_json_name = wire::FromJson<zorb_api::ModelDescription>(R"({"modelId":"grok","badgeText":"b"})");
  ASSERT_TRUE(by_proto_name && by_json_name);
  // Comparing encodings covers both fields at once and shows that the two spellings fill the same
  // message.
  EXPECT_EQ(wire::Hex(*by_proto_name), wire::Hex(*by_json_name));

  auto unrecognised = wire::Decode<zorb_api::ModelDescription>("30 09");
  // With no name to print for 9, the JSON writer falls back to the bare number, so the value isn't
  // lost in JSON either.
  EXPECT_EQ(wire::Json(*unrecognised), R"({"modelMode":9})");

  // Names with digits are where the camel form is least obvious: the underscore before 4 simply
  // disappears and the one after it raises the q, so max_zorb_4_queries becomes maxZorb4Queries.
  auto cap_camel = wire::FromJson<model_config::Zorb4UsageCap>(R"({"maxZorb4Queries":3})");
  auto cap_proto = wire::FromJson<model_config::Zorb4UsageCap>(R"({"max_zorb_4_queries":3})");
  ASSERT_TRUE(cap_camel && cap_proto);
  EXPECT_EQ(cap_camel->max_zorb_4_queries(), 3u);
  EXPECT_EQ(wire::Json(*cap_proto), R"({"maxZorb4Queries":3})");

  auto selector = wire::FromJson<user_selector::UserSelector>(R"({"email_domains":["x.org"]})");
  ASSERT_TRUE(selector);
  EXPECT_EQ(wire::Json(*selector), R"({"emailDomains":["x.org"]})");

  model_config::Config config;
  config.set_voice_chat_route_to_lap7_fraction(0.5);
  EXPECT_EQ(wire::Json(config), R"({"voiceChatRouteToLap7Fraction":0.5})");
  model_config::ModelConfig record;
  record.mutable_zorb_4_usage_cap();
  record.add_visible_when_unavailable();
  // Present but empty messages are printed as {}, both as a single field and as an element of a
  // list. The keys again don't follow the order of the setters.
  EXPECT_EQ(wire::Json(record), R"({"visibleWhenUnavailable":[{}],"zorb4UsageCap":{}})");
  auto unavailable = wire::FromJson<model_config::ModelConfig>(R"({"visible_when_unavailable":[{}]})");
  ASSERT_TRUE(unavailable);
  EXPECT_EQ(unavailable->visible_when_unavailable_size(), 1);

  // Input cut off after the colon is a syntax error, which FromJson reports as nullopt.
  EXPECT_FALSE(wire::FromJson<zorb_api::ModelDescription>(R"({"modelId":)"));
}

TEST(ModelsSchema, LargestUint64SurvivesBinaryAndJson) {
  model_config::RateLimit r;
  // 2^64 - 1 has all 64 bits set, so a signed or floating-point step on the way would change it.
  r.set_queries(std::numeric_limits<uint64_t>::max());
  auto back = wire::Decode<model_config::RateLimit>(wire::Hex(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->queries(), std::numeric_limits<uint64_t>::max());
  // JSON carries 64-bit integers as strings, since many readers hold numbers as doubles, which are
  // exact just up to 2^53.
  EXPECT_EQ(wire::Json(r), R"({"queries":"18446744073709551615"})");
  auto from_json = wire::FromJson<model_config::RateLimit>(R"({"queries":"18446744073709551615"})");
  ASSERT_TRUE(from_json);
  EXPECT_EQ(from_json->queries(), std::numeric_limits<uint64_t>::max());
  // Out-of-range and fractional numbers are refused outright, not wrapped or rounded: -1 doesn't
  // become 2^64 - 1, and 1.5 doesn't become 1 or 2.
  EXPECT_FALSE(wire::FromJson<model_config::RateLimit>(R"({"queries":-1})"));
  EXPECT_FALSE(wire::FromJson<model_config::RateLimit>(R"({"tokens":1.5})"));
}

}  // namespace

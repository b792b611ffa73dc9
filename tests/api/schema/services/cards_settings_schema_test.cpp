// Wire forms of the finance, user-settings, tool-permission, team template
// and short response messages.
#include "tests/api/schema/services/wire_test_support.h"
#include "zorb_api/finance.pb.h"
#include "zorb_api/settings.pb.h"
#include "zorb_api/short_response.pb.h"
#include "zorb_api/team_settings.pb.h"
#include "zorb_api/team_templates.pb.h"
#include "zorb_api/tools.pb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each row builds its message inside a lambda called on the spot, so every actual string exists
// before the loop compares it. Fields that track presence are written once set, even to their
// default, while plain scalar fields disappear at zero, false or empty. An empty expected string
// therefore means that no bytes at all came out.
TEST(CardsSettingsSchema, EncodesOnlyWhatPresenceRulesWrite) {
  const struct {
    const char* what;
    std::string actual;
    const char* expected;
  } cases[] = {
      {"empty user settings", wire::Hex(zorb_api::UserSettings()), ""},
      {"exclude_from_training false is written",
       [] {
         // The tag byte 08 is field 1 shifted left by three with wire type 0, and 00 is the value
         // false. Without presence tracking the encoding would be empty.
         zorb_api::SetUserSettingsRequest r;
         r.set_exclude_from_training(false);
         return wire::Hex(r);
       }(),
       "08 00"},
      {"preferences holding null is written",
       [] {
         zorb_api::UserSettings s;
         // Null is a member of the oneof inside Value, so it is written although its number is 0.
         // The outer 12 02 opens field 2 with two bytes, and 08 00 is the null itself.
         s.mutable_preferences()->set_null_value(google::protobuf::NULL_VALUE);
         return wire::Hex(s);
       }(),
       "12 02 08 00"},
      {"token request with device type IOS",
       [] {
         zorb_api::AddMobileDeviceNotificationTokenRequest r;
         r.set_device_type(zorb_api::AddMobileDeviceNotificationTokenRequest::IOS);
         return wire::Hex(r);
       }(),
       "10 01"},
      {"general feedback not written, child safety written",
       [] {
         zorb_api::UserIssueReportRequest a, b;
         // This enumerator is the zero value of a field without presence, so nothing appears
         // before the bar. The bar keeps the two encodings apart in one string.
         a.set_feedback_type(zorb_api::general_feedback);
         b.set_feedback_type(zorb_api::child_safety);
         return wire::Hex(a) + "|" + wire::Hex(b);
       }(),
       "|20 02"},
      {"empty args written",
       [] {
         zorb_api::ToolDefinition d;
         d.set_args("");
         return wire::Hex(d);
       }(),
       "12 00"},
      {"default definition written",
       [] {
         zorb_api::ToolWithScope t;
         // The zero scope is dropped, and calling mutable_definition alone marks the submessage as
         // present, giving a tag with length 0.
         t.set_scope(zorb_api::TOOL_PERMISSION_SCOPE_UNSPECIFIED);
         t.mutable_definition();
         return wire::Hex(t);
       }(),
       "12 00"},
      {"default template written",
       [] {
         zorb_api::UpdateTemplateRequest r;
         r.mutable_template_();
         return wire::Hex(r);
       }(),
       "12 00"},
      {"empty page token written; false and 0 not",
       [] {
         zorb_api::ListTemplatesRequest r;
         // Only the token tracks presence, so the three setters leave one field behind.
         r.set_page_token("");
         r.set_shared_with_me(false);
         r.set_page_size(0);
         return wire::Hex(r);
       }(),
       "12 00"},
      {"retention 0 is written",
       [] {
         zorb_api::TeamSettings s;
         s.set_conversations_retention_period_days(0);
         return wire::Hex(s);
       }(),
       "08 00"},
      {"default new settings",
       [] {
         zorb_api::UpdateTeamSettingsRequest r;
         // The mutable accessor is called for its side effect of creating the submessage. The
         // untouched request after the bar shows the difference: it encodes to nothing.
         r.mutable_new_settings();
         return wire::Hex(r) + "|" + wire::Hex(zorb_api::UpdateTeamSettingsRequest());
       }(),
       "0A 00|"},
      {"public share false and zero share links",
       [] {
         zorb_api::TeamPublicSettings p;
         p.set_allow_public_share(false);
         zorb_api::TopUser u;
         u.set_share_link_count(0);
         return wire::Hex(p) + "|" + wire::Hex(u);
       }(),
       "|"},
      {"short response positions",
       [] {
         zorb_api::ShortResponse r;
         // Set first but written last: output follows field numbers, not setter order. 70 is 14
         // shifted left by three with wire type 0, so the position is field 14, behind fields 5
         // and 12.
         r.set_selected_file_text_content_start_position(0);
         r.set_parent_response_id("");
         r.mutable_create_time();
         return wire::Hex(r);
       }(),
       "2A 00 62 00 70 00"},
      {"optional overview fields at their defaults are written",
       [] {
         zorb_api::StockOverview o;
         o.set_icon_url("");
         o.set_weighted_shares_outstanding(0);
         return wire::Hex(o);
       }(),
       "1A 00 40 00"},
      {"-0.0 value written, +0.0 not",
       [] {
         zorb_api::FinancialValue a, b;
         // The zero test looks at the bits of the double, not at numeric equality. Negative zero
         // has its sign bit set and is written, with the 80 last because the eight bytes are
         // little-endian.
         a.set_value(-0.0);
         b.set_value(0.0);
         return wire::Hex(a) + "|" + wire::Hex(b);
       }(),
       "09 00 00 00 00 00 00 00 80|"},
      {"negative chart key",
       [] {
         // Indexing the map with -1 inserts an entry with a default value. The entry is 13 bytes
         // (0D): the key tag, ten bytes for the sign-extended key, and 12 00 for the empty value,
         // which a map entry writes even at its default.
         zorb_api::GetStockChartDataResponse r;
         (*r.mutable_chart_data())[-1];
         return wire::Hex(r);
       }(),
       "12 0D 08 FF FF FF FF FF FF FF FF FF 01 12 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Known fields come back in field-number order, followed by the unknown ones. In the stats row,
// field 4 arrives between 3 and 5 but leaves after 5. Enum numbers without a name must survive as
// well.
TEST(CardsSettingsSchema, DecodingKeepsUnknownFieldsAndUnrecognisedEnumValues) {
  // A row holds a label, a default instance that selects the message type, the input bytes and the
  // expected bytes. Tags above field 15 take two bytes: 98 01 is 152, or field 19 as a varint, and
  // 92 01 is 146, or field 18 with a length.
  const wire::ReencodeCase cases[] = {
      {"device type 7 held", zorb_api::AddMobileDeviceNotificationTokenRequest::default_instance(), "10 07", "10 07"},
      {"feedback type 7 held", zorb_api::UserIssueReportRequest::default_instance(), "20 07", "20 07"},
      {"scope 5 held", zorb_api::ToolWithScope::default_instance(), "08 05", "08 05"},
      {"order_by 7 held", zorb_api::ListTemplatesRequest::default_instance(), "20 07", "20 07"},
      {"unknown field after the settings", zorb_api::UserSettings::default_instance(), "38 01 20 01", "20 01 38 01"},
      {"template field 12 after field 11", zorb_api::Template::default_instance(), "60 01 5A 00", "5A 00 60 01"},
      {"three permissions in order", zorb_api::ListPermissionsResponse::default_instance(),
       "0A 03 0A 01 63 0A 03 0A 01 61 0A 03 0A 01 62", "0A 03 0A 01 63 0A 03 0A 01 61 0A 03 0A 01 62"},
      {"three image addresses in order", zorb_api::ShortResponse::default_instance(), "32 01 61 32 01 62 32 01 63",
       "32 01 61 32 01 62 32 01 63"},
      {"short response unknown field after field 18", zorb_api::ShortResponse::default_instance(),
       "98 01 01 92 01 01 6D", "92 01 01 6D 98 01 01"},
      {"stats field 4 kept after 5", zorb_api::GetTeamStatsResponse::default_instance(),
       "08 01 10 02 1A 00 20 07 2A 00", "08 01 10 02 1A 00 2A 00 20 07"},
      {"overview field 11 after the known fields", zorb_api::StockOverview::default_instance(), "58 01 0A 01 54",
       "0A 01 54 58 01"},
  };
  wire::ExpectReencodes(cases);
}

TEST(CardsSettingsSchema, PresenceReadsBack) {
  auto settings = wire::Decode<zorb_api::SetUserSettingsRequest>("08 00");
  // A fatal assertion, so a failed decode ends the test before the result is dereferenced.
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->has_exclude_from_training());
  // The value reads as false for both inputs; only the has method tells an explicit false from an
  // absent field.
  EXPECT_FALSE(wire::Decode<zorb_api::SetUserSettingsRequest>("")->has_exclude_from_training());

  auto with_null = wire::Decode<zorb_api::UserSettings>("12 02 08 00");
  ASSERT_TRUE(with_null);
  EXPECT_TRUE(with_null->has_preferences());

  auto entry = wire::Decode<zorb_api::PermissionResponseEntry>("12 00");
  EXPECT_TRUE(entry->has_definition());
  // A present but empty definition must still encode differently from a missing one.
  EXPECT_NE(wire::Hex(*entry), wire::Hex(zorb_api::PermissionResponseEntry()));

  auto retention = wire::Decode<zorb_api::TeamSettings>("08 00");
  EXPECT_TRUE(retention->has_conversations_retention_period_days());
  EXPECT_FALSE(wire::Decode<zorb_api::TeamSettings>("")->has_conversations_retention_period_days());
  auto top = wire::Decode<zorb_api::TopUser>("");
  EXPECT_FALSE(top->has_user());
  // Reading an absent submessage yields its default instance, so no null check is needed, and the
  // size of 0 confirms that it is empty.
  EXPECT_EQ(top->user().ByteSizeLong(), 0u);

  auto response = wire::Decode<zorb_api::GetTemplateResponse>("");
  EXPECT_FALSE(response->has_template_());
  // The same fallback works through two absent levels, template and then creation time.
  EXPECT_EQ(response->template_().create_time().seconds(), 0);

  zorb_api::GetStockMiniSummaryResponse summary;
  // The getter runs before the presence check on purpose: if reading created the submessage, the
  // next two expectations would fail.
  EXPECT_EQ(summary.stock_overview().ticker(), "");
  EXPECT_FALSE(summary.has_stock_overview());
  EXPECT_EQ(wire::Hex(summary), "");
}

TEST(CardsSettingsSchema, JsonKeepsTheServiceNames) {
  zorb_api::UserIssueReportRequest report;
  // Generated C++ accessors use the lowercased field name, while the JSON key keeps the inner
  // capitals. The enum is printed by name, not number.
  report.set_reportjsonstring("{}");
  report.set_feedback_type(zorb_api::issue_report);
  EXPECT_EQ(wire::Json(report), R"({"reportJSONString":"{}","feedbackType":"issue_report"})");

  zorb_api::StockOverview overview;
  overview.set_icon_url("i");
  overview.set_logo_url("l");
  EXPECT_EQ(wire::Json(overview), R"({"iconUrl":"i","logoUrl":"l"})");

  zorb_api::GetStockChartDataResponse chart;
  (*chart.mutable_chart_data())[-5].set_open(1.5);
  EXPECT_EQ(wire::Json(chart), R"({"chartData":{"-5":{"open":1.5}}})");

  zorb_api::UserSettings settings;
  // A Value prints as the bare JSON value it holds, without a wrapper object naming the oneof
  // member.
  settings.mutable_preferences()->set_string_value("dark");
  EXPECT_EQ(wire::Json(settings), R"({"preferences":"dark"})");
}

}  // namespace

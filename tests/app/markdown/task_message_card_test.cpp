#include "app/markdown/task_message_card.h"

#include <gtest/gtest.h>

#include <optional>

namespace zorb::markdown {
namespace {

TEST(ZorbTaskMessageCard, DecodesProposalsAndRefusesWrongTypes) {
  struct Case {
    const char* name;
    const char* json;
    std::optional<ZorbTaskMessageCard> expected;  // none: decoding fails
  };
  const Case cases[] = {
      {"empty object", "{}", ZorbTaskMessageCard{}},
      {"full proposal",
       R"({"name":"Walk","prompt":"Remind me","cadence":"weekly","time_of_day":"7:30","day_of_week":2,"day_of_month":3,"day_of_year":40})",
       ZorbTaskMessageCard{"Walk", "Remind me", TaskCadence::onceWeekly, "7:30", 2, 3, 40}},
      {"daily", R"({"cadence":"daily"})", ZorbTaskMessageCard{.cadence = TaskCadence::onceDaily}},
      {"weekday", R"({"cadence":"weekday"})", ZorbTaskMessageCard{.cadence = TaskCadence::onceWeekday}},
      {"annually", R"({"cadence":"annually"})", ZorbTaskMessageCard{.cadence = TaskCadence::onceAnnually}},
      {"instant", R"({"cadence":"instant"})", ZorbTaskMessageCard{.cadence = TaskCadence::onceInstant}},
      {"yearly is no raw value", R"({"cadence":"yearly"})", ZorbTaskMessageCard{}},
      {"weekdays is no raw value", R"({"cadence":"weekdays"})", ZorbTaskMessageCard{}},
      {"letter case differs", R"({"cadence":"Daily"})", ZorbTaskMessageCard{}},
      {"null name and unknown keys", R"({"name":null,"extra":[1]})", ZorbTaskMessageCard{}},
      {"day as text", R"({"day_of_week":"2"})", std::nullopt},
      {"fractional day", R"({"day_of_month":1.5})", std::nullopt},
      {"number as name", R"({"name":3})", std::nullopt},
      {"array body", "[]", std::nullopt},
      {"not JSON", "{nope", std::nullopt},
  };
  for (const Case& c : cases) {
    auto card = ZorbTaskMessageCard::decode(c.json);
    ASSERT_EQ(card.ok(), c.expected.has_value()) << c.name;
    if (c.expected) {
      EXPECT_EQ(card.value(), *c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace zorb::markdown

/*
 * Checks the wording of call records first, then the cell that shows them. CallTexts turns a
 * group's first and last message times into a day and a length, using a fixed now and UTC offset
 * so that results don't depend on the clock or time zone of the machine. The cell takes the same
 * texts and sizes itself from the groups it is given.
 */
#include "app/conversation/cells/call_cell.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

using foundation::Date;

// Noon of 17 Dec 2026 at UTC+1, as seconds since 1970.
constexpr double kNow = 1797505200;
constexpr long kOffset = 3600;

// Date counts from its own reference day, so the distance between that day and 1970 is taken off
// first.
Date at(double unixSeconds) { return Date::fromReferenceSeconds(unixSeconds - Date::fromReferenceSeconds(0).timeIntervalSince1970()); }

// The start goes on the first message and the end on the last; a missing value leaves that message
// undated.
CallGroup call(std::optional<double> start, std::optional<double> end) {
  models::Message first, last;
  if (start) first.createTime = at(*start);
  if (end) last.createTime = at(*end);
  return {first, last};
}

CallTexts texts() { return {.now = at(kNow), .utcOffsetSeconds = kOffset}; }

TEST(CallTextsTest, LengthsDaysAndSubtitles) {
  static const struct {
    double seconds;
    const char* text;
  } lengths[] = {{20, "1 min"}, {60, "1 min"}, {59 * 60, "59 mins"}, {60 * 60, "1h"},
                 {119 * 60, "1h"},  {120 * 60, "2h"}, {-300, "1 min"}};
  // Lengths never go below one minute, even when the end comes before the start. From an hour on,
  // the minutes left over are dropped: 119 minutes reads "1h".
  for (const auto& c : lengths) {
    EXPECT_EQ(CallTexts::durationText(*CallTexts::lengthMinutes(call(kNow, kNow + c.seconds))), c.text) << c.seconds;
  }
  EXPECT_EQ(texts().callSubtitle(call(kNow, kNow + 300)), "Today \u00b7 5 mins");
  EXPECT_EQ(texts().callSubtitle(call(kNow - 86400, kNow - 86400 + 60)), "Yesterday \u00b7 1 min");
  // 3 March 2026, 09:00 at UTC+1.
  EXPECT_EQ(texts().callSubtitle(call(1772524800, 1772524800 + 12 * 60)), "Mar 3 \u00b7 12 mins");
  // The day turns at the user's midnight, not UTC's: 23:30 UTC of the day
  // before is 00:30 today at UTC+1.
  EXPECT_EQ(texts().dateText(at(kNow - 11 * 3600 - 1800)), "Today");
  // One second before local midnight, 23:59:59 of the previous day.
  EXPECT_EQ(texts().dateText(at(kNow - 11 * 3600 - 3600 - 1)), "Yesterday");
  EXPECT_EQ(texts().callSubtitle({}), "A call happened");
  // A start without an end gives no length, so the day is left out as well.
  EXPECT_EQ(texts().callSubtitle(call(kNow, std::nullopt)), "A call happened");

  // The lengths are added up, 10 + 5 + 1 = 16, and the days run from the earliest to the latest
  // call.
  EXPECT_EQ(texts().summarySubtitle({call(kNow - 86400, kNow - 86400 + 600), call(kNow, kNow + 300), call(kNow, kNow + 60)}),
            "Yesterday - Today \u00b7 16 mins");
  EXPECT_EQ(texts().summarySubtitle({call(kNow, kNow + 300), call(std::nullopt, std::nullopt), call(kNow, kNow + 120)}),
            "Today \u00b7 8 mins")
      << "an undated call adds a minute and leaves the days alone";
}

TEST(CallCellTest, OneBubbleAtTheTrailingEdgeSizedByItsRow) {
  ui::TestApp app;
  auto cell = std::make_shared<CallCell>(texts());
  app.window().addSubview(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "CallCell");
  EXPECT_EQ(cell->sizeThatFits({358, 0}), (ui::Size{0, 0})) << "an empty batch";

  cell->setCallGroups({call(std::nullopt, std::nullopt)});
  // An undated call still takes a row; zero height is for an empty batch.
  EXPECT_EQ(cell->sizeThatFits({358, 0}), (ui::Size{358, 57}));

  cell->setCallGroups({call(kNow, kNow + 300)});
  const ui::Size one = cell->sizeThatFits({358, 0});
  cell->setFrame({0, 0, 358, one.height});
  app.layout();
  EXPECT_EQ(cell->titleLabel->text(), "Video Call");
  EXPECT_EQ(cell->subtitleLabel->text(), "Today \u00b7 5 mins");
  // The badge is taken out of the view tree for a single call, not just left blank.
  EXPECT_EQ(cell->badgeLabel->superview(), nullptr);
  EXPECT_DOUBLE_EQ(cell->bubbleView->frame().maxX(), 358);
  EXPECT_LT(cell->bubbleView->frame().width(), 358) << "only as wide as its row";
  EXPECT_DOUBLE_EQ(cell->titleLabel->frame().minY(), 12);
  EXPECT_DOUBLE_EQ(cell->subtitleLabel->frame().minY(), cell->titleLabel->frame().maxY() + 4);
  EXPECT_DOUBLE_EQ(cell->iconView->frame().minX(), 16);

  // Setting groups again on the same cell must replace the single call's title and bring the badge
  // in.
  std::vector<CallGroup> many(12, call(kNow, kNow + 60));
  cell->setCallGroups(many);
  EXPECT_EQ(cell->titleLabel->text(), "Video Calls");
  EXPECT_EQ(cell->badgeLabel->text(), "12");
  const ui::Size several = cell->sizeThatFits({358, 0});
  cell->setFrame({0, 0, 358, several.height});
  app.layout();
  // The width has a minimum equal to the height, so a short count doesn't make the badge narrower
  // than it is high.
  EXPECT_GE(cell->badgeLabel->frame().width(), 24);
  EXPECT_EQ(cell->badgeLabel->frame().height(), 24);
  EXPECT_DOUBLE_EQ(cell->badgeLabel->frame().minX(), cell->titleLabel->frame().maxX() + 12);
  EXPECT_EQ(cell->hitTest({350, 10}), nullptr) << "it answers no touch";

  // Narrow: the title wraps and the cell grows.
  const ui::Size narrow = cell->sizeThatFits({110, 0});
  EXPECT_GT(narrow.height, several.height);
}

}  // namespace
}  // namespace zorb::conversation

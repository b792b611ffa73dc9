/*
 * Checks how a growing list of lines is cut down to its new ones and released at a pace.
 * appendNewLines() gets the whole list each time and skips as many leading entries as lines() held
 * before. The rest goes out through addNewLineThrottled, and the timing mode decides when it
 * reaches publishedLines. A virtual clock drives the loop, so seconds pass only when a test
 * advances them.
 */
#include <gtest/gtest.h>

#include "app/conversation/reasoning/zorb_card_preview_thinking_view_model.h"
#include "platform/runtime/clock.h"

namespace zorb::conversation {
namespace {

using Lines = std::vector<std::string>;

class CardPreviewPacingTest : public ::testing::Test {
 protected:
  // Must stay above loop_, which is built with a reference to it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
};

TEST_F(CardPreviewPacingTest, TakesInOnlyTheLinesPastThoseSeenBefore) {
  auto model = ZorbCardPreviewThinkingViewModel::make(ZorbCardPreviewThinkingViewModel::TimingMode::minimumInterval(1), loop_);
  Lines sent;
  auto sub = model->addNewLineThrottled.sink([&](const std::string& l) { sent.push_back(l); });
  model->appendNewLines({"X", "Y"});
  model->appendNewLines({"X", "Y"});
  EXPECT_EQ(sent, (Lines{"X", "Y"})) << "the same list again sends nothing";
  model->appendNewLines({"X"});
  EXPECT_EQ(sent.size(), 2u) << "a shorter list sends nothing";
  EXPECT_EQ(model->lines(), (Lines{"X"}));

  sent.clear();
  // The skip goes by count and not by content: lines() held one entry, so A is passed over
  // although it differs from the X seen before.
  model->appendNewLines({"A", "B", "A", "C"});
  EXPECT_EQ(sent, (Lines{"B", "A", "C"})) << "past the one line taken in";
  EXPECT_EQ(model->lines(), (Lines{"A", "B", "C"})) << "repeats kept once";
  sent.clear();
  model->appendNewLines({"A", "B", "A", "C", "D"});
  EXPECT_EQ(sent, (Lines{"C", "D"})) << "past the third line: C again, then D";
}

TEST_F(CardPreviewPacingTest, ThrottleReleasesAtMostTheLatestLinePerInterval) {
  auto model = ZorbCardPreviewThinkingViewModel::make(ZorbCardPreviewThinkingViewModel::TimingMode::throttle(1.1), loop_);
  model->appendNewLines({"1", "2", "3", "4", "5"});
  // Several intervals of 1.1 s pass. The checks leave the exact number of released lines open and
  // fix only that some are dropped and the last one survives.
  loop_.advance(std::chrono::milliseconds(5000));
  const Lines published = model->publishedLines.value();
  EXPECT_FALSE(published.empty());
  EXPECT_LT(published.size(), 5u) << "a burst is not all released";
  EXPECT_EQ(published.back(), "5");
}

TEST_F(CardPreviewPacingTest, MinimumIntervalReleasesEveryLineOneIntervalApart) {
  auto model =
      ZorbCardPreviewThinkingViewModel::make(ZorbCardPreviewThinkingViewModel::TimingMode::minimumInterval(1.1), loop_);
  model->appendNewLines({"1", "2", "3", "4", "5"});
  EXPECT_EQ(model->publishedLines.value(), (Lines{"1"})) << "the first at once";
  loop_.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(model->publishedLines.value().size(), 1u);
  loop_.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(model->publishedLines.value().size(), 2u);
  // Lines are due at 0, 1.1, 2.2, 3.3 and 4.4 s, and the three advances add up to exactly 4.4 s.
  loop_.advance(std::chrono::milliseconds(3300));
  EXPECT_EQ(model->publishedLines.value(), (Lines{"1", "2", "3", "4", "5"}));

  // Lines still waiting when the model goes are dropped.
  model->appendNewLines({"1", "2", "3", "4", "5", "6", "7"});
  model.reset();
  // Runs whatever the loop still has due, which must not reach into the destroyed model.
  loop_.advance(std::chrono::milliseconds(5000));
}

}  // namespace
}  // namespace zorb::conversation

#include "app/conversation/artifacts/artifact_code_animation_model.h"

#include <gtest/gtest.h>

namespace zorb::conversation::artifacts {
namespace {

std::vector<std::string> texts(const std::vector<ArtifactCodeDisplayedLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

class LineModelTest : public ::testing::Test {
 protected:
  ui::ManualTimeline clock;
  std::shared_ptr<ArtifactCodeAnimationViewModel> model = ArtifactCodeAnimationViewModel::make(&clock);
  std::vector<std::vector<ArtifactCodeDisplayedLine>> sent;
  runtime::Cancellable sub = model->displayedLines.sink([this](const auto& l) { sent.push_back(l); });
  std::vector<std::string> shown() const { return texts(sent.back()); }
};

TEST_F(LineModelTest, OneChangeShowsOnlyItsNewestLineTrimmed) {
  model->updateCode("a\n  b\n\n   \n  c  ");
  EXPECT_EQ(shown(), std::vector<std::string>{"c"});
  model->updateCode("a\n  b\n\n   \n  c and more");  // longer line, same count
  EXPECT_EQ(sent.size(), 2u);
  model->updateCode("a");  // shrank: nothing, but the count drops
  EXPECT_EQ(sent.size(), 2u);
  clock.advance(1);
  model->updateCode("a\nb");
  EXPECT_EQ(shown(), (std::vector<std::string>{"c", "b"}));
}

TEST_F(LineModelTest, LinesInsideTheIntervalAreHeldAndOnlyTheLatestPasses) {
  model->updateCode("1");
  clock.advance(0.05);
  model->updateCode("1\n2");
  clock.advance(0.05);
  model->updateCode("1\n2\n3");
  EXPECT_EQ(shown(), std::vector<std::string>{"1"});
  clock.advance(0.049);
  EXPECT_EQ(shown(), std::vector<std::string>{"1"});
  clock.advance(0.002);
  EXPECT_EQ(shown(), (std::vector<std::string>{"1", "3"}));
  clock.advance(1);
  EXPECT_EQ(model->allDisplayedLines().size(), 2u);
}

TEST_F(LineModelTest, PublishesTheLastSixAndFinishAddsTheWholeLastLine) {
  std::string text;
  for (int i = 1; i <= 8; ++i) {
    text += "  line " + std::to_string(i) + "\n";
    model->updateCode(text);
    clock.advance(0.2);
  }
  EXPECT_EQ(sent.back().size(), 6u);
  EXPECT_EQ(sent.back().front().text, "line 3");
  model->finish();
  ASSERT_EQ(sent.back().size(), 9u);
  EXPECT_EQ(sent.back().back().text, "  line 8");
  EXPECT_NE(sent.back()[7].id, sent.back()[8].id);
  EXPECT_EQ(model->allDisplayedLines().size(), 8u);
}

TEST_F(LineModelTest, LoadCodeKeepsIndentationAndAppendsEachTime) {
  model->loadCode("\tone\n\n  two\r");
  EXPECT_EQ(shown(), (std::vector<std::string>{"\tone", "  two\r"}));
  model->loadCode("three");
  EXPECT_EQ(model->allDisplayedLines().size(), 3u);
  ArtifactCodeAnimationViewModel empty(nullptr);
  empty.finish();
  EXPECT_TRUE(empty.displayedLines.value().empty());
}

TEST_F(LineModelTest, LinesWaitingWhenTheModelGoesAreDropped) {
  model->updateCode("1");
  model->updateCode("1\n2");
  sub.cancel();
  model.reset();
  clock.advance(1);  // the timer fires into nothing
  SUCCEED();
}

}  // namespace
}  // namespace zorb::conversation::artifacts

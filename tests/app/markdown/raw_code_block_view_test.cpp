/*
 * Drives a raw code block by hand, with no window: the tests call its appear, scheme and code
 * hooks directly, and highlighted text comes back through a binding that stores it and counts the
 * writes. The highlighter works on its own thread but answers through the main loop, so tests
 * serve that loop while sleeping in real time. The limit on how often streaming code is
 * highlighted runs on the virtual clock instead, and moves only when a test advances it.
 */
#include "app/markdown/raw_code_block_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/runtime/clock.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;

TEST(RawCodeBlockViewTest, PicksTheThemeNameOfTheScheme) {
  CodeHighlighterTheme theme;
  EXPECT_EQ(RawCodeBlockView::themeName(theme, ColorScheme::light), "color-brewer");
  EXPECT_EQ(RawCodeBlockView::themeName(theme, ColorScheme::dark), "ir-black");
}

class RawCodeBlockViewHighlightTest : public ::testing::Test {
 protected:
  // Created here and not in a constructor, because creation can fail and a fatal assertion needs a
  // void function to return from.
  void SetUp() override {
    highlighter_ = CodeHighlighter::create(loop_, CodeHighlighter::defaultResources());
    ASSERT_TRUE(highlighter_);
  }

  // Serves the loop until the highlighter's thread has answered `count`
  // highlights in total.
  void waitForHighlights(int count) {
    // The count is a total since the test began, not a number of further answers. The bound allows
    // at least 20000 × 200 µs = 4 s before giving up.
    for (int i = 0; i < 20000 && highlights_ < count; ++i) {
      loop_.runUntilIdle();
      if (highlights_ < count) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Also fails when more answers than expected came in, since one pass over the loop may deliver
    // several.
    ASSERT_EQ(highlights_, count);
  }

  ui::Binding<std::optional<AttributedString>> binding() {
    return {[this] { return attributed_; },
            [this](std::optional<AttributedString> value) {
              ++highlights_;
              attributed_ = std::move(value);
            }};
  }

  // Order matters: the highlighter answers through the loop and the loop reads the clock, so
  // destruction in reverse order removes each user before what it uses.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::unique_ptr<CodeHighlighter> highlighter_;
  std::optional<AttributedString> attributed_;
  int highlights_ = 0;
};

TEST_F(RawCodeBlockViewHighlightTest, HighlightsOnAppearAndAgainOnAppearanceChange) {
  RawCodeBlockView view(loop_, highlighter_.get(), binding(), "PYTHON", "def f(): pass", {});
  view.onAppear(ColorScheme::light);
  waitForHighlights(1);
  ASSERT_TRUE(attributed_);
  EXPECT_EQ(attributed_->string(), "def f(): pass");
  auto lightColor = attributed_->attributes(0).foregroundColor;

  view.setColorScheme(ColorScheme::dark);
  waitForHighlights(2);
  // Index 0 is the "d" of `def`, so its colour is the keyword colour. Finding it here also shows
  // that "PYTHON" in capitals is recognised.
  EXPECT_EQ(attributed_->attributes(0).foregroundColor, ui::Color::fromHex("#96cbfe"));  // ir-black keyword
  EXPECT_NE(attributed_->attributes(0).foregroundColor, lightColor);
}

// An artifact's code names its file type: a markup type is highlighted by
// the markup grammar alone, and no other grammar is compiled to guess.
TEST_F(RawCodeBlockViewHighlightTest, AFileTypeHighlightsWithItsLanguageAlone) {
  for (const char* type : {"svg+xml", "html"}) {
    RawCodeBlockView view(loop_, highlighter_.get(), binding(), type, "<svg width=\"4\"><circle r=\"1\"/></svg>", {});
    view.onAppear(ColorScheme::dark);
    // Both rounds share the fixture's counter, so the target is one more than the answers so far.
    waitForHighlights(highlights_ + 1);
    ASSERT_TRUE(attributed_) << type;
    EXPECT_EQ(attributed_->string(), "<svg width=\"4\"><circle r=\"1\"/></svg>");
    // Index 0 is the "<", so the tag name starts at 1.
    EXPECT_EQ(attributed_->attributes(1).foregroundColor, ui::Color::fromHex("#96cbfe")) << type;  // ir-black tag name
    EXPECT_EQ(highlighter_->compiledLanguages(), std::vector<std::string>{"xml"}) << type;
  }
}

TEST_F(RawCodeBlockViewHighlightTest, StreamingCodeIsHighlightedAtMostOncePerSecondWithTheNewestText) {
  RawCodeBlockView view(loop_, highlighter_.get(), binding(), "python", "", {});
  std::string code;
  for (int i = 0; i < 10; ++i) {
    code += "x = " + std::to_string(i) + "\n";
    view.setCode(code);
    // Ten steps of 90 ms make 900 ms, so all ten changes fall within the second that the first one
    // opens.
    loop_.advance(std::chrono::milliseconds(90));
  }
  // The first change goes at once; the other nine wait for the interval.
  waitForHighlights(1);
  EXPECT_EQ(attributed_->string(), "x = 0\n");
  // 900 + 200 = 1100 ms, past the end of the interval: the nine waiting changes go out as a single
  // highlight.
  loop_.advance(std::chrono::milliseconds(200));
  waitForHighlights(2);
  EXPECT_EQ(attributed_->string(), code);
  // The view's own code is always the newest text; only its highlighting is held back.
  EXPECT_EQ(view.code(), code);
  // Quiet: nothing more, and the next change goes at once again.
  loop_.advance(std::chrono::seconds(3));
  loop_.runUntilIdle();
  EXPECT_EQ(highlights_, 2);
  view.setCode(code + "y = 1\n");
  waitForHighlights(3);
  EXPECT_EQ(attributed_->string(), code + "y = 1\n");
}

TEST_F(RawCodeBlockViewHighlightTest, WithoutAHighlighterTheCodeStaysPlain) {
  RawCodeBlockView view(loop_, nullptr, binding(), "python", "print(1)", {});
  view.onAppear(ColorScheme::dark);
  view.setCode("print(2)");
  // Longer than the interval, so a highlight that had merely been postponed would have shown up by
  // now.
  loop_.advance(std::chrono::seconds(2));
  EXPECT_EQ(highlights_, 0);
  EXPECT_EQ(view.code(), "print(2)");
}

TEST_F(RawCodeBlockViewHighlightTest, AnswersForADestroyedViewAreDropped) {
  auto view = std::make_unique<RawCodeBlockView>(loop_, highlighter_.get(), binding(), "python", "a = 1", CodeHighlighterTheme{});
  view->onAppear(ColorScheme::light);
  view.reset();
  // The queued highlight still runs; its answer must not reach the binding.
  bool done = false;
  // A request made straight to the highlighter after the view's own; its answer is taken as the
  // sign that the earlier one has been dealt with too.
  highlighter_->highlight("b", std::nullopt, true, [&](auto) { done = true; });
  for (int i = 0; i < 20000 && !done; ++i) {
    loop_.runUntilIdle();
    if (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(highlights_, 0);
}

}  // namespace
}  // namespace zorb::markdown

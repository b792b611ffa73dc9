/*
 * Checks the code block view: its header, its copy button, and how highlighting is laid over the
 * code once it arrives. Two notions of time are driven by hand: loop_ runs timers and callbacks on
 * a virtual clock, and app_ redraws the interface. A change made by the loop becomes visible after
 * app_ is advanced, so the tests advance the loop first and the app second. The last test checks
 * the merging of code and highlight as a plain function, without a view.
 */
#include "app/markdown/code_block_view.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"

namespace zorb::markdown {
namespace {

class CodeBlockViewTest : public ::testing::Test {
 protected:
  // Taps the middle of the view showing exactly this text, then advances the app so that the
  // result is drawn before the caller looks.
  void tap(const std::string& text) {
    ui::View* view = app_.find(ui::byText(text));
    ASSERT_TRUE(view) << text;
    ui::Rect frame = app_.frameInWindow(*view);
    app_.tap(ui::Point{frame.midX(), frame.midY()});
    app_.advance(0.1);
  }

  // The declaration order matters: loop_ refers to clock_, and services_ refers to loop_ and to
  // the pasteboard inside app_, so those must be constructed first and destroyed later.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_;
  CodeBlockServices services_{loop_, &app_.window().system().pasteboard, nullptr};
};

TEST_F(CodeBlockViewTest, CopyPutsExactlyTheCodeOnThePasteboardAndConfirmsForTwoSeconds) {
  app_.setRoot(CodeBlockView(services_, "swift", "let x = 1\n", {}));
  app_.advance(0.1);
  EXPECT_TRUE(app_.find(ui::byText("SWIFT")));
  EXPECT_TRUE(app_.find(ui::byText("let x = 1\n")));  // plain text without a highlighter

  tap("Copy");
  EXPECT_EQ(app_.window().system().pasteboard.string(), "let x = 1\n");
  EXPECT_TRUE(app_.find(ui::byText("Copied!")));

  // At 1900 ms the confirmation still stands; 200 ms more makes 2100 ms, past the two seconds, and
  // the label is "Copy" again.
  loop_.advance(std::chrono::milliseconds(1900));
  app_.advance(0.1);
  EXPECT_TRUE(app_.find(ui::byText("Copied!")));
  loop_.advance(std::chrono::milliseconds(200));
  app_.advance(0.1);
  EXPECT_TRUE(app_.find(ui::byText("Copy")));
}

TEST_F(CodeBlockViewTest, WithoutALanguageTheHeaderHoldsOnlyTheCopyButton) {
  app_.setRoot(CodeBlockView(services_, std::nullopt, "ls -la", {}));
  app_.advance(0.1);
  EXPECT_TRUE(app_.find(ui::byText("Copy")));
  EXPECT_TRUE(app_.find(ui::byText("ls -la")));
  EXPECT_EQ(app_.findAll(ui::byType("Label")).size(), 2u);  // "Copy" and the code only
}

// The code is one text: once the highlighter answers, the same label takes
// the colours, 5 points between its lines, and no second copy appears.
TEST_F(CodeBlockViewTest, HighlightedColoursArriveInTheOneTextOfTheCode) {
  auto highlighter = CodeHighlighter::create(loop_, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  // The services hold a plain pointer, so the local highlighter has to stay alive while the view
  // uses it. It is set before the view is built.
  services_.highlighter = highlighter.get();
  const std::string code = "def f():\n    return 1";
  app_.setRoot(CodeBlockView(services_, "Python", code, {}));
  app_.advance(0.1);
  // The labels are looked up afresh on each call, so no pointer is kept across a redraw.
  auto codeLabels = [&] { return app_.findAll(ui::byText(code)); };
  auto colours = [&] {
    std::set<std::string> seen;
    for (ui::View* v : codeLabels()) {
      static_cast<ui::Label*>(v)->attributedText().enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange) {
        if (a.foregroundColor) seen.insert(a.foregroundColor->hexString());
      });
    }
    return seen.size();
  };
  ASSERT_EQ(codeLabels().size(), 1u);
  // Taken before any highlight arrives. The code has two lines, so a line gap added only with the
  // colours would change this height.
  const double plainHeight = codeLabels()[0]->frame().height();
  // Two different colours mean that the highlight has arrived, as uncoloured or one-coloured text
  // does not reach that. The sleep spends real time, which advancing the virtual clock does not
  // give; 20000 rounds of 200 microseconds allow at least 4 seconds before the assertion below
  // fails.
  for (int i = 0; i < 20000 && colours() < 2; ++i) {
    loop_.runUntilIdle();
    app_.advance(0.01);
    if (colours() < 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_GE(colours(), 2u);
  ASSERT_EQ(codeLabels().size(), 1u);
  auto* label = static_cast<ui::Label*>(codeLabels()[0]);
  EXPECT_EQ(label->lineSpacing(), kCodeLineSpacing);
  EXPECT_EQ(label->frame().height(), plainHeight) << "the colours change nothing of the size";
}

// What a code block draws for its code and the highlighter's latest answer.
TEST(DisplayedCodeTest, TheHighlightedStartIsKeptAndTheRestFollowsPlain) {
  ui::TextAttributes red;
  red.foregroundColor = ui::Color::fromHex("#FF0000");
  const ui::AttributedString highlighted("let a", red);
  const struct {
    const char* name;
    std::string code;
    bool hasHighlight;
    std::size_t colouredLength;  // the red units at the start
  } cases[] = {
      {"no highlight yet", "let a", false, 0},
      {"highlight of all of it", "let a", true, 5},
      {"more code arrived since", "let a = 1", true, 5},
      {"code edited since", "var a", true, 0},
      {"code shorter than the highlight", "let", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::AttributedString shown =
        displayedCode(c.code, c.hasHighlight ? std::optional(highlighted) : std::nullopt);
    EXPECT_EQ(shown.string(), c.code) << "the code itself, whole";
    std::size_t coloured = 0;
    shown.enumerateRuns([&](const ui::TextAttributes& a, ui::TextRange r) {
      // Lengths are summed, so the count holds even if the coloured start is split into several
      // runs.
      if (a.foregroundColor == red.foregroundColor) coloured += r.length;
    });
    EXPECT_EQ(coloured, c.colouredLength);
  }
}

}  // namespace
}  // namespace zorb::markdown

/*
 * Drives the code block view through streaming, copying and measuring, with time under the test's
 * control. Throttling and the copy control's reset run on a virtual clock moved by advance, while
 * highlighting happens on a real thread. A test therefore advances the clock to make work due,
 * then calls settle to wait for the thread's answer before it reads colours or run counts.
 */
#include "app/markdown/content/markdown_code_block_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/markdown/code_highlighter.h"
#include "app/markdown/content/copy_button_view.h"
#include "app/markdown/custom_ui_text_view.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

// A code block in a window on a virtual clock, with the real highlighter.
struct CodeFixture {
  // Declaration order matters: the loop refers to the clock, and the highlighter and the app to
  // the loop. Members are destroyed in reverse, so each goes before what it uses.
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::unique_ptr<CodeHighlighter> highlighter = CodeHighlighter::create(loop, CodeHighlighter::defaultResources());
  Recorded recorded;
  ui::TestApp app{{.loop = &loop}};
  std::shared_ptr<MarkdownContentViewModel> vm;

  CodeFixture() {
    auto services = recorded.services();
    // The services get a plain pointer; the fixture keeps ownership, so it must outlive the views
    // made from it.
    services->highlighter = highlighter.get();
    vm = std::make_shared<MarkdownContentViewModel>(services);
  }
  std::shared_ptr<MarkdownCodeBlockView> make(const ViewComponent& c) {
    auto view = MarkdownCodeBlockView::make(vm, c);
    app.window().addSubview(view);
    view->setFrame({0, 0, 340, view->sizeThatFits({340, 0}).height});
    app.layout();
    return view;
  }
  // Lets the highlighter's thread answer.
  void settle(const std::function<bool()>& done) {
    // Sleeps in real time because advancing the virtual clock would not hurry the other thread.
    // After 5000 rounds it returns without reporting anything, so callers check the result
    // themselves.
    for (int i = 0; i < 5000 && !done(); ++i) {
      app.runUntilIdle();
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

bool coloured(CustomUITextView& text, std::size_t at) {
  // Plain code carries the colour named label, so only another name counts as highlighted; no
  // colour at all counts as plain.
  auto colour = text.attributedText().attributes(at).foregroundColor;
  return colour && colour->name() != "label";
}

TEST(MarkdownCodeBlockViewTest, StreamedCodeIsHighlightedAtMostOncePerSecond) {
  CodeFixture f;
  ASSERT_TRUE(f.highlighter);
  auto view = f.make(code("", "PYTHON"));
  EXPECT_EQ(view->languageLabel().text(), "PYTHON");
  EXPECT_EQ(view->highlightRuns(), 0) << "empty code asks for nothing";

  std::string source;
  // Twenty steps of 0.1 make two seconds, which at one run per second allows runs near 0, 1 and 2.
  // Settling inside each step keeps the thread's real speed out of the count.
  for (int i = 0; i < 20; ++i) {
    source += "def f" + std::to_string(i) + "(): return " + std::to_string(i) + "\n";
    view->update(code(source, "PYTHON"), true);
    f.app.advance(0.1);
    f.settle([&] { return !view->isHighlighting(); });
  }
  EXPECT_GE(view->highlightRuns(), 2);
  EXPECT_LE(view->highlightRuns(), 3) << "twenty updates over two seconds";
  // Longer than the one second limit, so a run held back for the last update can start.
  f.app.advance(1.1);
  f.settle([&] { return !view->isHighlighting() && coloured(view->codeTextView(), 0); });
  EXPECT_TRUE(coloured(view->codeTextView(), 0)) << "'def' took the theme's colour";

  const int runs = view->highlightRuns();
  view->update(code(source, "PYTHON"), true);
  f.app.advance(2);
  EXPECT_EQ(view->highlightRuns(), runs) << "an identical component changes nothing";

  ui::TraitCollection dark = f.app.window().windowTraits();
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  f.app.window().setWindowTraits(dark);
  f.app.advance(1.1);
  f.settle([&] { return !view->isHighlighting(); });
  EXPECT_EQ(view->highlightRuns(), runs + 1) << "a new appearance highlights again";
}

TEST(MarkdownCodeBlockViewTest, ALateHighlightColoursOnlyTheCharactersItCovers) {
  CodeFixture f;
  auto view = f.make(code("x = 1", "python"));
  f.settle([&] { return view->highlightRuns() > 0 && !view->isHighlighting(); });
  view->update(code("x = 1\nprint(x)", "python"), false);
  // The first line and its newline fill positions 0 to 5, so 8 is the i of the appended print. The
  // clock has not moved since the update.
  EXPECT_FALSE(coloured(view->codeTextView(), 8)) << "appended text waits for the next run";
}

TEST(MarkdownCodeBlockViewTest, TheCopyControlCopiesAndConfirmsUntilTwoSecondsAfterTheLastTap) {
  CodeFixture f;
  auto view = f.make(code("print('hi')", "python"));
  CopyButtonView& copy = view->copyButton();
  const double right = copy.frame().maxX();
  copy.handleTap();
  EXPECT_EQ(f.app.window().system().pasteboard.string(), "print('hi')");
  EXPECT_EQ(copy.label().text(), "Copied!");
  EXPECT_EQ(copy.checkmarkImageView().alpha(), 1);
  EXPECT_NEAR(copy.frame().maxX(), right, 1e-9) << "the right edge stays";
  f.app.advance(1);
  f.app.window().system().pasteboard.setString("other");
  copy.handleTap();
  EXPECT_EQ(f.app.window().system().pasteboard.string(), "print('hi')") << "copied again";
  // Taps came at 0 and 1, so this is 2.5: past the first tap's reset at 2, before the second's at
  // 3. The next step reaches 3.1.
  f.app.advance(1.5);
  EXPECT_EQ(copy.label().text(), "Copied!") << "the first tap's reset does nothing";
  f.app.advance(0.6);
  EXPECT_EQ(copy.label().text(), "Copy");
  EXPECT_EQ(copy.clipboardImageView().alpha(), 1);
}

TEST(MarkdownCodeBlockViewTest, MeasuresHeaderCodeAndPaddings) {
  CodeFixture f;
  auto view = f.make(code("", std::nullopt));
  EXPECT_EQ(view->languageLabel().text(), "");
  // The header is the taller of label and button plus 16. Code is inset by 12 on every side, which
  // gives the width 316 from 340 and the 24 added to the height.
  const double header = std::max(view->languageLabel().sizeThatFits({340, 0}).height, view->copyButton().bounds().height()) + 16;
  const double codeHeight = view->codeTextView().sizeThatFits({316, 0}).height;
  EXPECT_EQ(view->sizeThatFits({340, 0}), (ui::Size{340, header + codeHeight + 24}));
  EXPECT_EQ(view->codeTextView().frame().origin, (ui::Point{12, header + 12}));
}

}  // namespace
}  // namespace zorb::markdown

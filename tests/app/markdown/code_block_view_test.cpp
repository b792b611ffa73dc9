#include "app/markdown/code_block_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

class CodeBlockViewTest : public ::testing::Test {
 protected:
  void tap(const std::string& text) {
    ui::View* view = app_.find(ui::byText(text));
    ASSERT_TRUE(view) << text;
    ui::Rect frame = app_.frameInWindow(*view);
    app_.tap(ui::Point{frame.midX(), frame.midY()});
    app_.advance(0.1);
  }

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

TEST_F(CodeBlockViewTest, HighlightedTextIsLaidOverThePlainCodeOnceItArrives) {
  auto highlighter = CodeHighlighter::create(loop_, CodeHighlighter::defaultResources());
  ASSERT_TRUE(highlighter);
  services_.highlighter = highlighter.get();
  app_.setRoot(CodeBlockView(services_, "Python", "def f(): pass", {}));
  app_.advance(0.1);
  auto codeLabels = [&] { return app_.findAll(ui::byText("def f(): pass")).size(); };
  EXPECT_EQ(codeLabels(), 1u);
  for (int i = 0; i < 20000 && codeLabels() < 2; ++i) {
    loop_.runUntilIdle();
    app_.advance(0.01);
    if (codeLabels() < 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(codeLabels(), 2u);  // the plain text below, the highlighted overlay on top
}

}  // namespace
}  // namespace zorb::markdown

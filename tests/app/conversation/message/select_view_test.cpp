// The select-text sheet: its selection and copy rules, the sheet opened
// with everything selected, and the markdown rendering it shows.
#include "app/conversation/message/select_view.h"

#include <gtest/gtest.h>

#include "platform/markdown/attributed_markdown.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::message {
namespace {

using namespace ui::nodes;

// Whether everything is selected and what gets copied are two separate answers. With no range the
// first is false, yet the copy is still the whole text, so neither can be worked out from the
// other.
TEST(SelectViewModel, SelectionAndCopyRules) {
  SelectViewModel model;
  EXPECT_FALSE(model.textView->isEditable);
  EXPECT_EQ(model.textView->textContainerInset.bottom, 120);
  EXPECT_EQ(model.textView->textContainerInset.left, 16);
  // The markdown is rendered before the selection is made, so later ranges count the 11 characters
  // of "Hello there" and not the 13 typed ones.
  model.present("Hello *there*");
  EXPECT_EQ(model.textView->text(), "Hello there");
  EXPECT_TRUE(model.everythingSelected());
  EXPECT_EQ(model.selectedText(), "Hello there");
  model.setSelectedTextRange(std::nullopt);
  EXPECT_FALSE(model.everythingSelected());
  EXPECT_EQ(model.selectedText(), "Hello there") << "no range copies the whole text";
  model.setSelectedTextRange(ui::TextRange{0, 5});
  EXPECT_FALSE(model.everythingSelected());
  EXPECT_EQ(model.selectedText(), "Hello");
  // The range starts inside the 11 characters but runs far past their end. It is not cut down to
  // "lo there"; the copy falls back to the whole text.
  model.setSelectedTextRange(ui::TextRange{3, 400});
  EXPECT_EQ(model.selectedText(), "Hello there") << "a range the text cannot give copies the whole text";
  model.setSelectedTextRange(model.documentRange());
  EXPECT_TRUE(model.everythingSelected()) << "ranges compare by value";
}

// For an empty text the full range is itself empty, and it still has to count as everything
// selected.
TEST(SelectViewModel, AnEmptyTextIsAllSelectedAndCopiesNothing) {
  SelectViewModel model;
  model.present("");
  EXPECT_TRUE(model.everythingSelected());
  EXPECT_EQ(model.selectedText(), "");
}

TEST(SelectView, OpensAllSelectedTogglesAndCopiesTheWholeText) {
  ui::TestApp app;
  app.setRoot(SelectView("# Title\n\nSome `code` and **bold**"));
  app.advance(0.2);
  ASSERT_NE(app.find(ui::byText("Select Text")), nullptr);
  // The button names what a tap will do, so "Deselect All" right after opening shows that the
  // sheet began with everything selected.
  ASSERT_NE(app.find(ui::byText("Deselect All")), nullptr);
  // Taps the copy button and reads back the recorded pasteboard. It runs once with everything
  // selected and once with nothing selected, and both give the whole text.
  auto copy = [&] {
    app.tap(*app.find(ui::byId("selectView.copy")));
    app.advance(0.1);
    return app.window().system().pasteboard.string();
  };
  // The blank line between the heading and the paragraph comes out as a single line break.
  EXPECT_EQ(copy(), "Title\nSome code and bold");
  app.tap(*app.find(ui::byText("Deselect All")));
  app.advance(0.2);
  ASSERT_NE(app.find(ui::byText("Select All")), nullptr);
  EXPECT_EQ(copy(), "Title\nSome code and bold");
  app.tap(*app.find(ui::byText("Select All")));
  app.advance(0.2);
  EXPECT_NE(app.find(ui::byText("Deselect All")), nullptr);
}

TEST(AttributedMarkdown, RendersStylesWithoutTheSyntax) {
  static const struct {
    const char* markdown;
    const char* shown;
  } cases[] = {
      {"*a* **b** `c`", "a b c"},
      {"# Head\ntext", "Head\ntext"},
      {"- one\n- two", "    • one\n    • two"},
      {"3. x\n4. y", "    3. x\n    4. y"},
      {"> quoted", "    quoted"},
      {"```\ncode\n```", "code"},
      {"[link](https://x.example)", "link"},
      {"", ""},
  };
  // Each case is parsed as a document, rendered at size 15 and compared as plain text. List items
  // gain four spaces before their marker, and a numbered list keeps its own first number, so "3."
  // stays 3.
  for (const auto& c : cases) {
    EXPECT_EQ(markup::attributedStringFromMarkdown(markup::parseDocument(c.markdown), 15).string(), c.shown)
        << c.markdown;
  }
  // The rendered text is "b i c", so the styled letters sit at 0, 2 and 4, with plain spaces
  // between them.
  const ui::AttributedString s = markup::attributedStringFromMarkdown(markup::parseDocument("**b** *i* `c`"), 15);
  EXPECT_TRUE(s.attributes(0).font->isBold());
  EXPECT_TRUE(s.attributes(2).font->isItalic());
  EXPECT_EQ(s.attributes(4).font->design(), ui::FontDesign::monospaced);
}

// Here a line's opening marks are ordinary text, while emphasis inside a line is still formatted,
// also after a line break: "line *two*" loses its asterisks but "# not a heading" keeps its hash.
TEST(AttributedMarkdown, InlineFormKeepsBlockSyntaxAsTyped) {
  static const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"make **this** bold", "make this bold"},
      {"# not a heading", "# not a heading"},
      {"- not a list", "- not a list"},
      {"1. not a list", "1. not a list"},
      {"> not a quote", "> not a quote"},
      {"    indented", "    indented"},
      {"```", "```"},
      {"[ref]: https://x", "[ref]: https://x"},
      {"line one\nline *two*", "line one\nline two"},
      {"* star item", "* star item"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(markup::attributedStringFromInlineMarkdown(c.text).string(), c.shown) << c.text;
  }
  const ui::AttributedString s = markup::attributedStringFromInlineMarkdown("a **b**");
  EXPECT_FALSE(s.attributes(0).font) << "plain runs keep the text's own font";
  // The font is optional, so its presence is asserted before it is read. The text is "a b", which
  // puts the bold letter at 2.
  ASSERT_TRUE(s.attributes(2).font);
  EXPECT_TRUE(s.attributes(2).font->isBold());
}

}  // namespace
}  // namespace zorb::conversation::message

/*
 * Pins the exact text that Markdown is rewritten to for copying, and the HTML made from the same
 * kind of input. Each test feeds a short source to `printMarkdownForCopy` or `renderHTMLForCopy`
 * and compares the result, so a change of any print setting shows as a failed row.
 */
#include "platform/markdown/markdown_printer.h"

#include <gtest/gtest.h>

namespace zorb::markup {
namespace {

TEST(MarkdownPrinterTest, PrintsBackWithTheCopySettings) {
  // Different spellings come out as one: `*` and `+` bullets both print as `-`, indented code
  // becomes fenced, and ordered lists are renumbered from 1, so `3. 4.` gives `1. 2.`.
  static const struct {
    const char* input;
    const char* printed;
  } cases[] = {
      {"* one\n* two\n", "  - one\n  - two\n"},
      {"+ one\n+ two\n", "  - one\n  - two\n"},
      {"1. a\n1. b\n1. c\n", "1.  a\n2.  b\n3.  c\n"},
      {"3. c\n4. d\n", "1.  c\n2.  d\n"},
      {"_soft_ and __strong__\n", "*soft* and **strong**\n"},
      {"    int x = 1;\n", "```\nint x = 1;\n```\n"},
      {"```swift\nlet x = 1\n```\n", "``` swift\nlet x = 1\n```\n"},
      {"***\n", "-----\n"},
      {"Setext\n======\n", "# Setext\n"},
      {"<https://example.com>\n", "<https://example.com>\n"},
      {"see https://example.com now\n", "see https://example.com now\n"},
      {"A very long line that goes on and on and on and on and on and on and on and on and on and on and on\n",
       "A very long line that goes on and on and on and on and on and on and on and on and on and on and on\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(printMarkdownForCopy(c.input), c.printed) << c.input;
}

TEST(MarkdownPrinterTest, SmartPunctuationInBothForms) {
  // Two hyphens give an en dash and three an em dash.
  EXPECT_EQ(printMarkdownForCopy("\"Hi\" -- it's 1--2 or---yes...\n"),
            "“Hi” – it’s 1–2 or—yes…\n");
  EXPECT_EQ(renderHTMLForCopy("\"Hi\" -- ok\n"), "<p>“Hi” – ok</p>\n");
  EXPECT_EQ(printMarkdownForCopy("`\"code\" -- kept`\n"), "`\"code\" -- kept`\n") << "code stays as typed";
}

TEST(MarkdownPrinterTest, AFenceMarkerInTheTextDoesNotLeak) {
  const std::string text = "    zorbfence\n";
  EXPECT_EQ(printMarkdownForCopy(text), "```\nzorbfence\n```\n");
  // The printed marker `  - ` is four columns wide, so everything inside the item is indented by
  // four, its blank line included. In the input, two of the six spaces belong to the item and four
  // make the code.
  EXPECT_EQ(printMarkdownForCopy("- item\n\n      code in a list\n"), "  - item\n    \n    ```\n    code in a list\n    ```\n");
}

TEST(MarkdownPrinterTest, RendersTheExtensionsAndLeavesRawHTMLOut) {
  EXPECT_EQ(renderHTMLForCopy("~~gone~~\n"), "<p><del>gone</del></p>\n");
  EXPECT_NE(renderHTMLForCopy("| a |\n|---|\n| 1 |\n").find("<table>"), std::string::npos);
  // Only the absence of the tag is checked, not what stands in its place.
  EXPECT_EQ(renderHTMLForCopy("<script>x</script>\n").find("<script>"), std::string::npos);
  EXPECT_EQ(renderHTMLForCopy(""), "");
  EXPECT_EQ(renderHTMLForCopy("www.example.com\n"), "<p>www.example.com</p>\n") << "bare addresses stay text";
}

}  // namespace
}  // namespace zorb::markup

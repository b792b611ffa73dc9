/*
 * Checks how `@Name(arguments) { body }` blocks become directive nodes once the parse option asks
 * for them, and that their contents are parsed as Markdown with positions counted in the whole
 * document. The last test calls the argument parser directly; the others go through
 * `parseDocument`.
 */
#include <gtest/gtest.h>

#include "platform/markdown/block_directive_scanner.h"
#include "platform/markdown/markup.h"

namespace zorb::markup {
namespace {

TEST(BlockDirectiveTest, DirectivesStayTextUnlessAskedFor) {
  const char* text = "@Note(kind: warning) {\nBody\n}\n";
  Markup plain = parseDocument(text);
  EXPECT_EQ(plain.child(0).kind(), NodeKind::Paragraph);

  Markup doc = parseDocument(text, {.parseBlockDirectives = true});
  ASSERT_EQ(doc.childCount(), 1u);
  Markup directive = doc.child(0);
  EXPECT_EQ(directive.kind(), NodeKind::BlockDirective);
  EXPECT_EQ(directive.directiveName(), "Note");
  EXPECT_EQ(directive.directiveArguments(), (std::vector<DirectiveArgument>{{"kind", "warning"}}));
  ASSERT_EQ(directive.childCount(), 1u);
  EXPECT_EQ(directive.child(0).kind(), NodeKind::Paragraph);
  EXPECT_EQ(directive.child(0).plainText(), "Body");
  EXPECT_EQ(directive.child(0).range()->lowerBound.line, 2);
  EXPECT_EQ(directive.range(), (SourceRange{{1, 1}, {3, 2}}));
}

TEST(BlockDirectiveTest, NestedDirectivesAndSurroundingMarkdownKeepSourceLines) {
  const char* text =
      "Intro\n"
      "\n"
      "@Outer {\n"
      "  @Inner(\"unnamed, with comma\") {\n"
      "    inside\n"
      "  }\n"
      "  after\n"
      "}\n"
      "\n"
      "# Tail\n";
  Markup doc = parseDocument(text, {.parseBlockDirectives = true});
  ASSERT_EQ(doc.childCount(), 3u) << doc.debugDescription();
  EXPECT_EQ(doc.child(0).kind(), NodeKind::Paragraph);
  Markup outer = doc.child(1);
  ASSERT_EQ(outer.kind(), NodeKind::BlockDirective);
  ASSERT_EQ(outer.childCount(), 2u);
  Markup inner = outer.child(0);
  EXPECT_EQ(inner.directiveName(), "Inner");
  // An argument without a name gets an empty one. The quotes keep the comma from splitting it and
  // are not part of the value.
  EXPECT_EQ(inner.directiveArguments(), (std::vector<DirectiveArgument>{{"", "unnamed, with comma"}}));
  EXPECT_EQ(inner.child(0).plainText(), "inside");
  // Line and column refer to the original text, not to the body cut out of it: four spaces of
  // indentation put the word at column 5.
  EXPECT_EQ(inner.child(0).range()->lowerBound, (SourceLocation{5, 5}));
  EXPECT_EQ(outer.child(1).plainText(), "after");
  Markup tail = doc.child(2);
  EXPECT_EQ(tail.kind(), NodeKind::Heading);
  EXPECT_EQ(tail.range()->lowerBound.line, 10);
}

TEST(BlockDirectiveTest, NotRecognisedInsideCodeOrMidLine) {
  // The fence makes the first `@` code, and the second does not start its line, so neither opens a
  // directive even with the option on.
  const char* text = "```\n@Code {\n}\n```\n\nmail @someone today\n";
  Markup doc = parseDocument(text, {.parseBlockDirectives = true});
  ASSERT_EQ(doc.childCount(), 2u) << doc.debugDescription();
  EXPECT_EQ(doc.child(0).kind(), NodeKind::CodeBlock);
  EXPECT_EQ(doc.child(1).kind(), NodeKind::Paragraph);
}

TEST(BlockDirectiveTest, UnclosedBodyRunsToTheEnd) {
  Markup doc = parseDocument("@Open {\ntext\n", {.parseBlockDirectives = true});
  ASSERT_EQ(doc.childCount(), 1u);
  EXPECT_EQ(doc.child(0).child(0).plainText(), "text");
}

TEST(BlockDirectiveTest, ArgumentParsing) {
  // Commas and colons split only outside quotes: `title: "x: y, z"` is one argument whose value is
  // `x: y, z`. Blanks around names and values are dropped.
  static const struct {
    const char* text;
    std::vector<DirectiveArgument> expected;
  } cases[] = {
      {"", {}},
      {"a: 1", {{"a", "1"}}},
      {"a: 1, b: two", {{"a", "1"}, {"b", "two"}}},
      {"title: \"x: y, z\"", {{"title", "x: y, z"}}},
      {"  spaced  :  value  ", {{"spaced", "value"}}},
      {"bare", {{"", "bare"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDirectiveArguments(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace zorb::markup

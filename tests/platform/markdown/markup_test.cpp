/*
 * Checks the tree `parseDocument` builds: its node kinds, source ranges and navigation, and the
 * edits, visitors and link label keys that work on it. Many tests take one node and let the
 * document handle go, so they also rely on a node keeping its tree alive. The later tests compare
 * against the parser itself, either through links it resolves or through trees it built on a
 * single thread.
 */
#include "platform/markdown/markup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/markdown/markup_visitor.h"

namespace zorb::markup {
namespace {

// Walks depth first with its own stack and returns the first match in document order. If there is
// none, it records a failure and returns the root, so the calling test goes on with a valid node.
Markup firstOfKind(const Markup& root, NodeKind kind) {
  std::vector<Markup> stack{root};
  while (!stack.empty()) {
    Markup node = stack.back();
    stack.pop_back();
    if (node.kind() == kind) return node;
    // Children go on last to first so that the first is popped first. Counting down to 1 and using
    // `i - 1` keeps the unsigned index from wrapping, and a node without children pushes nothing.
    for (std::size_t i = node.childCount(); i > 0; --i) stack.push_back(node.child(i - 1));
  }
  ADD_FAILURE() << "no " << nodeKindName(kind) << " in\n" << root.debugDescription();
  return root;
}

TEST(MarkupTest, BuildsBlocksAndInlinesInDocumentOrder) {
  Markup doc = parseDocument("# Title\n\nSome *em* and **strong** with `code` and [a link](https://x.test \"t\").\n");
  // Columns start at 1 and the upper bound is exclusive: "Title" fills columns 3 to 7 and prints
  // as 3-8. Emphasis and Strong include their delimiters, while InlineCode covers only the text
  // between its backticks, 32 to 35 here.
  EXPECT_EQ(doc.debugDescription(),
            "Document @1:1-3:71\n"
            "  Heading @1:1-1:8 level=1\n"
            "    Text @1:3-1:8 \"Title\"\n"
            "  Paragraph @3:1-3:71\n"
            "    Text @3:1-3:6 \"Some \"\n"
            "    Emphasis @3:6-3:10\n"
            "      Text @3:7-3:9 \"em\"\n"
            "    Text @3:10-3:15 \" and \"\n"
            "    Strong @3:15-3:25\n"
            "      Text @3:17-3:23 \"strong\"\n"
            "    Text @3:25-3:31 \" with \"\n"
            "    InlineCode @3:32-3:36 \"code\"\n"
            "    Text @3:37-3:42 \" and \"\n"
            "    Link @3:42-3:70 -> https://x.test\n"
            "      Text @3:43-3:49 \"a link\"\n"
            "    Text @3:70-3:71 \".\"\n");
  Markup link = firstOfKind(doc, NodeKind::Link);
  // The dump above prints a link's destination but not its title, so the title is checked
  // separately.
  EXPECT_EQ(link.title(), "t");
  EXPECT_EQ(link.plainText(), "a link");
}

TEST(MarkupTest, StrikethroughRangeCoversItsTildes) {
  std::string text = "a ~~gone~~ b\n";
  Markup strike = firstOfKind(parseDocument(text), NodeKind::Strikethrough);
  ASSERT_TRUE(strike.range());
  auto [lower, upper] = *strike.range();
  // The text is one line, so a column less 1 is an offset: columns 3 to 11 give `substr(2, 8)`,
  // the eight characters of `~~gone~~`.
  EXPECT_EQ(text.substr(static_cast<std::size_t>(lower.column - 1), static_cast<std::size_t>(upper.column - lower.column)),
            "~~gone~~");
}

TEST(MarkupTest, SplitsTablesIntoHeadAndBody) {
  Markup doc = parseDocument("| a | b | c |\n|:--|:-:|--:|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n");
  Markup table = doc.child(0);
  ASSERT_EQ(table.kind(), NodeKind::Table);
  EXPECT_EQ(table.columnAlignments(),
            (std::vector{ColumnAlignment::Left, ColumnAlignment::Center, ColumnAlignment::Right}));
  // A table's children are its head and its body, not its rows. The head holds its cells directly,
  // while the body holds rows that hold cells.
  ASSERT_EQ(table.childCount(), 2u);
  Markup head = table.child(0), body = table.child(1);
  EXPECT_EQ(head.kind(), NodeKind::TableHead);
  ASSERT_EQ(head.childCount(), 3u);
  EXPECT_EQ(head.child(0).kind(), NodeKind::TableCell);
  EXPECT_EQ(head.child(2).plainText(), "c");
  EXPECT_EQ(body.kind(), NodeKind::TableBody);
  ASSERT_EQ(body.childCount(), 2u);
  EXPECT_EQ(body.child(1).kind(), NodeKind::TableRow);
  EXPECT_EQ(body.child(1).child(0).plainText(), "4");
  ASSERT_TRUE(body.range());
  EXPECT_EQ(body.range()->lowerBound.line, 3);
  EXPECT_EQ(body.range()->upperBound.line, 4);
}

TEST(MarkupTest, HeaderOnlyTableHasEmptyBody) {
  Markup table = parseDocument("| a |\n|---|\n").child(0);
  ASSERT_EQ(table.kind(), NodeKind::Table);
  // The body is there even without rows, so `child(1)` stays valid, but it covers no source and
  // has no range.
  EXPECT_EQ(table.child(1).childCount(), 0u);
  EXPECT_FALSE(table.child(1).range());
}

TEST(MarkupTest, CodeBlocksKeepTheirInfoString) {
  Markup doc = parseDocument("```swift\nlet x = 1\n```\n\n```\nplain\n```\n\n    indented\n");
  EXPECT_EQ(doc.child(0).language(), "swift");
  EXPECT_EQ(doc.child(0).literal(), "let x = 1\n");
  EXPECT_FALSE(doc.child(1).language());
  // The four spaces that mark the block as code are stripped; the line ending stays.
  EXPECT_EQ(doc.child(2).literal(), "indented\n");
}

TEST(MarkupTest, ListDepthCountsListAncestors) {
  Markup doc = parseDocument("para\n\n- item\n  - nested\n\n> - quoted\n");
  EXPECT_EQ(doc.child(0).listDepth(), 0);  // paragraph outside any list
  Markup list = doc.child(1);
  EXPECT_EQ(list.listDepth(), 0);
  Markup item = list.child(0);
  EXPECT_EQ(item.listDepth(), 1);
  // Child 0 of the item is the paragraph holding "item"; the nested list follows it.
  Markup nestedList = item.child(1);
  ASSERT_EQ(nestedList.kind(), NodeKind::UnorderedList);
  EXPECT_EQ(nestedList.listDepth(), 1);
  EXPECT_EQ(nestedList.child(0).listDepth(), 2);
  Markup quotedList = doc.child(2).child(0);
  // A quote adds nothing to the depth, so a list directly inside one is at 0, like a top-level
  // list.
  EXPECT_EQ(quotedList.listDepth(), 0);
}

TEST(MarkupTest, OrderedListsKeepTheirStart) {
  Markup list = parseDocument("3. three\n4. four\n").child(0);
  EXPECT_EQ(list.kind(), NodeKind::OrderedList);
  EXPECT_EQ(list.startIndex(), 3);
}

TEST(MarkupTest, SiblingsAndParents) {
  Markup doc = parseDocument("# A\n## B\n\ntext\n");
  Markup second = doc.child(1);
  ASSERT_TRUE(second.previousSibling());
  EXPECT_EQ(second.previousSibling()->kind(), NodeKind::Heading);
  EXPECT_EQ(second.indexInParent(), 1u);
  EXPECT_FALSE(doc.child(0).previousSibling());
  // Going down and back up gives an equal node, so equality is about the place in the tree, not
  // the handle.
  EXPECT_EQ(second.child(0).parent(), second);
  EXPECT_EQ(second.child(0).root(), doc);
  EXPECT_FALSE(doc.parent());
}

// Every node of a tree of nested lists, quotes, tables and directives is the
// child its parent lists at its place, between the siblings around it.
TEST(MarkupTest, EveryChildKnowsItsParentPlaceAndSiblings) {
  static const struct {
    const char* text;
    bool directives;
  } cases[] = {
      {"# A\n\n> quote *em*\n> - item\n>   - inner `c`\n\n| a | b |\n|---|:-:|\n| 1 | [x](u) |\n| 2 | 3 |\n\n"
       "1. one\n2. two\n\n    code\n",
       false},
      {"before\n\n@Outer(a: 1) {\ninside **b**\n\n@Inner {\n- x\n- y\n}\n\n| h |\n|---|\n| r |\n}\n\nafter\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Markup doc = parseDocument(c.text, {.parseBlockDirectives = c.directives});
    std::size_t nodes = 0;
    std::vector<Markup> stack{doc};
    while (!stack.empty()) {
      const Markup node = stack.back();
      stack.pop_back();
      ++nodes;
      const std::vector<Markup> children = node.children();
      ASSERT_EQ(children.size(), node.childCount());
      for (std::size_t i = 0; i < children.size(); ++i) {
        const Markup& child = children[i];
        EXPECT_EQ(child, node.child(i));
        ASSERT_TRUE(child.parent());
        EXPECT_EQ(*child.parent(), node);
        EXPECT_EQ(child.indexInParent(), i);
        EXPECT_EQ(child.previousSibling().has_value(), i > 0);
        if (i > 0) {
          EXPECT_EQ(*child.previousSibling(), children[i - 1]);
        }
        EXPECT_EQ(child.nextSibling().has_value(), i + 1 < children.size());
        if (i + 1 < children.size()) {
          EXPECT_EQ(*child.nextSibling(), children[i + 1]);
        }
        stack.push_back(child);
      }
    }
    // Without this the test could pass on a tree that parsed to almost nothing, since the checks
    // above run only for nodes that have children.
    EXPECT_GT(nodes, 20u) << doc.debugDescription();
  }
}

TEST(MarkupTest, TaskListCheckboxesReadAndSetOnACopy) {
  Markup doc = parseDocument("- [ ] open\n- [x] done\n- plain\n");
  Markup list = doc.child(0);
  EXPECT_EQ(list.child(0).checkbox(), Checkbox::Unchecked);
  EXPECT_EQ(list.child(1).checkbox(), Checkbox::Checked);
  EXPECT_FALSE(list.child(2).checkbox());

  // Returns a changed copy, so the result has to be kept; `list` goes on showing the old state.
  Markup ticked = list.child(0).withCheckbox(Checkbox::Checked);
  EXPECT_EQ(ticked.checkbox(), Checkbox::Checked);
  EXPECT_EQ(ticked.format(), "- [x] open\n");
  EXPECT_EQ(list.child(0).checkbox(), Checkbox::Unchecked) << "the original tree is unchanged";
  EXPECT_EQ(list.child(0).format(), "- [ ] open\n");

  EXPECT_EQ(list.child(1).withCheckbox(Checkbox::Unchecked).format(), "- [ ] done\n");
  // An item that had no checkbox gets one.
  EXPECT_EQ(list.child(2).withCheckbox(Checkbox::Checked).format(), "- [x] plain\n");
}

TEST(MarkupTest, MultiLineItemFormatsWhole) {
  Markup item = parseDocument("- [ ] first\n  second\n").child(0).child(0);
  EXPECT_EQ(item.withCheckbox(Checkbox::Checked).format(), "- [x] first\n  second\n");
}

TEST(MarkupTest, SurvivesPathologicalNesting) {
  // One level of nesting per character: code that recursed once per level, in the parse or in the
  // walk for `plainText`, could run out of stack.
  std::string quotes(100000, '>');
  Markup doc = parseDocument(quotes + " deep\n");
  EXPECT_EQ(doc.plainText(), "deep");
  // Brackets that never close must still end in a document with some content; its exact shape is
  // left open.
  std::string brackets(50000, '[');
  EXPECT_GE(parseDocument(brackets).childCount(), 1u);
}

TEST(MarkupTest, EmptyAndBinaryInputGiveDocuments) {
  EXPECT_EQ(parseDocument("").childCount(), 0u);
  // The explicit length carries the leading zero byte. It stops one byte before the final line
  // feed, so the input ends in a bare carriage return.
  std::string junk("\0\xff\xfe\x80 text\r\n\r\n", 12);
  Markup doc = parseDocument(junk);
  EXPECT_EQ(doc.kind(), NodeKind::Document);
}

// Sums a tree with a different weight per kind, so the total tells which handlers ran. Kinds
// without a handler here fall to `defaultVisit`, which adds up the children.
struct KindCounter : MarkupVisitor<int> {
  int defaultVisit(const Markup& m) override {
    int total = 0;
    for (int n : visitChildren(m)) total += n;
    return total;
  }
  int visitText(const Markup&) override { return 1; }
  int visitInlineCode(const Markup&) override { return 10; }
  int visitCodeBlock(const Markup&) override { return 100; }
};

TEST(MarkupVisitorTest, DispatchesOnKindAndFallsBackToDefault) {
  Markup doc = parseDocument("a `b` c\n\n```\nx\n```\n\n- d\n");
  KindCounter counter;
  // The first paragraph gives 1 + 10 + 1 for text, code and text, the code block 100 and the list
  // item's text 1: 113 in all.
  EXPECT_EQ(counter.visit(doc), 1 + 10 + 1 + 100 + 1);
}

// Two labels have the same key exactly when the parser resolves a link of
// one through a definition of the other.
TEST(MarkupTest, LinkLabelKeysMatchAsTheParserMatchesLabels) {
  // The table holds no expected results: the parser's own answer for each pair is what the keys
  // are compared with.
  static const struct {
    const char* defined;
    const char* linked;
  } cases[] = {
      {"Foo", "foo"},         {"a  b", "a\tb"},      {" padded ", "padded"}, {"Straße", "STRASSE"},
      {"Ω", "ω"},             {"a\nb", "a b"},       {"a", "b"},             {"café", "CAFÉ"},
      {"x\\]y", "x]y"},      {"ǅ", "ǆ"},           {"1.5", "1,5"},
      // ASCII labels: only space, tab, line feed and carriage return are
      // white space to the parser's keys; form feed and vertical tab are not.
      {"Mixed CASE_1", "mixed case_1"}, {"\tpad\r", "PAD"}, {"A\r\nB", "a b"}, {"a\fb", "a b"},
      {"a\vb", "a b"},   {"a\fb", "A\fB"},
  };
  for (const auto& c : cases) {
    // The definition comes after its use and leaves no node in the paragraph, so child 0 is what
    // became of the reference.
    const Markup document = parseDocument(std::string("[") + c.linked + "]\n\n[" + c.defined + "]: /target\n");
    // A resolved reference is a paragraph with a single Link; an unresolved one stays text.
    const bool linked = document.child(0).childCount() == 1 && document.child(0).child(0).kind() == NodeKind::Link;
    EXPECT_EQ(linkLabelKey(c.defined) == linkLabelKey(c.linked), linked) << c.defined << " / " << c.linked;
    // Two empty keys would compare equal whatever their labels were.
    EXPECT_FALSE(linkLabelKey(c.defined).empty()) << c.defined;
  }
}

// The parser keeps the characters its extensions start at ("~", ":", "w")
// in a table of the process's, which each parse fills and empties as it
// goes: parses on several threads at once make each the tree one parse
// alone makes.
TEST(MarkupTest, ParsesOnSeveralThreadsAtOnceMakeTheTreesOfOneParse) {
  static const char* const texts[] = {
      "| a | ~~b~~ |\n|---|---|\n| www.x.test | ~~c~~ |\n| d@e.test | ~f~ |\n",
      "Some ~~struck~~ text, www.example.test and mail@example.test, ~~more~~ and https://x.test/y.\n",
      "- [ ] ~~task~~ www.a.test\n- [x] b@c.test ~~d~~\n\n> ~~q~~ https://q.test\n",
  };
  std::vector<std::string> expected;
  // Built before any thread starts, so these are the trees of undisturbed parses.
  for (const char* text : texts) expected.push_back(parseDocument(text).debugDescription());
  constexpr int kThreads = 4, kRounds = 400;
  // Threads only count mismatches; the one check comes after they have all joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while earlier threads run.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Adding the thread number staggers the texts: threads 0 to 3 begin with texts 0, 1, 2 and
        // 0, so different inputs tend to be parsed at the same time.
        const std::size_t i = static_cast<std::size_t>(t + round) % std::size(texts);
        if (parseDocument(texts[i]).debugDescription() != expected[i]) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace zorb::markup

/*
 * Checks the task-list checkbox: what it shows for a list item, and how a tap turns into a new
 * version of the whole markdown source. A view does not edit the document; it takes a parsed item
 * and the source text, and hands the rewritten text to a callback. The helpers parse a source,
 * pick an item and toggle it, so most tests compare plain strings. The last test covers the list
 * depth of parsed nodes.
 */
#include "app/markdown/checkbox_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/image_view.h"

namespace zorb::markdown {
namespace {

using markup::Markup;
using markup::NodeKind;

// The first list item of `node` (depth-first) starting on `line`, or the
// first item at all when `line` is 0.
std::optional<Markup> firstItem(const Markup& node, int line = 0) {
  if (node.kind() == NodeKind::ListItem && (line == 0 || node.range()->lowerBound.line == line)) return node;
  for (const Markup& child : node.children()) {
    if (auto item = firstItem(child, line)) return item;
  }
  return std::nullopt;
}

// Taps the box of the item of `source` on `line` and returns what the
// handler got.
std::optional<std::string> tap(const std::string& source, int line = 0) {
  Markup doc = markup::parseDocument(source);
  auto item = firstItem(doc, line);
  EXPECT_TRUE(item);
  std::optional<std::string> received;
  int calls = 0;
  CheckboxView(*item, source, [&](std::string text) {
    ++calls;
    received = std::move(text);
  }).toggleCheckbox();
  EXPECT_LE(calls, 1);
  return received;
}

TEST(CheckboxViewTest, AppearanceFollowsTheItemsBox) {
  static const struct {
    const char* source;
    std::optional<CheckboxView::Appearance> expected;
  } cases[] = {
      {"- [ ] open\n", CheckboxView::Appearance{"circle", CheckboxView::Tint::secondary}},
      {"- [x] done\n", CheckboxView::Appearance{"checkmark.circle.fill", CheckboxView::Tint::accent}},
      {"- plain\n", std::nullopt},
  };
  for (const auto& c : cases) {
    // The handler may be null here because only the appearance is read and nothing is toggled.
    CheckboxView view(*firstItem(markup::parseDocument(c.source)), c.source, nullptr);
    EXPECT_EQ(view.appearance(), c.expected) << c.source;
  }
}

TEST(CheckboxViewTest, TheShownBoxRewritesTheSourceWhenTapped) {
  const std::string source = "- [ ] open\n- plain\n";
  Markup doc = markup::parseDocument(source);
  std::vector<std::string> received;
  ui::TestApp app;
  app.setRoot(ui::nodes::VStack({CheckboxView(*firstItem(doc, 1), source, [&](std::string t) { received.push_back(t); }).body(),
                                 CheckboxView(*firstItem(doc, 2), source, [&](std::string t) { received.push_back(t); }).body()}));
  app.advance(0.1);
  auto images = app.findAll(ui::byType("ImageView"));
  ASSERT_EQ(images.size(), 1u) << "an item without a box shows nothing";
  EXPECT_EQ(static_cast<ui::ImageView*>(images[0])->image()->name(), "circle");
  app.tap(*images[0]);
  app.advance(0.1);
  EXPECT_EQ(received, std::vector<std::string>{"- [x] open\n- plain\n"});
}

TEST(CheckboxViewTest, RewritesOnlyTheItemsLineAndKeepsTheRest) {
  static const struct {
    const char* name;
    const char* source;
    const char* expected;
    int line = 0;
  } cases[] = {
      {"five lines, item on line 3", "Intro\n\n- [ ] buy milk\n\nOutro", "Intro\n\n- [x] buy milk\n\nOutro"},
      {"trailing line feed kept", "Intro\n\n- [ ] buy milk\n\nOutro\n", "Intro\n\n- [x] buy milk\n\nOutro\n"},
      {"checked becomes unchecked", "- [x] done\n- [ ] other\n", "- [ ] done\n- [ ] other\n"},
      {"plain item gets a box", "- plain\n", "- [x] plain\n"},
      // The item's continuation line is part of the rendered item and must
      // not appear a second time after it.
      {"multi-line item replaced whole", "Tasks\n- [ ] first line\n  second line\n- [ ] next\n",
       "Tasks\n- [x] first line\n  second line\n- [ ] next\n"},
      {"nested item keeps its indentation", "- outer\n  - [ ] inner\n  - [ ] other\n",
       "- outer\n  - [x] inner\n  - [ ] other\n", 2},
  };
  for (const auto& c : cases) {
    auto result = tap(c.source, c.line);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(*result, c.expected) << c.name;
  }
}

// The second tap parses the text produced by the first, so the item's position matches the text
// being rewritten. The continuation line must come through both rewrites unchanged for the source
// to be restored.
TEST(CheckboxViewTest, TwoTapsOnRebuiltViewsRestoreTheSource) {
  std::string source = "Intro\n\n- [ ] buy milk\n  and bread\n\nOutro\n";
  auto once = tap(source);
  ASSERT_TRUE(once);
  auto twice = tap(*once);
  ASSERT_TRUE(twice);
  EXPECT_EQ(*twice, source);
}

TEST(CheckboxViewTest, IgnoresTapsWhenTheItemDoesNotLieInTheText) {
  Markup doc = markup::parseDocument("a\nb\nc\n- [ ] late item\n");
  bool called = false;
  CheckboxView(*firstItem(doc), "a\nb", [&](std::string) { called = true; }).toggleCheckbox();
  EXPECT_FALSE(called);
}

// The depth counts the lists above a node and leaves out the node itself: the outer list is 0, its
// item 1, the inner list 1 and its item 2. A block quote adds nothing.
TEST(CheckboxViewTest, ListDepthCountsEnclosingLists) {
  Markup doc = markup::parseDocument("Para\n\n> - quoted\n\n- outer\n  - inner\n");
  EXPECT_EQ(doc.child(0).listDepth(), 0);                  // paragraph
  EXPECT_EQ(doc.child(1).child(0).listDepth(), 0);         // list in a quote
  Markup outer = doc.child(2);
  EXPECT_EQ(outer.child(0).listDepth(), 1);                // its item
  // Child 0 of the outer item is its own paragraph, so the nested list is child 1.
  Markup inner = outer.child(0).child(1);
  EXPECT_EQ(inner.listDepth(), 1);
  EXPECT_EQ(inner.child(0).listDepth(), 2);
}

}  // namespace
}  // namespace zorb::markdown

// A reply's table in the assembled app against the development backend, as
// a person scrolls past it: the table scrolls sideways only, however far
// under the top bar the transcript has carried it.
#include <cmath>

#include <gtest/gtest.h>

#include "app/markdown/content/new_markdown_table_view.h"
#include "app/ui/one_edge_clip_scroll_view.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

class ReplyTableTest : public testing::RunningAppFixture {
 protected:
  markdown::NewMarkdownTableView* shownTable() {
    for (ui::View* v : hands_->findAll([](const ui::View& v) {
           return dynamic_cast<const markdown::NewMarkdownTableView*>(&v) != nullptr;
         })) {
      if (hands_->isVisible(*v)) return static_cast<markdown::NewMarkdownTableView*>(v);
    }
    return nullptr;
  }
  // The scroll view around the table: the transcript's.
  static ui::ScrollView* transcriptOf(ui::View& table) {
    for (ui::View* v = table.superview(); v; v = v->superview()) {
      if (auto* scroll = dynamic_cast<ui::ScrollView*>(v)) return scroll;
    }
    return nullptr;
  }
};

// Dragged up and down from its rows while the transcript holds its top
// under the top bar: the transcript follows the finger, and the table's
// own scroll view, which scrolls sideways only, stays at its top (moved
// down, it would rest over the text after it).
TEST_F(ReplyTableTest, AnUpOrDownDragOnATableUnderTheTopBarScrollsTheTranscriptAndLeavesTheTableAtItsTop) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Show me a table"));
  ASSERT_TRUE(send("a long story"));
  const double safeTop = app_->window().safeAreaInsets().top;
  markdown::NewMarkdownTableView* table = nullptr;
  // The transcript dragged until the table's top lies under the top bar
  // with its last rows below it.
  ASSERT_TRUE(waitUntil([&] {
    if (!(table = shownTable())) {
      hands_->drag({195, 300}, {0, 200}, 0.3);
      return false;
    }
    const ui::Rect f = hands_->frameInWindow(*table);
    if (f.minY() < safeTop && f.maxY() > safeTop + 60) return true;
    hands_->drag({195, 300}, {0, f.minY() > safeTop ? -40.0 : 40.0}, 0.3);
    return false;
  })) << hands_->dump();
  settle(1);
  ui::ScrollView* transcript = transcriptOf(*table);
  ASSERT_NE(transcript, nullptr);
  for (double dy : {100.0, -100.0}) {
    SCOPED_TRACE(dy);
    const ui::Rect f = hands_->frameInWindow(*table);
    const ui::Point from{f.midX(), f.maxY() - 15};
    ui::View* hit = app_->window().hitTest(from);
    ASSERT_TRUE(hit && hit->isDescendant(table)) << "the drag starts off the table: " << whatTakes(*table);
    const double before = transcript->contentOffset().y;
    hands_->drag(from, {0, dy}, 0.4);
    EXPECT_EQ(table->scrollView().contentOffset().y, 0) << "the table moved with the finger";
    settle(1);
    EXPECT_EQ(table->scrollView().contentOffset().y, 0) << "the table rests moved";
    EXPECT_GT(std::abs(transcript->contentOffset().y - before), 50) << "the transcript did not follow the finger";
  }
}

}  // namespace
}  // namespace zorb::root

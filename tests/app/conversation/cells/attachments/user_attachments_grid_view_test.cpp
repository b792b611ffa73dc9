/*
 * Lays out grids of attachment tiles and opens the file preview from them. Tiles are kept in
 * attachment order but placed from the bottom right, so the preview's left-to-right list runs the
 * other way. The tests publish files to the shared store, put the grid in a window and tap a tile,
 * then look at what the root controller presents.
 */
#include "app/conversation/cells/attachments/user_attachments_grid_view.h"

#include <gtest/gtest.h>

#include "platform/ui/views/preview_controller.h"
#include "platform/ui/views/view_controller.h"
#include "tests/app/conversation/cells/attachments/attachments_fixture.h"

namespace zorb::conversation {
namespace {

using models::FileMimeType;
using K = FileMimeType::Kind;

class UserAttachmentsGridViewTest : public testing::AttachmentsFixture {
 protected:
  // Attachments get ids a0, a1 and so on, with names file0, file1. A test decides which tiles have
  // a file by publishing those ids or leaving them out.
  std::shared_ptr<UserAttachmentsGridView> grid(int n, ui::SystemVersion system = {}) {
    std::vector<models::MessageAttachment> list;
    for (int i = 0; i < n; ++i) list.push_back(attachment("a" + std::to_string(i), FileMimeType(K::pdf), "file" + std::to_string(i)));
    return UserAttachmentsGridView::make(list, false, {.store = store_, .previewDirectory = previews_, .system = system});
  }
  // Null when the root presents nothing or presents another kind of controller.
  ui::PreviewController* presentedPreview() {
    auto* top = root_->presentedViewController();
    return dynamic_cast<ui::PreviewController*>(top);
  }
  std::shared_ptr<ui::ViewController> root_ = std::make_shared<ui::ViewController>();
};

TEST_F(UserAttachmentsGridViewTest, FillsRowsRightToLeftFromTheBottomInSquaresTwelveApart) {
  const double w = 354;
  const double side = (w - 24) / 3;  // 110
  static const struct {
    int count;
    int rows;
  } cases[] = {{1, 1}, {3, 1}, {4, 2}, {7, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto g = grid(c.count);
    // The height offered, 999, has no effect on the answer. Four tiles need two rows, so the
    // height is 2 * 110 + 12 = 232.
    const ui::Size fit = g->sizeThatFits({w, 999});
    EXPECT_EQ(fit.width, w);
    EXPECT_DOUBLE_EQ(fit.height, side * c.rows + 12 * (c.rows - 1));
    g->setFrame({0, 0, w, fit.height});
    g->layoutIfNeeded();
    for (int i = 0; i < c.count; ++i) {
      const ui::Rect f = g->attachmentViews()[static_cast<std::size_t>(i)]->frame();
      EXPECT_DOUBLE_EQ(f.width(), side);
      EXPECT_DOUBLE_EQ(f.height(), side);
      // In a grid of seven, 354 high, tile 4 is in column 1 from the right and row 1 from the
      // bottom. Its right edge is 354 - 122 = 232 and its bottom edge is also 232.
      EXPECT_DOUBLE_EQ(f.maxX(), w - (i % 3) * (side + 12)) << i;
      EXPECT_DOUBLE_EQ(f.maxY(), fit.height - (i / 3) * (side + 12)) << i;
    }
  }
}

TEST_F(UserAttachmentsGridViewTest, EditReachesEveryTile) {
  auto g = grid(2);
  int edits = 0;
  g->setEdit([&] { ++edits; });
  for (const auto& tile : g->attachmentViews()) tile->edit();
  EXPECT_EQ(edits, 2);
}

TEST_F(UserAttachmentsGridViewTest, OpensThePreviewOnTheTappedFileInReadingOrder) {
  publish({asset("a0", FileMimeType(K::pdf), bytes("0")), asset("a1", FileMimeType(K::pdf), bytes("1")),
           asset("a2", FileMimeType(K::pdf), bytes("2"))});
  app_.setRoot(root_);
  auto g = grid(3);
  app_.window().addSubview(g);
  // The grid reads a2, a1, a0 from left to right, so tile 0 is entry 2 of the preview.
  g->attachmentViews()[0]->handleTap();
  auto* preview = presentedPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->urls().size(), 3u);
  EXPECT_EQ(preview->currentPreviewItemIndex(), 2u) << "the first attachment reads last";
  EXPECT_EQ(std::filesystem::path(preview->url()).filename(), "file0.pdf");
  ASSERT_TRUE(preview->zoomSource);
  EXPECT_EQ(preview->zoomSource(), g->attachmentViews()[0]);
  // The zoom source is asked for again after the page changes, so it must follow the current item
  // and not remember the tapped tile.
  preview->showItem(0);
  EXPECT_EQ(preview->zoomSource(), g->attachmentViews()[2]) << "it zooms back into the tile shown";
}

TEST_F(UserAttachmentsGridViewTest, FilesStillLoadingAreLeftOutWithoutShiftingTheTappedOne) {
  // The middle attachment has no preview file yet.
  publish({asset("a0", FileMimeType(K::pdf), bytes("0")), asset("a2", FileMimeType(K::pdf), bytes("2"))});
  app_.setRoot(root_);
  auto g = grid(3, ui::SystemVersion{17});
  app_.window().addSubview(g);
  // The list is a2, a0. Tile 0 must open entry 1; counting over all three tiles would give 2,
  // which is past the end.
  ASSERT_EQ(g->previewItems().size(), 2u);

  static const struct {
    std::size_t tapped;
    const char* opens;  // none: no preview
  } cases[] = {{0, "file0.pdf"}, {2, "file2.pdf"}, {1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tapped);
    g->attachmentViews()[c.tapped]->handleTap();
    auto* preview = presentedPreview();
    if (!c.opens) {
      EXPECT_EQ(preview, nullptr);
      continue;
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_LT(preview->currentPreviewItemIndex(), preview->urls().size());
    EXPECT_EQ(std::filesystem::path(preview->url()).filename(), c.opens);
    EXPECT_FALSE(preview->zoomSource) << "before 18 the preview opens without zooming";
    // The preview has to be gone before the next tap. The last case expects none, and one left
    // over from an earlier case would be found instead.
    preview->close();
    app_.advance(1);
  }
}

TEST_F(UserAttachmentsGridViewTest, WithoutAWindowATapOpensNothing) {
  // The file is ready, so a missing file is not what stops the preview; the grid is never added to
  // a window.
  publish({asset("a0", FileMimeType(K::pdf), bytes("0"))});
  auto g = grid(1);
  g->attachmentViews()[0]->handleTap();
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace zorb::conversation

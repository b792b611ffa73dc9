// The library's review screens at phone and tablet size, light and dark:
// written as PNGs under <build>/review/ and checked by their frames: the
// gallery's two columns with one gap, the badge on the stack's corner, and
// the toast above the input row.
#include "app/imagegen/library/library_gallery_screens.h"

#include <functional>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::imagegen {
namespace {

// One size and appearance that the screens are drawn in. The name becomes part of the file name
// and of the failure messages.
struct Look {
  const char* name;
  ui::Size screen;
  bool dark;
};
const Look kLooks[] = {{"phone-light", {390, 844}, false},
                       {"phone-dark", {390, 844}, true},
                       {"tablet-light", {1024, 1366}, false},
                       {"tablet-dark", {1024, 1366}, true}};

// Holds a maker and not a finished node, so each app gets a tree of its own and no state passes
// from one look to the next.
struct Screen {
  const char* name;
  std::function<ui::Node()> make;
};
// The tests below pick screens by position: 1 for the toasts, 2 for the library button, 4 for the
// gallery and 9 for the tiles. Put a new screen at the end, or adjust those indices.
const Screen kScreens[] = {{"image-buttons", imageButtonsGalleryScreen},
                           {"image-toasts", imageToastsGalleryScreen},
                           {"library-button", libraryButtonGalleryScreen},
                           {"media-share-sheet", mediaShareSheetGalleryScreen},
                           {"chat-image-gallery", chatImageGalleryScreen},
                           {"library-empty", [] { return libraryEmptyGalleryScreen(); }},
                           {"library-one", [] { return libraryOneGalleryScreen(); }},
                           {"library-many", [] { return libraryManyGalleryScreen(); }},
                           {"library-generating", [] { return libraryGeneratingGalleryScreen(); }},
                           {"media-tiles", mediaTilesGalleryScreen}};

// Builds an app for one screen and one look. Views found in it are plain pointers into its tree,
// so callers keep the returned app for as long as they use them.
std::unique_ptr<ui::TestApp> show(const Screen& screen, const Look& look) {
  // The width decides the device kind: 390 gives phone traits, 1024 gives tablet traits.
  ui::TraitCollection traits =
      look.screen.width > 500 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
  auto app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = look.screen, .traits = traits});
  app->setRoot(screen.make());
  app->advance(0.1);
  return app;
}

TEST(LibraryGalleryScreensTest, EveryScreenRendersInEveryLook) {
  // One measurer serves all the images; it is declared outside the loops because the renderer is
  // handed a plain pointer to it.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  for (const Screen& screen : kScreens) {
    for (const Look& look : kLooks) {
      auto app = show(screen, look);
      // A name such as library-one-phone-dark.png is unique to a pair of screen and look, so no
      // image overwrites another.
      auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (std::string(screen.name) + "-" + look.name + ".png");
      std::filesystem::create_directories(path.parent_path());
      auto written = ui::ViewRenderer::writePng(app->window(), path, {.scale = 1, .fonts = fonts->get()});
      ASSERT_TRUE(written.ok()) << screen.name << " " << look.name;
      // The size floor only rules out a nearly empty file. Whether the picture looks right is left
      // to whoever looks at it.
      EXPECT_GT(std::filesystem::file_size(path), 2000u) << path;
    }
  }
}

TEST(LibraryGalleryScreensTest, GalleryHasTwoColumnsWithOneGap) {
  for (const Look& look : kLooks) {
    auto app = show(kScreens[4], look);
    const ui::View* left = app->find(ui::byId("gallery-column-0"));
    const ui::View* right = app->find(ui::byId("gallery-column-1"));
    ASSERT_TRUE(left && right) << look.name;
    const ui::Rect l = app->frameInWindow(*left);
    const ui::Rect r = app->frameInWindow(*right);
    // A column is half the screen less 4 points: 191 on the phone and 508 on the tablet. Two
    // columns and the gap come to 386 of the phone's 390.
    const double width = look.screen.width * 0.5 - 4;
    EXPECT_DOUBLE_EQ(l.width(), width) << look.name;
    EXPECT_DOUBLE_EQ(r.width(), width) << look.name;
    EXPECT_DOUBLE_EQ(r.minX() - l.maxX(), 4) << look.name;
    EXPECT_EQ(l.minY(), r.minY()) << look.name;
    // Tiles of a column follow each other 4 points apart.
    const ui::Rect t0 = app->frameInWindow(*app->find(ui::byId("gallery-tile-0")));
    // Tiles 0 and 2 are neighbours in one column, so the space between them is the vertical gap.
    const ui::Rect t2 = app->frameInWindow(*app->find(ui::byId("gallery-tile-2")));
    EXPECT_DOUBLE_EQ(t2.minY() - t0.maxY(), 4) << look.name;
    // On the phone that is 191 by 191 for the landscape picture, against 191 by 286.5 for the
    // portrait one below.
    EXPECT_DOUBLE_EQ(t2.height(), width) << "a landscape picture gives a square tile";
    EXPECT_DOUBLE_EQ(t0.height(), width * 1.5) << "a portrait picture keeps its proportions";
  }
}

TEST(LibraryGalleryScreensTest, BadgeSitsOnTheStacksCornerAndToastAboveTheInput) {
  for (const Look& look : kLooks) {
    auto buttons = show(kScreens[2], look);
    const ui::View* badge = buttons->find(ui::byId("library-badge"));
    ASSERT_TRUE(badge) << look.name;
    const ui::Rect b = buttons->frameInWindow(*badge);
    bool onCorner = false;
    // The screen holds several stacks but the badge belongs to one of them, so a single match is
    // enough.
    for (ui::View* s : buttons->findAll(ui::byId("library-stack"))) {
      const ui::Rect f = buttons->frameInWindow(*s);
      // Laid out at the padded stack's top-trailing corner; the drawing
      // offset then moves its centre onto that corner (nudged by −6, +4).
      if (std::abs(b.maxX() - f.maxX()) < 0.5 && std::abs(b.minY() - f.minY()) < 0.5) onCorner = true;
    }
    // The frames of all the stacks are collected only for the failure message, to show how far off
    // the badge was.
    std::string stacks;
    for (ui::View* s : buttons->findAll(ui::byId("library-stack"))) {
      const ui::Rect f = buttons->frameInWindow(*s);
      stacks += " [" + std::to_string(f.minX()) + "," + std::to_string(f.minY()) + "," + std::to_string(f.maxX()) + "]";
    }
    EXPECT_TRUE(onCorner) << look.name << " badge at " << b.midX() << "," << b.midY() << " stacks" << stacks;

    auto toasts = show(kScreens[1], look);
    const ui::Rect toast = toasts->frameInWindow(*toasts->find(ui::byId("toast-above-input")));
    const ui::Rect input = toasts->frameInWindow(*toasts->find(ui::byId("input-row")));
    // Vertical positions grow downwards, so the toast's lower edge must not lie below the input
    // row's upper edge.
    EXPECT_LE(toast.maxY(), input.minY()) << look.name;
    EXPECT_NEAR(toast.midX(), input.midX(), 0.5) << look.name;
  }
}

TEST(LibraryGalleryScreensTest, TilesShowHeartTopRightAndPillBottomRight) {
  for (const Look& look : kLooks) {
    auto app = show(kScreens[9], look);
    // Expects the id to be on the screen, since the result of the search is used directly.
    auto tileFrame = [&](const char* id) { return app->frameInWindow(*app->find(ui::byId(id))); };
    // Searches by type inside the named tile only. A search of the whole window could return the
    // heart or pill of another tile.
    auto child = [&](const char* id, const char* cls) -> const ui::View* {
      return app->find(ui::byType(cls), app->find(ui::byId(id)));
    };
    const ui::Rect liked = tileFrame("tile-liked");
    const ui::View* heart = child("tile-liked", "CircleIconButton");
    ASSERT_TRUE(heart) << look.name;
    const ui::Rect h = app->frameInWindow(*heart);
    EXPECT_NEAR(liked.maxX() - h.maxX(), 12, 0.5) << look.name;
    EXPECT_NEAR(h.minY() - liked.minY(), 12, 0.5) << look.name;
    // The icon alone and the percentage have fixed widths. The text pill depends on the measured
    // text, so 0 marks it for a lower bound instead of an exact width.
    static const struct {
      const char* id;
      double width;  // 0: wider than the icon alone
    } pills[] = {{"tile-pill-icon", 34}, {"tile-pill-percent", 60}, {"tile-pill-text", 0}};
    for (const auto& p : pills) {
      const ui::Rect tile = tileFrame(p.id);
      const ui::View* pill = child(p.id, "PillVideoProgressView");
      ASSERT_TRUE(pill) << p.id;
      EXPECT_EQ(pill->alpha(), 1) << p.id;
      const ui::Rect f = app->frameInWindow(*pill);
      EXPECT_NEAR(tile.maxX() - f.maxX(), 12, 0.5) << p.id;
      EXPECT_NEAR(tile.maxY() - f.maxY(), 12, 0.5) << p.id;
      // A pill that is pinned to the right can still grow out on the left, so the 12 point margin
      // is checked on that side too, with half a point for rounding.
      EXPECT_GE(f.minX() - tile.minX(), 12 - 0.5) << p.id << ": inside the tile";
      EXPECT_EQ(f.height(), 34) << p.id;
      if (p.width > 0) {
        EXPECT_EQ(f.width(), p.width) << p.id;
      } else {
        // The bound comes to 62 points, so the text pill must be wider than the 34 point icon pill
        // and also wider than the 60 point percentage pill.
        EXPECT_GT(f.width(), 34 + 47 - 19) << p.id;
      }
    }
    const ui::View* blur = child("tile-moderated", "CustomBlurEffectView");
    ASSERT_TRUE(blur) << look.name;
    // The blur is two points narrower than its tile in all.
    EXPECT_EQ(app->frameInWindow(*blur).width(), tileFrame("tile-moderated").width() - 2);
  }
}

}  // namespace
}  // namespace zorb::imagegen

#include "app/imagegen/library/image_tab_toast_view.h"

namespace zorb::imagegen {
namespace {

TEST(ImageTabToastsViewTest, DraggingTheToastDownDismissesIt) {
  ui::TestApp app;
  ImageTabToasts toasts(app.clock());
  toasts.receive(LumoraToastMessage{.message = "Video generation failed."});
  // The spacer takes the free height and pushes the toast to the bottom, where it is shown in use.
  app.setRoot(ui::nodes::VStack({ui::nodes::Spacer(), ImageTabToastsView(toasts, false, {})}));
  app.advance(0.1);
  const ui::View* toast = app.find(ui::byId("toast-error"));
  ASSERT_TRUE(toast);
  // The limit for letting go lies between the two drags: 20 points leave the message in place and
  // bring the offset back to 0, 40 points clear the message.
  app.drag(*toast, {0, 20});
  EXPECT_TRUE(toasts.errorMessage()) << "20 points springs back";
  EXPECT_EQ(toasts.dragOffset(), 0);
  // The same view is dragged a second time, so springing back must not have replaced it.
  app.drag(*toast, {0, 40});
  EXPECT_FALSE(toasts.errorMessage());
}

}  // namespace
}  // namespace zorb::imagegen

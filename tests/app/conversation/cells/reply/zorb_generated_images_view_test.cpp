/*
 * Checks how a grid of generated image tiles sizes and places itself, when its row for exploring
 * more pictures appears, how updates reach existing tiles, and where the two lines of the voice
 * mode notice fall. The grid tests build a grid from made-up models. Where geometry matters, they
 * ask for the fitting height, set the frame and run a layout, because the tile frames are read
 * only after that pass. Picture loads are answered inside the loader callback itself, so no
 * network or event loop is needed before the previews are counted.
 */
#include "app/conversation/cells/reply/zorb_generated_images_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

// Ids run from `i0`, and each image is half done, so a later change of progress to 1 shows up as a
// real update.
std::vector<models::GeneratedImage> images(int n) {
  std::vector<models::GeneratedImage> out;
  for (int i = 0; i < n; ++i) out.push_back({.id = "i" + std::to_string(i), .progress = 0.5});
  return out;
}

ui::Image picture() { return ui::Image::fromPixels(ui::PixelBuffer(8, 8)); }

// A rotation matrix has the cosine in `a` and the sine in `b`, so `atan2(b, a)` gives the signed
// angle back; a translation or a uniform positive scale does not alter it.
double angle(const ui::AffineTransform& t) { return std::atan2(t.b, t.a); }

TEST(ZorbGeneratedImagesGridViewTest, TilesFillTwoColumnsAndTheGridIsAsTallAsTheTallerOne) {
  ui::TestApp app;
  // Two columns of 150 in a width of 312 leave a gap of 12. Three tiles need 150 + 12 + 150 = 312,
  // and a fourth fills the shorter column without adding height.
  const struct {
    int count;
    double height;  // at width 312, ratio 1: tiles of 150
  } cases[] = {{0, 0}, {1, 150}, {2, 150}, {3, 312}, {4, 312}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    auto grid = std::make_shared<ZorbGeneratedImagesGridView>("resp", images(c.count), 1.0,
                                                              ZorbGeneratedImagesGridView::Options{});
    app.window().addSubview(grid);
    EXPECT_DOUBLE_EQ(grid->sizeThatFits({312, 0}).height, c.height);
    grid->setFrame({0, 0, 312, c.height});
    app.layout();
    const auto& tiles = grid->generatedImageViews();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      // Odd indexes go to the right column at 150 + 12 = 162, and from index 2 on tiles sit in the
      // second row, so tile 3 is at (162, 162).
      EXPECT_EQ(tiles[i]->frame(), ui::Rect(i % 2 ? 162 : 0, i >= 2 ? 162 : 0, 150, 150)) << i;
    }
  }
}

TEST(ZorbGeneratedImagesGridViewTest, ExploreMoreShowsOnlyUnderItsRuleAndReservesItsRow) {
  ui::TestApp app;
  // The first case meets every condition; each later one breaks a single condition, so a failure
  // points to the rule that was lost.
  const struct {
    bool override_, skerrin;
    std::vector<std::string> urls;
    bool shows;
  } cases[] = {
      {true, false, {"https://img.example/1.png"}, true},
      {true, true, {"https://img.example/1.png"}, false},
      {false, false, {"https://img.example/1.png"}, false},
      {true, false, {}, false},
  };
  for (const auto& c : cases) {
    int loads = 0;
    auto grid = std::make_shared<ZorbGeneratedImagesGridView>(
        "resp", images(1), 1.0,
        ZorbGeneratedImagesGridView::Options{.ios_use_lumora_model_override = c.override_,
                                             .isSkerrin = c.skerrin,
                                             .imageLoader = [&](const std::string& url, auto done) {
                                               ++loads;
                                               if (url.find("img.example") != std::string::npos) {
                                                 done(picture());
                                               } else {
                                                 done(std::nullopt);
                                               }
                                             }});
    app.window().addSubview(grid);
    grid->updateLumoraMoreURLs(c.urls);
    EXPECT_EQ(grid->showsExploreMore(), c.shows);
    // The row adds 61 to the one tile's 150, making 211; when hidden it must take no space at all.
    EXPECT_DOUBLE_EQ(grid->sizeThatFits({312, 0}).height, 150 + (c.shows ? 61 : 0));
    // The button exists in both states and is hidden by its alpha, so it can be read without a
    // null check.
    EXPECT_EQ(grid->exploreMoreButton->alpha(), c.shows ? 1 : 0);
  }

  // Previews: at most three, fanned; a new empty list clears them on the next turn.
  auto grid = std::make_shared<ZorbGeneratedImagesGridView>(
      "resp", images(1), 1.0,
      ZorbGeneratedImagesGridView::Options{.ios_use_lumora_model_override = true,
                                           .imageLoader = [](const std::string& url, auto done) {
                                             if (url == "bad") {
                                               done(std::nullopt);
                                             } else {
                                               done(picture());
                                             }
                                           }});
  app.window().addSubview(grid);
  // One of the five addresses fails, which leaves four loadable pictures, so the count of three
  // comes from the cap and not from a shortage.
  grid->updateLumoraMoreURLs({"a", "bad", "b", "c", "d"});
  const auto& previews = grid->exploreMoreButton->imagesStackView->imageViews();
  ASSERT_EQ(previews.size(), 3u) << "the unloadable one adds nothing; three at most";
  // The outer previews lean by the same angle in opposite directions, about 7 degrees each; the
  // tolerance absorbs rounding from going through sine and cosine.
  EXPECT_NEAR(angle(previews[0]->transform()), 0.12, 1e-9);
  EXPECT_NEAR(angle(previews[2]->transform()), -0.12, 1e-9);
  // Hiding is immediate, but the three previews stay in the stack until the app's clock moves,
  // hence the checks on both sides of `advance`.
  grid->updateLumoraMoreURLs({});
  EXPECT_EQ(grid->exploreMoreButton->alpha(), 0);
  EXPECT_EQ(grid->exploreMoreButton->imagesStackView->imageViews().size(), 3u);
  app.advance(0.01);
  EXPECT_TRUE(grid->exploreMoreButton->imagesStackView->imageViews().empty());
}

TEST(ZorbGeneratedImagesGridViewTest, UpdatesExistingTilesOnlyAndNeverAddsOne) {
  auto grid = std::make_shared<ZorbGeneratedImagesGridView>("resp", images(2), 1.0, ZorbGeneratedImagesGridView::Options{});
  // Three models meet a grid of two tiles: the first carries a new progress to be taken over, the
  // third has no tile to go to.
  auto three = images(3);
  three[0].progress = 1;
  grid->update(three, 0.5);
  EXPECT_EQ(grid->generatedImageViews().size(), 2u);
  EXPECT_EQ(grid->generatedImageViews()[0]->generatedImage().progress, 1);
  EXPECT_DOUBLE_EQ(grid->aspectRatio(), 0.5);
  grid->update(three, std::nullopt);
  EXPECT_DOUBLE_EQ(grid->aspectRatio(), 0.5) << "no ratio keeps the stored one";
}

TEST(ZorbGeneratedImagesGridViewTest, VoiceModeNoticeIsAHairlineBrokenAtTheCentre) {
  auto notice = std::make_shared<ZorbImageGenerationVoiceModeErrorView>();
  notice->setFrame({0, 0, 358, 20});
  notice->layoutIfNeeded();
  // The lines span 20 to 167 and 191 to 338, leaving 20 at each side and a gap of 24 around the
  // centre at 179. A height of 1 centred in 20 gives y = 9.5.
  EXPECT_EQ(notice->leftRectangleView->frame(), ui::Rect(20, 9.5, 147, 1));
  EXPECT_EQ(notice->rightRectangleView->frame(), ui::Rect(191, 9.5, 147, 1));
}

}  // namespace
}  // namespace zorb::conversation

// The feed screen's states drawn to PNG (phone and tablet, light and dark)
// under the build folder's review/feed, with the frames that matter checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/imagegen/feed/feed_screens.h"
#include "app/imagegen/feed/image_picker_container_view_controller.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;

struct Look {
  const char* name;
  ui::Size size;
  bool dark;
};
constexpr Look kLooks[] = {{"phone-light", {390, 844}, false},
                           {"phone-dark", {390, 844}, true},
                           {"tablet-light", {1024, 1366}, false},
                           {"tablet-dark", {1024, 1366}, true}};

TEST(LumoraFeedScreenPicture, EveryStateDrawsDarkInBothAppearances) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  const struct {
    const char* name;
    ui::Node (*screen)(const SamplePictures&);
    const char* text;  // a text the state shows
  } states[] = {
      {"loading", feedLoadingScreen, "Recents"},
      {"failed", feedFailedScreen, "Failed to load media"},
      {"initial", feedInitialScreen, "See All"},
      {"prompts", feedPromptsScreen, "a tiny robot watering a bonsai"},
      {"narrow", feedNarrowScreen, "See All"},
      {"gate-tall", feedGateTallScreen, "Animate your photos"},
      {"gate-collapsed", feedGateCollapsedScreen, "Animate your photos"},
      {"gate-minimal", feedGateMinimalScreen, "Access Your Photos"},
      {"denied", feedDeniedScreen, "Open Settings"},
      {"strip-limited", feedStripLimitedScreen, "Limited Access. Manage"},
      {"strip-full", feedStripFullScreen, "Recents"},
  };
  const fs::path folder = fs::path(ZORB_REVIEW_DIR) / "feed";
  fs::create_directories(folder);
  for (const auto& state : states) {
    for (const auto& look : kLooks) {
      SCOPED_TRACE(std::string(state.name) + " " + look.name);
      ui::TestAppOptions options{.screen = look.size, .measurer = fonts->get()};
      options.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      ui::TestApp app(options);
      app.setRoot(state.screen({}));
      app.advance(1);
      EXPECT_FALSE(app.findAll(ui::byText(state.text)).empty());
      const fs::path file = folder / (std::string("feed-") + state.name + "-" + look.name + ".png");
      auto written = ui::ViewRenderer::writePng(app.window(), file, {.scale = 1, .fonts = fonts->get()});
      ASSERT_TRUE(written.ok()) << written.error().describe();
      // The top corner, under the status bar, shows the feed's own black
      // background, in the light appearance as well (the list reaches the
      // bottom edge and scrolls on under the home indicator).
      auto drawn = ui::readImageFile(file);
      ASSERT_TRUE(drawn.ok());
      const auto pixel = drawn->pixels()->at(2, 2);
      EXPECT_LT(pixel[0] + pixel[1] + pixel[2], 30);

      // The column: the full width, or 700 points centred with narrow
      // content on a tablet; the sections start under the strip.
      ui::View* column = app.find(ui::byId("lumoraFeed.column"));
      ASSERT_TRUE(column);
      const ui::Rect c = app.frameInWindow(*column);
      const bool narrow = std::string(state.name) == "narrow";
      EXPECT_NEAR(c.width(), narrow ? std::min(700.0, look.size.width) : look.size.width, 0.5);
      EXPECT_NEAR(c.midX(), look.size.width / 2, 0.5);
      ui::View* strip = app.find(ui::byId("cameraRoll"));
      for (ui::View* section : app.findAll(ui::byId("lumoraFeed.section"))) {
        ASSERT_TRUE(strip);
        EXPECT_GE(app.frameInWindow(*section).minY() + 0.5, app.frameInWindow(*strip).maxY());
      }
      // The photo grid's outer corners are rounded by 32: the corner pixel
      // of the first cell shows the black feed, its middle the photo.
      const auto cells = app.findAll(ui::byId("cameraRoll.cell"));
      if (!cells.empty()) {
        const ui::Rect cell = app.frameInWindow(*cells.front());
        const auto corner = drawn->pixels()->at(static_cast<int>(cell.minX()) + 2, static_cast<int>(cell.minY()) + 2);
        const auto middle = drawn->pixels()->at(static_cast<int>(cell.midX()), static_cast<int>(cell.midY()));
        EXPECT_LT(corner[0] + corner[1] + corner[2], 30);
        EXPECT_GT(middle[0] + middle[1] + middle[2], 90);
      }
    }
  }
}

TEST(LumoraFeedScreenPicture, ThePickerContainerWithAndWithoutSelect) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  runtime::ThreadPool pool(1, loop);
  const fs::path folder = fs::path(ZORB_REVIEW_DIR) / "feed";
  fs::create_directories(folder);
  for (bool gate : {false, true}) {
    for (const auto& look : kLooks) {
      SCOPED_TRACE(std::string(look.name) + (gate ? " select" : ""));
      ui::TestAppOptions options{.screen = look.size, .measurer = fonts->get()};
      options.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      ui::TestApp app(options);
      auto picker = ImagePickerContainerViewController::make(
          loop, pool, {.allowMultiUpload = [gate] { return gate; }, .loadImage = {}, .dismiss = [] {}});
      app.setRoot(picker);
      app.advance(1);
      EXPECT_EQ(picker->picker()->selectionLimit, 1);
      EXPECT_EQ(picker->picker()->filter, ui::PhotosPickerController::Filter::images);
      ui::View* select = app.find(ui::byId("imagePicker.select"));
      ASSERT_EQ(select != nullptr, gate);
      const fs::path file = folder / (std::string(gate ? "feed-picker-select-" : "feed-picker-") + look.name + ".png");
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, {.scale = 1, .fonts = fonts->get()}).ok());
      if (!gate) continue;
      // 12 points inside the safe area's top trailing corner.
      const ui::Rect frame = app.frameInWindow(*select);
      EXPECT_NEAR(frame.minY(), 47 + 12, 0.5);
      EXPECT_NEAR(frame.maxX(), look.size.width - 12, 0.5);
      ASSERT_TRUE(app.tap(*select));
      EXPECT_EQ(picker->picker()->selectionLimit, 10);
      EXPECT_EQ(app.find(ui::byId("imagePicker.select")), nullptr);
    }
  }
}

}  // namespace
}  // namespace zorb::imagegen

// The feed screen's states drawn to PNG (phone and tablet, light and dark)
// under the build folder's review/feed, with the frames that matter checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/imagegen/feed/feed_screens.h"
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
    ui::Node (*screen)();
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
      app.setRoot(state.screen());
      app.advance(1);
      EXPECT_FALSE(app.findAll(ui::byText(state.text)).empty());
      const fs::path file = folder / (std::string("feed-") + state.name + "-" + look.name + ".png");
      auto written = ui::ViewRenderer::writePng(app.window(), file, {.scale = 1, .fonts = fonts->get()});
      ASSERT_TRUE(written.ok()) << written.error().describe();
      // The bottom corner lies under the feed's own black background, in
      // the light appearance as well.
      auto drawn = ui::readImageFile(file);
      ASSERT_TRUE(drawn.ok());
      const auto pixel = drawn->pixels()->at(2, drawn->pixels()->height - 3);
      EXPECT_LT(pixel[0] + pixel[1] + pixel[2], 30);
    }
  }
}

}  // namespace
}  // namespace zorb::imagegen

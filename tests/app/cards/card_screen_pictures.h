// Draws card screens in the four looks the card pictures are reviewed in
// (light and dark, phone 390x844 and tablet 1024x1366) to PNG files under
// the build folder's renders/cards (<screen>-<look>.png), calling a check of
// the frames on each laid-out screen first.
//
//   drawCardScreensInEveryLook({{"weather-cards", weatherCardsScreen}},
//                              [](ui::TestApp& app, std::string_view screen, const CardScreenLook& look) { ... });
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::cards {

struct CardScreenLook {
  const char* suffix;  // "phone-light", ...
  ui::Size size;
  bool dark;
};

using CardScreen = std::pair<const char*, ui::Node (*)()>;
using CardScreenCheck = std::function<void(ui::TestApp& app, std::string_view screen, const CardScreenLook& look)>;

// Each screen in each look, drawn at scale 2 with the FreeType fonts when
// they load.
inline void drawCardScreensInEveryLook(std::initializer_list<CardScreen> screens, const CardScreenCheck& check) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  const CardScreenLook looks[] = {{"phone-light", {390, 844}, false},
                                  {"phone-dark", {390, 844}, true},
                                  {"tablet-light", {1024, 1366}, false},
                                  {"tablet-dark", {1024, 1366}, true}};
  for (const auto& look : looks) {
    for (const auto& [name, screen] : screens) {
      SCOPED_TRACE(std::string(name) + "-" + look.suffix);
      ui::TestAppOptions o;
      o.screen = look.size;
      o.traits = look.size.width >= 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      o.measurer = options.fonts;
      ui::TestApp app(o);
      app.setRoot(screen());
      app.advance(1);
      check(app, name, look);
      const auto file = dir / (std::string(name) + "-" + look.suffix + ".png");
      options.background = look.dark ? ui::Color::black() : ui::Color::white();
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, options));
      EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }
  }
}

}  // namespace zorb::cards

// The stage the cell picture tests draw on: the four looks (light and dark,
// phone and tablet width), a test app of the look's size with a background
// view in the system background colour filling it, and the PNG written for
// people to look at (<build>/review/<prefix><look>.png, at scale 2).
//
//   for (const CellPictureLook& look : cellPictureLooks(1024, 844, 1366)) {
//     CellPictureStage stage(look, fonts);
//     stage.background->addSubview(cell);
//     ...
//     stage.writePng("call-cells-");
//   }
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/core/system_color.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::conversation::testing {

struct CellPictureLook {
  const char* name;  // "light-phone", ...
  bool dark;
  double width;
  double height;
};

// Light and dark at 390 points wide and at `tabletWidth`, `phoneHeight` and
// `tabletHeight` high.
inline std::array<CellPictureLook, 4> cellPictureLooks(double tabletWidth, double phoneHeight, double tabletHeight) {
  return {{{"light-phone", false, 390, phoneHeight},
           {"dark-phone", true, 390, phoneHeight},
           {"light-tablet", false, tabletWidth, tabletHeight},
           {"dark-tablet", true, tabletWidth, tabletHeight}}};
}

struct CellPictureStage {
  CellPictureStage(const CellPictureLook& look, const ui::FreeTypeTextMeasurer* fonts)
      : look(look),
        traits(traitsOf(look)),
        app({.screen = {look.width, look.height}, .traits = traits, .measurer = fonts}),
        fonts(fonts) {
    background = ui::View::make({0, 0, look.width, look.height});
    background->setBackgroundColor(ui::Color::system(ui::SystemColor::systemBackground));
    app.window().addSubview(background);
  }

  // Draws the background view and what it holds to the review folder.
  void writePng(const std::string& prefix) const {
    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (prefix + look.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(*background, path, {.scale = 2, .fonts = fonts, .traits = traits});
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }

  static ui::TraitCollection traitsOf(const CellPictureLook& look) {
    ui::TraitCollection t = look.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (look.dark) t.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    return t;
  }

  CellPictureLook look;
  ui::TraitCollection traits;
  ui::TestApp app;
  const ui::FreeTypeTextMeasurer* fonts;
  std::shared_ptr<ui::View> background;
};

}  // namespace zorb::conversation::testing

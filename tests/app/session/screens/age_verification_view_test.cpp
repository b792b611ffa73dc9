// The age view: its rows, the default year, turning the wheel, repeated
// reports, the wheel filling its sheet; and the wheel picker's turning rule.
#include "app/session/screens/age_verification_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/declarative/wheel_picker.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

#ifndef ZORB_RENDER_DIR
#define ZORB_RENDER_DIR "renders"
#endif

namespace zorb::session::screens {
namespace {

using namespace ui::nodes;

TEST(AgeVerificationView, YearsFrom2024DownTo1900) {
  const auto& years = selectableBirthYears();
  ASSERT_EQ(years.size(), 125u);
  EXPECT_EQ(years.front(), 2024);
  EXPECT_EQ(years.back(), 1900);
}

TEST(AgeVerificationView, ContinueReportsTheYearUnderTheWheelEachTime) {
  ui::TestApp app;
  std::vector<int> reported;
  app.setRoot(AgeVerificationView([&](int year) { reported.push_back(year); }));
  app.advance(0.1);
  EXPECT_EQ(ui::shownText(*app.find(ui::byType("Label"), app.find(ui::byId("wheel.selected")))), "2000");
  app.tap(*app.find(ui::byId("age.continue")));
  app.advance(0.1);
  EXPECT_EQ(reported, std::vector<int>{2000}) << "untouched, the wheel reports 2000";

  // Dragging up by three rows turns to three rows later in the list: older years.
  ui::View* wheel = app.find(ui::byId("wheel"));
  app.drag(*wheel, {0, -96}, 0.3);
  app.advance(0.1);
  EXPECT_EQ(ui::shownText(*app.find(ui::byType("Label"), app.find(ui::byId("wheel.selected")))), "1997");
  app.tap(*app.find(ui::byId("age.continue")));
  app.advance(0.1);
  app.tap(*app.find(ui::byId("age.continue")));
  app.advance(0.1);
  EXPECT_EQ(reported, (std::vector<int>{2000, 1997, 1997})) << "reported again on each press";
}

// The sheet as its host shows it (half the screen), phone and tablet, light
// and dark, under the build folder's renders/age.
TEST(AgeVerificationView, Pictures) {
  auto made = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(made.ok());
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts = std::move(made.value());
  ui::RenderOptions options;
  options.fonts = fonts.get();
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "age";
  std::filesystem::create_directories(dir);
  static const struct {
    const char* name;
    ui::Size screen;
    bool pad;
  } devices[] = {{"phone", {390, 844}, false}, {"tablet", {1024, 1366}, true}};
  for (const auto& device : devices) {
    for (bool dark : {false, true}) {
      ui::TraitCollection traits = device.pad ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      ui::TestApp app({.screen = device.screen, .traits = traits, .measurer = fonts.get()});
      app.setRoot(VStack({Spacer(), AgeVerificationView([](int) {}).frame(std::nullopt, device.screen.height / 2)}));
      app.advance(0.1);
      const ui::Rect card = app.frameInWindow(*app.find(ui::byId("ageVerification")));
      EXPECT_NEAR(card.minX(), 8, 0.5);
      EXPECT_NEAR(card.maxX(), device.screen.width - 8, 0.5);
      // The wheel shows its rows across all the height the card leaves it,
      // not five rows in the middle of an empty band.
      const ui::Rect wheel = app.frameInWindow(*app.find(ui::byId("wheel")));
      const ui::Rect button = app.frameInWindow(*app.find(ui::byId("age.continue")));
      EXPECT_GE(wheel.maxY(), button.minY() - 16 - 32 - 0.5) << device.name;
      EXPECT_GE(wheel.size.height, 7 * 32 - 0.5) << device.name;
      auto written = ui::ViewRenderer::writePng(
          app.window(), dir / (std::string(device.name) + (dark ? "_dark" : "_light") + ".png"), options);
      ASSERT_TRUE(written.ok()) << written.error().describe();
    }
  }
}

TEST(WheelPicker, TurningClampsAtBothEnds) {
  static const struct {
    int selection, rows, count, expected;
  } cases[] = {
      {0, 3, 125, 3}, {5, -2, 125, 3}, {0, -1, 125, 0}, {124, 1, 125, 124}, {200, 0, 125, 124}, {3, 2, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(turnedWheelSelection(c.selection, c.rows, c.count), c.expected)
        << c.selection << " turned " << c.rows << " of " << c.count;
  }
}

}  // namespace
}  // namespace zorb::session::screens

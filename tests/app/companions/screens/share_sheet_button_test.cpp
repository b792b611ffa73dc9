#include "app/companions/screens/share_sheet_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::companions {
namespace {

using namespace ui::nodes;

TEST(ShareSheetButtonTest, ATapRunsTheActionOverThePaddedSquareWithoutFlippingTheSwitch) {
  ui::TestApp app;
  bool on = false;
  int taps = 0;
  app.setRoot(ShareSheetButton(ui::Binding<bool>([&] { return on; }, [&](bool v) { on = v; }),
                               ShareSheetButtonConfig::captions(), [&] { ++taps; })
                  .accessibilityIdentifier("captions"));
  app.layout();
  auto* button = app.find(ui::byId("captions"));
  ASSERT_NE(button, nullptr);
  const ui::Rect frame = app.frameInWindow(*button);
  EXPECT_DOUBLE_EQ(frame.size.width, 52);
  EXPECT_DOUBLE_EQ(frame.size.height, 52);
  // A corner of the padding, outside the disc, still takes the tap.
  app.tap(ui::Point{frame.origin.x + 2, frame.origin.y + 2});
  app.advance(0.1);
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(on);
}

TEST(ShareSheetButtonTest, OnIsAWhiteDiscAndOffATranslucentOne) {
  for (bool on : {true, false}) {
    ui::TestApp app({.screen = {52, 52}, .safeArea = {}});
    app.setRoot(ColorNode(ui::Color::black())
                    .overlay(ShareSheetButton(ui::Binding<bool>::constant(on), ShareSheetButtonConfig::captions(), {}))
                    .ignoresSafeArea());
    app.layout();
    const auto file = std::filesystem::temp_directory_path() / "zorb-share-sheet-button.png";
    ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, {.scale = 1}));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    auto image = ui::decodeImage(bytes);
    ASSERT_TRUE(image);
    // Inside the disc, beside the icon; and a corner of the padding.
    const auto disc = image->pixels()->at(10, 26);
    const auto corner = image->pixels()->at(1, 1);
    if (on) {
      EXPECT_GT(disc[0], 230) << "on";
    } else {
      EXPECT_LT(disc[0], 200) << "off";
      EXPECT_GT(disc[0], 10) << "off";
    }
    EXPECT_LT(corner[0], 10) << on;
  }
}

}  // namespace
}  // namespace zorb::companions

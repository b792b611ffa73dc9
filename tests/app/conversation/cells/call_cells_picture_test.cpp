// Call records in the transcript (one call, a call without times, several
// calls over two days), in light and dark appearance at phone and tablet
// widths, drawn to PNG files for people to look at
// (<build>/review/call-cells-*.png), with the frames checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/conversation/cells/call_cell.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::conversation {
namespace {

using foundation::Date;

Date at(double unixSeconds) {
  return Date::fromReferenceSeconds(unixSeconds - Date::fromReferenceSeconds(0).timeIntervalSince1970());
}

CallGroup call(std::optional<double> start, std::optional<double> end) {
  models::Message first, last;
  if (start) first.createTime = at(*start);
  if (end) last.createTime = at(*end);
  return {first, last};
}

TEST(CallCellsPictureTest, DrawsCallRecordsInBothAppearancesAtPhoneAndTabletWidths) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  const double now = 1797505200;
  const CallTexts texts{.now = at(now), .utcOffsetSeconds = 3600};
  const std::vector<std::vector<CallGroup>> batches = {
      {call(now - 3600, now - 3600 + 7 * 60)},
      {call(std::nullopt, std::nullopt)},
      {call(now - 86400, now - 86400 + 25 * 60), call(now - 7200, now - 7200 + 70 * 60), call(now, now + 90)},
  };
  const struct {
    const char* name;
    bool dark;
    double width;
    double height;
  } cases[] = {{"light-phone", false, 390, 400},
               {"dark-phone", true, 390, 400},
               {"light-tablet", false, 1024, 400},
               {"dark-tablet", true, 1024, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::TraitCollection traits = c.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (c.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    ui::TestApp app({.screen = {c.width, c.height}, .traits = traits, .measurer = fonts->get()});
    auto background = ui::View::make({0, 0, c.width, c.height});
    background->backgroundColor = ui::Color::system(ui::SystemColor::systemBackground);
    app.window().addSubview(background);
    const double width = c.width - 32;
    double y = 16;
    std::vector<std::shared_ptr<CallCell>> cells;
    for (const auto& batch : batches) {
      auto cell = std::make_shared<CallCell>(texts);
      cell->setCallGroups(batch);
      background->addSubview(cell);
      const ui::Size fit = cell->sizeThatFits({width, 0});
      cell->setFrame({16, y, width, fit.height});
      y += fit.height + 16;
      cells.push_back(cell);
    }
    app.layout();
    for (const auto& cell : cells) {
      EXPECT_DOUBLE_EQ(cell->bubbleView->frame().maxX(), width) << "flush with the trailing edge";
      EXPECT_LE(cell->subtitleLabel->frame().maxY(), cell->bounds().height());
      EXPECT_LE(cell->subtitleLabel->frame().maxX(), cell->bubbleView->bounds().width());
    }
    EXPECT_EQ(cells[1]->bounds().height(), 57);
    EXPECT_EQ(cells[2]->subtitleLabel->text(), "Yesterday - Today \u00b7 1h");

    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (std::string("call-cells-") + c.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(*background, path, {.scale = 2, .fonts = fonts->get(), .traits = traits});
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
}

}  // namespace
}  // namespace zorb::conversation

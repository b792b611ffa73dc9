// Call records in the transcript (one call, a call without times, several
// calls over two days), in light and dark appearance at phone and tablet
// widths, drawn to PNG files for people to look at
// (<build>/review/call-cells-*.png), with the frames checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/conversation/cells/call_cell.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/conversation/cells/cell_picture_stage.h"

namespace zorb::conversation {
namespace {

using foundation::Date;

// Moves a time counted from 1970 onto Date's own reference day.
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
  // One batch for each form of the subtitle: a single dated call, one without times, and three
  // calls that cross midnight.
  const std::vector<std::vector<CallGroup>> batches = {
      {call(now - 3600, now - 3600 + 7 * 60)},
      {call(std::nullopt, std::nullopt)},
      {call(now - 86400, now - 86400 + 25 * 60), call(now - 7200, now - 7200 + 70 * 60), call(now, now + 90)},
  };
  for (const auto& look : testing::cellPictureLooks(1024, 400, 400)) {
    SCOPED_TRACE(look.name);
    // The stage keeps a plain pointer to the fonts, so they are created outside the loop and
    // outlive every stage.
    testing::CellPictureStage stage(look, fonts->get());
    auto& app = stage.app;
    auto& background = stage.background;
    // Leaves 16 points on both sides: 390 gives 358 and 1024 gives 992.
    const double width = look.width - 32;
    double y = 16;
    std::vector<std::shared_ptr<CallCell>> cells;
    for (const auto& batch : batches) {
      auto cell = std::make_shared<CallCell>(texts);
      cell->setCallGroups(batch);
      background->addSubview(cell);
      // The height comes from the cell itself, and the next cell starts 16 points below it.
      const ui::Size fit = cell->sizeThatFits({width, 0});
      cell->setFrame({16, y, width, fit.height});
      y += fit.height + 16;
      cells.push_back(cell);
    }
    // Label and bubble frames are set by layout, so it must run before they are read.
    app.layout();
    for (const auto& cell : cells) {
      // The bubble's frame is in the cell's coordinates, so the trailing edge is the width without
      // the 16 point margin.
      EXPECT_DOUBLE_EQ(cell->bubbleView->frame().maxX(), width) << "flush with the trailing edge";
      EXPECT_LE(cell->subtitleLabel->frame().maxY(), cell->bounds().height());
      EXPECT_LE(cell->subtitleLabel->frame().maxX(), cell->bubbleView->bounds().width());
    }
    EXPECT_EQ(cells[1]->bounds().height(), 57);
    // The calls of 25 and 70 minutes make 95 and the short one adds little, so the sum stays
    // between one and two hours and reads "1h".
    EXPECT_EQ(cells[2]->subtitleLabel->text(), "Yesterday - Today \u00b7 1h");

    stage.writePng("call-cells-");
  }
}

}  // namespace
}  // namespace zorb::conversation

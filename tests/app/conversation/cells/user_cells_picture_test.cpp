// User turns as the transcript shows them (short and long texts, a turn
// being sent, versions, attachments of every kind: pictures, file cards
// with their thumbnails, a failed file), in light and dark appearance at
// phone and tablet widths, drawn to PNG files for people to look at
// (<build>/review/user-cells-*.png), with the frames checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/chat/assets_manager.h"
#include "app/conversation/cells/attachments/user_attachment_error_view.h"
#include "app/conversation/cells/attachments/user_attachment_file_view.h"
#include "app/conversation/cells/attachments/user_attachment_image_view.h"
#include "app/conversation/cells/user_message_bubble_view.h"
#include "app/conversation/cells/user_message_cell.h"
#include "app/ui/kit/sibling_switcher_action_view.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/render/thumbnail_generator.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/conversation/cells/cell_picture_stage.h"

namespace zorb::conversation {
namespace {

using models::FileMimeType;
using K = FileMimeType::Kind;

std::vector<std::uint8_t> bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// A landscape picture: sky over a green hill with a sun.
std::vector<std::uint8_t> landscape() {
  // Drawn in code so the test needs no image file. The result is PNG data, which the image assets
  // carry as their content.
  ui::PixelBuffer p(120, 80);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      // Four bytes per pixel, row by row: x 2 in row 1 starts at (120 + 2) * 4 = 488.
      auto* px = &p.rgba[static_cast<std::size_t>((y * p.width + x) * 4)];
      // Rows count downward, so the hill is everything below a wave that swings between rows 40
      // and 60.
      const bool hill = y > 50 + 10 * std::sin(x / 15.0);
      // Compares squared distances from the centre at (90, 20): x 100 in row 20 gives 100 and is
      // inside, x 101 gives 121 and is outside.
      const bool sun = (x - 90) * (x - 90) + (y - 20) * (y - 20) < 120;
      px[0] = static_cast<std::uint8_t>(hill ? 60 : sun ? 250 : 120);
      px[1] = static_cast<std::uint8_t>(hill ? 160 : sun ? 210 : 180);
      px[2] = static_cast<std::uint8_t>(hill ? 70 : sun ? 60 : 240);
      px[3] = 255;
    }
  }
  return ui::encodePng(p).value();
}

// The state is left at the model's default, so a turn being sent has to set its own.
models::Message turn(std::string id, std::string text, std::vector<models::MessageAttachment> attachments = {}) {
  models::Message m;
  m.localID = std::move(id);
  m.sender = models::Sender::user;
  m.message = std::move(text);
  m.messageAttachments = std::move(attachments);
  return m;
}

// The assets and the thumbnail loop are set up once; each look then builds its cells, lets the
// thumbnails finish, lays out again, checks the frames and writes the picture.
TEST(UserCellsPictureTest, DrawsUserTurnsInBothAppearancesAtPhoneAndTabletWidths) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  runtime::VirtualClock clock;
  // Thumbnails get a loop of their own on a virtual clock, so their work runs when the test runs
  // this loop and not at a moment of its own.
  runtime::MainLoop thumbnails(clock);
  // Replaces the generator shared by the whole process with one tied to this test's loop and
  // fonts, which is why it must be reset before those go away.
  ui::ThumbnailGenerator::shared() = std::make_shared<ui::ThumbnailGenerator>(thumbnails, fonts->get());
  // The process id keeps test processes running at the same time out of each other's previews.
  const auto previews = std::filesystem::temp_directory_path() / ("user-cells-picture-" + std::to_string(::getpid()));
  auto store = chat::AssetsManager::create({.loop = &thumbnails, .backend = [] { return nullptr; }});
  models::Asset failed;
  failed.localID = "broken";
  failed.mimeType = FileMimeType(K::pdf);
  // An error and no data: this asset stands for the failed file and ends up as the error tile.
  failed.error = Error("assets", "The file is larger than 15 MB");
  auto asset = [](std::string id, FileMimeType type, std::vector<std::uint8_t> data) {
    models::Asset a;
    a.localID = std::move(id);
    a.mimeType = type;
    a.data = std::move(data);
    return a;
  };
  // Attachments find their asset by localID, so these ids must match those in the turns below.
  // Both hill assets hold the same picture under separate ids, one for the grid of four and one
  // for the turn without text.
  store->assets.send({asset("hill", FileMimeType(K::image_png), landscape()),
                      asset("notes", FileMimeType::text("markdown"),
                            bytes("# Trip notes\n\n- Pass at 2,100 m\n- Water at the hut\n- Start before 7\n")),
                      asset("data", FileMimeType(K::csv), bytes("route,km,climb\nnorth,14,900\nsouth,17,650\n")),
                      failed, asset("hill2", FileMimeType(K::image_png), landscape())});

  for (const auto& look : testing::cellPictureLooks(1024, 844, 1366)) {
    SCOPED_TRACE(look.name);
    testing::CellPictureStage stage(look, fonts->get());
    auto& app = stage.app;
    auto& background = stage.background;

    models::Message sending = turn("u5", "Sending this one now");
    sending.state = models::Message::State::inProgress();
    const std::vector<UserMessageCellViewModel> turns = {
        {turn("u1", "Hi!"), 2, 1, false},
        {turn("u2", "Could you compare the three routes over the pass, with the climbing on each and where to "
                    "stop for water?")},
        {turn("u3", "Here are my notes, the route table and the view from the top.",
              {{.localID = "hill", .mimeType = FileMimeType(K::image_png), .filename = "view.png"},
               {.localID = "notes", .mimeType = FileMimeType::text("markdown"), .filename = "notes.md"},
               {.localID = "data", .mimeType = FileMimeType(K::csv), .filename = "routes.csv"},
               {.localID = "broken", .mimeType = FileMimeType(K::pdf), .filename = "map.pdf"}}),
         3, 2, true},
        {turn("u4", "  \n", {{.localID = "hill2", .mimeType = FileMimeType(K::image_png)}})},
        {sending},
    };
    const double width = look.width - 32;
    std::vector<std::shared_ptr<UserMessageCell>> cells;
    double y = 16;
    for (const auto& vm : turns) {
      // All cells share one store and one preview directory.
      auto cell = std::make_shared<UserMessageCell>(UserAttachmentsGridView::Options{.store = store, .previewDirectory = previews});
      background->addSubview(cell);
      cell->configure(vm);
      // Measured only after configuring, since the height depends on the turn's content.
      const ui::Size fit = cell->sizeThatFits({width, 0});
      cell->setFrame({16, y, width, fit.height});
      y += fit.height + 24;
      cells.push_back(cell);
    }
    app.layout();
    // The order matters: lay out, let the waiting thumbnail work finish, give the app time to take
    // in the results, then lay out again so the frames checked below are final.
    thumbnails.runUntilIdle();
    app.advance(0.1);
    app.layout();

    for (const auto& cell : cells) {
      const ui::View* previous = nullptr;
      for (const auto& sub : cell->subviews()) {
        if (previous) {
          // Compares each part with the one above it, whichever parts the turn has; the first has
          // nothing above it and is skipped.
          EXPECT_DOUBLE_EQ(sub->frame().minY(), previous->frame().maxY() + 12);
        }
        previous = sub.get();
      }
      if (cell->contentView()) {
        EXPECT_DOUBLE_EQ(cell->contentView()->frame().maxX(), width) << "bubbles stand flush right";
        // At least 28 points stay free on the left even for long text: a cell 358 wide allows a
        // bubble of up to 330.
        EXPECT_LE(cell->contentView()->frame().width(), width - 28);
      }
      if (cell->actionsView()) {
        EXPECT_DOUBLE_EQ(cell->actionsView()->frame().maxX(), width);
      }
      // The measured height ends exactly at the last part, with no padding below; a cell without
      // parts would be 0 high.
      EXPECT_DOUBLE_EQ(cell->frame().height(), previous ? previous->frame().maxY() : 0);
    }
    // The grid of four: the first three right to left along the bottom row,
    // the fourth alone at the top right.
    const auto& tiles = cells[2]->attachmentsView()->attachmentViews();
    // Guards the indexing below, which reaches the fourth tile.
    ASSERT_EQ(tiles.size(), 4u);
    // Three tiles and two gaps of 12 fill a row: for 358 that is 334 / 3, about 111.3.
    const double side = (width - 24) / 3;
    EXPECT_DOUBLE_EQ(tiles[0]->frame().maxX(), width);
    EXPECT_DOUBLE_EQ(tiles[1]->frame().maxX(), tiles[0]->frame().minX() - 12);
    // Reached by subtracting thirds from the right edge, so a tiny rounding remainder is allowed.
    EXPECT_NEAR(tiles[2]->frame().minX(), 0, 1e-9);
    EXPECT_DOUBLE_EQ(tiles[3]->frame().maxX(), width);
    EXPECT_DOUBLE_EQ(tiles[3]->frame().maxY(), tiles[0]->frame().minY() - 12);
    EXPECT_DOUBLE_EQ(tiles[0]->frame().width(), side);
    // Tiles keep the order of the attachments: the picture is 0, the notes 1 and the failed file
    // 3.
    EXPECT_NE(dynamic_cast<UserAttachmentImageView*>(tiles[0]->contentView().get()), nullptr);
    auto* notes = dynamic_cast<UserAttachmentFileView*>(tiles[1]->contentView().get());
    ASSERT_NE(notes, nullptr);
    // Holds only once the thumbnail loop has run; before that the card has no image to show.
    EXPECT_TRUE(notes->imageView->image().has_value()) << "the thumbnail arrived";
    EXPECT_NE(dynamic_cast<UserAttachmentErrorView*>(tiles[3]->contentView().get()), nullptr);
    EXPECT_FALSE(cells[3]->contentView()) << "blank text shows the grid alone";
    // A turn still being sent is set in italics.
    EXPECT_TRUE(cells[4]->contentView()->isItalic);

    stage.writePng("user-cells-");
  }
  // Lets go of the generator while the loop and fonts it was built on still exist; the previews
  // are deleted after that.
  ui::ThumbnailGenerator::shared().reset();
  std::filesystem::remove_all(previews);
}

}  // namespace
}  // namespace zorb::conversation

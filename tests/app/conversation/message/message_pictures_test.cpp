// The user rows, the select-text sheet and the banners in light and dark
// appearance, drawn to PNG files for people to look at
// (<build>/review/message-*.png), with the attachment arrangement's frames
// checked in the user row: square tiles 6 points apart, the two-column
// tile side, the 450-point cap on a tablet and the trailing alignment.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/conversation/message/message_gallery.h"
#include "app/conversation/message/user_message_attachments.h"
#include "app/conversation/message/user_message_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::conversation::message {
namespace {

// One device setup for a picture. The name ends up in the file name, and the width also decides
// between phone and tablet traits.
struct Look {
  const char* name;
  bool dark;
  ui::Size size;
};
const Look kPhoneLight{"phone-light", false, {390, 844}};
const Look kPhoneDark{"phone-dark", true, {390, 844}};
const Look kTabletLight{"tablet-light", false, {1024, 1366}};
const Look kTabletDark{"tablet-dark", true, {1024, 1366}};

class MessagePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = ui::FreeTypeTextMeasurer::create();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // fonts_.
    ASSERT_TRUE(made.ok());
    fonts_ = std::move(*made);
  }
  ui::TraitCollection traits(const Look& look) {
    // The 400-point limit separates the 390-point phones from the 1024-point tablets. A new phone
    // look wider than that would get tablet traits.
    ui::TraitCollection t = look.size.width > 400 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    if (look.dark) t.userInterfaceStyle = ui::UserInterfaceStyle::dark;
    return t;
  }
  // The app gets a bare pointer to fonts_, so it must not outlive the fixture.
  std::unique_ptr<ui::TestApp> show(ui::Node node, const Look& look) {
    auto app = std::make_unique<ui::TestApp>(
        ui::TestAppOptions{.screen = look.size, .traits = traits(look), .measurer = fonts_.get()});
    // A system colour follows the appearance in the traits, so the dark looks get a dark backdrop
    // from the same code.
    app->setRoot(node.background(ui::nodes::ColorNode(ui::Color::system(ui::SystemColor::systemBackground))));
    app->advance(1.0);
    return app;
  }
  // The traits and fonts must match those given to show(), or the drawing would differ from the
  // layout. At scale 2 a 390 by 844 screen becomes 780 by 1688 pixels.
  void write(ui::TestApp& app, const std::string& name, const Look& look) {
    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / ("message-" + name + "-" + look.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = fonts_.get(), .traits = traits(look)});
    // This assertion returns from write() only, so after one failed picture the caller's loop
    // still tries the others.
    ASSERT_TRUE(written.ok()) << written.error().describe();
  }
  std::vector<ui::Rect> tiles(ui::TestApp& app) {
    std::vector<ui::Rect> out;
    for (ui::View* v : app.findAll(ui::byId("attachment.tile"))) out.push_back(app.frameInWindow(*v));
    return out;
  }

  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts_;
};

// Draws ten pictures: four screens in two phone looks, plus the select-text sheet in two tablet
// looks. The test fails only if a file can't be written; how it looks is left to people.
TEST_F(MessagePicturesTest, EveryScreenInLightAndDark) {
  static const struct {
    const char* name;
    // A function instead of a finished node, so each look gets a newly built screen.
    ui::Node (*screen)();
  } screens[] = {{"user-messages", userMessagesScreen},
                 {"user-attachments", userAttachmentsScreen},
                 {"select-text", selectTextScreen},
                 {"banners", messageBannersScreen}};
  for (const auto& s : screens) {
    // The temporary app lives until the end of the full statement, which is long enough for
    // write() to use it.
    for (const Look* look : {&kPhoneLight, &kPhoneDark}) write(*show(s.screen(), *look), s.name, *look);
  }
  for (const Look* look : {&kTabletLight, &kTabletDark}) write(*show(selectTextScreen(), *look), "select-text", *look);
}

models::Message withAttachments(std::size_t n) {
  models::Message m;
  m.localID = "m";
  m.isHydrated = true;
  for (std::size_t i = 0; i < n; ++i) {
    models::MessageAttachment a;
    a.localID = "a" + std::to_string(i);
    m.messageAttachments.push_back(a);
  }
  return m;
}

// One, two and four attachments use fixed 120-point tiles, with four laid out as two rows of two.
// Three and five use three columns, whose side depends on the width.
TEST_F(MessagePicturesTest, ArrangementsBySizeCountAndWidth) {
  static const struct {
    std::size_t count;
    const Look* look;
    std::size_t rows;
    double side;  // 0: a third of the capped width less the gaps
  } cases[] = {
      {1, &kPhoneLight, 1, 120}, {2, &kPhoneLight, 1, 120}, {4, &kPhoneLight, 2, 120},
      {3, &kPhoneLight, 1, 0},   {5, &kPhoneLight, 2, 0},   {3, &kTabletLight, 1, 0},
  };
  const models::Conversation c({.createTime = models::Date{}}, {}, models::Date{});
  for (const auto& k : cases) {
    const models::Message m = withAttachments(k.count);
    auto app = show(UserMessageView(c).environmentObject(ZorbMessageViewModel::create(m)), *k.look);
    const auto frames = tiles(*app);
    // Must be fatal, because the checks below index into frames.
    ASSERT_EQ(frames.size(), k.count) << k.count;
    const double width = std::min(k.look->size.width - 32, kAttachmentsMaxWidth);
    // On the phone, 390 - 32 = 358 points are available, so a side is (358 - 12) / 3, about 115.3.
    // On the tablet, 992 is capped at 450, which gives (450 - 12) / 3 = 146.
    const double side = k.side > 0 ? k.side : (width - 2 * kAttachmentSpacing) / 3;
    std::vector<double> tops;
    for (const ui::Rect& f : frames) {
      EXPECT_NEAR(f.width(), side, 0.5) << k.count;
      EXPECT_NEAR(f.height(), f.width(), 0.5) << "square tiles, " << k.count;
      // Counts rows by collecting distinct top edges, treating tops less than half a point apart
      // as the same row. Five tiles in three columns leave two entries.
      if (std::find_if(tops.begin(), tops.end(), [&](double t) { return std::abs(t - f.minY()) < 0.5; }) == tops.end()) {
        tops.push_back(f.minY());
      }
    }
    EXPECT_EQ(tops.size(), k.rows) << k.count;
    // With a single tile, 1 % 1 is 0, so the frame is compared with itself and the difference is
    // minus its width. That keeps the one check valid for every count.
    EXPECT_NEAR(frames[1 % k.count].minX() - frames[0].maxX(), k.count > 1 ? kAttachmentSpacing : -frames[0].width(), 0.5)
        << "tiles 6 points apart, " << k.count;
    double right = 0;
    for (const ui::Rect& f : frames) right = std::max(right, f.maxX());
    // The rightmost tile must end 16 points from the screen edge, half of the 32 taken off above:
    // 374 on the phone and 1008 on the tablet, where the capped block does not fill the row.
    EXPECT_NEAR(right, k.look->size.width - 16, 0.5) << "trailing, " << k.count;
  }
}

}  // namespace
}  // namespace zorb::conversation::message

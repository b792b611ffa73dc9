// The supplementary panel: placement by keyboard inset, the drag threshold,
// what an action and a photo do, the lists with and without a companion,
// the side-by-side groups on a regular width, the kept photos setting, and
// the panel drawn in each look.
#include "app/input/toolbar/supplementary_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/input/review_looks.h"
#include "platform/runtime/clock.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using models::CompositionAction;
using namespace std::chrono_literals;

// The environment's callbacks capture this and read the members when called, so a test steers the
// panel by setting companion_, haptics_ or expanded_, and sees its effects in impacts_, expanded_,
// toolbar_ and composer_. A panel built from env() must not be used after the fixture is gone.
class SupplementaryTest : public ::testing::Test {
 protected:
  SupplementaryEnvironment env() {
    return {.toolbar = toolbar_,
            .composer = composer_,
            .loop = &loop_,
            .isCompanionSelected = [this] { return companion_; },
            .keyboardAdditionalBottomInset = [] { return std::optional<double>(); },
            .hapticFeedbackGeneral = [this] { return haptics_; },
            .lightImpact = [this] { ++impacts_; },
            .recentPhotos =
                [] {
                  // The first strings become the photo rows' identifiers, as in
                  // "recentPhoto:A/L0/001", and are also what the composition holds after a pick.
                  return std::vector<RecentPhoto>{{{"A/L0/001"}, std::nullopt}, {{"B/L0/001"}, std::nullopt}};
                },
            .isPhotosExpanded = [this] { return expanded_; },
            .setPhotosExpanded = [this](bool e) { expanded_ = e; }};
  }

  // Members are built in this order and destroyed in reverse: loop_ and composer_ take clock_ in
  // their initializers, so the clock has to stay above both.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<ToolbarViewModel> toolbar_ = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::shared_ptr<CompositionManager> composer_ = CompositionManager::create({.clock = clock_, .assets = nullptr});
  bool companion_ = false;
  bool haptics_ = true;
  bool expanded_ = false;
  int impacts_ = 0;
};

TEST_F(SupplementaryTest, PlacementAndDragFollowTheirThresholds) {
  // The keyboard counts as up only above 100, not at it: 100 keeps the resting padding of 48,
  // while 100.5 gives 100.5 + 12 = 112.5 and 336 gives 348. No inset at all behaves like 0.
  static const struct {
    std::optional<double> inset;
    bool up;
    double padding;
  } cases[] = {{std::nullopt, false, 48}, {0, false, 48}, {100, false, 48}, {100.5, true, 112.5}, {336, true, 348}};
  for (const auto& c : cases) {
    const auto p = Supplementary::placement(c.inset);
    EXPECT_EQ(p.keyboardUp, c.up) << c.inset.value_or(-1);
    EXPECT_DOUBLE_EQ(p.verticalPadding, c.padding) << c.inset.value_or(-1);
  }
  // The limit itself does not close, and the sign matters: a drag of -80 is far past 30 in size
  // but goes the other way.
  EXPECT_FALSE(Supplementary::dragCloses(30));
  EXPECT_TRUE(Supplementary::dragCloses(30.5));
  EXPECT_FALSE(Supplementary::dragCloses(-80));
}

TEST_F(SupplementaryTest, AnActionSendsItsRequestPlaysTheHapticAndCloses) {
  int camera = 0, makeImage = 0;
  // The counters are declared before the subscriptions that refer to them, so they are destroyed
  // after them.
  auto s1 = toolbar_->presentCamera.sink([&](std::monostate) { ++camera; });
  auto s2 = toolbar_->makeImage.sink([&](std::monostate) { ++makeImage; });
  toolbar_->setPresentingSupplementary(true);
  Supplementary::choose(env(), CompositionAction::camera);
  EXPECT_EQ(camera, 1);
  EXPECT_EQ(impacts_, 1);
  // No time passes between the choice and this check, so an action closes the panel at once,
  // unlike a picked photo, which waits on the loop.
  EXPECT_FALSE(toolbar_->isPresentingSupplementary());
  haptics_ = false;
  // The first choice closed the panel. Without opening it again, the last check would hold even if
  // the second choice closed nothing.
  toolbar_->setPresentingSupplementary(true);
  Supplementary::choose(env(), CompositionAction::makeImage);
  EXPECT_EQ(makeImage, 1);
  // Still 1 from the first choice: with haptics off the action sends its request but plays
  // nothing.
  EXPECT_EQ(impacts_, 1);
  EXPECT_FALSE(toolbar_->isPresentingSupplementary());
}

TEST_F(SupplementaryTest, APickedPhotoJoinsOnceAndThePanelClosesShortlyAfter) {
  // The photo rows exist only while the section is open, so without this the find below would
  // return null.
  expanded_ = true;
  toolbar_->setPresentingSupplementary(true);
  // The app runs on the same loop that env() gives the panel, so advancing the app also brings the
  // delayed close due.
  ui::TestApp app(ui::TestAppOptions{.loop = &loop_});
  app.setRoot(ToolbarSupplementaryView(env()));
  app.advance(0.1);
  const ui::View* photo = app.find(ui::byId("recentPhoto:A/L0/001"));
  ASSERT_NE(photo, nullptr);
  ASSERT_TRUE(app.tap(*photo));
  EXPECT_EQ(Supplementary::pickerItems(composer_->composition()), (std::vector<models::PhotosPickerItem>{{"A/L0/001"}}));
  // The pair of checks brackets the delay: the panel is still open right after the tap and has
  // closed once another 0.06 s have passed.
  EXPECT_TRUE(toolbar_->isPresentingSupplementary());
  app.advance(0.06);
  EXPECT_FALSE(toolbar_->isPresentingSupplementary());
  // The same photo again: nothing added, the panel still closes.
  EXPECT_FALSE(Supplementary::pickPhoto(*composer_, {"A/L0/001"}));
  // A is already attached from the tap and was refused a second time, so B makes the count 2, not
  // 3.
  EXPECT_TRUE(Supplementary::pickPhoto(*composer_, {"B/L0/001"}));
  EXPECT_EQ(composer_->composition().attachments.size(), 2u);
}

TEST_F(SupplementaryTest, ListsLayoutsAndTheKeptPhotosChoice) {
  toolbar_->setPresentingSupplementary(true);
  for (const bool companion : {false, true}) {
    companion_ = companion;
    ui::TestApp app;
    app.setRoot(ToolbarSupplementaryView(env()));
    app.advance(0.1);
    EXPECT_NE(app.find(ui::byId("supplementaryAction:camera")), nullptr);
    EXPECT_NE(app.find(ui::byId("supplementaryAction:files")), nullptr);
    // Compares presence with a flag: the row must be there without a companion and missing with
    // one. The camera and files rows show in both passes, makeApp in neither.
    EXPECT_EQ(app.find(ui::byId("supplementaryAction:makeImage")) != nullptr, !companion);
    EXPECT_EQ(app.find(ui::byId("supplementaryAction:makeApp")), nullptr);
  }
  // The loop above ends with a companion selected, which hides makeImage; the dereference of its
  // find result below would then be of a null pointer.
  companion_ = false;

  // Compact width: one column; regular: the groups side by side.
  for (const bool regular : {false, true}) {
    ui::TestApp app(regular ? ui::TestAppOptions{.screen = {1024, 1366}, .traits = ui::TraitCollection::pad()}
                            : ui::TestAppOptions{});
    app.setRoot(ToolbarSupplementaryView(env()));
    app.advance(0.1);
    const ui::Rect camera = app.frameInWindow(*app.find(ui::byId("supplementaryAction:camera")));
    const ui::Rect make = app.frameInWindow(*app.find(ui::byId("supplementaryAction:makeImage")));
    if (regular) {
      // Left edges more than 50 points apart mean two columns. In the compact case the second
      // group must instead start below the camera row and share its left edge to within half a
      // point.
      EXPECT_GT(make.minX(), camera.minX() + 50);
    } else {
      EXPECT_GT(make.minY(), camera.maxY());
      EXPECT_NEAR(make.minX(), camera.minX(), 0.5);
    }
  }

  // The photos section opens and the choice is kept for the next panel.
  {
    ui::TestApp app;
    app.setRoot(ToolbarSupplementaryView(env()));
    app.advance(0.1);
    EXPECT_EQ(app.find(ui::byId("recentPhotos")), nullptr);
    // The tap reaches setPhotosExpanded, which writes expanded_ in the fixture.
    ASSERT_TRUE(app.tap(*app.find(ui::byId("recentPhotosHeader"))));
    app.advance(0.1);
    EXPECT_TRUE(expanded_);
    EXPECT_NE(app.find(ui::byId("recentPhotos")), nullptr);
  }
  // A new app with a new view shares nothing with the last one except the fixture, so an open
  // section here can only come from isPhotosExpanded reading the stored value.
  ui::TestApp again;
  again.setRoot(ToolbarSupplementaryView(env()));
  again.advance(0.1);
  EXPECT_NE(again.find(ui::byId("recentPhotos")), nullptr);

  // A tap outside the rows closes.
  ASSERT_TRUE(toolbar_->isPresentingSupplementary());
  again.tap(ui::Point{370, 420});
  again.advance(0.1);
  EXPECT_FALSE(toolbar_->isPresentingSupplementary());
}

TEST_F(SupplementaryTest, ThePanelIsDrawnInEachLook) {
  // Declared before options, which keeps only a raw pointer to it. If no measurer can be made,
  // fonts stays null and the test still runs, with options.fonts left at its default.
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  ui::RenderOptions options;
  if (auto made = ui::FreeTypeTextMeasurer::create()) {
    fonts = std::move(made).value();
    options.fonts = fonts.get();
  }
  expanded_ = true;
  toolbar_->setPresentingSupplementary(true);
  // The frame's left edge is 0, so the 16 point inset checked below can be compared with window
  // coordinates directly.
  toolbar_->toolbarContentFrame.send(ui::Rect{0, 700, 390, 100});
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  for (const auto& look : testing::reviewLooks()) {
    ui::TestApp app(ui::TestAppOptions{.screen = look.size, .traits = look.traits, .measurer = fonts.get()});
    app.setRoot(ToolbarSupplementaryView(env()).background(ColorNode(ui::Color::system(ui::SystemColor::systemBackground))));
    app.advance(0.5);
    const ui::View* files = app.find(ui::byId("supplementaryAction:files"));
    ASSERT_NE(files, nullptr) << look.name;
    // The list starts 16 points in from the toolbar content's leading edge
    // and rests above the bottom.
    const ui::Rect rows = app.frameInWindow(*app.find(ui::byId("supplementaryActions")));
    EXPECT_NEAR(rows.minX(), 16, 1) << look.name;
    // env() reports no keyboard inset, so the resting padding of 48 applies: on a screen 844 high
    // the rows may end at 796 at the lowest, plus half a point for rounding.
    EXPECT_LE(rows.maxY(), look.size.height - 48 + 0.5) << look.name;
    EXPECT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / (std::string("supplementary_") + look.name + ".png"),
                                           options));
  }
}

}  // namespace
}  // namespace zorb::input

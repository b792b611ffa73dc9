// The unfavourite sheet: what each button runs, its presentation and its
// layout at the sheet's width.
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"

#include <gtest/gtest.h>

#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::imagegen {
namespace {

// Both callbacks append to one string, so a single comparison checks which ones ran, how often and
// in what order. "dismiss delete " means the sheet was told to close before the removal ran.
TEST(UnfavoriteSheetTest, RemoveDeletesOnceAfterClosingAndCancelOnlyCloses) {
  const struct {
    const char* button;
    const char* expected;
  } cases[] = {{"remove", "dismiss delete "}, {"cancel", "dismiss "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Declared before the app, so that it outlives the view whose callbacks hold a reference to
    // it.
    std::string log;
    ui::TestApp app;
    app.setRoot(UnfavoriteConfirmationSheetView([&] { log += "delete "; })
                    .environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([&] { log += "dismiss "; })));
    // Time has to pass before the lookup, and again after the tap, for the view to be built and
    // the button's action to run.
    app.advance(0.1);
    ui::View* button = app.find(ui::byId(c.button));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(app.tap(*button));
    app.advance(0.2);
    EXPECT_EQ(log, c.expected);
  }
}

// The first half measures the buttons laid out in a 390-point window. The second configures a
// hosting controller without presenting it, and reads the settings back.
TEST(UnfavoriteSheetTest, ButtonsSpanTheSheetAndThePresentationIsAShortPageSheet) {
  ui::TestApp app;
  app.setRoot(UnfavoriteConfirmationSheetView({}));
  app.advance(0.1);
  const ui::Rect remove = app.frameInWindow(*app.find(ui::byId("remove")));
  const ui::Rect cancel = app.frameInWindow(*app.find(ui::byId("cancel")));
  // The buttons are 350 points wide, 40 less than the window.
  EXPECT_NEAR(remove.width(), 390 - 40, 0.5);
  EXPECT_NEAR(remove.height(), 50, 0.5);
  EXPECT_NEAR(cancel.minY() - remove.maxY(), 12, 0.5);
  EXPECT_NE(app.find(ui::byText("Remove from favorites")), nullptr);

  ui::HostingController sheet(UnfavoriteConfirmationSheetView({}));
  configureUnfavoriteSheet(sheet);
  EXPECT_EQ(sheet.modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);
  const auto& presentation = sheet.sheetPresentationController();
  ASSERT_EQ(presentation.detents.size(), 1u);
  // The detent is resolved against a sample height of 800 and must still give 250.
  EXPECT_EQ(presentation.detents[0].resolve(800), 250);
  EXPECT_TRUE(presentation.prefersGrabberVisible);
  EXPECT_EQ(presentation.preferredCornerRadius, 44);
  ASSERT_TRUE(sheet.view()->backgroundColor());
}

// Presented as the app presents it, on a phone, in the faces the screens are
// drawn with (wider than the reference metric): the title keeps to one line
// in the column its padding leaves, and the text lies within the sheet.
TEST(UnfavoriteSheetTest, OnAPhoneTheTitleKeepsToOneLineInsideTheSheet) {
  // Must stay alive as long as the app, which is given a plain pointer to the measurer.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok()) << fonts.error().describe();
  ui::TestApp app({.measurer = fonts->get()});
  auto presenter = std::make_shared<ui::ViewController>();
  app.setRoot(presenter);
  // The empty callback is enough here because no button is tapped.
  presentUnfavoriteSheet(*presenter, {});
  // A full second lets the presentation finish, so the frames read below are the resting ones.
  app.advance(1);
  ui::View* title = app.find(ui::byText("Remove from favorites"));
  ui::View* warning = app.find(ui::byId("warning"));
  ASSERT_TRUE(title && warning && presenter->presentedViewController());
  const ui::Rect sheet = app.frameInWindow(*presenter->presentedViewController()->view());
  const ui::Rect titleFrame = app.frameInWindow(*title);
  const ui::Rect warningFrame = app.frameInWindow(*warning);
  // A title wrapped onto a second line would be taller than 30 points, so the height stands in for
  // a line count.
  EXPECT_LT(titleFrame.height(), 30) << "one line";
  // The column runs from 70 to 390 - 70 = 320, which leaves the title 250 points; the half point
  // allows for rounding.
  EXPECT_GE(titleFrame.minX(), 70 - 0.5);
  EXPECT_LE(titleFrame.maxX(), 390 - 70 + 0.5);
  EXPECT_GE(titleFrame.minY(), sheet.minY());
  EXPECT_GT(warningFrame.minY(), titleFrame.maxY());
}

}  // namespace
}  // namespace zorb::imagegen

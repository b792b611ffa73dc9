/*
 * Presents an empty controller through the delegate interface and checks the sheet settings it
 * ends up with. The test host stands in for the conversation screen and passes the request on to
 * the shared presentAsSheet, which is what sets the style, detents and grabber.
 */
#include "app/conversation/cells/message_cell_delegate.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"
#include "tests/app/conversation/cells/message_cell_test_host.h"

namespace zorb::conversation {
namespace {

TEST(MessageCellDelegateTest, SheetsArePageSheetsAtMediumThenLargeWithTheGrabber) {
  ui::TestApp app;
  auto host = std::make_shared<testing::MessageCellTestHost>();
  app.setRoot(host);
  auto sheet = std::make_shared<ui::ViewController>();
  MessageCellDelegate& delegate = *host;
  delegate.presentSheet(sheet);
  EXPECT_EQ(host->presentedViewController(), sheet.get());
  EXPECT_EQ(sheet->modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);
  // The order matters as well as the count, with medium first.
  ASSERT_EQ(sheet->sheetPresentationController().detents.size(), 2u);
  EXPECT_EQ(sheet->sheetPresentationController().detents[0].identifier, "medium");
  EXPECT_EQ(sheet->sheetPresentationController().detents[1].identifier, "large");
  EXPECT_TRUE(sheet->sheetPresentationController().prefersGrabberVisible);
}

}  // namespace
}  // namespace zorb::conversation

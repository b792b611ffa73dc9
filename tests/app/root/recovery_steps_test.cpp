// The recovery step of a sign-in whose account needs its address confirmed,
// in the assembled app: the step names the account's address, read from the
// account's profile once the step is up.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

class RecoveryStepsTest : public testing::RunningAppFixture {};

TEST_F(RecoveryStepsTest, TheUnconfirmedAddressStepNamesTheAddress) {
  const std::string address = "dee+unconfirmed@example.com";
  ui::View* google = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] {
        answerPrompts();
        return (google = shown(ui::byId("login.google"))) != nullptr;
      },
      std::chrono::seconds(60)))
      << hands_->dump();
  hands_->tap(*google);
  ASSERT_TRUE(waitUntil([&] { return !google_->attempts().empty(); }));
  google_->finish(google_->attempts().size() - 1, {.userID = address, .idToken = address, .description = address});

  std::string description;
  const bool named = waitUntil([&] {
    answerPrompts();
    ui::View* shownDescription = shown(ui::byId("recovery.description"));
    description = shownDescription ? ui::shownText(*hands_->find(ui::byType("Label"), shownDescription)) : "";
    return description.find(address) != std::string::npos;
  });
  EXPECT_TRUE(named) << "the step reads: " << description;
  EXPECT_EQ(description, "Please verify your " + address + " email to continue using Zorb.");
}

}  // namespace
}  // namespace zorb::root

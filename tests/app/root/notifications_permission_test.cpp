// The notification permission across launches of the assembled app: "Allow"
// on the app's own alert, granted in the system's dialog, holds for the next
// start in the same home, as "Don't Allow" does.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class NotificationsPermissionTest : public testing::RunningAppFixture {
 protected:
  // The index of the app's notification alert while it is open.
  std::optional<std::size_t> openAlert() {
    auto& alerts = app_->window().system().alerts;
    for (std::size_t i = 0; i < alerts.size(); ++i) {
      if (alerts[i].title == "Enable Notifications for Zorb" && !alerts[i].dismissed) return i;
    }
    return std::nullopt;
  }
  // Starts the app again in the same home, its settings file read anew.
  void relaunch() {
    TearDown();
    SetUp();
  }
};

TEST_F(NotificationsPermissionTest, AllowOnTheAlertHoldsForTheNextStart) {
  std::optional<std::size_t> alert;
  ASSERT_TRUE(waitUntil([&] { return (alert = openAlert()).has_value(); }, 60s)) << "no alert on the first start";
  ASSERT_TRUE(app_->window().system().chooseAlertAction(*alert, "Allow"));
  ASSERT_TRUE(waitUntil([&] { return !app_->session().showNotificationsRequest.value(); }))
      << "the request never ended";

  relaunch();
  // The sign-in screen shows after the start's own permission check; the
  // alert, were it asked for, follows 0.1 s after its view.
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("login.google")) != nullptr; }, 60s));
  EXPECT_FALSE(waitUntil([&] { return openAlert().has_value() || app_->session().showNotificationsRequest.value(); },
                         1500ms))
      << "the alert came back";
}

}  // namespace
}  // namespace zorb::root

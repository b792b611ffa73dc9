#include "app/shell/managers/notifications_manager.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::shell {
namespace {

using foundation::Json;
using foundation::testing::TempFolder;

class NotificationsManagerTest : public ::testing::Test {
 protected:
  NotificationsManagerTest() {
    store_ = std::move(*foundation::UserDefaults::open(folder_ / "settings.json"));
    DeeplinkConfig config;
    config.webHost = "zorb.example";
    DeeplinkHooks hooks;
    links_ = std::make_unique<DeeplinkManager>(config, vm_, hooks);
    NotificationsDependencies d;
    d.loop = &loop_;
    d.store = store_.get();
    d.center = &center_;
    d.messaging = &messaging_;
    d.links = links_.get();
    d.viewModel = &vm_;
    d.credentials = [this] { return credentials_; };
    d.log = [this](std::string_view line, telemetry::LogLevel) { logs_.emplace_back(line); };
    d.event = [this](const std::string& name, const Json& p) { events_.push_back(name + p.dump()); };
    manager_ = std::make_shared<NotificationsManager>(d);
  }

  TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  usernotifications::UserNotificationCenter center_{loop_};
  messaging::MessagingClient messaging_;
  ViewModel vm_{std::nullopt, nullptr};
  std::unique_ptr<DeeplinkManager> links_;
  std::optional<session::Credentials> credentials_;
  std::shared_ptr<NotificationsManager> manager_;
  std::vector<std::string> logs_;
  std::vector<std::string> events_;
};

TEST_F(NotificationsManagerTest, PayloadsOpenTheirLinkOrFollowUpOrNothing) {
  const struct {
    const char* name;
    const char* payload;
    const char* conversation;
    const char* followup;
  } cases[] = {
      {"body link", R"({"aps": {"alert": {"body": {"url": "https://zorb.example/chat/abc"}}},
                       "companionFollowup": {"companionId": "mirel"}})", "abc", nullptr},
      {"follow-up without alert", R"({"aps": {}, "companionFollowup": {"companionId": "mirel"}})", nullptr, "mirel"},
      {"unparsable link falls back to the follow-up",
       R"({"aps": {"alert": {"body": {"url": "%%%"}}}, "companionFollowup": {"companionId": "domric"}})", nullptr,
       "domric"},
      {"no aps", R"({"companionFollowup": {"companionId": "mirel"}})", nullptr, nullptr},
      {"follow-up without companion", R"({"aps": {}, "companionFollowup": {"followupId": "f"}})", nullptr, nullptr},
      {"not an object", R"([1, 2])", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> conversation;
    std::optional<std::string> followup;
    auto a = vm_.authenticateAndLoadConversation.sink([&](const std::string& id) { conversation = id; });
    auto b = vm_.authenticateAndOpenCompanionFollowup.sink(
        [&](const models::CompanionFollowup& f) { followup = f.companionId; });
    manager_->didReceiveNotificationResponse(Json::parse(c.payload));
    EXPECT_EQ(conversation, c.conversation ? std::optional<std::string>(c.conversation) : std::nullopt);
    EXPECT_EQ(followup, c.followup ? std::optional<std::string>(c.followup) : std::nullopt);
  }
  EXPECT_NE(std::find(events_.begin(), events_.end(), R"(companion_followup_opened{"avatar_id":"mirel"})"),
            events_.end());
}

TEST_F(NotificationsManagerTest, TheTokenIsStoredAsHexAndNeverLogged) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xab, 0x10};
  manager_->didRegisterDeviceToken(bytes);
  EXPECT_EQ(manager_->token(), "000fab10");
  EXPECT_EQ(messaging_.deviceToken(), "000fab10");
  for (const auto& line : logs_) EXPECT_EQ(line.find("000fab10"), std::string::npos) << line;
  for (const auto& e : events_) EXPECT_EQ(e.find("000fab10"), std::string::npos) << e;
}

TEST_F(NotificationsManagerTest, PermissionIsAskedOnlyWhileUndecidedAndNotRefused) {
  EXPECT_TRUE(manager_->shouldRequestPermission(false));
  store_->set(kNotificationsDisallowDateKey, 1.7e9);
  EXPECT_FALSE(manager_->shouldRequestPermission(false));
  EXPECT_TRUE(manager_->shouldRequestPermission(true));
  center_.setAuthorizationStatus(usernotifications::AuthorizationStatus::denied);
  EXPECT_FALSE(manager_->shouldRequestPermission(true));
}

TEST_F(NotificationsManagerTest, MessagingPushesAreHandedToTheFramework) {
  manager_->didReceiveNotificationResponse(Json::parse(R"({"aps": {}, "intercom_push_type": "notification"})"));
  EXPECT_EQ(messaging_.handledPushCount(), 1);
}

}  // namespace
}  // namespace zorb::shell

// The push-permission prompt: its delayed alert, both answers, the three
// outcomes of the system dialog, and what each stores and reports.
#include "app/session/screens/push_notifications_permissions_view.h"

#include <gtest/gtest.h>

#include "app/session/recording_host_event.h"
#include "app/session/screens/screens_fixture.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::session::screens {
namespace {

using testing::ScreensFixture;
using usernotifications::AuthorizationOptions;
using usernotifications::UserNotificationCenter;

class PushPermissionTest : public ScreensFixture {
 protected:
  // Builds a new model and window on each call. The request is raised only after the view is in
  // place, and the zero step runs what is due at once without using up any of the alert's delay.
  void show() {
    makeModel(true);
    auto& app = makeApp();
    app.setRoot(PushNotificationsPermissionsView(context_));
    model_->showNotificationsRequest.send(true);
    app.advance(0);
  }
  std::vector<ui::AlertRecord>& alerts() { return app_->window().system().alerts; }
  // Collects the reported statuses in the order they were recorded. An empty result means that no
  // status was reported at all, which the failure test relies on.
  std::vector<std::string> statusEvents() {
    std::vector<std::string> out;
    for (const auto* e : host_->eventsNamed("notifications_status_changed")) out.push_back(e->properties["status"]);
    return out;
  }
};

TEST_F(PushPermissionTest, AlertShowsAfterItsDelayNeverAtOnce) {
  show();
  EXPECT_EQ(host_->eventsNamed("notifications_request_shown").size(), 1u);
  app_->advance(0.05);
  EXPECT_TRUE(alerts().empty());
  EXPECT_FALSE(context_->notifications->isAlertPresented);
  // The steps add up to 0.11 s. With nothing shown at 0.05 s, the alert has to appear between the
  // two moments.
  app_->advance(0.06);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].title, "Enable Notifications for Zorb");
  EXPECT_EQ(alerts()[0].message, "Get notified when Zorb completes your requests.");
  ASSERT_EQ(alerts()[0].actions.size(), 2u);
  EXPECT_EQ(alerts()[0].actions[0].title, "Don't Allow");
  EXPECT_EQ(alerts()[0].actions[1].title, "Allow");
  // The flag rises with the alert and not with the view: it was still false at 0.05 s, when the
  // view was already on screen.
  EXPECT_TRUE(context_->notifications->isAlertPresented);
}

TEST_F(PushPermissionTest, AllowAsksTheSystemRegistersAndEndsTheRequestWhateverTheAnswer) {
  static const struct {
    UserNotificationCenter::Answer answer;
    const char* status;
  } cases[] = {
      {UserNotificationCenter::Answer::granted, "Authorized"},
      {UserNotificationCenter::Answer::denied, "Denied"},
  };
  for (const auto& c : cases) {
    // The host and the notification centre outlive each case, so the events are cleared here, and
    // the registrations are compared with a count taken before the case.
    host_->events.clear();
    // The answer is scripted before anything is shown, so it is ready when "Allow" brings up the
    // system dialog.
    center_.scriptAnswer(c.answer);
    const int registrationsBefore = center_.registrations();
    show();
    app_->advance(0.2);
    ASSERT_TRUE(app_->window().system().chooseAlertAction(0, "Allow"));
    // Lets the tap's immediate work run without moving the clock, so the flag is seen to drop at
    // once and not after some delay.
    app_->advance(0);
    EXPECT_FALSE(context_->notifications->isAlertPresented) << "the app's alert closes before the system dialog";
    waitFor([&] { return !model_->showNotificationsRequest.value(); });
    // Requests pile up over the cases, so the last one belongs to this case.
    EXPECT_EQ(center_.requests().back(), (AuthorizationOptions{.alert = true, .sound = true, .badge = true}));
    // Exactly one registration is added in both cases, so a denial in the system dialog does not
    // stop it.
    EXPECT_EQ(center_.registrations(), registrationsBefore + 1);
    EXPECT_TRUE(context_->notifications->deviceToken().has_value());
    EXPECT_EQ(host_->eventsNamed("notifications_request_allow").size(), 1u);
    EXPECT_EQ(statusEvents(), std::vector<std::string>{c.status});
    // The time stamp records a refusal in the app's own alert. A denial in the system dialog is
    // reported as a status and leaves the stamp empty.
    EXPECT_FALSE(context_->notifications->disallowTimeStamp().has_value());
    app_.reset();
    model_.reset();
  }
}

TEST_F(PushPermissionTest, FailedSystemRequestIsLoggedAndStillEndsTheRequest) {
  center_.scriptAnswer(UserNotificationCenter::Answer::failure);
  show();
  app_->advance(0.2);
  ASSERT_TRUE(app_->window().system().chooseAlertAction(0, "Allow"));
  waitFor([&] { return !model_->showNotificationsRequest.value(); });
  EXPECT_FALSE(model_->showNotificationsRequest.value()) << "the screen must not stay dimmed without a way on";
  EXPECT_TRUE(host_->log_.has("Notification authorization request failed: ", telemetry::LogLevel::error));
  // A failed request gives no answer to report, so there is no status event and no registration,
  // unlike a denial, which has both.
  EXPECT_TRUE(statusEvents().empty());
  EXPECT_EQ(center_.registrations(), 0);
  EXPECT_FALSE(context_->notifications->disallowTimeStamp().has_value()) << "a failure is not a refusal";
}

TEST_F(PushPermissionTest, DontAllowStoresTheRefusalAndNeverShowsTheSystemDialog) {
  show();
  app_->advance(0.2);
  // Wall-clock seconds since 1970, the unit in which the refusal is stored. The five seconds
  // allowed below cover the time between this reading and the tap, since app_->advance does not
  // move this clock.
  const double before =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  ASSERT_TRUE(app_->window().system().chooseAlertAction(0, "Don't Allow"));
  app_->advance(0);
  EXPECT_FALSE(model_->showNotificationsRequest.value());
  // Refusing in the app's alert must not use up the system's own question, so the centre sees no
  // request.
  EXPECT_TRUE(center_.requests().empty());
  ASSERT_TRUE(context_->notifications->disallowTimeStamp().has_value());
  EXPECT_NEAR(*context_->notifications->disallowTimeStamp(), before, 5);
  EXPECT_EQ(host_->eventsNamed("notifications_request_dont_allow").size(), 1u);
  EXPECT_FALSE(context_->notifications->isAlertPresented);
  // The refusal is in the user's settings file, for the next start.
  auto reopened = foundation::UserDefaults::open(root_ / "settings.json");
  ASSERT_TRUE(reopened.ok());
  EXPECT_TRUE((*reopened)->contains(kDisallowDateKey));
}

// As the sign-in screen and the chat page show it: only while the request
// stands, so the prompt goes in the same turn as the answer ends it.
TEST_F(PushPermissionTest, DontAllowLowersTheAlertFlagThoughThePromptGoesWithTheRequest) {
  makeModel(true);
  auto& app = makeApp();
  // Local copies let the component's closures hold the model and the context themselves instead of
  // reaching them through the test object.
  std::shared_ptr<ZorbModel> model = model_;
  std::shared_ptr<OnboardingContext> context = context_;
  app.setRoot(ui::nodes::Component([model, context](ui::BuildContext& ctx) {
    auto wanted = ctx.state<bool>(false);
    // The prompt exists only while the mirrored flag is true. Once the answer clears the request,
    // the next build swaps in the empty node, and the view whose alert was just answered is gone.
    ui::Node body = wanted.get() ? PushNotificationsPermissionsView(context) : ui::nodes::EmptyNode();
    return body.onReceive([model, wanted]() -> std::function<void()> {
      // The shared pointer lets the returned closure be copied into a std::function while each
      // copy cancels the same subscription.
      auto sub = std::make_shared<runtime::Cancellable>(model->showNotificationsRequest.sink([wanted](bool on) {
        // Writing an equal value is skipped, so a repeated signal does not ask for another build.
        if (wanted.get() != on) wanted.set(on);
      }));
      return [sub] { sub->cancel(); };
    });
  }));
  // Sent once the component is in place. The 0.2 s that follow cover both the rebuild and the
  // alert's delay of about 0.1 s.
  model_->showNotificationsRequest.send(true);
  app.advance(0.2);
  ASSERT_EQ(alerts().size(), 1u);
  ASSERT_TRUE(context_->notifications->isAlertPresented);
  ASSERT_TRUE(app.window().system().chooseAlertAction(0, "Don't Allow"));
  app.advance(0.1);
  EXPECT_FALSE(app.find(ui::byId("pushPermission"))) << "the prompt goes with the request";
  EXPECT_FALSE(context_->notifications->isAlertPresented) << "nothing may wait for an alert that is gone";
}

TEST_F(PushPermissionTest, AlertOfAViewThatIsGoneNeverShows) {
  show();
  // The root is replaced before the alert is due, and the 0.3 s that follow run past the moment at
  // which it would have appeared.
  app_->setRoot(std::make_shared<ui::ViewController>());
  app_->advance(0.3);
  EXPECT_TRUE(alerts().empty());
  EXPECT_FALSE(context_->notifications->isAlertPresented);
}

TEST(AuthorizationStatusName, EveryStatusAndNone) {
  using usernotifications::AuthorizationStatus;
  // An absent status has a name too, so a caller can report it without checking first.
  static const struct {
    std::optional<AuthorizationStatus> status;
    const char* name;
  } cases[] = {
      {AuthorizationStatus::notDetermined, "Not Determined"}, {AuthorizationStatus::denied, "Denied"},
      {AuthorizationStatus::authorized, "Authorized"},        {AuthorizationStatus::provisional, "Provisional"},
      {AuthorizationStatus::ephemeral, "Ephemeral"},          {std::nullopt, "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(usernotifications::authorizationStatusName(c.status), c.name);
}

}  // namespace
}  // namespace zorb::session::screens

// The rating prompt of the assembled app: the satisfaction point that
// reaches the threshold brings, a second later, the question whether the
// person enjoys the app; "No" leads to the feedback form, whose
// text is recorded, and "Yes" to the store's review request.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/chat/user/user_manager.h"
#include "platform/runtime/cancellable.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEnjoy = "Are you enjoying using Zorb so far?";
constexpr const char* kImprove = "How can we improve Zorb?";

class RatingPromptTest : public testing::RunningAppFixture {
 protected:
  void addFlagValues(nlohmann::json& values) override {
    values["dynamic_configs"]["general"]["user_satisfaction_points_to_show_rate"] = 2;
  }

  void SetUp() override {
    RunningAppFixture::SetUp();
    if (HasFatalFailure()) return;
    events_ = app_->recordedEvents().sink([this](const RecordedEvent& e) { events_seen_.push_back(e); });
  }

  // The open alert titled `title`; none while it does not show.
  std::optional<std::size_t> openAlert(const std::string& title) {
    const auto& alerts = app_->window().system().alerts;
    for (std::size_t i = 0; i < alerts.size(); ++i) {
      if (alerts[i].title == title && !alerts[i].dismissed) return i;
    }
    return std::nullopt;
  }
  std::size_t alertsTitled(const std::string& title) {
    std::size_t n = 0;
    for (const auto& a : app_->window().system().alerts) n += a.title == title;
    return n;
  }
  const RecordedEvent* event(const std::string& name) {
    for (const auto& e : events_seen_) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }

  // Signs in and chats; the features' points then reach the threshold
  // through the app's user manager, one at a time (a plain reply of this
  // chat earns none: the points come from finished final answers, liked
  // replies of the reply view and generated videos). Then waits for the
  // prompt.
  ::testing::AssertionResult earnThePointsAndSeeThePrompt() {
    if (auto signedIn = signInWithGoogle(); !signedIn) return signedIn;
    if (!send("Hello there")) return ::testing::AssertionFailure() << "the reply never came";
    chat::UserManager* users = app_->userManager();
    if (!users) return ::testing::AssertionFailure() << "the app has no user manager";
    users->addUserSatisfactionPoints(1);
    waitUntil([&] { return openAlert(kEnjoy).has_value(); }, 1500ms);
    if (alertsTitled(kEnjoy) != 0) return ::testing::AssertionFailure() << "the prompt came below the threshold";
    users->addUserSatisfactionPoints(1);
    if (!waitUntil([&] { return openAlert(kEnjoy).has_value(); }, 10s)) {
      auto failure = ::testing::AssertionFailure() << "the rating prompt never showed; score "
                                                   << defaults_->integer("userSatisfactionPoints") << ", alerts:";
      for (const auto& a : app_->window().system().alerts) failure << " \"" << a.title << "\"";
      return failure;
    }
    return ::testing::AssertionSuccess();
  }

  runtime::Cancellable events_;
  std::vector<RecordedEvent> events_seen_;
};

TEST_F(RatingPromptTest, NoLeadsToTheFeedbackFormWhoseTextIsRecorded) {
  ASSERT_TRUE(earnThePointsAndSeeThePrompt());
  auto& system = app_->window().system();
  const std::size_t enjoy = *openAlert(kEnjoy);
  ASSERT_EQ(system.alerts[enjoy].actions.size(), 2u);
  EXPECT_EQ(system.alerts[enjoy].actions[0].title, "No");
  EXPECT_EQ(system.alerts[enjoy].actions[1].title, "Yes");
  EXPECT_TRUE(system.alerts[enjoy].message.empty());
  ASSERT_TRUE(system.chooseAlertAction(enjoy, "No"));
  ASSERT_TRUE(waitUntil([&] { return openAlert(kImprove).has_value(); }, 5s));
  const std::size_t form = *openAlert(kImprove);
  EXPECT_EQ(system.alerts[form].message, "Let us know your thoughts");
  ASSERT_EQ(system.alerts[form].textFieldPlaceholders, std::vector<std::string>{"Type your feedback here..."});
  ASSERT_TRUE(system.typeInAlert(form, 0, "More dark themes"));
  ASSERT_TRUE(system.chooseAlertAction(form, "Ok"));
  ASSERT_TRUE(waitUntil([&] { return event("user_satisfaction_feedback") != nullptr; }, 5s));
  EXPECT_EQ(event("user_satisfaction_feedback")->properties.value("feedback", ""), "More dark themes");
  EXPECT_NE(event("feedback_enjoy_no"), nullptr);
  EXPECT_EQ(system.storeReviewRequests, 0);
}

TEST_F(RatingPromptTest, YesAsksTheStoreForAReview) {
  ASSERT_TRUE(earnThePointsAndSeeThePrompt());
  auto& system = app_->window().system();
  ASSERT_TRUE(system.chooseAlertAction(*openAlert(kEnjoy), "Yes"));
  ASSERT_TRUE(waitUntil([&] { return system.storeReviewRequests == 1; }, 5s));
  EXPECT_NE(event("feedback_enjoy_yes"), nullptr);
  EXPECT_EQ(alertsTitled(kImprove), 0u);
  // Shown once until logout: the stored flag says so.
  EXPECT_TRUE(defaults_->boolValue("userSatisfactionShown"));
}

}  // namespace
}  // namespace zorb::root

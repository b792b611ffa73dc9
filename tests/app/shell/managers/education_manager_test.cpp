// The voice-mode swipe tip over a real user manager and a virtual clock:
// first showing after a delay, repeat showings after 14 days, replies still
// streaming, a voice session starting during the delay, and the two ways
// the tip goes away.
#include "app/shell/managers/education_manager.h"

#include <gtest/gtest.h>

#include "app/chat/user/voice_settings.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::shell {
namespace {

using foundation::testing::TempFolder;
using State = models::Message::State;
constexpr double kDay = 86400;

class EducationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    chat::UserManagerDependencies u;
    u.store = store_.get();
    u.log = [](std::string_view, telemetry::LogLevel) {};
    users_ = chat::UserManager::create(std::move(u));
    EducationManagerDependencies d;
    d.loop = &loop_;
    d.users = users_;
    d.selectedConversationChanged = selected_;
    d.sidebarLayout = layout_;
    d.composerDidBeginEditing = editing_;
    d.isVoicePresented = [] { return false; };
    d.composerFocused = [] { return false; };
    d.voiceSessionActive = [this] { return voiceActive_; };
    d.gate = [](const std::string& name) { return name == "education_swipe_voice_mode_enabled"; };
    d.event = [this](const std::string& name) { events_.push_back(name); };
    education_ = EducationManager::create(std::move(d));
  }
  double now() const { return std::chrono::duration<double>(clock_.wallNow().time_since_epoch()).count(); }
  void select(State last) {
    models::Message reply;
    reply.localID = "m1";
    reply.sender = models::Sender::zorb;
    reply.state = last;
    selected_.send(models::Conversation({}, {reply}, models::Date::now(clock_)));
  }
  bool shown() const { return education_->showEducation.value() == std::string(EducationManager::kVoiceModeEducation); }

  TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  runtime::VirtualClock clock_{runtime::Clock::WallTime(std::chrono::seconds(1'700'000'000))};
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<chat::UserManager> users_;
  runtime::PassthroughSubject<models::Conversation> selected_;
  runtime::PassthroughSubject<appui::SidebarLayout> layout_;
  runtime::PassthroughSubject<std::string> editing_;
  bool voiceActive_ = false;
  std::vector<std::string> events_;
  std::shared_ptr<EducationManager> education_;
};

TEST_F(EducationManagerTest, TheFirstTipComesAfterTheDelayAndIsRememberedAsSeen) {
  select(State::finished());
  EXPECT_FALSE(shown());
  loop_.advance(std::chrono::milliseconds(750));
  EXPECT_TRUE(shown());
  EXPECT_EQ(users_->get(chat::keys::hasSeenVoiceModeSwipeEducation), std::optional<bool>(true));
  EXPECT_EQ(users_->get(chat::keys::lastUserVoiceModeSession), std::optional<double>(now()));
  EXPECT_EQ(events_, std::vector<std::string>{"education_swipe_for_voice_mode_shown"});

  // Typing dismisses it and records that; the history sidebar clears it
  // without a record.
  editing_.send("h");
  EXPECT_FALSE(shown());
  EXPECT_EQ(events_.back(), "education_swipe_for_voice_mode_dismissed");
  education_->showEducation.send(std::string(EducationManager::kVoiceModeEducation));
  const auto recorded = events_.size();
  layout_.send(appui::SidebarLayout::lumora);
  EXPECT_TRUE(shown());
  layout_.send(appui::SidebarLayout::left);
  EXPECT_FALSE(shown());
  EXPECT_EQ(events_.size(), recorded);
}

TEST_F(EducationManagerTest, RepeatsComeOnlyAfterFourteenDaysAndNeverOverAStreamingReply) {
  users_->set(chat::keys::hasSeenVoiceModeSwipeEducation, std::optional<bool>(true));
  const struct {
    const char* name;
    double daysSinceVoice;
    State last;
    bool shows;
  } cases[] = {{"10 days", 10, State::finished(), false},
               {"15 days", 15, State::failed(Error("x")), true},
               {"15 days, streaming", 15, State::inProgress(), false},
               {"15 days, loading", 15, State::loading(), false}};
  for (const auto& c : cases) {
    education_->showEducation.send(std::nullopt);
    users_->set(chat::keys::lastUserVoiceModeSession, std::optional<double>(now() - c.daysSinceVoice * kDay));
    select(c.last);
    EXPECT_EQ(shown(), c.shows) << c.name << " (at once, no delay)";
    if (c.shows) {
      EXPECT_EQ(users_->get(chat::keys::lastUserVoiceModeSession), std::optional<double>(now())) << c.name;
    }
  }
}

TEST_F(EducationManagerTest, AVoiceSessionStartedDuringTheDelayStopsTheTipAndStoresNothing) {
  select(State::cancelled());
  voiceActive_ = true;
  loop_.advance(std::chrono::seconds(1));
  EXPECT_FALSE(shown());
  EXPECT_EQ(users_->get(chat::keys::hasSeenVoiceModeSwipeEducation), std::nullopt);
  EXPECT_EQ(users_->get(chat::keys::lastUserVoiceModeSession), std::nullopt);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace zorb::shell

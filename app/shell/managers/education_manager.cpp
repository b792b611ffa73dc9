#include "app/shell/managers/education_manager.h"

#include <chrono>

#include "app/chat/user/voice_settings.h"
#include "platform/ui/views/ui_thread.h"


namespace zorb::shell {

namespace {

constexpr double kFirstShowAfter = 259200;  // 3 days without a voice session
constexpr double kShowAgainAfter = 1209600;  // 14 days
constexpr auto kFirstShowDelay = std::chrono::milliseconds(750);
constexpr const char* kGate = "education_swipe_voice_mode_enabled";
constexpr const char* kShown = "education_swipe_for_voice_mode_shown";
constexpr const char* kDismissed = "education_swipe_for_voice_mode_dismissed";

bool call(const std::function<bool()>& f) { return f && f(); }

}  // namespace

std::shared_ptr<EducationManager> EducationManager::create(EducationManagerDependencies dependencies) {
  std::shared_ptr<EducationManager> manager(new EducationManager(std::move(dependencies)));
  manager->observe();
  return manager;
}

void EducationManager::observe() {
  std::weak_ptr<EducationManager> weak = weak_from_this();
  cancellables_.push_back(deps_.selectedConversationChanged.sink([weak](const models::Conversation& conversation) {
    if (auto self = weak.lock()) self->considerVoiceModeEducation(conversation);
  }));
  cancellables_.push_back(deps_.sidebarLayout.sink([weak](appui::SidebarLayout layout) {
    if (auto self = weak.lock()) self->sidebarLayoutChanged(layout);
  }));
  cancellables_.push_back(deps_.composerDidBeginEditing.sink([weak](const std::string&) {
    if (auto self = weak.lock()) self->composerDidBeginEditing();
  }));
}

double EducationManager::now() const {
  const auto wall = deps_.loop ? deps_.loop->clock().wallNow() : runtime::Clock::WallTime(std::chrono::system_clock::now());
  return std::chrono::duration<double>(wall.time_since_epoch()).count();
}

void EducationManager::record(const std::string& name) const {
  if (deps_.event) deps_.event(name);
}

void EducationManager::considerVoiceModeEducation(const models::Conversation& conversation) {
  ZORB_ASSERT_UI_THREAD();
  using Case = models::Message::State::Case;
  if (conversation.messages.empty()) return;
  const auto state = conversation.messages.back().state.which();
  if (state == Case::loading || state == Case::inProgress) return;
  if (call(deps_.isVoicePresented) || call(deps_.composerFocused)) return;
  if (!deps_.gate || !deps_.gate(kGate) || !deps_.users) return;
  const double elapsed = now() - deps_.users->get(chat::keys::lastUserVoiceModeSession).value_or(0);
  if (deps_.users->get(chat::keys::hasSeenVoiceModeSwipeEducation) != true && elapsed > kFirstShowAfter) {
    std::weak_ptr<EducationManager> weak = weak_from_this();
    auto show = [weak] {
      if (auto self = weak.lock()) self->showVoiceModeEducation();
    };
    if (deps_.loop) {
      deps_.loop->asyncAfter(kFirstShowDelay, show);
    } else {
      show();
    }
    return;
  }
  if (elapsed > kShowAgainAfter) {
    showEducation.send(std::string(kVoiceModeEducation));
    deps_.users->set(chat::keys::lastUserVoiceModeSession, std::optional<double>(now()));
    record(kShown);
  }
}

void EducationManager::showVoiceModeEducation() {
  ZORB_ASSERT_UI_THREAD();
  if (call(deps_.voiceSessionActive) || !deps_.users) return;
  showEducation.send(std::string(kVoiceModeEducation));
  deps_.users->set(chat::keys::lastUserVoiceModeSession, std::optional<double>(now()));
  deps_.users->set(chat::keys::hasSeenVoiceModeSwipeEducation, std::optional<bool>(true));
  record(kShown);
}

void EducationManager::sidebarLayoutChanged(appui::SidebarLayout layout) {
  ZORB_ASSERT_UI_THREAD();
  if (layout == appui::SidebarLayout::left && showEducation.value() == kVoiceModeEducation) {
    showEducation.send(std::nullopt);
  }
}

void EducationManager::composerDidBeginEditing() {
  ZORB_ASSERT_UI_THREAD();
  if (showEducation.value() != kVoiceModeEducation) return;
  record(kDismissed);
  showEducation.send(std::nullopt);
}

}  // namespace zorb::shell

// EducationManager: decides when the chat screen shows the one-time tip
// that a swipe opens voice mode ("NewVoiceModeEducation" on
// `showEducation`). On each change of the selected conversation whose last
// reply is done (failed, cancelled or finished), with the voice screen
// closed, the composer unfocused and the gate
// "education_swipe_voice_mode_enabled" on:
//   - never seen and no voice session for over 3 days: the tip 0.75 s later
//     (unless a voice session started meanwhile), marked as seen;
//   - otherwise, no voice session for over 14 days: the tip at once.
// Each showing stores now as the last voice session and records
// "education_swipe_for_voice_mode_shown". Typing dismisses the tip (recorded
// as "education_swipe_for_voice_mode_dismissed"); opening the history
// sidebar clears it silently.
//
// Lives on the main loop. One per chat page, made by the app's root, which
// hands it to the screens that clear its tip when they start other modes.
//
//   auto education = EducationManager::create(deps);
//   auto sub = education->showEducation.sink([](auto id) { showTip(id); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/conversation.h"
#include "app/ui/sidebar_layout_alias.h"
#include "app/chat/user/user_manager.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"

namespace zorb::shell {

struct EducationManagerDependencies {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::UserManager> users;
  runtime::Publisher<models::Conversation> selectedConversationChanged{[](auto) { return runtime::Cancellable(); }};
  runtime::Publisher<appui::SidebarLayout> sidebarLayout{[](auto) { return runtime::Cancellable(); }};
  runtime::Publisher<std::string> composerDidBeginEditing{[](auto) { return runtime::Cancellable(); }};
  std::function<bool()> isVoicePresented;
  std::function<bool()> composerFocused;
  // A voice session is running.
  std::function<bool()> voiceSessionActive;
  std::function<bool(const std::string&)> gate;
  // An event without properties, to every destination.
  std::function<void(const std::string&)> event;
};

class EducationManager : public std::enable_shared_from_this<EducationManager> {
 public:
  static constexpr const char* kVoiceModeEducation = "NewVoiceModeEducation";

  // Makes the manager and subscribes it.
  static std::shared_ptr<EducationManager> create(EducationManagerDependencies dependencies);

  runtime::CurrentValueSubject<std::optional<std::string>> showEducation{std::nullopt};

  void considerVoiceModeEducation(const models::Conversation& conversation);
  void showVoiceModeEducation();
  void sidebarLayoutChanged(appui::SidebarLayout layout);
  void composerDidBeginEditing();

 private:
  explicit EducationManager(EducationManagerDependencies dependencies) : deps_(std::move(dependencies)) {}
  void observe();
  double now() const;
  void record(const std::string& name) const;

  EducationManagerDependencies deps_;
  std::vector<runtime::Cancellable> cancellables_;
};

}  // namespace zorb::shell

// MainViewModel: the app-wide model of the main screen. It owns the
// managers the main screen's layers share (sidebars, pager state), holds the
// screen's presentation state (voice, companion and grid presented, the
// companion full-screen mode, the companions switch) and reacts to page and
// conversation changes: the last ordinary conversation is remembered so that
// coming back to the chat page restores it, leaving the chat page ends the
// companion full-screen mode, and horizontal paging is enabled again after
// each selection.
//
// Lives on the main loop; made once by the main view controller and handed
// to every layer of the main screen. Subscriptions hold it weakly.
//
//   auto main = MainViewModel::create(dependencies);
//   main->sidebarsManager->triggerDetentShown.send(appui::SidebarLayout::lumora);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/conversations_manager.h"
#include "app/models/conversation.h"
#include "app/session/show_age_verification_options.h"
#include "app/shell/main/sidebars_manager.h"
#include "app/shell/main/voice_transcript_mirror.h"
#include "app/shell/managers/user_manager.h"
#include "app/telemetry/log_level.h"
#include "app/ui/horizontal_pager_manager.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"

namespace zorb::shell {

// Where a pending companion age check started.
enum class AgeVerificationSource { banner, settings, sidebar, image_tab };
std::string_view ageVerificationSourceName(AgeVerificationSource source);
// The birth-year prompt's request before an 18+ companion.
session::ShowAgeVerificationOptions companionAgeVerificationOptions();

struct MainViewModelDependencies {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<UserManager> userManager;
  // The conversation store; none where the screen is drawn without one.
  std::shared_ptr<chat::ConversationsManager> conversationsManager;
  // The chat screen's temporary-chat flag (temporary chats are never
  // remembered); none reads as false.
  std::function<bool()> isTemporaryChat;
  // The voice session whose spoken turns are mirrored into the selected
  // conversation; none where no voice runs.
  voice::VoiceManager* voiceManager = nullptr;
  // The chat's notice of each newly mirrored user turn.
  std::function<void(const models::Message&)> sentUserMessage;
  // The session model's birth-year prompt requests; none: no prompt can
  // be shown.
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>>* showAgeVerification = nullptr;
  // Asks the session to reload (the companions switch changed).
  std::function<void()> requestReload;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string&, const foundation::Json&)> event;
};

class MainViewModel : public std::enable_shared_from_this<MainViewModel> {
 public:
  static std::shared_ptr<MainViewModel> create(MainViewModelDependencies dependencies);
  ~MainViewModel();
  MainViewModel(const MainViewModel&) = delete;
  MainViewModel& operator=(const MainViewModel&) = delete;

  runtime::MainLoop& loop() { return *deps_.loop; }
  const std::shared_ptr<UserManager>& userManager() const { return deps_.userManager; }
  const std::shared_ptr<chat::ConversationsManager>& conversationsManager() const {
    return deps_.conversationsManager;
  }
  void log(std::string_view line, telemetry::LogLevel level) const;
  void event(const std::string& name, const foundation::Json& properties) const;

  const std::shared_ptr<SidebarsManager> sidebarsManager = std::make_shared<SidebarsManager>();
  const std::shared_ptr<appui::HorizontalPagerManager> horizontalPagerManager =
      std::make_shared<appui::HorizontalPagerManager>();

  runtime::CurrentValueSubject<bool> isVoicePresented{false};
  runtime::CurrentValueSubject<bool> isCharacterPresented{false};
  runtime::CurrentValueSubject<bool> isCharactersGridPresented{false};
  runtime::CurrentValueSubject<bool> isVoiceSettingsPresented{false};
  runtime::CurrentValueSubject<bool> isFullscreenModeEnabled{false};
  // The companion appearance editor is open over the call.
  runtime::CurrentValueSubject<bool> isFittingModeEnabled{false};
  runtime::CurrentValueSubject<bool> isLoadingAvatar{false};

  // The source of the companion age check waiting for the birth-year
  // prompt's answer; none when no check waits.
  runtime::CurrentValueSubject<std::optional<AgeVerificationSource>> ageVerificationSource{std::nullopt};

  // The companions switch: the Companions page and segment exist.
  bool enableAvatars() const { return enableAvatars_.value(); }
  const runtime::CurrentValuePublisher<bool>& enableAvatarsPublisher() const { return enableAvatars_; }
  // A different value asks the session to reload once; an equal one does
  // nothing.
  void setEnableAvatars(bool enabled);

  // The server id of the last ordinary conversation selected on the chat
  // page; kept for this run only.
  std::optional<std::string> lastConversationId;

  // ---- Reactions (run by the subscriptions; public for the screens) ----
  void handleSidebarConversationSelection(const models::Conversation& conversation);
  void rememberSelectedConversation(const std::string& localID);
  void handleSidebarLayoutChange(appui::SidebarLayout layout);
  // Opens the conversation with this server id unless it is already the
  // selected one.
  runtime::Task<void> openConversation(std::string conversationID);
  // Returns at once when the birth year is known; otherwise asks for it
  // and returns on the prompt's next answer, whatever it is (every caller
  // waiting is released by it). Callers re-read the birth year. With
  // nothing to show the prompt it returns at once, the user unverified.
  runtime::Task<void> verifyAgeForCompanion(AgeVerificationSource source);
  // Any birth-year answer: no check waits any more.
  void handleBirthYearSet();

 private:
  explicit MainViewModel(MainViewModelDependencies dependencies);
  void subscribe();
  bool isFriendConversation(const std::string& conversationID) const;

  MainViewModelDependencies deps_;
  runtime::CurrentValueSubject<bool> enableAvatars_{false};
  std::unique_ptr<VoiceTranscriptMirror> mirror_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::shell

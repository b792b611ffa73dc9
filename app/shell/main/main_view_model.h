// MainViewModel: the app-wide model of the main screen. It owns the
// managers the main screen's layers share (sidebars, pager state, the
// generated images of the chat), holds the screen's presentation state
// (voice, companion and grid presented, the companion modes, the names of
// the last voice and companion, the remote values of the image screens, the
// companions switch) and runs the flows that span several managers:
//   - voice mode: start (after a short delay for some entry points) and
//     close, keeping or dropping the voice conversation, naming a
//     companion's new conversation (main_view_model_voice.cpp);
//   - mirroring the spoken turns into the selected conversation;
//   - page and conversation reactions: the last ordinary conversation is
//     remembered and restored on the chat page, a conversation picked in
//     the sidebar moves voice mode there, leaving the chat page ends the
//     companion full-screen mode;
//   - remote configuration: the image screens' values, the what's-new sheet
//     and the companions' resource check (main_view_model_remote.cpp);
//   - companion sessions with their 18+ gate (main_view_model_companions.cpp,
//     main_view_model_age_gate.cpp).
//
// Lives on the main loop; made once by the main screen and handed to every
// layer of it. Subscriptions hold it weakly. The voice session is made at
// its first use (an app that never speaks builds no audio or companion
// engine); its subscriptions are made then.
//
//   auto main = MainViewModel::create(dependencies);
//   main->startNewAudioConversation(voice::VoiceModeEntryPoint::topbar);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/conversations_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/models/conversation.h"
#include "app/models/voice_mode_config.h"
#include "app/session/screens/whats_new_config.h"
#include "app/session/show_age_verification_options.h"
#include "app/shell/main/main_companions.h"
#include "app/shell/main/sidebars_manager.h"
#include "app/shell/view_model.h"
#include "app/telemetry/log_level.h"
#include "app/ui/horizontal_pager_manager.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::voice {
class VoiceManager;
}  // namespace zorb::voice

namespace zorb::shell {

class VoiceTranscriptMirror;

// Where a pending companion age check started.
enum class AgeVerificationSource { banner, settings, sidebar, image_tab };
std::string_view ageVerificationSourceName(AgeVerificationSource source);
// The birth-year prompt's requests: before an 18+ companion, and for an
// account whose profile has no birth year (no minimum age).
session::ShowAgeVerificationOptions companionAgeVerificationOptions();
session::ShowAgeVerificationOptions accountAgeVerificationOptions();

// The 18+ check of a companion session failed.
inline constexpr const char* kAgeVerificationFailed = "ageVerificationFailed";

// What the main screen asks of the image generation engine; an empty hook
// does nothing.
struct MainImageGeneration {
  std::function<void()> reloadData;
  // Clears the image feed.
  std::function<void()> reset;
  std::function<void(std::int64_t)> setCameraRollLimit;
  std::function<void(bool)> setHasCreatedAVideo;
};

// The images generated in chat and whether their gallery is shown.
struct GeneratedContentManager {
  runtime::CurrentValueSubject<std::vector<models::GeneratedImage>> imageGenerations{{}};
  runtime::CurrentValueSubject<bool> showImageGallery{false};
};

struct MainViewModelDependencies {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<UserManager> userManager;
  // The conversation store; none where the screen is drawn without one.
  std::shared_ptr<chat::ConversationsManager> conversationsManager;
  // The app-wide window model: its feature-value and personality signals;
  // none: neither arrives.
  ViewModel* viewModel = nullptr;
  // The feature-flag client (gates, dynamic configs, parameter stores);
  // none: every gate off, every config and parameter at its default.
  const featureflags::FeatureFlagClient* flags = nullptr;
  // The chat screen's temporary-chat flag (temporary chats are never
  // remembered); none reads as false.
  std::function<bool()> isTemporaryChat;
  // Ends the chat screen's temporary chat.
  std::function<void()> endTemporaryChat;
  // The voice session, made on its first call; none (or a null result): no
  // voice mode.
  std::function<voice::VoiceManager*()> voiceManager;
  // The voice session's companion objects; none or null while there are
  // none.
  std::function<MainCompanions*()> companions;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // Whether the session is a signed-in account's (not anonymous).
  std::function<bool()> isSignedIn;
  // The app's version ("1.2.3"), for the what's-new ranges; none reads as
  // "0.0.0".
  std::optional<std::string> appVersion;
  MainImageGeneration imageGeneration;
  // The chat's notice of each newly mirrored user turn.
  std::function<void(const models::Message&)> sentUserMessage;
  // The session model's birth-year prompt requests; none: no prompt can
  // be shown.
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>>* showAgeVerification = nullptr;
  // Asks the session to reload (the companions switch changed).
  std::function<void()> requestReload;
  // Records the time the user was active (closing voice mode).
  std::function<void()> logUserActiveTime;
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
  // The voice session, made now when it was not yet; null without one.
  voice::VoiceManager* voiceManager();
  // The voice session only when it exists already.
  voice::VoiceManager* voiceManagerIfMade() const { return voice_; }
  MainCompanions* companions() const;
  // Whether the app hands in companion objects at all.
  bool hasCompanionObjects() const { return static_cast<bool>(deps_.companions); }
  const MainImageGeneration& imageGeneration() const { return deps_.imageGeneration; }
  void log(std::string_view line, telemetry::LogLevel level) const;
  void event(const std::string& name, const foundation::Json& properties) const;
  bool gate(const std::string& name) const;

  const std::shared_ptr<SidebarsManager> sidebarsManager = std::make_shared<SidebarsManager>();
  const std::shared_ptr<appui::HorizontalPagerManager> horizontalPagerManager =
      std::make_shared<appui::HorizontalPagerManager>();
  const std::shared_ptr<GeneratedContentManager> generatedContentManager = std::make_shared<GeneratedContentManager>();

  // ---- Remote values of the image screens and the composer (none before
  // the first feature-value update) ----
  runtime::CurrentValueSubject<std::optional<bool>> ios_show_lumora_sparkles{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_should_show_speak_tip{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>> ios_lumora_should_show_speak_tip_after_feed_opened_n_times{
      std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_should_show_upload_tip{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>> ios_lumora_should_show_upload_tip_after_feed_opened_n_times{
      std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_image_tab_show_video_gen_on_feed{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> ios_feed_make_video_button_expanded_label_text{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> ios_lumora_make_video_icon{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_hide_upload_button_if_enable_camera_roll{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_user_uploaded_image_custom_options_enabled{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_chat_collapse_input_field_after_send_message{std::nullopt};
  runtime::CurrentValueSubject<std::optional<bool>> ios_lumora_enable_camera_popover{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>> ios_lumora_speech_prompt_max_chars{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::int64_t>> ios_lumora_prompt_max_chars{std::nullopt};

  // ---- Presentation ----
  runtime::CurrentValueSubject<bool> isVoicePresented{false};
  runtime::CurrentValueSubject<bool> isCharacterPresented{false};
  runtime::CurrentValueSubject<bool> isCharactersGridPresented{false};
  runtime::CurrentValueSubject<bool> isVoiceSettingsPresented{false};
  runtime::CurrentValueSubject<bool> isFullscreenModeEnabled{false};
  // The companion appearance editor is open over the call.
  runtime::CurrentValueSubject<bool> isFittingModeEnabled{false};
  runtime::CurrentValueSubject<bool> isLoadingAvatar{false};
  runtime::CurrentValueSubject<std::optional<CompanionCharacter>> avatarBeingLoaded{std::nullopt};
  // The source of the companion age check waiting for the birth-year
  // prompt's answer; none when no check waits.
  runtime::CurrentValueSubject<std::optional<AgeVerificationSource>> ageVerificationSource{std::nullopt};
  runtime::CurrentValueSubject<std::vector<models::VoicePersonality>> personalities{{}};
  runtime::CurrentValueSubject<std::optional<bool>> allowCustomPrompt{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> previousAvatarName{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> previousVoiceName{std::nullopt};
  std::optional<std::string> previousConversationId;
  // Asks the screens to open the customisation screen, a what's-new sheet,
  // and the voice mode's inactivity and limit notices.
  runtime::PassthroughSubject<std::monostate> showCustomizeZorb;
  runtime::PassthroughSubject<session::screens::WhatsNewSheet> showWhatsNew;
  runtime::PassthroughSubject<std::monostate> showVoiceModeInactivity;
  runtime::PassthroughSubject<std::monostate> showVoiceModeMaxLimit;

  // The companions switch: the Companions page and segment exist.
  bool enableAvatars() const { return enableAvatars_.value(); }
  const runtime::CurrentValuePublisher<bool>& enableAvatarsPublisher() const { return enableAvatars_; }
  // A different value asks the session to reload once; an equal one does
  // nothing.
  void setEnableAvatars(bool enabled);
  // The selected companion among the characters the user may see; none
  // without companion objects or a selection.
  std::optional<CompanionCharacter> selectedCompanion() const;

  // The server id of the last ordinary conversation of the chat page (the
  // one selected there, or created there once the server named it): the
  // user manager's, kept for this run only; none, and nothing kept, without
  // a user manager.
  std::optional<std::string> lastConversationId() const;
  void setLastConversationId(std::optional<std::string> conversationID);
  bool isStartingVoiceMode() const { return isStartingVoiceMode_; }
  bool isStartingCompanionSession() const { return isStartingCompanionSession_; }

  // ---- Voice mode ----
  // Presents voice mode and begins it, at once or (input bar, companion)
  // after 0.3 s.
  void startNewAudioConversation(std::optional<voice::VoiceModeEntryPoint> entryPoint);
  // Starts the voice session for the selected conversation, unless it runs
  // for it already; `source` names the caller in analytics.
  void beginAudioConversation(std::optional<voice::VoiceModeEntryPoint> entryPoint, const std::string& source);
  // Dismisses voice mode; a close during the start delay cancels the start.
  void closeAudioMode(bool isCompanion);
  // Keeps the ended session's conversation (refreshed 2 s later when
  // something was said) or drops it, and ends the session.
  void finishVoiceConversation(bool isCompanion);
  // The server id of a conversation the voice session or the store made
  // for the selected one; a companion's first one is named after it.
  void handleCreatedConversation(const std::string& conversationID);

  // ---- Remote configuration ----
  void applyRemoteConfiguration();
  // Checks the companion resources 5 s later (the last of several calls).
  void loadInitialResources();

  // ---- Reactions (run by the subscriptions; public for the screens) ----
  void handleSidebarConversationSelection(const models::Conversation& conversation);
  void rememberSelectedConversation(const std::string& localID);
  void handleSidebarLayoutChange(appui::SidebarLayout layout);
  // Open the conversation with this server id unless it is already the
  // selected one; voice mode on the previous one ends first.
  runtime::Task<void> openConversation(std::string conversationID);
  runtime::Task<void> switchToConversation(std::string conversationID, std::optional<std::string> messageID);

  // ---- Companions ----
  // Starts a call with the companion (none: the first one the user may see)
  // or opens its text chat. Fails with `kAgeVerificationFailed` when an 18+
  // companion's check fails; every other end is quiet.
  runtime::Task<Result<void>> startCompanionSession(std::optional<CompanionCharacter> companion,
                                                    std::optional<models::CompanionFollowup> followup,
                                                    bool textSession, bool fromTextSession,
                                                    models::CompanionPresentationSource source);
  // By id among the characters the user may see; nothing without a match.
  runtime::Task<Result<void>> startCompanionCallByID(std::string companionID,
                                                     std::optional<models::CompanionFollowup> followup,
                                                     models::CompanionPresentationSource source);
  runtime::Task<Result<void>> startCompanionChatByID(std::string companionID, models::CompanionPresentationSource source);
  void removeFriendConversation(const std::string& avatarID);
  // Reports the ended companion session's transcript (when the
  // notifications are on and something was said).
  void reportCompanionSessionEnd(bool isCompanionCall);
  void resetLastCompanionIfNeeded(bool force);

  // ---- Age gate ----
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
  void subscribeVoice(voice::VoiceManager& voice);
  bool isFriendConversation(const std::string& conversationID) const;
  std::optional<models::VoiceModeConfig> voiceModeConfig() const;
  void updatePersonalities();
  void updatePreviousVoiceName();
  void updatePreviousAvatarName();
  void updateCharacterPresented();
  void dropSelectedConversationID();
  void resetCompanionStart();
  runtime::Task<void> askAccountBirthYear();
  runtime::Task<void> startCompanionCall(CompanionCharacter companion, std::optional<models::FriendConversation> friendEntry,
                                         bool companionChanged);
  void leaveCompanionMode();
  void rememberLastConversationAvatar(const std::string& companionID);
  void refreshAfterVoice(std::optional<std::string> conversationID);

  MainViewModelDependencies deps_;
  runtime::CurrentValueSubject<bool> enableAvatars_{false};
  voice::VoiceManager* voice_ = nullptr;
  bool voiceSubscribed_ = false;
  bool isStartingCompanionSession_ = false;
  // A voice start waits for its delayed begin; the token names the
  // latest start, so a close or a newer start drops an older begin.
  bool isStartingVoiceMode_ = false;
  std::uint64_t voiceStartToken_ = 0;
  std::optional<runtime::TaskHandle<void>> initialResourceLoadingTask_;
  std::unique_ptr<VoiceTranscriptMirror> mirror_;
  runtime::CancellableSet cancellables_;
  runtime::CancellableSet voiceCancellables_;
  std::vector<runtime::TaskHandle<void>> tasks_;
};

}  // namespace zorb::shell

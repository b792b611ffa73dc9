// CompanionSessions: the companion sessions started from the main screen.
// A call or a text chat with a companion passes its 18+ gate, waits for the
// companion resources, moves to the companion's conversation (or a new one)
// and loads the character; a session's end reports its transcript. It also
// forgets a companion's conversation, names a companion's first
// conversation after it, and checks the on-demand companion resources
// shortly after start-up and each remote update.
//
// Lives on the main loop; owned by the main view model.
//
//   auto started = co_await sessions.startCompanionCallByID("ava", std::nullopt, source);
//   if (!started.ok()) ...  // kAgeVerificationFailed
#pragma once

#include <optional>
#include <string>

#include "app/models/companion_models.h"
#include "app/shell/main/companion_age_gate.h"
#include "app/shell/main/conversation_navigation.h"
#include "app/shell/main/main_context.h"
#include "app/shell/main/main_presentation.h"
#include "app/shell/main/main_voice_mode.h"
#include "app/shell/main/sidebars_manager.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::shell {

// The 18+ check of a companion session failed.
inline constexpr const char* kAgeVerificationFailed = "ageVerificationFailed";

struct CompanionSessionsParts {
  MainPresentation& presentation;
  MainVoiceMode& voiceMode;
  ConversationNavigation& navigation;
  CompanionAgeGate& ageGate;
  SidebarsManager& sidebars;
};

class CompanionSessions {
 public:
  CompanionSessions(const MainContext& context, CompanionSessionsParts parts);

  // A companion session is being started (until its start ends).
  bool isStartingCompanionSession() const { return isStartingCompanionSession_; }
  // A session start is loading its companion, and which one (none: the
  // first the user may see).
  const runtime::CurrentValuePublisher<bool>& isLoadingAvatar() const { return isLoadingAvatar_; }
  const runtime::CurrentValuePublisher<std::optional<CompanionCharacter>>& avatarBeingLoaded() const {
    return avatarBeingLoaded_;
  }
  // The selected companion among the characters the user may see; none
  // without companion objects or a selection.
  std::optional<CompanionCharacter> selectedCompanion() const;

  // Starts a call with the companion (none: the first one the user may see)
  // or opens its text chat. Fails with `kAgeVerificationFailed` when an 18+
  // companion's check fails; every other end is quiet.
  runtime::Task<Result<void>> startCompanionSession(std::optional<CompanionCharacter> companion,
                                                    std::optional<models::CompanionFollowup> followup, bool textSession,
                                                    bool fromTextSession, models::CompanionPresentationSource source);
  // By id among the characters the user may see; nothing without a match.
  runtime::Task<Result<void>> startCompanionCallByID(std::string companionID,
                                                     std::optional<models::CompanionFollowup> followup,
                                                     models::CompanionPresentationSource source);
  runtime::Task<Result<void>> startCompanionChatByID(std::string companionID,
                                                     models::CompanionPresentationSource source);
  void removeFriendConversation(const std::string& avatarID);
  // Reports the ended companion session's transcript (when the
  // notifications are on and something was said).
  void reportCompanionSessionEnd(bool isCompanionCall);
  void resetLastCompanionIfNeeded(bool force);
  // A conversation created while a companion is selected: the companion's
  // first one is titled "Chat with <name>" and kept as its conversation.
  void nameCompanionConversation(const std::string& conversationID);
  // Checks the companion resources 5 s later (the last of several calls).
  void loadInitialResources();

 private:
  void resetCompanionStart();
  runtime::Task<void> startCompanionCall(CompanionCharacter companion,
                                         std::optional<models::FriendConversation> friendEntry, bool companionChanged);
  void rememberLastConversationAvatar(const std::string& companionID);

  const MainContext& context_;
  CompanionSessionsParts parts_;
  runtime::CurrentValueSubject<bool> isLoadingAvatar_{false};
  runtime::CurrentValueSubject<std::optional<CompanionCharacter>> avatarBeingLoaded_{std::nullopt};
  bool isStartingCompanionSession_ = false;
  std::optional<runtime::TaskHandle<void>> initialResourceLoadingTask_;
};

}  // namespace zorb::shell

// MainVoiceMode: voice mode on the main screen. It makes the voice session
// at its first use (an app that never speaks builds no audio or companion
// engine) and follows it from then on: the conversations it creates and the
// spoken turns, mirrored into the selected conversation. It starts voice
// mode (at once, or after a short delay for the input bar and the
// companions) and closes it, keeping the voice conversation when something
// was said or dropping it, and records the conversations a voice session or
// the store makes for the selected one.
//
// Lives on the main loop; owned by the main view model, which hands in what
// ends with a session and names a companion's new conversation (both the
// companion sessions').
//
//   voiceMode.startNewAudioConversation(voice::VoiceModeEntryPoint::topbar);
//   voiceMode.closeAudioMode(false);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/main/main_context.h"
#include "app/shell/main/main_presentation.h"
#include "app/shell/main/voice_mode_choices.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "platform/runtime/cancellable.h"

namespace zorb::shell {

class VoiceTranscriptMirror;

struct MainVoiceModeHooks {
  // Runs as a voice conversation finishes, before its session ends (the
  // session's transcript is still there); the flag: a companion's.
  std::function<void(bool isCompanion)> sessionEnding;
  // A conversation was created for the selected one: a companion's first
  // one is named after it.
  std::function<void(const std::string& conversationID)> conversationCreated;
};

class MainVoiceMode {
 public:
  MainVoiceMode(const MainContext& context, MainPresentation& presentation, VoiceModeChoices& choices,
                MainVoiceModeHooks hooks);
  ~MainVoiceMode();
  MainVoiceMode(const MainVoiceMode&) = delete;
  MainVoiceMode& operator=(const MainVoiceMode&) = delete;

  // The voice session, made now when it was not yet; null without one.
  voice::VoiceManager* voiceManager();
  // The voice session only when it exists already.
  voice::VoiceManager* voiceManagerIfMade() const { return voice_; }
  // A voice start waits for its delayed begin.
  bool isStartingVoiceMode() const { return isStartingVoiceMode_; }
  // The server id of the conversation of the last voice start, or the last
  // one created for the selected conversation.
  const std::optional<std::string>& previousConversationId() const { return previousConversationId_; }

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

 private:
  void subscribeVoice(voice::VoiceManager& voice);
  void dropSelectedConversationID();
  void refreshAfterVoice(std::optional<std::string> conversationID);

  const MainContext& context_;
  MainPresentation& presentation_;
  VoiceModeChoices& choices_;
  MainVoiceModeHooks hooks_;
  voice::VoiceManager* voice_ = nullptr;
  bool voiceSubscribed_ = false;
  // The token names the latest start, so a close or a newer start drops an
  // older begin.
  bool isStartingVoiceMode_ = false;
  std::uint64_t voiceStartToken_ = 0;
  std::optional<std::string> previousConversationId_;
  std::unique_ptr<VoiceTranscriptMirror> mirror_;
  runtime::CancellableSet voiceCancellables_;
};

}  // namespace zorb::shell

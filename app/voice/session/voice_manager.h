// VoiceManager: the one object that runs a realtime voice conversation. It
// starts and ends the session and hands out its pieces, each a type of its
// own:
//
//   status()          what the session reports (ready, lost, refused, ...)
//   switches()        what the user switches and the session follows
//   messageChannels() the session's messages as they happen
//   audio()           the audio session, engine, microphone and synthesizer
//   connection()      the realtime websocket, its events, errors and loss
//   settings()        the configuration the server gets, personalities
//   conversation()    the spoken and typed messages
//   reply()           the reply's playback, acknowledgements and transcript
//   textMessages()    what the user types
//   camera()          the camera's frames and object boxes
//   companions()      the companion objects, cut scenes and share mode
//   analytics()       the session's reports and latencies
//
// A session: `startSession` opens the websocket, sets up the audio session
// and starts the microphone; every connection sends the full session
// configuration ("session.update"); the first "session.updated" marks the
// session ready. Microphone buffers go out as "input_audio_buffer.append";
// the server's realtime events are handed to the pieces one at a time in
// arrival order. `endSession` finishes the reply being played, reports the
// session, stops audio and the camera and disconnects.
//
// Conversation text and names never reach the log (types and lengths only);
// analytics events that carry text go to product analytics only.
//
// Threading: every operation, subject change and handler runs on the main
// loop; the websocket manager and the audio engine's device steps deliver
// there. Ownership: owns its pieces; borrows the loop and what the services
// point to.
//
//   VoiceManager voice(loop, services);
//   voice.setConversationId(std::nullopt);
//   voice.startSession();
//   ... voice.textMessages().sendTextMessage("Hello"); ...
//   voice.endSession();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/voice/realtime/realtime_event.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "app/voice/session/voice_audio.h"
#include "app/voice/session/voice_camera_feed.h"
#include "app/voice/session/voice_companion_link.h"
#include "app/voice/session/voice_connection.h"
#include "app/voice/session/voice_conversation.h"
#include "app/voice/session/voice_message_channels.h"
#include "app/voice/session/voice_reply_playback.h"
#include "app/voice/session/voice_services.h"
#include "app/voice/session/voice_session_analytics.h"
#include "app/voice/session/voice_session_settings.h"
#include "app/voice/session/voice_session_status.h"
#include "app/voice/session/voice_switches.h"
#include "app/voice/session/voice_text_messages.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class VoiceSessionContext;

class VoiceManager {
 public:
  using Services = VoiceServices;

  VoiceManager(runtime::MainLoop& loop, Services services);
  ~VoiceManager();
  VoiceManager(const VoiceManager&) = delete;
  VoiceManager& operator=(const VoiceManager&) = delete;

  // The loop the session runs on (its screens time their steps on it).
  runtime::MainLoop& loop() const { return loop_; }

  void startSession();
  // Finishes the reply being played, reports the session, stops its audio
  // and camera and disconnects; a second call, or one without a session,
  // reports nothing.
  void endSession();
  bool isActiveSession() const { return isActiveSession_; }

  // Set by callers before a start: the conversation the session belongs to
  // (the server's id once it creates one) and where the session was started.
  const std::optional<std::string>& conversationId() const { return conversationId_; }
  void setConversationId(std::optional<std::string> id) { conversationId_ = std::move(id); }
  const std::optional<VoiceModeEntryPoint>& entryPoint() const { return entryPoint_; }
  void setEntryPoint(std::optional<VoiceModeEntryPoint> entryPoint) { entryPoint_ = entryPoint; }

  // The pieces (see the header comment).
  VoiceSessionStatus& status();
  VoiceSwitches& switches();
  VoiceMessageChannels& messageChannels();
  VoiceAudio& audio() { return *audio_; }
  VoiceConnection& connection() { return *connection_; }
  VoiceSessionSettings& settings() { return *settings_; }
  VoiceConversation& conversation() { return *conversation_; }
  VoiceReplyPlayback& reply() { return *reply_; }
  VoiceTextMessages& textMessages() { return *textMessages_; }
  VoiceCameraFeed& camera() { return *camera_; }
  VoiceCompanionLink& companions() { return *companions_; }
  VoiceSessionAnalytics& analytics() { return *analytics_; }

 private:
  // Stops the reply being played: its message finished as it stands, no
  // suggestions, its remaining audio silenced. Nothing without a session.
  void interruptAssistantTurn();
  void connectRealtime();
  void markReady();
  void connected();
  void sendMicrophoneAudio(const std::string& bytes);
  void recordSilentFrames(int frames);
  void handleRealtimeEvent(const RealtimeEvent& event);
  void onSessionUpdated();
  void onSpeechStarted();
  void onSpeechStopped();
  void onConversationCreated(const RealtimeEvent& event);
  void onTranscriptionCompleted(const RealtimeEvent& event);
  void onResponseCreated(const RealtimeEvent& event);
  void onTranscriptDelta(const RealtimeEvent& event);
  void onAudioDelta(const RealtimeEvent& event);
  void onSearchResult(const RealtimeEvent& event);
  void onZorbOutput(const RealtimeEvent& event);
  void onFunctionCallDelta(const RealtimeEvent& event);
  void onFunctionCallDone(const RealtimeEvent& event);

  runtime::MainLoop& loop_;
  std::unique_ptr<VoiceSessionContext> context_;
  std::unique_ptr<VoiceAudio> audio_;
  std::unique_ptr<VoiceConnection> connection_;
  std::unique_ptr<VoiceConversation> conversation_;
  std::unique_ptr<VoiceCompanionLink> companions_;
  std::unique_ptr<VoiceReplyPlayback> reply_;
  std::unique_ptr<VoiceSessionSettings> settings_;
  std::unique_ptr<VoiceCameraFeed> camera_;
  std::unique_ptr<VoiceTextMessages> textMessages_;
  std::unique_ptr<VoiceSessionAnalytics> analytics_;

  std::optional<std::string> conversationId_;
  std::optional<VoiceModeEntryPoint> entryPoint_;
  bool isActiveSession_ = false;
};

}  // namespace zorb::voice

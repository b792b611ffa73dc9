// VoiceManager: the one object that runs a realtime voice conversation: the
// audio engine with the microphone streamer and the speech synthesizer on it,
// the realtime websocket manager, the spoken and typed messages of the
// running session. The subjects the voice screen and the main view model
// observe and send into are in types of their own: what the session reports
// (`status`), what the user switches and the session follows (`switches`:
// muted, deafen, isPresentingModal, enableCamera) and the session's messages
// as they happen (`messageChannels`).
//
// A session: `startSession` opens the websocket (query items model, client,
// enable_search, client_name, voice; cookie and bearer headers by the
// credentials), sets up the audio session and starts the microphone; every
// connection sends the full session configuration ("session.update"); the
// first "session.updated" marks the session ready. Microphone buffers go out
// as "input_audio_buffer.append"; reply audio is played and each played
// buffer acknowledged ("response.audio.delta.playback_completed"); the
// transcript is released piece by piece as its audio plays; the reply is
// finished once its last buffer has played. Reply audio queued for more
// than kMaxQueuedReplySeconds is dropped (with a log line once a reply), so
// a server that sends faster than it plays cannot fill memory. `endSession`
// reports the session, stops audio and disconnects.
//
// A connection that ends while the session runs (the server closes it, an
// error breaks it, or the server leaves the session's configuration
// unanswered for kServerAnswerTimeout on the loop's clock) sets
// `connectionLost` with the reason at once and clears `isConnected`; the
// session does not connect again by itself.
//
// Conversation text and names never reach the log (types and lengths only);
// analytics events that carry text go to product analytics only.
//
// Threading: every operation, subject change and handler runs on the main
// loop; the websocket manager and the audio engine's device steps deliver
// there, and received realtime events are handled one at a time in arrival
// order. Ownership: owns the audio objects, the websocket manager and the
// messages; borrows the loop, the settings store and the services.
//
//   VoiceManager voice(loop, services);
//   voice.setConversationId(std::nullopt);
//   voice.startSession();
//   ... voice.sendTextMessage("Hello"); ...
//   voice.endSession();
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/models/zorb_card.h"
#include "app/session/credentials.h"
#include "app/session/zorb_environment.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/audio/zorb_speech_streamer.h"
#include "app/voice/audio/zorb_speech_synthesizer.h"
#include "app/voice/realtime/follow_up_suggestion.h"
#include "app/voice/realtime/realtime_event.h"
#include "app/voice/realtime/streaming_event_manager.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "app/voice/realtime/zorb_speech_error.h"
#include "app/voice/realtime/zorb_speech_message.h"
#include "app/voice/session/bounding_box.h"
#include "app/voice/session/haptic_manager.h"
#include "app/voice/session/voice_companions.h"
#include "app/voice/session/voice_message_channels.h"
#include "app/voice/session/voice_reply_transcript.h"
#include "app/voice/session/voice_session_status.h"
#include "app/voice/session/voice_switches.h"
#include "platform/activities/activity_center.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/result.h"
#include "platform/websocket/web_socket.h"

namespace zorb::voice {

// What the voice session needs of the camera: its authorisation, the newest
// encoded frame, and starting or stopping capture. Handed in by the voice
// screen while its camera canvas exists.
class VoiceCamera {
 public:
  enum class Authorization { notDetermined, restricted, denied, authorized };
  virtual ~VoiceCamera() = default;
  virtual Authorization authorization() const = 0;
  virtual void presentPermissionSheet() = 0;
  virtual void setCameraRunning(bool running) = 0;
  // JPEG bytes of the newest frame; none while the camera holds none.
  virtual std::optional<foundation::Data> lastFrame() const = 0;
};

class VoiceManager {
 public:
  struct Services {
    // One app log line; the app log when empty.
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
    // One analytics event; dropped when empty.
    std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                       const telemetry::Trackers& trackers)>
        logEvent;
    // Feature gates by name (off when empty) and the dynamic config
    // "voice_mode_config" (none: the empty configuration).
    std::function<bool(std::string_view gate)> checkGate;
    std::function<std::optional<foundation::Json>()> voiceModeConfig;
    // The session model's current credentials.
    std::function<std::optional<session::Credentials>()> credentials;
    const shell::ZorbEnvironment* environment = nullptr;
    // The user's stored settings (voiceSpeed, voiceModeSelectedVoice,
    // enableAdvancedListening, objectsHighlightingEnabled, voicePersonalityID).
    foundation::UserDefaults* defaults = nullptr;
    // The user's custom personalities and full name.
    std::function<std::vector<models::VoicePersonality>()> customPersonalities;
    std::function<std::string()> userFullName;
    // The main view model: whether one exists, its selected companion and
    // the conversation store's selected conversation id.
    bool hasMainViewModel = false;
    std::function<std::optional<std::string>()> selectedCompanionID;
    std::function<std::optional<std::string>()> selectedConversationID;
    // Closes voice mode (the server's "timeout").
    std::function<void()> closeAudioMode;
    // Ends and begins voice again after a media reset.
    std::function<void()> finishVoiceConversation;
    std::function<void(std::optional<VoiceModeEntryPoint> entryPoint, std::string source)> beginAudioConversation;
    // Makes the realtime sockets and the audio engines.
    websocket::WebSocketFactory socketFactory;
    std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
    audio::AudioSession* audioSession = nullptr;
    // The app's bundled resources (the companions' music tracks), where the
    // speech synthesizer finds what it plays by name.
    std::filesystem::path bundleDirectory;
    const activities::ActivityCenter* activityCenter = nullptr;
    // Answer cards from their JSON.
    std::function<Result<models::ZorbCard>(const std::string& json)> parseCard;
    // Haptics: supported, and where patterns go.
    bool supportsHaptics = true;
    HapticManager::Recorder hapticRecorder;
    // The local hour (0-23) now; the system's local time when empty.
    std::function<int()> localHour;
    // Reachability.
    const runtime::CurrentValueSubject<bool>* networkConnected = nullptr;
    // Builds the companion objects (none: companions never get built).
    std::function<std::unique_ptr<VoiceCompanions>()> makeCompanions;
    // The app's feature-flags-updated signal.
    std::optional<runtime::Publisher<std::monostate>> featureFlagsUpdated;
  };

  using ConnectionLoss = VoiceConnectionLoss;

  static constexpr runtime::Clock::Duration kServerAnswerTimeout = std::chrono::seconds(15);
  static constexpr double kMaxQueuedReplySeconds = 300;

  // One message of a companion conversation in its wire form.
  struct CompanionMessage {
    std::string role;  // "user" or "companion"
    std::string content;
    std::int64_t timestamp = 0;  // milliseconds since 1970
    friend bool operator==(const CompanionMessage&, const CompanionMessage&) = default;
  };

  VoiceManager(runtime::MainLoop& loop, Services services);
  ~VoiceManager();
  VoiceManager(const VoiceManager&) = delete;
  VoiceManager& operator=(const VoiceManager&) = delete;

  // The loop the session runs on (its screens time their steps on it).
  runtime::MainLoop& loop() const { return loop_; }

  // Session.
  void startSession();
  void endSession();
  void interruptAssistantTurn();
  void markReady();
  // Settings and outgoing events.
  void sendSessionUpdate();
  RealtimeSession buildRealtimeSession(bool keepContext) const;
  std::optional<std::string> speakingWithSentence() const;
  void sendTextMessage(const std::string& text);
  void sendUserTextItem(const std::string& text);
  std::vector<models::VoicePersonality> availablePersonalities() const;
  void changePersonality(const models::VoicePersonality& personality);
  void setCameraEnabled(std::optional<bool> value);
  void setCameraModel(VoiceCamera* camera) { camera_ = camera; }
  VoiceCamera* cameraModel() const { return camera_; }
  // Events from outside.
  void handleStreamingEvent(const StreamingEventManager::Event& event);
  void handleRealtimeEvent(const RealtimeEvent& event);
  void handleAudioInterruption(audio::AudioSession::Interruption phase);
  void handleMediaServicesReset();
  void handleDidBecomeActive();
  // Companions: availability by the gate "ios_avatars_enabled" (available
  // before the first flag update since install), built once.
  void configureAvatars();
  // Ends a companion call and turns the clip recorder to share mode.
  void switchToCaptureMode();
  std::vector<CompanionMessage> companionTranscript() const;
  VoiceCompanions* companions() const { return companions_.get(); }
  bool hasFirstConfigurationUpdate() const;
  // End-of-session report over `messages` (analytics only).
  void reportSessionMessages(const std::vector<ZorbSpeechMessage>& messages) const;

  // What the session reports, what the user switches, and the session's
  // messages as they happen.
  VoiceSessionStatus& status() { return status_; }
  VoiceSwitches& switches() { return switches_; }
  VoiceMessageChannels& messageChannels() { return messageChannels_; }

  // Set by callers before a start: the conversation the session belongs to
  // (the server's id once it creates one), where the session was started,
  // and whether a companion cut scene plays.
  const std::optional<std::string>& conversationId() const { return conversationId_; }
  void setConversationId(std::optional<std::string> id) { conversationId_ = std::move(id); }
  const std::optional<VoiceModeEntryPoint>& entryPoint() const { return entryPoint_; }
  void setEntryPoint(std::optional<VoiceModeEntryPoint> entryPoint) { entryPoint_ = entryPoint; }
  bool isCutScenePlaying() const { return isCutScenePlaying_; }
  void setCutScenePlaying(bool playing) { isCutScenePlaying_ = playing; }

  // State, for the screen and the tests.
  const std::vector<ZorbSpeechMessage>& messages() const { return messages_; }
  const std::optional<ZorbSpeechMessage>& lastMessage() const { return lastMessage_; }
  bool isActiveSession() const { return isActiveSession_; }
  bool callStarted() const { return callStarted_; }
  bool transcriptionStarted() const { return transcriptionStarted_; }
  const foundation::Uuid& sessionUUID() const { return sessionUUID_; }
  const std::optional<std::string>& lastRequestId() const { return lastRequestId_; }
  int queuedBuffersCount() const { return queuedBuffersCount_; }
  // The reply's transcript as its audio releases it.
  const VoiceReplyTranscript& replyTranscript() const { return replyTranscript_; }
  const std::string& responseText() const { return responseText_; }
  const std::string& responseLatency() const { return responseLatency_; }
  const std::string& clientLatency() const { return clientLatency_; }
  const std::optional<std::string>& audioRoute() const { return audioRoute_; }
  const models::VoiceModeConfig& config() const { return config_; }
  bool hasFrameTimer() const { return frameTimer_.isActive(); }
  bool hasVisionTimer() const { return cameraFrameCaptureTimer_.isActive(); }
  StreamingEventManager& streamingEventManager() { return *streamingEventManager_; }
  audio::AudioEngine& audioEngine() { return *audioEngine_; }
  ZorbSpeechStreamer& speechStreamer() { return *speechStreamer_; }
  ZorbSpeechSynthesizer& speechSynthesizer() { return *speechSynthesizer_; }
  HapticManager& hapticManager() { return hapticManager_; }

 private:
  void configureAudioObjects();
  void setUpSubscriptions();
  void connectRealtime();
  void reportSessionEnded();
  void stopAudio();
  void mutedDidChange(bool presentingModal, bool isMuted);
  void deafenDidChange(bool isDeafened);
  // Connection.
  void makeWebsocketRequest();
  void reportWebsocketError(const websocket::WebSocketError& error);
  void loseConnection(ConnectionLoss loss);
  // Audio.
  void setUpAudioSession();
  void startMicrophoneStreaming();
  void sendMicrophoneAudio(const std::string& bytes);
  void schedulePlayback(const RealtimeEvent& event, const foundation::Data& bytes);
  void handlePlaybackProgress(int playedIndex, const std::string& requestId, const RealtimeEvent& event);
  void finishReplyPlayback();
  bool updateAudioRoute();
  void deactivateAudioSession();
  void scheduleMediaRestart();
  void restartAfterMediaReset();
  // Settings.
  // The user's stored speed; 1.0 while the key is absent (a fresh install)
  // or holds no positive number, as the user manager reads it.
  double storedVoiceSpeed() const;
  void applyVoiceSpeed(double speed);
  void applyAdvancedListening(bool enabled);
  void updateObjectHighlighting(bool setting, bool camera);
  void sendHighlightingUpdate(bool enabled);
  void sendVisionUpdate(bool enabled);
  void sendCameraFrameTick();
  void sendCameraFrame(const std::string& image);
  void sendPartialUpdate(RealtimeSession session);
  // Realtime events.
  bool isCurrentResponse(const RealtimeEvent& event) const;
  ZorbSpeechMessage* latestAssistantMessage();
  void startReplyIfNeeded(const RealtimeEvent& event, bool publishFirst, bool userCreatedAt);
  void onTranscriptionCompleted(const RealtimeEvent& event);
  void onResponseCreated(const RealtimeEvent& event);
  void onTranscriptDelta(const RealtimeEvent& event);
  void onAudioDelta(const RealtimeEvent& event);
  void onSearchResult(const RealtimeEvent& event);
  void onZorbOutput(const RealtimeEvent& event);
  void onPing(const RealtimeEvent& event);
  void onError(const RealtimeEvent& event);
  // Helpers.
  void log(std::string_view line, telemetry::LogLevel level) const;
  void logEvent(const std::string& name, std::optional<telemetry::AnalyticsProperties> properties = std::nullopt,
                const telemetry::Trackers& trackers = telemetry::allTrackers()) const;
  bool gate(std::string_view name) const;
  models::VoiceModeConfig loadConfig() const;
  std::optional<std::string> selectedCompanion() const;
  bool isCompanionSelected() const;
  void send(const RealtimeEvent& event);
  RealtimeEvent makeEvent(RealtimeEvent::EventType type) const;
  foundation::Date now() const;

  runtime::MainLoop& loop_;
  Services services_;
  VoiceSessionStatus status_;
  VoiceSwitches switches_;
  VoiceMessageChannels messageChannels_;
  std::optional<std::string> conversationId_;
  std::optional<VoiceModeEntryPoint> entryPoint_;
  bool isCutScenePlaying_ = false;
  audio::AudioSession ownAudioSession_;
  audio::AudioSession& audioSession_;
  std::unique_ptr<audio::AudioEngine> audioEngine_;
  std::unique_ptr<ZorbSpeechSynthesizer> speechSynthesizer_;
  std::unique_ptr<ZorbSpeechStreamer> speechStreamer_;
  std::unique_ptr<StreamingEventManager> streamingEventManager_;
  HapticManager hapticManager_;
  models::VoiceModeConfig config_;
  VoiceCamera* camera_ = nullptr;
  std::unique_ptr<VoiceCompanions> companions_;
  bool firstConfigurationUpdate_ = false;  // without a settings store

  foundation::Uuid sessionUUID_ = foundation::Uuid::random();
  int queuedBuffersCount_ = 0;
  bool callStarted_ = false;
  std::optional<std::string> audioRoute_;
  bool transcriptionStarted_ = false;
  std::optional<std::string> lastRequestId_;
  bool responseDone_ = false;
  bool replyFinished_ = false;
  int audioDeltaCount_ = 0;
  bool endOfSpeech_ = false;
  std::string responseLatency_;
  std::string clientLatency_;
  std::optional<runtime::Clock::TimePoint> latencyTimer_;
  std::optional<runtime::Clock::TimePoint> connectionTimer_;
  VoiceReplyTranscript replyTranscript_;
  std::string responseText_;
  std::vector<ZorbSpeechMessage> messages_;
  std::vector<std::string> zorbCardJSONs_;
  std::optional<ZorbSpeechMessage> lastMessage_;
  bool isActiveSession_ = false;
  bool isTogglingScreenshare_ = false;
  std::optional<foundation::Uuid> interruptedSessionID_;
  // Camera frames: the camera is on for this generation; a stop starts a new one.
  std::uint64_t cameraGeneration_ = 0;

  runtime::Cancellable frameTimer_;
  runtime::Cancellable cameraFrameCaptureTimer_;
  runtime::Cancellable mediaResetTimer_;
  // From the socket's opening until the first "session.updated".
  runtime::Cancellable serverAnswerTimer_;
  // Reply audio was dropped in this reply (logged once).
  bool replyAudioDropped_ = false;
  runtime::Cancellable conversationManagerCancellable_;
  runtime::CancellableSet cancellables_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One sentence about the local hour: night (0-4), early morning (5-8),
// nothing during the day (9-21), evening (22, 23).
std::string timeOfDaySentence(int hour);

}  // namespace zorb::voice

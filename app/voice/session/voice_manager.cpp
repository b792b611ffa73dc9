#include "app/voice/session/voice_manager.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/telemetry/app_log.h"
#include "app/voice/realtime/speech_live_activities.h"
#include "app/voice/session/voice_manager_support.h"

namespace zorb::voice {

namespace {

std::string firstCharacters(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(0, count);
}

}  // namespace

std::string timeOfDaySentence(int hour) {
  if (hour >= 0 && hour <= 4) return "It's the middle of the night.";
  if (hour >= 5 && hour <= 8) return "It's currently early in the morning.";
  if (hour >= 22 && hour <= 23) return "It's currently evening.";
  return "";
}

VoiceManager::VoiceManager(runtime::MainLoop& loop, Services services)
    : loop_(loop),
      services_(std::move(services)),
      audioSession_(services_.audioSession ? *services_.audioSession : ownAudioSession_),
      hapticManager_(services_.supportsHaptics, services_.hapticRecorder,
                     [this](std::string_view line) { log(line, LogLevel::info); }) {
  streamingEventManager_ = std::make_unique<StreamingEventManager>(
      loop_, StreamingEventManager::Services{.log = services_.log, .logEvent = services_.logEvent},
      services_.socketFactory);
  config_ = loadConfig();
  configureAudioObjects();
  configureAvatars();
  setUpSubscriptions();
}

VoiceManager::~VoiceManager() {
  *alive_ = false;
  conversationManagerCancellable_.cancel();
  cancellables_.clear();
  frameTimer_.cancel();
  cameraFrameCaptureTimer_.cancel();
  mediaResetTimer_.cancel();
  streamingEventManager_.reset();
  speechStreamer_.reset();
  speechSynthesizer_.reset();
  if (audioEngine_) audioEngine_->stop();
}

void VoiceManager::configureAudioObjects() {
  speechStreamer_.reset();
  speechSynthesizer_.reset();
  if (audioEngine_) audioEngine_->stop();
  audioEngine_ = services_.makeAudioEngine ? services_.makeAudioEngine()
                                           : std::make_unique<audio::AudioEngine>(loop_, audio::VirtualAudioDevices{});
  ZorbSpeechSynthesizer::Options synthesizerOptions;
  synthesizerOptions.bundleDirectory = services_.bundleDirectory;
  speechSynthesizer_ = std::make_unique<ZorbSpeechSynthesizer>(loop_, *audioEngine_, audioSession_, synthesizerOptions);
  speechStreamer_ = std::make_unique<ZorbSpeechStreamer>(loop_, *audioEngine_, ZorbSpeechStreamer::Services{services_.log});
  if (companions_) speechSynthesizer_->setAnimationController(companions_->speechAnimation());
}

// MARK: - Helpers

void VoiceManager::log(std::string_view line, LogLevel level) const {
  if (services_.log) {
    services_.log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

void VoiceManager::logEvent(const std::string& name, std::optional<AnalyticsProperties> properties,
                            const telemetry::Trackers& trackers) const {
  if (services_.logEvent) services_.logEvent(name, properties, trackers);
}

bool VoiceManager::gate(std::string_view name) const { return services_.checkGate && services_.checkGate(name); }

models::VoiceModeConfig VoiceManager::loadConfig() const {
  std::optional<models::VoiceModeConfig> config;
  if (services_.voiceModeConfig) {
    if (auto value = services_.voiceModeConfig()) {
      config = models::VoiceModeConfig::fromDynamicConfig(*value, [this](int level, std::string_view line) {
        log(line, static_cast<LogLevel>(level));
      });
    }
  }
  return config.value_or(models::VoiceModeConfig{});
}

std::optional<std::string> VoiceManager::selectedCompanion() const {
  if (!services_.hasMainViewModel || !services_.selectedCompanionID) return std::nullopt;
  return services_.selectedCompanionID();
}

bool VoiceManager::isCompanionSelected() const {
  auto id = selectedCompanion();
  return id && *id != "none";
}

foundation::Date VoiceManager::now() const { return foundation::Date::now(loop_.clock()); }

RealtimeEvent VoiceManager::makeEvent(EventType type) const { return RealtimeEvent::create(type, loop_.clock()); }

void VoiceManager::send(const RealtimeEvent& event) { streamingEventManager_->send(event); }

// MARK: - Subscriptions

void VoiceManager::setUpSubscriptions() {
  if (services_.networkConnected) {
    status_.hasInternet().send(services_.networkConnected->value());
    services_.networkConnected->dropFirst()
        .sink([this](bool on) { status_.hasInternet().send(on); })
        .store(cancellables_);
  }
  // The latest (isPresentingModal, muted) and (isPresentingModal, deafen).
  mutedDidChange(switches_.isPresentingModal().value(), switches_.muted().value());
  deafenDidChange(switches_.deafen().value());
  switches_.isPresentingModal()
      .dropFirst()
      .sink([this](bool modal) {
        mutedDidChange(modal, switches_.muted().value());
        deafenDidChange(switches_.deafen().value());
      })
      .store(cancellables_);
  switches_.muted()
      .dropFirst()
      .sink([this](bool on) { mutedDidChange(switches_.isPresentingModal().value(), on); })
      .store(cancellables_);
  switches_.deafen().dropFirst().sink([this](bool on) { deafenDidChange(on); }).store(cancellables_);

  if (auto* defaults = services_.defaults) {
    defaults->observe("voiceSpeed", [this, alive = alive_](const auto&) {
      loop_.async([this, alive] {
        if (!*alive) return;
        interruptAssistantTurn();
        applyVoiceSpeed(storedVoiceSpeed());
      });
    }).store(cancellables_);
    defaults->observe("voiceModeSelectedVoice", [this, alive = alive_](const auto&) {
      loop_.async([this, alive] {
        if (!*alive) return;
        interruptAssistantTurn();
        sendSessionUpdate();
      });
    }).store(cancellables_);
    defaults->observe("enableAdvancedListening", [this, alive = alive_](const auto&) {
      loop_.async([this, alive] {
        if (*alive) applyAdvancedListening(services_.defaults->boolValue("enableAdvancedListening"));
      });
    }).store(cancellables_);
    // Nothing arrives until the setting changes once; from then on every
    // change of the setting or of the camera.
    auto highlightingSeen = std::make_shared<bool>(false);
    defaults->observe("objectsHighlightingEnabled", [this, alive = alive_, highlightingSeen](const auto&) {
      loop_.async([this, alive, highlightingSeen] {
        if (!*alive) return;
        *highlightingSeen = true;
        updateObjectHighlighting(services_.defaults->boolValue("objectsHighlightingEnabled"),
                                 switches_.enableCamera().value());
      });
    }).store(cancellables_);
    switches_.enableCamera()
        .dropFirst()
        .sink([this, highlightingSeen](bool camera) {
          if (*highlightingSeen)
            updateObjectHighlighting(services_.defaults->boolValue("objectsHighlightingEnabled"), camera);
        })
        .store(cancellables_);
  }
  audioSession_.interruptions.sink([this](audio::AudioSession::Interruption phase) {
    handleAudioInterruption(phase);
  }).store(cancellables_);
  audioSession_.mediaServicesReset.sink([this](bool) { handleMediaServicesReset(); }).store(cancellables_);
  if (services_.featureFlagsUpdated) {
    services_.featureFlagsUpdated->sink([this](const std::monostate&) {
      if (services_.defaults) {
        services_.defaults->set("HasFirstConfigurationUpdate", true);
      } else {
        firstConfigurationUpdate_ = true;
      }
      configureAvatars();
    }).store(cancellables_);
  }
}

// MARK: - Companions

bool VoiceManager::hasFirstConfigurationUpdate() const {
  loop_.assertCurrent();
  return services_.defaults ? services_.defaults->boolValue("HasFirstConfigurationUpdate") : firstConfigurationUpdate_;
}

void VoiceManager::configureAvatars() {
  loop_.assertCurrent();
  // Before the first flag update since install companions count as available.
  const bool available = gate("ios_avatars_enabled") || !hasFirstConfigurationUpdate();
  if (available && !companions_ && services_.makeCompanions) {
    companions_ = services_.makeCompanions();
    if (companions_) speechSynthesizer_->setAnimationController(companions_->speechAnimation());
  }
  status_.enableAvatars().send(available);
}

void VoiceManager::switchToCaptureMode() {
  loop_.assertCurrent();
  if (!companions_) {
    log("Trying to switch to capture mode but ReviewController is nil", LogLevel::warning);
    return;
  }
  if (companions_->isInShareMode() || !companions_->isEngineViewReady()) {
    log("Failed to start capture mode: ReviewController cannot start", LogLevel::error);
    return;
  }
  interruptAssistantTurn();
  companions_->setSkipNextIntro(true);
  endSession();
  loop_.async([this, alive = alive_] {
    if (!*alive || !companions_) return;
    companions_->enterShareMode([this, alive](std::optional<std::string> error) {
      if (!*alive) return;
      if (error) {
        log("Failed to start capture mode: " + *error, LogLevel::error);
      } else {
        switches_.showCharacterShareSheet().send(true);
      }
    });
  });
}

std::vector<VoiceManager::CompanionMessage> VoiceManager::companionTranscript() const {
  loop_.assertCurrent();
  std::vector<CompanionMessage> transcript;
  for (const auto& m : messages_) {
    transcript.push_back(CompanionMessage{m.sender == models::Sender::zorb ? "companion" : "user", m.text,
                                          static_cast<std::int64_t>(m.createdAt.timeIntervalSince1970() * 1000)});
  }
  return transcript;
}

// MARK: - Start and end

void VoiceManager::startSession() {
  loop_.assertCurrent();
  isActiveSession_ = true;
  status_.isConnected().send(false);
  sessionUUID_ = foundation::Uuid::random();
  connectRealtime();
  const auto companion = selectedCompanion();
  logEvent("voice_mode_started", AnalyticsProperties{{"show_avatars", companion.has_value()},
                                                     {"avatar_id", companion.value_or("none")},
                                                     {"outfit_id", std::string("null")},
                                                     {"hairstyle_id", std::string("null")},
                                                     {"hairstyle_color_id", std::string("null")},
                                                     {"background_id", std::string("null")}});
}

void VoiceManager::connectRealtime() {
  status_.connectionLost().send(std::nullopt);
  streamingEventManager_->setIsReconnecting(false);
  status_.rateLimitedSubject().send(false);
  status_.serversAtCapacitySubject().send(false);
  status_.mediaInterruptedSubject().send(false);
  callStarted_ = true;
  setUpAudioSession();
  speechSynthesizer_->setUpAudioGraph(1);
  speechSynthesizer_->isPlaying.send(true);
  speechSynthesizer_->startListeningToAnimationController();
  makeWebsocketRequest();
  streamingEventManager_->connect(conversationId_, selectedCompanion());
  updateAudioRoute();
  connectionTimer_ = loop_.clock().now();
  logEvent("voice_mode_websocket_start_call");
}

void VoiceManager::endSession() {
  loop_.assertCurrent();
  interruptAssistantTurn();
  if (isActiveSession_) {
    reportSessionEnded();
    if (isCompanionSelected() && companions_) companions_->stopCharacter();
  }
  isActiveSession_ = false;
  serverAnswerTimer_.cancel();
  sessionUUID_ = foundation::Uuid::random();
  switches_.muted().send(false);
  switches_.deafen().send(false);
  if (!messages_.empty() && messages_.back().sender == models::Sender::zorb) {
    ZorbSpeechMessage& last = messages_.back();
    last.isFinished = true;
    last.text = last.fullTranscript;
    const std::optional<std::string> selected =
        services_.hasMainViewModel && services_.selectedConversationID ? services_.selectedConversationID() : std::nullopt;
    const bool publish = services_.hasMainViewModel ? conversationId_ == selected : !conversationId_.has_value();
    if (publish) messageChannels_.receivedZorbMessagePublisher().send(last);
  }
  messages_.clear();
  transcriptionStarted_ = false;
  callStarted_ = false;
  interruptedSessionID_.reset();
  if (speechStreamer_->isStreaming.value()) stopAudio();
  streamingEventManager_->disconnect();
  if (services_.activityCenter) endSpeechLiveActivities(*services_.activityCenter);
  setCameraEnabled(false);
  if (isTogglingScreenshare_) {
    log("Toggle screenshare operation already in progress", LogLevel::warning);
  } else {
    // Screen sharing off: only the vision update while the camera is off.
    isTogglingScreenshare_ = true;
    if (!switches_.enableCamera().value()) {
      sendVisionUpdate(false);
      frameTimer_.cancel();
    }
    isTogglingScreenshare_ = false;
  }
  cameraFrameCaptureTimer_.cancel();
  status_.followUpSuggestions().send({});
  status_.isConnected().send(false);
  config_ = loadConfig();
  conversationManagerCancellable_.cancel();
}

void VoiceManager::reportSessionEnded() {
  std::int64_t userCount = 0, zorbCount = 0;
  for (const auto& m : messages_) {
    if (m.text.empty()) continue;
    (m.sender == models::Sender::user ? userCount : zorbCount) += 1;
  }
  std::optional<telemetry::AnalyticsValue> setupError = AnalyticsNull{};
  if (auto error = status_.audioSetupError().value()) setupError = std::string(audioSetupErrorText(*error));
  const auto companion = selectedCompanion();
  logEvent("voice_mode_ended", AnalyticsProperties{{"new_voice_mode", true},
                                                   {"user_messages_count", userCount},
                                                   {"zorb_messages_count", zorbCount},
                                                   {"no_response", userCount > 0 && zorbCount == 0},
                                                   {"is_connected", status_.isConnected().value()},
                                                   {"is_network_connected", status_.hasInternet().value()},
                                                   {"servers_at_capacity", status_.serversAtCapacitySubject().value()},
                                                   {"rate_limited", status_.rateLimitedSubject().value()},
                                                   {"audio_setup_error", setupError},
                                                   {"show_avatars", companion.has_value()},
                                                   {"avatar_id", companion.value_or("none")}});
  reportSessionMessages(messages_);
}

void VoiceManager::reportSessionMessages(const std::vector<ZorbSpeechMessage>& messages) const {
  loop_.assertCurrent();
  if (messages.empty()) return;
  const foundation::Date reportTime = now();
  const std::optional<telemetry::AnalyticsValue> conversation =
      conversationId_ ? std::optional<telemetry::AnalyticsValue>(*conversationId_) : AnalyticsNull{};
  const ZorbSpeechMessage* previous = nullptr;
  for (const auto& message : messages) {
    const bool isUser = message.sender == models::Sender::user;
    const std::string name = isUser ? "chat_message_sent" : "chat_message_received";
    std::optional<double> latency;
    if (previous && previous->sender == models::Sender::user && message.respondedAt && previous->respondedAt) {
      latency = message.respondedAt->timeIntervalSince1970() - previous->respondedAt->timeIntervalSince1970();
    }
    const std::optional<telemetry::AnalyticsValue> latencyValue =
        latency ? std::optional<telemetry::AnalyticsValue>(*latency) : AnalyticsNull{};
    if (isUser && previous && previous->sender == models::Sender::user && latency && *latency > 10) {
      logEvent("voice_mode_no_answer", AnalyticsProperties{{"latency", *latency}, {"conversationID", conversation}});
    }
    logEvent(name,
             AnalyticsProperties{{"queryType", std::string("audio")},
                                 {"text", firstCharacters(message.text, 255)},
                                 {"conversationID", conversation},
                                 {"latency", latencyValue}},
             {AllowedTracker::mixpanel});
    logEvent(name,
             AnalyticsProperties{{"queryType", std::string("audio")}, {"conversationID", conversation}, {"latency", latencyValue}},
             {AllowedTracker::statsig, AllowedTracker::chronosphere});
    previous = &message;
  }
  if (messages.size() > 1) {
    const ZorbSpeechMessage& last = messages.back();
    if (last.sender == models::Sender::zorb && !last.text.empty()) return;
    const double age = reportTime.timeIntervalSince1970() - last.createdAt.timeIntervalSince1970();
    if (age > 10) {
      // The text goes to product analytics only.
      logEvent("voice_mode_no_answer",
               AnalyticsProperties{{"latency", age}, {"text", firstCharacters(last.text, 255)}, {"conversationID", conversation}},
               {AllowedTracker::mixpanel});
      logEvent("voice_mode_no_answer", AnalyticsProperties{{"latency", age}, {"conversationID", conversation}},
               {AllowedTracker::statsig, AllowedTracker::chronosphere});
    }
  }
}

void VoiceManager::interruptAssistantTurn() {
  loop_.assertCurrent();
  if (!isActiveSession_) return;
  if (companions_) {
    loop_.async([this, alive = alive_] {
      if (*alive && companions_) companions_->interruptSpeech();
    });
  }
  if (!messages_.empty() && messages_.back().sender == models::Sender::zorb) {
    ZorbSpeechMessage& last = messages_.back();
    last.isFinished = true;
    last.text = last.fullTranscript;
    messageChannels_.receivedZorbMessagePublisher().send(last);
  }
  status_.followUpSuggestions().send({});
  lastRequestId_.reset();
  queuedBuffersCount_ = 0;
  if (!switches_.deafen().value()) speechSynthesizer_->setOutputVolume(0.0f, false);
  endOfSpeech_ = false;
}

void VoiceManager::markReady() {
  loop_.assertCurrent();
  serverAnswerTimer_.cancel();
  if (status_.isConnected().value()) return;
  status_.isConnected().send(true);
  status_.isLoading().send(false);
  if (hapticManager_.hasEngine()) hapticManager_.playTapSequence(11);
  logEvent("voice_mode_ready", AnalyticsProperties{{"new_voice_mode", true}});
}

void VoiceManager::stopAudio() {
  transcriptionStarted_ = false;
  speechStreamer_->removeInputTap();
  speechSynthesizer_->stopListeningToAnimationController();
  if (audioEngine_->isRunning()) audioEngine_->stop();
  deactivateAudioSession();
  if (services_.activityCenter) endSpeechLiveActivities(*services_.activityCenter);
}

void VoiceManager::mutedDidChange(bool presentingModal, bool isMuted) {
  const bool silenced = presentingModal || isMuted;
  if (silenced) speechStreamer_->setSilentFramesSent(0);
  speechStreamer_->isMuted.send(silenced);
  speechStreamer_->isPlaying.send(false);
  if (services_.activityCenter)
    updateSpeechLiveActivities(*services_.activityCenter, false, isMuted, switches_.deafen().value());
  if (isMuted) logEvent("voice_mode_muted");
}

void VoiceManager::deafenDidChange(bool isDeafened) {
  if (isDeafened) {
    speechSynthesizer_->setOutputVolume(0.0f, true);
    logEvent("voice_mode_deafened", AnalyticsProperties{{"new_voice_mode", true}});
  } else {
    speechSynthesizer_->setOutputVolume(std::nullopt, true);
  }
  if (services_.activityCenter)
    updateSpeechLiveActivities(*services_.activityCenter, false, switches_.muted().value(), isDeafened);
}

}  // namespace zorb::voice

#include "app/voice/session/voice_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/telemetry/app_log.h"
#include "app/voice/realtime/realtime_voice_url_override.h"
#include "app/voice/realtime/speech_live_activities.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url_components.h"

namespace zorb::voice {

namespace {

using EventType = RealtimeEvent::EventType;
using telemetry::AllowedTracker;
using telemetry::AnalyticsNull;
using telemetry::AnalyticsProperties;
using telemetry::LogLevel;

constexpr std::string_view kObjectsHighlightingGate = "voice_mode_objects_highlighting_enabled";
constexpr std::string_view kCardsGate = "ios_cards_enabled";
constexpr auto kMediaResetInterval = std::chrono::milliseconds(500);

std::int64_t toMilliseconds(runtime::Clock::WallTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string firstCharacters(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(0, count);
}

int systemLocalHour() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour;
}

bool isWordSeparator(std::string_view text, std::size_t i, std::size_t& width) {
  // " ", "-", en dash (E2 80 93) and em dash (E2 80 94).
  if (text[i] == ' ' || text[i] == '-') {
    width = 1;
    return true;
  }
  if (i + 2 < text.size() + 0 && static_cast<unsigned char>(text[i]) == 0xE2 &&
      static_cast<unsigned char>(text[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(text[i + 2]) == 0x93 || static_cast<unsigned char>(text[i + 2]) == 0x94)) {
    width = 3;
    return true;
  }
  width = 1;
  return false;
}

std::string trimWhitespace(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

int wordCount(std::string_view delta) {
  const std::string trimmed = trimWhitespace(delta);
  int words = 1;
  for (std::size_t i = 0, width = 1; i < trimmed.size(); i += width) {
    if (isWordSeparator(trimmed, i, width)) ++words;
  }
  return words;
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
    hasInternet.send(services_.networkConnected->value());
    services_.networkConnected->dropFirst().sink([this](bool on) { hasInternet.send(on); }).store(cancellables_);
  }
  // The latest (isPresentingModal, muted) and (isPresentingModal, deafen).
  mutedDidChange(isPresentingModal.value(), muted.value());
  deafenDidChange(deafen.value());
  isPresentingModal.dropFirst().sink([this](bool modal) {
    mutedDidChange(modal, muted.value());
    deafenDidChange(deafen.value());
  }).store(cancellables_);
  muted.dropFirst().sink([this](bool on) { mutedDidChange(isPresentingModal.value(), on); }).store(cancellables_);
  deafen.dropFirst().sink([this](bool on) { deafenDidChange(on); }).store(cancellables_);

  if (auto* defaults = services_.defaults) {
    defaults->observe("voiceSpeed", [this, alive = alive_](const auto&) {
      loop_.async([this, alive] {
        if (!*alive) return;
        interruptAssistantTurn();
        applyVoiceSpeed(services_.defaults->doubleValue("voiceSpeed"));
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
        updateObjectHighlighting(services_.defaults->boolValue("objectsHighlightingEnabled"), enableCamera.value());
      });
    }).store(cancellables_);
    enableCamera.dropFirst().sink([this, highlightingSeen](bool camera) {
      if (*highlightingSeen) updateObjectHighlighting(services_.defaults->boolValue("objectsHighlightingEnabled"), camera);
    }).store(cancellables_);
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
  return services_.defaults ? services_.defaults->boolValue("HasFirstConfigurationUpdate") : firstConfigurationUpdate_;
}

void VoiceManager::configureAvatars() {
  // Before the first flag update since install companions count as available.
  const bool available = gate("ios_avatars_enabled") || !hasFirstConfigurationUpdate();
  if (available && !companions_ && services_.makeCompanions) {
    companions_ = services_.makeCompanions();
    if (companions_) speechSynthesizer_->setAnimationController(companions_->speechAnimation());
  }
  enableAvatars.send(available);
}

void VoiceManager::switchToCaptureMode() {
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
        showCharacterShareSheet.send(true);
      }
    });
  });
}

std::vector<VoiceManager::CompanionMessage> VoiceManager::companionTranscript() const {
  std::vector<CompanionMessage> transcript;
  for (const auto& m : messages_) {
    transcript.push_back(CompanionMessage{m.sender == models::Sender::zorb ? "companion" : "user", m.text,
                                          static_cast<std::int64_t>(m.createdAt.timeIntervalSince1970() * 1000)});
  }
  return transcript;
}

// MARK: - Start and end

void VoiceManager::startSession() {
  isActiveSession_ = true;
  isConnected.send(false);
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
  streamingEventManager_->setIsReconnecting(false);
  rateLimitedSubject.send(false);
  serversAtCapacitySubject.send(false);
  mediaInterruptedSubject.send(false);
  callStarted_ = true;
  setUpAudioSession();
  speechSynthesizer_->setUpAudioGraph(1);
  speechSynthesizer_->isPlaying.send(true);
  speechSynthesizer_->startListeningToAnimationController();
  makeWebsocketRequest();
  streamingEventManager_->connect(conversationId, selectedCompanion());
  updateAudioRoute();
  connectionTimer_ = loop_.clock().now();
  logEvent("voice_mode_websocket_start_call");
}

void VoiceManager::endSession() {
  interruptAssistantTurn();
  if (isActiveSession_) {
    reportSessionEnded();
    if (isCompanionSelected() && companions_) companions_->stopCharacter();
  }
  isActiveSession_ = false;
  sessionUUID_ = foundation::Uuid::random();
  muted.send(false);
  deafen.send(false);
  if (!messages_.empty() && messages_.back().sender == models::Sender::zorb) {
    ZorbSpeechMessage& last = messages_.back();
    last.isFinished = true;
    last.text = last.fullTranscript;
    const std::optional<std::string> selected =
        services_.hasMainViewModel && services_.selectedConversationID ? services_.selectedConversationID() : std::nullopt;
    const bool publish = services_.hasMainViewModel ? conversationId == selected : !conversationId.has_value();
    if (publish) receivedZorbMessagePublisher.send(last);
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
    if (!enableCamera.value()) {
      sendVisionUpdate(false);
      frameTimer_.cancel();
    }
    isTogglingScreenshare_ = false;
  }
  cameraFrameCaptureTimer_.cancel();
  followUpSuggestions.send({});
  isConnected.send(false);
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
  if (auto error = audioSetupError.value()) setupError = std::string(audioSetupErrorText(*error));
  const auto companion = selectedCompanion();
  logEvent("voice_mode_ended", AnalyticsProperties{{"new_voice_mode", true},
                                                   {"user_messages_count", userCount},
                                                   {"zorb_messages_count", zorbCount},
                                                   {"no_response", userCount > 0 && zorbCount == 0},
                                                   {"is_connected", isConnected.value()},
                                                   {"is_network_connected", hasInternet.value()},
                                                   {"servers_at_capacity", serversAtCapacitySubject.value()},
                                                   {"rate_limited", rateLimitedSubject.value()},
                                                   {"audio_setup_error", setupError},
                                                   {"show_avatars", companion.has_value()},
                                                   {"avatar_id", companion.value_or("none")}});
  reportSessionMessages(messages_);
}

void VoiceManager::reportSessionMessages(const std::vector<ZorbSpeechMessage>& messages) const {
  if (messages.empty()) return;
  const foundation::Date reportTime = now();
  const std::optional<telemetry::AnalyticsValue> conversation =
      conversationId ? std::optional<telemetry::AnalyticsValue>(*conversationId) : AnalyticsNull{};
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
    receivedZorbMessagePublisher.send(last);
  }
  followUpSuggestions.send({});
  lastRequestId_.reset();
  queuedBuffersCount_ = 0;
  if (!deafen.value()) speechSynthesizer_->setOutputVolume(0.0f, false);
  endOfSpeech_ = false;
}

void VoiceManager::markReady() {
  if (isConnected.value()) return;
  isConnected.send(true);
  isLoading.send(false);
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
  if (services_.activityCenter) updateSpeechLiveActivities(*services_.activityCenter, false, isMuted, deafen.value());
  if (isMuted) logEvent("voice_mode_muted");
}

void VoiceManager::deafenDidChange(bool isDeafened) {
  if (isDeafened) {
    speechSynthesizer_->setOutputVolume(0.0f, true);
    logEvent("voice_mode_deafened", AnalyticsProperties{{"new_voice_mode", true}});
  } else {
    speechSynthesizer_->setOutputVolume(std::nullopt, true);
  }
  if (services_.activityCenter) updateSpeechLiveActivities(*services_.activityCenter, false, muted.value(), isDeafened);
}

// MARK: - Audio interruptions

void VoiceManager::handleMediaServicesReset() {
  logEvent("voice_mode_media_services_reset");
  scheduleMediaRestart();
}

void VoiceManager::handleAudioInterruption(audio::AudioSession::Interruption phase) {
  if (phase == audio::AudioSession::Interruption::began) {
    mediaInterruptedSubject.send(true);
    interruptedSessionID_ = sessionUUID_;
    logEvent("voice_mode_media_services_interrupted");
  } else if (interruptedSessionID_ && *interruptedSessionID_ == sessionUUID_) {
    scheduleMediaRestart();
  }
}

void VoiceManager::handleDidBecomeActive() {
  if (mediaInterruptedSubject.value() && interruptedSessionID_ && *interruptedSessionID_ == sessionUUID_) {
    scheduleMediaRestart();
  }
}

void VoiceManager::scheduleMediaRestart() {
  // Only the latest request runs, the interval after it.
  mediaResetTimer_ = loop_.scheduleTimer(kMediaResetInterval, false, [this] { restartAfterMediaReset(); });
}

void VoiceManager::restartAfterMediaReset() {
  if (services_.hasMainViewModel && services_.finishVoiceConversation) services_.finishVoiceConversation();
  configureAudioObjects();
  loop_.asyncAfter(std::chrono::milliseconds(200), [this, alive = alive_] {
    if (!*alive) return;
    if (services_.hasMainViewModel && services_.beginAudioConversation) {
      services_.beginAudioConversation(entryPoint, "mediaServicesReset");
    }
    mediaInterruptedSubject.send(false);
  });
}

// MARK: - Settings and outgoing events

void VoiceManager::sendSessionUpdate() {
  RealtimeSession session = buildRealtimeSession(false);
  lastRequestId_.reset();
  speechStreamer_->isPlaying.send(false);
  RealtimeEvent event = makeEvent(EventType::session_update);
  event.session = std::move(session);
  send(event);
}

std::optional<std::string> VoiceManager::speakingWithSentence() const {
  const std::string name = services_.userFullName ? services_.userFullName() : std::string();
  std::size_t start = name.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = name.find(' ', start);
  return "You are speaking with " + name.substr(start, end - start) + ". Do not repeat the name unless necessary.";
}

RealtimeSession VoiceManager::buildRealtimeSession(bool keepContext) const {
  if (companions_) {
    if (isCompanionSelected()) {
      companions_->startCharacter();
      RealtimeSession session = companions_->voiceSessionConfiguration();
      session.keep_context = keepContext;
      return session;
    }
    companions_->stopCharacter();
  }
  const auto* defaults = services_.defaults;
  const std::optional<std::string> selectedName = defaults ? defaults->string("voiceModeSelectedVoice") : std::nullopt;
  const models::VoiceModeConfig::Voice* voice = nullptr;
  for (const auto& v : config_.voices) {
    if (selectedName && v.name == *selectedName) {
      voice = &v;
      break;
    }
  }
  const bool disable = voice && voice->disablePersonalities.value_or(false);
  const std::vector<models::VoicePersonality> custom =
      services_.customPersonalities ? services_.customPersonalities() : std::vector<models::VoicePersonality>{};
  const models::VoicePersonality personality = models::selectedVoicePersonality(
      config_, custom, defaults ? defaults->string("voicePersonalityID") : std::nullopt);
  const auto [title, text] = personality.promptParts();
  bool enableSearch = disable;
  if (personality.enableSearch) enableSearch = enableSearch || *personality.enableSearch;

  std::vector<std::string> headers;
  if (!disable && title) headers.push_back(*title);
  std::vector<std::string> lines;
  if (voice && voice->prompt) lines.push_back(*voice->prompt);
  if (!disable) lines.push_back(text);
  if (!personality.isCustom) {
    if (auto sentence = speakingWithSentence()) lines.push_back(*sentence);
  }
  lines.push_back(timeOfDaySentence(services_.localHour ? services_.localHour() : systemLocalHour()));
  const auto join = [](const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
    return out;
  };
  const std::string instructions = disable ? join(lines) : join(headers) + " / " + join(lines);
  // The instructions carry the user's name: only their length is logged.
  log("Voice instructions: " + std::to_string(instructions.size()) + " characters", LogLevel::info);

  RealtimeSession session;
  if (voice && !voice->id.empty()) session.voice = voice->id;
  session.enable_search = enableSearch;
  session.enable_vision = enableCamera.value();
  session.enable_vlm_bbox = objectHighlightingEnabled.value();
  session.instructions = instructions;
  if (!disable) session.custom_prompt = text;
  session.playback_speed = defaults ? defaults->doubleValue("voiceSpeed") : 0.0;
  session.keep_context = keepContext;
  session.enable_advanced_listening = defaults && defaults->boolValue("enableAdvancedListening");
  return session;
}

void VoiceManager::sendPartialUpdate(RealtimeSession session) {
  session.keep_context = false;
  RealtimeEvent event = makeEvent(EventType::session_update);
  event.session = std::move(session);
  send(event);
}

void VoiceManager::applyVoiceSpeed(double speed) {
  sendPartialUpdate(RealtimeSession{.playback_speed = speed});
  logEvent("voice_mode_changed_setting", AnalyticsProperties{{"type", std::string("speed")}, {"speed", speed}});
}

void VoiceManager::applyAdvancedListening(bool enabled) {
  sendPartialUpdate(RealtimeSession{.enable_advanced_listening = enabled});
  logEvent("voice_mode_changed_setting",
           AnalyticsProperties{{"type", std::string("advanced_listening")}, {"advanced_listening", enabled}});
}

void VoiceManager::updateObjectHighlighting(bool setting, bool camera) {
  if (!gate(kObjectsHighlightingGate)) {
    objectHighlightingEnabled.send(false);
    return;
  }
  objectHighlightingEnabled.send(setting && camera);
  sendHighlightingUpdate(setting);
}

void VoiceManager::sendHighlightingUpdate(bool enabled) {
  if (isCompanionSelected()) return;
  sendPartialUpdate(RealtimeSession{.enable_vlm_bbox = enabled});
}

void VoiceManager::sendVisionUpdate(bool enabled) {
  sendPartialUpdate(RealtimeSession{.enable_vision = enabled, .enable_vlm_bbox = objectHighlightingEnabled.value()});
  cameraFrameCaptureTimer_ = loop_.scheduleTimer(std::chrono::seconds(1), true, [this] { sendCameraFrameTick(); });
  if (enabled) logEvent("voice_mode_camera_enabled");
}

void VoiceManager::sendTextMessage(const std::string& text) {
  if (text.empty()) return;
  ZorbSpeechMessage message = ZorbSpeechMessage::typedText(text, now());
  // A typed turn joins the companion's transcript like a spoken one.
  if (companions_) companions_->scheduleUserTextAppend(text);
  sendUserTextItem(text);
  messages_.push_back(message);
  interruptAssistantTurn();
  sentUserMessagePublisher.send(message);
  const auto companion = selectedCompanion();
  // The typed text goes to product analytics only.
  logEvent("voice_mode_send_text",
           AnalyticsProperties{{"text", text},
                               {"new_voice_mode", true},
                               {"show_avatars", companion.has_value()},
                               {"avatar_id", companion.value_or("none")}},
           {AllowedTracker::mixpanel});
  logEvent("voice_mode_send_text",
           AnalyticsProperties{{"new_voice_mode", true},
                               {"show_avatars", companion.has_value()},
                               {"avatar_id", companion.value_or("none")}},
           {AllowedTracker::statsig, AllowedTracker::chronosphere});
}

void VoiceManager::sendUserTextItem(const std::string& text) {
  RealtimeEvent item = makeEvent(EventType::conversation_item_create);
  item.item = RealtimeItem{.type = RealtimeItem::ItemType::MESSAGE,
                           .content = std::vector<RealtimeContent>{{.type = RealtimeContent::InputType::TEXT, .text = text}}};
  send(item);
  send(makeEvent(EventType::response_create));
  loop_.async([this, alive = alive_] {
    if (*alive) interruptAssistantTurn();
  });
}

std::vector<models::VoicePersonality> VoiceManager::availablePersonalities() const {
  std::vector<models::VoicePersonality> list = config_.personalities;
  auto romantic = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.id == "romantic"; });
  // A list of one keeps its only entry where it is.
  if (romantic == list.end() || list.size() < 2) return list;
  models::VoicePersonality moved = *romantic;
  list.erase(romantic);
  list.insert(list.begin() + 1, std::move(moved));
  return list;
}

void VoiceManager::changePersonality(const models::VoicePersonality& personality) {
  if (services_.defaults) {
    if (personality.id) {
      services_.defaults->set("voicePersonalityID", *personality.id);
    } else {
      services_.defaults->remove("voicePersonalityID");
    }
  }
  speechSynthesizer_->stopSpeechNodes();
  sendSessionUpdate();
  std::optional<telemetry::AnalyticsValue> id = AnalyticsNull{};
  if (personality.id) id = *personality.id;
  logEvent("voice_mode_changed_setting", AnalyticsProperties{{"type", std::string("personality")}, {"personality_id", id}});
}

void VoiceManager::setCameraEnabled(std::optional<bool> value) {
  if (camera_) {
    switch (camera_->authorization()) {
      case VoiceCamera::Authorization::notDetermined:
      case VoiceCamera::Authorization::denied:
        if (!enableCamera.value() && value.value_or(true)) camera_->presentPermissionSheet();
        break;
      case VoiceCamera::Authorization::restricted:
        break;
      case VoiceCamera::Authorization::authorized: {
        const bool newValue = value.value_or(!enableCamera.value());
        const bool highlight = gate(kObjectsHighlightingGate) && services_.defaults &&
                               services_.defaults->boolValue("objectsHighlightingEnabled") && newValue &&
                               !selectedCompanion().has_value();
        objectHighlightingEnabled.send(highlight);
        enableCamera.send(newValue);
        // Frames encoded before a stop belong to an older generation and are dropped.
        if (!newValue) ++cameraGeneration_;
        sendVisionUpdate(newValue);
        loop_.asyncAfter(std::chrono::milliseconds(100), [this, alive = alive_, newValue] {
          if (*alive && camera_) camera_->setCameraRunning(newValue);
        });
        if (newValue) {
          frameTimer_ = loop_.scheduleTimer(std::chrono::seconds(1), true, [this] { sendCameraFrameTick(); });
        } else {
          frameTimer_.cancel();
        }
        break;
      }
    }
  }
  logEvent("voice_mode_camera_tapped");
}

void VoiceManager::sendCameraFrameTick() {
  // No picture of the user goes out while the camera is off.
  if (!camera_ || !enableCamera.value()) return;
  auto frame = camera_->lastFrame();
  if (!frame || frame->empty()) return;
  const std::string image = foundation::base64Encode(*frame);
  loop_.async([this, alive = alive_, image, generation = cameraGeneration_] {
    if (*alive && generation == cameraGeneration_ && enableCamera.value()) sendCameraFrame(image);
  });
}

void VoiceManager::sendCameraFrame(const std::string& image) {
  RealtimeEvent event = makeEvent(EventType::input_image_update);
  event.image = image;
  send(event);
}

// MARK: - Connection

void VoiceManager::makeWebsocketRequest() {
  isLoading.send(true);
  std::string voiceValue;
  const auto selectedName = services_.defaults ? services_.defaults->string("voiceModeSelectedVoice") : std::nullopt;
  for (const auto& v : config_.voices) {
    if (selectedName && v.name == *selectedName) {
      voiceValue = v.id;
      break;
    }
  }
  streamingEventManager_->setReconnectWithConversationId(config_.reconnectWithConversationId);
  streamingEventManager_->setMaxRetries(20);

  std::optional<std::string> url = config_.voiceUrl;
  if (url && services_.environment) {
    if (auto replacement = realtimeVoiceURLOverride(*services_.environment)) url = replacement;
  }
  if (url) {
    Result<foundation::UrlComponents> components = foundation::UrlComponents::parse(*url);
    const bool usable = components && (components->scheme() == "ws" || components->scheme() == "wss") &&
                        components->host() && !components->host()->empty();
    std::optional<std::string> built;
    if (usable) {
      std::vector<foundation::UrlQueryItem> items =
          components->queryItems().value_or(std::vector<foundation::UrlQueryItem>{});
      items.push_back({"model", "orda"});
      items.push_back({"client", "oai"});
      items.push_back({"enable_search", config_.enableSearch.value_or(false) ? "true" : "false"});
      items.push_back({"client_name", "ios"});
      items.push_back({"voice", voiceValue});
      components->setQueryItems(items);
      if (auto text = components->string()) built = *text;
    }
    if (!built) {
      // No connection to an address that does not parse.
      log("Voice URL does not parse; not connecting", LogLevel::error);
      streamingEventManager_->setWebsocketRequest(std::nullopt);
      serversAtCapacitySubject.send(true);
    } else {
      websocket::WebSocketRequest request{.url = *built, .timeout = std::chrono::seconds(60)};
      const auto credentials = services_.credentials ? services_.credentials() : std::nullopt;
      if (!credentials) {
        log("No credentials", LogLevel::error);
      } else if (const auto* authed = credentials->authedCredentials()) {
        request.headers.emplace_back("cookie", "sso=" + authed->sessionCookie + "; sso-rw=" + authed->sessionCookie);
      }
      if (services_.environment) {
        if (auto key = services_.environment->values.value().apiKeys.voice) {
          request.headers.emplace_back("Authorization", "Bearer " + *key);
        }
      }
      streamingEventManager_->setWebsocketRequest(std::move(request));
    }
  } else {
    log("No voice URL configured; not connecting", LogLevel::error);
    streamingEventManager_->setWebsocketRequest(std::nullopt);
    serversAtCapacitySubject.send(true);
  }
  conversationManagerCancellable_ =
      streamingEventManager_->eventSubject().sink([this](const StreamingEventManager::Event& e) { handleStreamingEvent(e); });
}

void VoiceManager::handleStreamingEvent(const StreamingEventManager::Event& event) {
  using Event = StreamingEventManager::Event;
  if (const auto* connected = event.get<Event::Connected>()) {
    transcriptionStarted_ = true;
    sendSessionUpdate();
    serversAtCapacitySubject.send(false);
    rateLimitedSubject.send(false);
    mediaInterruptedSubject.send(false);
    speechSynthesizer_->cancelVolumeFade();
    speechSynthesizer_->setOutputVolume(0.0f, true);
    logEvent("voice_mode_connected", AnalyticsProperties{{"retries", static_cast<std::int64_t>(connected->retries)}});
  } else if (const auto* disconnected = event.get<Event::Disconnected>()) {
    log("Websocket disconnect: " + std::to_string(disconnected->code) + ", " + disconnected->reason, LogLevel::error);
    if (disconnected->code == websocket::kClosePolicyViolation) serversAtCapacitySubject.send(true);
    logEvent("voice_mode_disconnect", AnalyticsProperties{{"reason", disconnected->reason},
                                                          {"code", static_cast<std::int64_t>(disconnected->code)}});
  } else if (const auto* received = event.get<Event::Received>()) {
    handleRealtimeEvent(received->event);
  } else if (const auto* failed = event.get<Event::ConnectionError>()) {
    reportWebsocketError(failed->error);
    logEvent("voice_mode_connect_error",
             AnalyticsProperties{{"error", failed->error.localizedDescription()},
                                 {"code", static_cast<std::int64_t>(failed->error.numericCode())},
                                 {"retries", static_cast<std::int64_t>(failed->retries)},
                                 {"final", failed->isFinal}});
  } else if (const auto* broken = event.get<Event::StreamingError>()) {
    reportWebsocketError(broken->error);
  }
}

void VoiceManager::reportWebsocketError(const websocket::WebSocketError& error) {
  using Kind = websocket::WebSocketError::Kind;
  AnalyticsProperties properties;
  const auto addState = [&] {
    properties["is_connected"] = isConnected.value();
    properties["is_poor_connection"] = isPoorConnection.value();
    properties["is_network_connected"] = services_.hasMainViewModel && services_.networkConnected
                                             ? telemetry::AnalyticsValue(services_.networkConnected->value())
                                             : telemetry::AnalyticsValue(AnalyticsNull{});
  };
  bool rateLimited = false;
  switch (error.kind) {
    case Kind::protocol:
      properties["error"] = "WebSocket error: " + error.message + ", code: " + std::to_string(error.closeCode);
      properties["code"] = static_cast<std::int64_t>(error.closeCode);
      addState();
      rateLimited = error.closeCode == 429;
      break;
    case Kind::network: {
      using NK = websocket::WebSocketError::NetworkKind;
      properties["error"] = "Network error: " + error.message;
      properties["code"] = static_cast<std::int64_t>(error.code);
      const auto codeIf = [&](NK kind) {
        return error.networkKind == kind ? telemetry::AnalyticsValue(static_cast<std::int64_t>(error.code))
                                         : telemetry::AnalyticsValue(AnalyticsNull{});
      };
      properties["dns_error_type"] = codeIf(NK::dns);
      properties["posix_error_code"] = codeIf(NK::posix);
      properties["os_status"] = codeIf(NK::tls);
      addState();
      break;
    }
    case Kind::upgrade: {
      properties["error"] = "Other error: " + error.message;
      if (error.httpStatus) {
        properties["error_type"] = "notAnUpgrade " + std::to_string(*error.httpStatus);
        nlohmann::json info = nlohmann::json::object();
        for (const auto& [name, value] : error.headers) info[name] = value;
        properties["info"] = info.dump();
        properties["code"] = static_cast<std::int64_t>(*error.httpStatus);
      } else {
        properties["error_type"] = std::string("invalidData");
        properties["info"] = AnalyticsNull{};
        properties["code"] = AnalyticsNull{};
      }
      addState();
      rateLimited = error.httpStatus == 429;
      break;
    }
    case Kind::other:
      properties["error"] = "Other error: " + error.message;
      properties["new_voice_mode"] = true;
      break;
  }
  logEvent("voice_mode_error", properties);
  if (rateLimited) {
    rateLimitedSubject.send(true);
    streamingEventManager_->setIsReconnecting(false);
    return;
  }
  serversAtCapacitySubject.send(true);
  log("Websocket error: " + error.message, LogLevel::error);
}

// MARK: - Realtime events

bool VoiceManager::isCurrentResponse(const RealtimeEvent& event) const {
  return event.response_id && lastRequestId_ && *event.response_id == *lastRequestId_;
}

ZorbSpeechMessage* VoiceManager::latestAssistantMessage() {
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if (it->sender == models::Sender::zorb) return &*it;
  }
  return nullptr;
}

void VoiceManager::startReplyIfNeeded(const RealtimeEvent& event, bool publishFirst, bool userCreatedAt) {
  const auto reply = [&](foundation::Date createdAt) {
    ZorbSpeechMessage m = ZorbSpeechMessage::assistantReply(event.response_id.value_or(""), deafen.value(), createdAt);
    m.responseID = event.response_id;
    return m;
  };
  if (messages_.empty()) {
    messages_.push_back(reply(now()));
    if (publishFirst) receivedZorbMessagePublisher.send(messages_.back());
    return;
  }
  const ZorbSpeechMessage& last = messages_.back();
  if (last.sender == models::Sender::zorb) return;
  const bool smartListening = services_.defaults && services_.defaults->boolValue("enableAdvancedListening");
  if (smartListening && last.status != RealtimeStatus::COMPLETED) return;
  const foundation::Date createdAt = userCreatedAt ? last.createdAt : now();
  messages_.push_back(reply(createdAt));
}

void VoiceManager::appendWordDurations(const std::string& delta, std::optional<double> startTime) {
  if (!startTime) return;
  double speed = services_.defaults ? services_.defaults->doubleValue("voiceSpeed") : 1.0;
  if (!(speed > 0)) speed = 1.0;
  const int words = wordCount(delta);
  double each = 0.3 / speed;
  if (*startTime > 0) {
    each = std::min(0.7 / speed, (*startTime - lastStartTime_) / speed / words);
    lastStartTime_ = *startTime;
  }
  audioDeltaDurations_.insert(audioDeltaDurations_.end(), static_cast<std::size_t>(words), each);
}

void VoiceManager::handleRealtimeEvent(const RealtimeEvent& event) {
  // Types and lengths only: no conversation text in the log.
  std::string line = "realtimeEvent: " + std::string(event.type ? caseName(*event.type) : "") +
                     ", responseID: " + event.response_id.value_or("") + ", response: ";
  if (event.delta && event.delta->stringValue()) line += std::to_string(event.delta->stringValue()->size()) + " characters";
  log(line, LogLevel::info);
  if (!event.type) return;
  switch (*event.type) {
    case EventType::session_updated:
      if (isLoading.value()) {
        if (services_.activityCenter) {
          requestSpeechLiveActivity(*services_.activityCenter,
                                    [this](std::string_view l) { log(l, LogLevel::error); });
        }
        isLoading.send(false);
        logEvent("voice_mode_ready");
      }
      markReady();
      break;
    case EventType::input_audio_buffer_speech_started: {
      if (companions_) {
        companions_->setUserSpeaking(true);
        companions_->restartSilenceTimer();
      }
      interruptAssistantTurn();
      const auto companion = selectedCompanion();
      logEvent("voice_mode_user_spoke", AnalyticsProperties{{"new_voice_mode", true},
                                                            {"show_avatars", companion.has_value()},
                                                            {"avatar_id", companion.value_or("none")}});
      break;
    }
    case EventType::input_audio_buffer_speech_stopped:
      if (companions_) {
        companions_->setUserSpeaking(false);
        companions_->restartSilenceTimer();
      }
      responseLatency_.clear();
      clientLatency_.clear();
      endOfSpeech_ = true;
      break;
    case EventType::conversation_created:
      if (!conversationId && event.conversation && event.conversation->id) {
        conversationId = event.conversation->id;
        createdConversationPublisher.send(*conversationId);
        log("Conversation Created: id = " + *conversationId, LogLevel::info);
      }
      if (connectionTimer_) {
        const double ms = std::chrono::duration<double, std::milli>(loop_.clock().now() - *connectionTimer_).count();
        log("Connection time: " + std::to_string(static_cast<std::int64_t>(ms)), LogLevel::info);
        logEvent("voice_mode_connection_latency_lk", AnalyticsProperties{{"latency", ms}});
      }
      break;
    case EventType::conversation_item_transcription_completed:
      onTranscriptionCompleted(event);
      break;
    case EventType::response_created:
      onResponseCreated(event);
      break;
    case EventType::response_audio_transcript_delta:
      onTranscriptDelta(event);
      break;
    case EventType::response_audio_delta:
      onAudioDelta(event);
      break;
    case EventType::response_search_result:
      onSearchResult(event);
      break;
    case EventType::response_zorb_output:
      onZorbOutput(event);
      break;
    case EventType::response_function_call_arguments_delta:
      if (event.call_id == "bbox" && gate(kObjectsHighlightingGate) && services_.defaults &&
          services_.defaults->boolValue("objectsHighlightingEnabled") && event.delta && event.delta->stringValue()) {
        if (auto box = parseBoundingBox(*event.delta->stringValue())) drawBoundingBox.send(*box);
      }
      break;
    case EventType::response_function_call_arguments_done:
      if (companions_ && event.arguments && event.call_id && foundation::isValidUtf8(*event.arguments)) {
        companions_->handleFunctionCall(*event.arguments);
      }
      break;
    case EventType::response_audio_done:
      if (!isCurrentResponse(event) && event.response_id) break;
      responseDone_ = true;
      if (companions_) {
        loop_.async([this, alive = alive_, id = lastRequestId_.value_or("dummy")] {
          if (*alive && companions_) companions_->finishSpeech(id);
        });
      }
      // Every buffer of the reply has played already: it is finished now.
      if (queuedBuffersCount_ == 0 && audioDeltaCount_ > 0) finishReplyPlayback();
      break;
    case EventType::response_server_error:
      log("A server error occurred errorCode=" + std::to_string(event.errorCode.value_or(-1)) +
              ", error=" + event.error.value_or("MISSING"),
          LogLevel::error);
      break;
    case EventType::ping:
      onPing(event);
      break;
    case EventType::error:
      onError(event);
      break;
    default:
      break;
  }
}

void VoiceManager::onTranscriptionCompleted(const RealtimeEvent& event) {
  if (!event.transcript) return;
  if (companions_) companions_->scheduleUserTextAppend(*event.transcript);
  if (!responseDone_ && !messages_.empty() && messages_.back().sender == models::Sender::user) {
    ZorbSpeechMessage removed = messages_.back();
    messages_.pop_back();
    removeUserMessagePublisher.send(removed);
  }
  bool appendNew = messages_.empty();
  if (!messages_.empty()) {
    ZorbSpeechMessage& last = messages_.back();
    if (last.sender == models::Sender::user) {
      last.status = event.status;
      last.text = *event.transcript;
      sentUserMessagePublisher.send(last);
    } else {
      last.isFinished = true;
      last.text = last.fullTranscript;
      receivedZorbMessagePublisher.send(last);
      appendNew = true;
    }
  }
  if (appendNew) {
    messages_.push_back(ZorbSpeechMessage::spokenText(*event.transcript, event.status, now()));
    sentUserMessagePublisher.send(messages_.back());
  }
  responseText_.clear();
}

void VoiceManager::onResponseCreated(const RealtimeEvent& event) {
  if (!event.response || !event.response->id) return;
  lastRequestId_ = event.response->id;
  audioDeltaCount_ = 0;
  responseDone_ = false;
  replyFinished_ = false;
  audioTranscriptionDeltas_.clear();
  audioDeltaDurations_.clear();
  audioTranscriptionCount_ = 0;
  currentRid_.reset();
  rids_.clear();
  lastStartTime_ = 0;
  queuedBuffersCount_ = 0;
  followUpSuggestions.send({});
  playbackDone.send(false);
  speechSynthesizer_->stopSpeechNodes();
  speechSynthesizer_->setOutputVolume(deafen.value() ? std::optional<float>(0.0f) : std::nullopt, true);
  responseText_.clear();
  const auto companion = selectedCompanion();
  std::optional<telemetry::AnalyticsValue> personality = AnalyticsNull{};
  std::string voice;
  if (services_.defaults) {
    if (auto id = services_.defaults->string("voicePersonalityID")) personality = *id;
    voice = services_.defaults->string("voiceModeSelectedVoice").value_or("");
  }
  logEvent("voice_mode_response_created", AnalyticsProperties{{"voice", voice},
                                                              {"personality_id", personality},
                                                              {"show_avatars", companion.has_value()},
                                                              {"avatar_id", companion.value_or("none")}});
}

void VoiceManager::onTranscriptDelta(const RealtimeEvent& event) {
  if (!isCurrentResponse(event) || !event.delta || !event.delta->stringValue()) return;
  const std::string& delta = *event.delta->stringValue();
  if (companions_) companions_->appendAssistantText(delta);
  responseText_ += delta;
  startReplyIfNeeded(event, true, true);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    reply->fullTranscript += delta;
    reply->text = reply->fullTranscript;
    if (auto box = parseBoundingBox(reply->fullTranscript)) drawBoundingBox.send(*box);
    receivedZorbMessagePublisher.send(*reply);
  }
  appendWordDurations(delta, event.start_time);
  audioTranscriptionDeltas_.push_back(delta);
}

void VoiceManager::onAudioDelta(const RealtimeEvent& event) {
  if (!isCurrentResponse(event) || !event.delta || !event.delta->dataValue()) return;
  if (companions_) companions_->restartSilenceTimer();
  ++audioDeltaCount_;
  if (event.rid) rids_.push_back(*event.rid);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    if (!audioTranscriptionDeltas_.empty() && event.rid && !currentRid_) {
      currentRid_ = event.rid;
      reply->text = audioTranscriptionDeltas_.front();
      receivedZorbMessagePublisher.send(*reply);
      audioTranscriptionCount_ = 1;
    }
  } else {
    ZorbSpeechMessage m = ZorbSpeechMessage::assistantReply(*event.response_id, deafen.value(), now());
    messages_.push_back(m);
    receivedZorbMessagePublisher.send(m);
  }
  schedulePlayback(event, *event.delta->dataValue());
  if (event.latency) {
    responseLatency_ = *event.latency;
    if (latencyTimer_) {
      const double seconds = std::chrono::duration<double>(loop_.clock().now() - *latencyTimer_).count();
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", seconds);
      clientLatency_ = text;
    }
    logEvent("voice_mode_latency", AnalyticsProperties{{"server", responseLatency_},
                                                       {"client", clientLatency_},
                                                       {"new_voice_mode", true}});
  }
}

void VoiceManager::onSearchResult(const RealtimeEvent& event) {
  const bool current = isCurrentResponse(event) || (!event.response_id && !lastRequestId_);
  if (!current) return;
  if (event.search_decision == true) logEvent("voice_mode_search_decision", AnalyticsProperties{{"new_voice_mode", true}});
  startReplyIfNeeded(event, false, false);
  if (event.vane_posts) {
    if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
      std::vector<models::Post> posts = reply->posts.value_or(std::vector<models::Post>{});
      for (const auto& p : *event.vane_posts) {
        models::Post post;
        post.username = p.userhandle;
        post.name = p.name;
        post.text = p.text;
        post.createTime = p.create_time;
        post.profileImageUrl = p.profile_image_url;
        post.postId = p.post_id;
        post.favoriteCount = p.favorite_count;
        posts.push_back(std::move(post));
      }
      reply->posts = std::move(posts);
      receivedZorbMessagePublisher.send(*reply);
    }
  }
  if (event.web_results && !messages_.empty()) {
    if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
      std::vector<models::Webpage> pages = reply->webResults.value_or(std::vector<models::Webpage>{});
      pages.insert(pages.end(), event.web_results->begin(), event.web_results->end());
      reply->webResults = std::move(pages);
      receivedZorbMessagePublisher.send(*reply);
    }
  }
}

void VoiceManager::onZorbOutput(const RealtimeEvent& event) {
  if (!isCurrentResponse(event)) return;
  if (event.follow_ups) followUpSuggestions.send(*event.follow_ups);
  if (!event.card_attachment || !gate(kCardsGate) || !services_.parseCard) return;
  const std::string& json = *event.card_attachment;
  Result<models::ZorbCard> card = services_.parseCard(json);
  if (!card) {
    // The card's JSON may quote the conversation: only its length is logged.
    log("Failed to create card from " + std::to_string(json.size()) + " characters of JSON", LogLevel::error);
    return;
  }
  if (std::find(zorbCardJSONs_.begin(), zorbCardJSONs_.end(), json) != zorbCardJSONs_.end()) {
    log("Skip adding ZorbCard " + card->cardType + " because it already exists", LogLevel::error);
    return;
  }
  zorbCardJSONs_.push_back(json);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    std::vector<models::ZorbCard> cards = reply->zorbCards.value_or(std::vector<models::ZorbCard>{});
    cards.push_back(*card);
    reply->zorbCards = std::move(cards);
    return;
  }
  ZorbSpeechMessage cardOnly = ZorbSpeechMessage::typedText("", now());
  cardOnly.sender = models::Sender::zorb;
  cardOnly.zorbCards = std::vector<models::ZorbCard>{*card};
  lastMessage_ = cardOnly;
  receivedZorbMessagePublisher.send(cardOnly);
}

void VoiceManager::onPing(const RealtimeEvent& event) {
  if (!event.timestamp) return;
  const double nowMs = static_cast<double>(toMilliseconds(loop_.clock().wallNow()));
  const double age = (nowMs - static_cast<double>(*event.timestamp)) / 1000.0;
  const bool poor = age * 100 > 200;
  if (poor) logEvent("voice_mode_poor_connection_shown");
  isPoorConnection.send(poor);
  RealtimeEvent pong = makeEvent(EventType::pong);
  pong.ping_timestamp = event.timestamp;
  send(pong);
}

void VoiceManager::onError(const RealtimeEvent& event) {
  if (event.code == "timeout" && services_.hasMainViewModel && services_.closeAudioMode) {
    loop_.async([this, alive = alive_] {
      if (*alive) services_.closeAudioMode();
    });
  }
  logEvent("voice_mode_error", AnalyticsProperties{{"event_id", event.event_id.value_or("")},
                                                   {"code", event.code.value_or("")},
                                                   {"message", event.message.value_or("")}});
}

// MARK: - Audio

void VoiceManager::setUpAudioSession() {
  loop_.async([this, alive = alive_, uuid = sessionUUID_] {
    if (!*alive || uuid != sessionUUID_) return;
    Result<void> configured = audioSession_.setCategory(
        "playAndRecord", "voiceChat", audio::AudioSession::kAllowBluetooth | audio::AudioSession::kDefaultToSpeaker);
    if (configured) configured = audioSession_.setActive(true, audio::AudioSession::kNotifyOthersOnDeactivation);
    if (!configured) {
      logEvent("voice_mode_failed_setup_audio_session", AnalyticsProperties{{"new_voice_mode", true}});
      log("ZorbSpeechViewModel setupAudioSession failed to setup audioSession: " + configured.error().message(),
          LogLevel::error);
      return;
    }
    startMicrophoneStreaming();
  });
}

void VoiceManager::startMicrophoneStreaming() {
  if (!isActiveSession_) return;
  speechStreamer_->targetSampleRate = 24000;
  speechStreamer_->targetFormat = AudioSampleFormat::int16;
  Result<void> started = speechStreamer_->installInputTap(
      [this, alive = alive_](const std::string& bytes) {
        if (*alive) sendMicrophoneAudio(bytes);
      },
      [this, alive = alive_](int frames) {
        // Silent stretches keep the companion clip's user track in time.
        loop_.async([this, alive, frames] {
          if (*alive && frames > 0 && isCompanionSelected() && companions_ && !companions_->isInShareMode()) {
            companions_->recordSilentFrames(static_cast<std::size_t>(frames));
          }
        });
      });
  if (started) {
    speechStreamer_->isStreaming.send(true);
    started = audioEngine_->start();
    if (started && !audioEngine_->isRunning()) started = Error("audio", "the audio engine did not start");
  }
  if (started) return;
  const std::string route = audioRoute_.value_or("unknown");
  if (zorbSpeechError(started.error()) == ZorbSpeechError::inputFormatZeroSampleRate) {
    audioSetupError.send(ZorbSpeechError::inputFormatZeroSampleRate);
    log("Input format has zero sample rate", LogLevel::error);
    logEvent("voice_mode_error",
             AnalyticsProperties{{"error", std::string("Input format has zero sample rate")}, {"route", route}});
    return;
  }
  const std::string text = "Failed to start audio engine: " + started.error().message();
  audioSetupError.send(ZorbSpeechError::failedToStartEngine);
  log(text, LogLevel::error);
  logEvent("voice_mode_error", AnalyticsProperties{{"error", text}, {"route", route}});
}

void VoiceManager::sendMicrophoneAudio(const std::string& bytes) {
  // The companion clip records the user's track, also during cut scenes.
  if (isCompanionSelected() && companions_) companions_->recordUserAudio(bytes);
  if (isCutScenePlaying) return;
  RealtimeEvent event = makeEvent(EventType::input_audio_buffer_append);
  event.audio = foundation::base64Encode(foundation::Data(bytes.begin(), bytes.end()));
  send(event);
  if (!endOfSpeech_) latencyTimer_ = loop_.clock().now();
}

void VoiceManager::schedulePlayback(const RealtimeEvent& event, const foundation::Data& bytes) {
  audio::SharedPcmBuffer buffer = ZorbSpeechSynthesizer::makeFloat32Buffer(bytes);
  if (!buffer) {
    log("Skipping reply audio that is not 16-bit samples (" + std::to_string(bytes.size()) + " bytes)", LogLevel::warning);
    return;
  }
  ++queuedBuffersCount_;
  // A selected companion's speech plays as its animation pipeline releases
  // it, in step with the character's mouth.
  const bool animated = isCompanionSelected() && companions_ && companions_->speechAnimation();
  speechSynthesizer_->scheduleSpeechBuffer(
      buffer, audioDeltaCount_, animated, false, event.response_id,
      [this, alive = alive_, requestId = *event.response_id, event](int index, double) {
        if (*alive) handlePlaybackProgress(index, requestId, event);
      });
}

void VoiceManager::finishReplyPlayback() {
  if (replyFinished_) return;
  if (messages_.empty() || messages_.back().sender != models::Sender::zorb) return;
  replyFinished_ = true;
  if (companions_) companions_->restartSilenceTimer();
  playbackDone.send(true);
  ZorbSpeechMessage& last = messages_.back();
  last.isFinished = true;
  last.text = last.fullTranscript;
  receivedZorbMessagePublisher.send(last);
}

void VoiceManager::handlePlaybackProgress(int playedIndex, const std::string& requestId, const RealtimeEvent& event) {
  if (!lastRequestId_ || *lastRequestId_ != requestId) return;
  queuedBuffersCount_ = std::max(0, queuedBuffersCount_ - 1);
  // Buffers count from 1, positions in `rids` from 0: the buffer after the
  // one that played is at position `playedIndex`.
  const int ridCount = static_cast<int>(rids_.size());
  const bool piecesLeft = audioTranscriptionCount_ < static_cast<int>(audioTranscriptionDeltas_.size());
  if (latestAssistantMessage() && event.rid) {
    if (playedIndex < ridCount) {
      const std::string& next = rids_[static_cast<std::size_t>(playedIndex)];
      if (piecesLeft && (!currentRid_ || *currentRid_ != next)) {
        ++audioTranscriptionCount_;
        currentRid_ = next;
      }
    } else if (playedIndex == ridCount) {
      // The last buffer: its words get a short display time; what is left shows.
      if (!audioDeltaDurations_.empty()) audioDeltaDurations_.back() = 0.2;
      if (piecesLeft) ++audioTranscriptionCount_;
    }
  }
  // The reply is finished once its audio is complete and its last buffer has played.
  if (responseDone_ && queuedBuffersCount_ == 0) finishReplyPlayback();
  RealtimeEvent ack = makeEvent(EventType::response_audio_delta_playback_completed);
  ack.response_id = event.response_id;
  ack.rid = event.rid;
  send(ack);
}

bool VoiceManager::updateAudioRoute() {
  std::string route;
  for (const auto& name : audioSession_.outputRouteNames()) route += (route.empty() ? "" : ", ") + name;
  if (route.empty() || route == audioRoute_) return false;
  audioRoute_ = route;
  return true;
}

void VoiceManager::deactivateAudioSession() {
  Result<void> done = audioSession_.setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
  if (done) done = audioSession_.setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
  if (!done) {
    logEvent("voice_mode_failed_deactivate_audio_session");
    log("Could not deactivate action session: " + done.error().message(), LogLevel::error);
  }
}

}  // namespace zorb::voice

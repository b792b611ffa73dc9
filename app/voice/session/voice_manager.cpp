#include "app/voice/session/voice_manager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/telemetry/app_log.h"
#include "app/voice/realtime/speech_live_activities.h"
#include "app/voice/session/voice_manager_support.h"

namespace zorb::voice {

namespace {

using telemetry::AllowedTracker;

std::string firstCharacters(const std::string& text, std::size_t count) {
  return text.size() <= count ? text : text.substr(0, count);
}

int systemLocalHour() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour;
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

}  // namespace zorb::voice

// VoiceManager's settings, outgoing events and connection: the session
// updates, typed text, personalities and the camera's frames sent to the
// server, the websocket request, and the streaming manager's connection
// events and errors.
#include "app/voice/session/voice_manager.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/voice/realtime/realtime_voice_url_override.h"
#include "app/voice/session/voice_manager_support.h"
#include "platform/foundation/url_components.h"

namespace zorb::voice {

namespace {

// Gives the hour from 0 to 23 in local time, used when the services supply no `localHour`.
int systemLocalHour() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour;
}

}  // namespace

// MARK: - Settings and outgoing events

void VoiceManager::sendSessionUpdate() {
  loop_.assertCurrent();
  // Without a socket the update would go nowhere, and building it starts
  // (or stops) the companion's character and its music: the connection
  // sends its own update when it opens.
  if (!streamingEventManager_->hasSocket()) return;
  RealtimeSession session = buildRealtimeSession(false);
  // From here on, progress from buffers of the earlier reply no longer matches in
  // `handlePlaybackProgress`, which drops it without an acknowledgement.
  lastRequestId_.reset();
  speechStreamer_->isPlaying.send(false);
  RealtimeEvent event = makeEvent(EventType::session_update);
  event.session = std::move(session);
  send(event);
}

// Uses the first word of the name. For "  Sam Lee" `start` is 2 and `end` is 5, giving "Sam". With
// a single word `end` is `npos`, and `substr` cuts the oversized length at the end of the string.
// An empty name or one of spaces gives no sentence.
std::optional<std::string> VoiceManager::speakingWithSentence() const {
  loop_.assertCurrent();
  const std::string name = services_.userFullName ? services_.userFullName() : std::string();
  std::size_t start = name.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = name.find(' ', start);
  return "You are speaking with " + name.substr(start, end - start) + ". Do not repeat the name unless necessary.";
}

// Builds the full configuration, either the companion's own or one put together from the voice,
// the personality and the switches. Though const, it starts or stops the companion's character, so
// calling it just to look at the result has side effects.
RealtimeSession VoiceManager::buildRealtimeSession(bool keepContext) const {
  loop_.assertCurrent();
  if (companions_) {
    if (isCompanionSelected()) {
      companions_->startCharacter();
      // With a companion selected, its configuration is used as it is apart from `keep_context`;
      // the stored voice, personality and speed and the switches read below play no part.
      RealtimeSession session = companions_->voiceSessionConfiguration();
      session.keep_context = keepContext;
      return session;
    }
    companions_->stopCharacter();
  }
  const auto* defaults = services_.defaults;
  const std::optional<std::string> selectedName = defaults ? defaults->string("voiceModeSelectedVoice") : std::nullopt;
  // Points into `config_.voices`, so it is good only while that list stays unchanged. It stays
  // null when no name is stored or none matches, and `session.voice` is then not set.
  const models::VoiceModeConfig::Voice* voice = nullptr;
  for (const auto& v : config_.voices) {
    if (selectedName && v.name == *selectedName) {
      voice = &v;
      break;
    }
  }
  // A voice can switch personalities off: the title, the prompt text and `custom_prompt` are then
  // left out, though the personality is still looked up for its search and custom settings.
  const bool disable = voice && voice->disablePersonalities.value_or(false);
  const std::vector<models::VoicePersonality> custom =
      services_.customPersonalities ? services_.customPersonalities() : std::vector<models::VoicePersonality>{};
  const models::VoicePersonality personality = models::selectedVoicePersonality(
      config_, custom, defaults ? defaults->string("voicePersonalityID") : std::nullopt);
  const auto [title, text] = personality.promptParts();
  bool enableSearch = disable;
  // Can turn search on but not off: a voice that disables personalities starts with true, and a
  // personality's false does not change that.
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
  // With title T and lines A and B the result is "T / A", a line break and "B". A voice that
  // disables personalities gets the lines alone.
  const std::string instructions = disable ? join(lines) : join(headers) + " / " + join(lines);
  // The instructions carry the user's name: only their length is logged.
  log("Voice instructions: " + std::to_string(instructions.size()) + " characters", LogLevel::info);

  RealtimeSession session;
  if (voice && !voice->id.empty()) session.voice = voice->id;
  session.enable_search = enableSearch;
  session.enable_vision = switches_.enableCamera().value();
  session.enable_vlm_bbox = switches_.objectHighlightingEnabled().value();
  session.instructions = instructions;
  if (!disable) session.custom_prompt = text;
  session.playback_speed = storedVoiceSpeed();
  session.keep_context = keepContext;
  session.enable_advanced_listening = defaults && defaults->boolValue("enableAdvancedListening");
  return session;
}

// Sends what the caller filled in; the other fields keep their defaults. Unlike
// `sendSessionUpdate` it leaves `lastRequestId_` alone, so a reply being played goes on being
// acknowledged.
void VoiceManager::sendPartialUpdate(RealtimeSession session) {
  session.keep_context = false;
  RealtimeEvent event = makeEvent(EventType::session_update);
  event.session = std::move(session);
  send(event);
}

double VoiceManager::storedVoiceSpeed() const {
  const double speed = services_.defaults ? services_.defaults->doubleValue("voiceSpeed") : 0.0;
  // Zero, a negative value or a missing defaults store all mean normal speed, 1.0.
  return speed > 0 ? speed : 1.0;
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
    switches_.objectHighlightingEnabled().send(false);
    return;
  }
  switches_.objectHighlightingEnabled().send(setting && camera);
  sendHighlightingUpdate(setting);
}

void VoiceManager::sendHighlightingUpdate(bool enabled) {
  // A selected companion brings its own configuration, so no highlighting update is sent over it.
  if (isCompanionSelected()) return;
  sendPartialUpdate(RealtimeSession{.enable_vlm_bbox = enabled});
}

// Takes the highlighting state from its switch rather than a parameter, so a caller must set that
// switch first, as `setCameraEnabled` does.
void VoiceManager::sendVisionUpdate(bool enabled) {
  sendPartialUpdate(
      RealtimeSession{.enable_vision = enabled, .enable_vlm_bbox = switches_.objectHighlightingEnabled().value()});
  cameraFrameCaptureTimer_ = loop_.scheduleTimer(std::chrono::seconds(1), true, [this] { sendCameraFrameTick(); });
  if (enabled) logEvent("voice_mode_camera_enabled");
}

void VoiceManager::sendTextMessage(const std::string& text) {
  loop_.assertCurrent();
  if (text.empty()) return;
  ZorbSpeechMessage message = ZorbSpeechMessage::typedText(text, now());
  // A typed turn joins the companion's transcript like a spoken one.
  if (companions_) companions_->scheduleUserTextAppend(text);
  sendUserTextItem(text);
  messages_.push_back(message);
  interruptAssistantTurn();
  messageChannels_.sentUserMessagePublisher().send(message);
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

// The item puts the text into the conversation and `response_create` asks for the reply, so the
// item has to go first. The interruption waits for a later loop turn, after the caller has
// finished its own steps.
void VoiceManager::sendUserTextItem(const std::string& text) {
  loop_.assertCurrent();
  RealtimeEvent item = makeEvent(EventType::conversation_item_create);
  item.item = RealtimeItem{.type = RealtimeItem::ItemType::MESSAGE,
                           .content = std::vector<RealtimeContent>{{.type = RealtimeContent::InputType::TEXT, .text = text}}};
  send(item);
  send(makeEvent(EventType::response_create));
  loop_.async([this, alive = alive_] {
    if (*alive) interruptAssistantTurn();
  });
}

// Returns a copy of the configured list with the "romantic" entry moved to second place: a, b,
// romantic, c becomes a, romantic, b, c. The entry may also move back, so romantic, a becomes a,
// romantic.
std::vector<models::VoicePersonality> VoiceManager::availablePersonalities() const {
  loop_.assertCurrent();
  std::vector<models::VoicePersonality> list = config_.personalities;
  auto romantic = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.id == "romantic"; });
  // A list of one keeps its only entry where it is.
  if (romantic == list.end() || list.size() < 2) return list;
  // Copied out first, as `erase` destroys the entry and invalidates the iterator. At least one
  // entry is left after it, so `begin() + 1` is at most the end of the list.
  models::VoicePersonality moved = *romantic;
  list.erase(romantic);
  list.insert(list.begin() + 1, std::move(moved));
  return list;
}

void VoiceManager::changePersonality(const models::VoicePersonality& personality) {
  loop_.assertCurrent();
  // Stored before `sendSessionUpdate`, which reads the choice back from the defaults. A
  // personality without an id removes the key, so no stale id is picked up.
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

// An empty value means toggle; a given one sets the state. What happens depends on the camera
// permission, and only `authorized` changes switches or timers.
void VoiceManager::setCameraEnabled(std::optional<bool> value) {
  loop_.assertCurrent();
  if (camera_) {
    switch (camera_->authorization()) {
      case VoiceCamera::Authorization::notDetermined:
      case VoiceCamera::Authorization::denied:
        // Asks for permission only when the camera is off and is to go on. An empty value counts
        // as on here, because a toggle from off means on.
        if (!switches_.enableCamera().value() && value.value_or(true)) camera_->presentPermissionSheet();
        break;
      case VoiceCamera::Authorization::restricted:
        break;
      case VoiceCamera::Authorization::authorized: {
        const bool newValue = value.value_or(!switches_.enableCamera().value());
        // Needs the gate, the stored setting, a camera going on and no companion; one missing
        // turns highlighting off.
        const bool highlight = gate(kObjectsHighlightingGate) && services_.defaults &&
                               services_.defaults->boolValue("objectsHighlightingEnabled") && newValue &&
                               !selectedCompanion().has_value();
        // Both switches are set before `sendVisionUpdate`, which reads the highlighting switch,
        // and before the frame timer, whose tick sends nothing while the camera switch is off.
        switches_.objectHighlightingEnabled().send(highlight);
        switches_.enableCamera().send(newValue);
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
  if (!camera_ || !switches_.enableCamera().value()) return;
  auto frame = camera_->lastFrame();
  if (!frame || frame->empty()) return;
  const std::string image = foundation::base64Encode(*frame);
  // The generation is noted with the frame. If the camera goes off and on again before the task
  // runs, the switch reads true, but a frame of generation 3 no longer matches 4 and is dropped.
  loop_.async([this, alive = alive_, image, generation = cameraGeneration_] {
    if (*alive && generation == cameraGeneration_ && switches_.enableCamera().value()) sendCameraFrame(image);
  });
}

void VoiceManager::sendCameraFrame(const std::string& image) {
  RealtimeEvent event = makeEvent(EventType::input_image_update);
  event.image = image;
  send(event);
}

// MARK: - Connection

void VoiceManager::makeWebsocketRequest() {
  status_.isLoading().send(true);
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
  // A replacement is considered only when a URL is configured, so it cannot bring about a
  // connection by itself.
  if (url && services_.environment) {
    if (auto replacement = realtimeVoiceURLOverride(*services_.environment)) url = replacement;
  }
  if (url) {
    Result<foundation::UrlComponents> components = foundation::UrlComponents::parse(*url);
    // Accepts only the two websocket schemes with a host that is not empty. An https address, for
    // one, leaves `built` empty and ends in the error branch.
    const bool usable = components && (components->scheme() == "ws" || components->scheme() == "wss") &&
                        components->host() && !components->host()->empty();
    std::optional<std::string> built;
    if (usable) {
      // Query items already in the URL are kept and come first: x=1 stays ahead of the ones added
      // here.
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
      status_.serversAtCapacitySubject().send(true);
    } else {
      websocket::WebSocketRequest request{.url = *built, .timeout = std::chrono::seconds(60)};
      const auto credentials = services_.credentials ? services_.credentials() : std::nullopt;
      // Missing credentials are logged but do not stop the request; it is set up without the
      // cookie header.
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
    status_.serversAtCapacitySubject().send(true);
  }
  // The handler captures `this` without an alive flag, so the subscription must not outlive the
  // manager; its handle is held in a member.
  conversationManagerCancellable_ =
      streamingEventManager_->eventSubject().sink([this](const StreamingEventManager::Event& e) { handleStreamingEvent(e); });
}

// Turns what the streaming manager reports into status changes, analytics and calls to the
// handlers. A failed attempt is only reported, while a close or a broken stream also counts as a
// lost connection.
void VoiceManager::handleStreamingEvent(const StreamingEventManager::Event& event) {
  loop_.assertCurrent();
  using Event = StreamingEventManager::Event;
  if (const auto* connected = event.get<Event::Connected>()) {
    // Must be cleared on each connect: `loseConnection` ignores a new loss while an old one is
    // still recorded.
    status_.connectionLost().send(std::nullopt);
    // The configuration sent now must be answered before long.
    serverAnswerTimer_ = loop_.scheduleTimer(kServerAnswerTimeout, false, [this] {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kServerAnswerTimeout).count();
      // The loss is recorded before the disconnect. A close event that follows finds it there and
      // cannot replace this reason with its own.
      loseConnection({"the voice server did not answer in " + std::to_string(seconds) + " seconds", std::nullopt});
      streamingEventManager_->disconnect();
    });
    transcriptionStarted_ = true;
    sendSessionUpdate();
    status_.serversAtCapacitySubject().send(false);
    status_.rateLimitedSubject().send(false);
    status_.mediaInterruptedSubject().send(false);
    speechSynthesizer_->cancelVolumeFade();
    speechSynthesizer_->setOutputVolume(0.0f, true);
    logEvent("voice_mode_connected", AnalyticsProperties{{"retries", static_cast<std::int64_t>(connected->retries)}});
  } else if (const auto* disconnected = event.get<Event::Disconnected>()) {
    log("Websocket disconnect: " + std::to_string(disconnected->code) + ", " + disconnected->reason, LogLevel::error);
    if (disconnected->code == websocket::kClosePolicyViolation) status_.serversAtCapacitySubject().send(true);
    logEvent("voice_mode_disconnect", AnalyticsProperties{{"reason", disconnected->reason},
                                                          {"code", static_cast<std::int64_t>(disconnected->code)}});
    // Code 1006 with no reason reads "(1006)"; code 1008 with the reason "busy" reads "(1008
    // busy)".
    const std::string code = std::to_string(disconnected->code);
    loseConnection({"the voice server closed the connection (" +
                        (disconnected->reason.empty() ? code : code + " " + disconnected->reason) + ")",
                    disconnected->code});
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
    loseConnection({"the connection to the voice server broke: " + broken->error.localizedDescription(), std::nullopt});
  }
}

void VoiceManager::loseConnection(ConnectionLoss loss) {
  // Stopped even when the rest is skipped, so an old timer cannot report a late loss.
  serverAnswerTimer_.cancel();
  // The first loss wins: later ones are ignored until a new connection clears it, and without a
  // session there is nothing to lose.
  if (!isActiveSession_ || status_.connectionLost().value()) return;
  log("Voice connection lost: " + loss.reason, LogLevel::error);
  // Both states settle before the loss is sent, so whoever reacts to it finds the session neither
  // connected nor loading.
  status_.isConnected().send(false);
  status_.isLoading().send(false);
  status_.connectionLost().send(std::move(loss));
}

void VoiceManager::reportWebsocketError(const websocket::WebSocketError& error) {
  using Kind = websocket::WebSocketError::Kind;
  AnalyticsProperties properties;
  // Adds the connection state to the report. An unknown network state becomes null rather than
  // false, so it is not mistaken for being offline.
  const auto addState = [&] {
    properties["is_connected"] = status_.isConnected().value();
    properties["is_poor_connection"] = status_.isPoorConnection().value();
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
      // 429 is the HTTP status for too many requests; here it is looked for in the close code.
      rateLimited = error.closeCode == 429;
      break;
    case Kind::network: {
      using NK = websocket::WebSocketError::NetworkKind;
      properties["error"] = "Network error: " + error.message;
      properties["code"] = static_cast<std::int64_t>(error.code);
      // Gives the code to the key that fits the kind and null to the others: code 61 of kind
      // `posix` fills `posix_error_code` and leaves the DNS and TLS keys null.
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
      // An empty status compares unequal to 429, so an error without one is not taken for a rate
      // limit.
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
    status_.rateLimitedSubject().send(true);
    // Ends the reconnecting state, as further attempts would add to the requests being refused.
    // The return keeps the error from also being reported as servers at capacity.
    streamingEventManager_->setIsReconnecting(false);
    return;
  }
  status_.serversAtCapacitySubject().send(true);
  log("Websocket error: " + error.message, LogLevel::error);
}

}  // namespace zorb::voice

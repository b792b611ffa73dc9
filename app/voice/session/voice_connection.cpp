/*
 * Turns a voice configuration into a websocket request, hands it to the streaming manager, and
 * translates what comes back into session status, hook calls and analytics. prepare() clears the
 * old status, then open() builds the request, subscribes to events and connects, after which
 * handleStreamingEvent() sorts what arrives. Refusals raise the capacity or rate-limit subjects,
 * while losses go through loseConnection(), which keeps the first reason. Once the socket opens, a
 * timer waits for markAnswered() and reports a loss if it does not come in time.
 */
#include "app/voice/session/voice_connection.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/voice/realtime/realtime_voice_url_override.h"
#include "app/voice/session/voice_session_context.h"
#include "platform/foundation/url_components.h"

namespace zorb::voice {

namespace {

// Drops the fraction of a millisecond: 1.9996 s after the epoch gives 1999.
std::int64_t toMilliseconds(runtime::Clock::WallTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

VoiceConnection::VoiceConnection(VoiceSessionContext& context, Hooks hooks)
    : context_(context), hooks_(std::move(hooks)) {
  const auto& services = context_.services();
  streamingEventManager_ = std::make_unique<StreamingEventManager>(
      context_.loop(), StreamingEventManager::Services{.log = services.log, .logEvent = services.logEvent},
      services.socketFactory);
  if (services.networkConnected) {
    // The current value is passed on directly and dropFirst() skips the first one the sink would
    // get, so the sink handles later changes only.
    context_.status().hasInternet().send(services.networkConnected->value());
    services.networkConnected->dropFirst()
        .sink([this](bool on) { context_.status().hasInternet().send(on); })
        .store(cancellables_);
  }
}

// The subscriptions and the timer capture `this` and the timer also uses the manager, so they are
// cancelled before the manager goes; nothing it emits while closing can then reach this object.
VoiceConnection::~VoiceConnection() {
  eventsCancellable_.cancel();
  cancellables_.clear();
  serverAnswerTimer_.cancel();
  streamingEventManager_.reset();
}

void VoiceConnection::prepare() {
  auto& status = context_.status();
  // Must be cleared for a new session: loseConnection() ignores a loss while an earlier one is
  // still stored here.
  status.connectionLost().send(std::nullopt);
  streamingEventManager_->setIsReconnecting(false);
  status.rateLimitedSubject().send(false);
  status.serversAtCapacitySubject().send(false);
  status.mediaInterruptedSubject().send(false);
}

void VoiceConnection::open(const models::VoiceModeConfig& config, const std::optional<std::string>& conversationId,
                           const std::optional<std::string>& companion) {
  // Subscribes to the manager's events as well as setting the request, so it has to come before
  // connect(); otherwise early events would have no handler.
  makeWebsocketRequest(config);
  streamingEventManager_->connect(conversationId, companion);
}

void VoiceConnection::disconnect() { streamingEventManager_->disconnect(); }

void VoiceConnection::send(const RealtimeEvent& event) { streamingEventManager_->send(event); }

bool VoiceConnection::isOpen() const {
  return streamingEventManager_->hasSocket() &&
         streamingEventManager_->socketState() == StreamingEventManager::WebsocketState::connected;
}

bool VoiceConnection::hasSocket() const { return streamingEventManager_->hasSocket(); }

void VoiceConnection::makeWebsocketRequest(const models::VoiceModeConfig& config) {
  const auto& services = context_.services();
  context_.status().isLoading().send(true);
  // The setting stores a voice's name but the server gets its id. With no stored name, or one the
  // configuration does not list, this stays empty and the "voice" item is still sent.
  std::string voiceValue;
  const auto selectedName = services.defaults ? services.defaults->string("voiceModeSelectedVoice") : std::nullopt;
  for (const auto& v : config.voices) {
    if (selectedName && v.name == *selectedName) {
      voiceValue = v.id;
      break;
    }
  }
  streamingEventManager_->setReconnectWithConversationId(config.reconnectWithConversationId);
  streamingEventManager_->setMaxRetries(20);

  std::optional<std::string> url = config.voiceUrl;
  // The override replaces a configured address only; when the configuration has none, it is not
  // consulted.
  if (url && services.environment) {
    if (auto replacement = realtimeVoiceURLOverride(*services.environment)) url = replacement;
  }
  if (url) {
    Result<foundation::UrlComponents> components = foundation::UrlComponents::parse(*url);
    // Parsing alone is not enough: an "https" address or one with an empty host is refused here,
    // and `built` stays empty.
    const bool usable = components && (components->scheme() == "ws" || components->scheme() == "wss") &&
                        components->host() && !components->host()->empty();
    std::optional<std::string> built;
    if (usable) {
      std::vector<foundation::UrlQueryItem> items =
          components->queryItems().value_or(std::vector<foundation::UrlQueryItem>{});
      // Items the address already carries are kept and these follow them: "?a=1" becomes
      // "?a=1&model=orda&client=oai" and so on.
      items.push_back({"model", "orda"});
      items.push_back({"client", "oai"});
      items.push_back({"enable_search", config.enableSearch.value_or(false) ? "true" : "false"});
      items.push_back({"client_name", "ios"});
      items.push_back({"voice", voiceValue});
      components->setQueryItems(items);
      if (auto text = components->string()) built = *text;
    }
    if (!built) {
      // No connection to an address that does not parse.
      context_.log("Voice URL does not parse; not connecting", LogLevel::error);
      // open() calls connect() whatever happens here, so the request is emptied to keep one from
      // an earlier open() from being used again.
      streamingEventManager_->setWebsocketRequest(std::nullopt);
      context_.status().serversAtCapacitySubject().send(true);
    } else {
      websocket::WebSocketRequest request{.url = *built, .timeout = std::chrono::seconds(60)};
      const auto credentials = services.credentials ? services.credentials() : std::nullopt;
      if (!credentials) {
        context_.log("No credentials", LogLevel::error);
      } else if (const auto* authed = credentials->authedCredentials()) {
        request.headers.emplace_back("cookie", "sso=" + authed->sessionCookie + "; sso-rw=" + authed->sessionCookie);
      }
      if (services.environment) {
        if (auto key = services.environment->values.value().apiKeys.voice) {
          request.headers.emplace_back("Authorization", "Bearer " + *key);
        }
      }
      streamingEventManager_->setWebsocketRequest(std::move(request));
    }
  } else {
    context_.log("No voice URL configured; not connecting", LogLevel::error);
    streamingEventManager_->setWebsocketRequest(std::nullopt);
    context_.status().serversAtCapacitySubject().send(true);
  }
  // Assigning replaces the subscription of the previous open(), and restores handling after
  // stopListening(). It is made on the failure paths too.
  eventsCancellable_ = streamingEventManager_->eventSubject().sink(
      [this](const StreamingEventManager::Event& e) { handleStreamingEvent(e); });
}

void VoiceConnection::handleStreamingEvent(const StreamingEventManager::Event& event) {
  context_.loop().assertCurrent();
  using Event = StreamingEventManager::Event;
  auto& status = context_.status();
  if (const auto* connected = event.get<Event::Connected>()) {
    status.connectionLost().send(std::nullopt);
    // The configuration sent now must be answered before long.
    serverAnswerTimer_ = context_.loop().scheduleTimer(kServerAnswerTimeout, false, [this] {
      // The callback runs only if neither markAnswered() nor a loss cancelled the timer first.
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kServerAnswerTimeout).count();
      // The loss is recorded before disconnecting, so that a close event caused by the disconnect
      // finds one stored and cannot replace the timeout as the reason.
      loseConnection({"the voice server did not answer in " + std::to_string(seconds) + " seconds", std::nullopt});
      streamingEventManager_->disconnect();
    });
    // The timer is armed before this hook runs, so the configuration the hook sends is already
    // covered by it, and markAnswered() always has the new timer to cancel.
    if (hooks_.connected) hooks_.connected();
    status.serversAtCapacitySubject().send(false);
    status.rateLimitedSubject().send(false);
    status.mediaInterruptedSubject().send(false);
    context_.logEvent("voice_mode_connected",
                      AnalyticsProperties{{"retries", static_cast<std::int64_t>(connected->retries)}});
  } else if (const auto* disconnected = event.get<Event::Disconnected>()) {
    context_.log("Websocket disconnect: " + std::to_string(disconnected->code) + ", " + disconnected->reason,
                 LogLevel::error);
    // A policy violation close (1008) is shown as a server at capacity, in addition to the loss
    // reported below.
    if (disconnected->code == websocket::kClosePolicyViolation) status.serversAtCapacitySubject().send(true);
    context_.logEvent("voice_mode_disconnect", AnalyticsProperties{{"reason", disconnected->reason},
                                                                   {"code", static_cast<std::int64_t>(disconnected->code)}});
    // The reason is optional in the text: code 1008 with reason "full" reads "(1008 full)",
    // without one "(1008)".
    const std::string code = std::to_string(disconnected->code);
    loseConnection({"the voice server closed the connection (" +
                        (disconnected->reason.empty() ? code : code + " " + disconnected->reason) + ")",
                    disconnected->code});
  } else if (const auto* received = event.get<Event::Received>()) {
    if (hooks_.received) hooks_.received(received->event);
  } else if (const auto* failed = event.get<Event::ConnectionError>()) {
    // A failed attempt to connect is reported as a refusal only. It does not go through
    // loseConnection(), so `connectionLost` stays as it was.
    reportWebsocketError(failed->error);
    context_.logEvent("voice_mode_connect_error",
                      AnalyticsProperties{{"error", failed->error.localizedDescription()},
                                          {"code", static_cast<std::int64_t>(failed->error.numericCode())},
                                          {"retries", static_cast<std::int64_t>(failed->retries)},
                                          {"final", failed->isFinal}});
  } else if (const auto* broken = event.get<Event::StreamingError>()) {
    // An error on a running connection is both reported and a loss, so one event can raise a
    // refusal subject and `connectionLost` together.
    reportWebsocketError(broken->error);
    loseConnection({"the connection to the voice server broke: " + broken->error.localizedDescription(), std::nullopt});
  }
}

void VoiceConnection::loseConnection(VoiceConnectionLoss loss) {
  // Cancelled before the early return below, so the timer cannot fire later even when this loss is
  // not reported.
  serverAnswerTimer_.cancel();
  auto& status = context_.status();
  // Without the hook the session counts as not running, and no loss is reported.
  const bool active = hooks_.isActiveSession && hooks_.isActiveSession();
  // The first loss wins: an error followed by a close event keeps the error's reason, until
  // prepare() or a new opening clears it.
  if (!active || status.connectionLost().value()) return;
  context_.log("Voice connection lost: " + loss.reason, LogLevel::error);
  // The flags are cleared before the loss is published, so an observer of `connectionLost` already
  // reads the session as disconnected.
  status.isConnected().send(false);
  status.isLoading().send(false);
  status.connectionLost().send(std::move(loss));
}

void VoiceConnection::reportWebsocketError(const websocket::WebSocketError& error) {
  using Kind = websocket::WebSocketError::Kind;
  const auto& services = context_.services();
  auto& status = context_.status();
  AnalyticsProperties properties;
  // Adds the connection's state at the time of the error. The network entry is null, not false,
  // when there is no main view model or no network source, which keeps "unknown" apart from
  // "offline".
  const auto addState = [&] {
    properties["is_connected"] = status.isConnected().value();
    properties["is_poor_connection"] = status.isPoorConnection().value();
    properties["is_network_connected"] = services.hasMainViewModel && services.networkConnected
                                             ? telemetry::AnalyticsValue(services.networkConnected->value())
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
      // Puts the code under the one property that matches the kind of failure and null under the
      // others: a DNS failure fills "dns_error_type" and leaves "posix_error_code" and "os_status"
      // null.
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
        // A header name that occurs twice keeps its last value, since the JSON object holds one
        // entry per name.
        for (const auto& [name, value] : error.headers) info[name] = value;
        properties["info"] = info.dump();
        properties["code"] = static_cast<std::int64_t>(*error.httpStatus);
      } else {
        properties["error_type"] = std::string("invalidData");
        properties["info"] = AnalyticsNull{};
        properties["code"] = AnalyticsNull{};
      }
      addState();
      // Comparing the optional directly is fine without a status: an empty one never equals 429.
      rateLimited = error.httpStatus == 429;
      break;
    }
    case Kind::other:
      properties["error"] = "Other error: " + error.message;
      properties["new_voice_mode"] = true;
      break;
  }
  context_.logEvent("voice_mode_error", properties);
  // The rate limit has a subject of its own; returning here keeps the capacity subject from being
  // raised for the same error.
  if (rateLimited) {
    status.rateLimitedSubject().send(true);
    streamingEventManager_->setIsReconnecting(false);
    return;
  }
  status.serversAtCapacitySubject().send(true);
  context_.log("Websocket error: " + error.message, LogLevel::error);
}

void VoiceConnection::answerPing(const RealtimeEvent& event) {
  // The age cannot be measured nor the ping identified without its timestamp, so such a ping gets
  // no pong and leaves the quality flag unchanged.
  if (!event.timestamp) return;
  const double nowMs = static_cast<double>(toMilliseconds(context_.loop().clock().wallNow()));
  // Both times are in milliseconds and the age is in seconds. The connection is poor above two
  // seconds: 2500 ms gives 2.5 and 250 > 200, while 1500 ms gives 150 and is good. A negative age
  // also counts as good.
  const double age = (nowMs - static_cast<double>(*event.timestamp)) / 1000.0;
  const bool poor = age * 100 > 200;
  if (poor) context_.logEvent("voice_mode_poor_connection_shown");
  context_.status().isPoorConnection().send(poor);
  RealtimeEvent pong = context_.makeEvent(EventType::pong);
  // Returns the ping's own timestamp unchanged, which ties the pong to the ping it answers.
  pong.ping_timestamp = event.timestamp;
  send(pong);
}

void VoiceConnection::handleErrorEvent(const RealtimeEvent& event) {
  const auto& services = context_.services();
  if (event.code == "timeout" && services.hasMainViewModel && services.closeAudioMode) {
    // Closing is put off to a later turn of the loop, so voice mode is not torn down while this
    // event is still being handled. The session may be gone by then, hence the check of `alive`
    // before `this` is used.
    context_.loop().async([this, alive = context_.alive()] {
      if (*alive) context_.services().closeAudioMode();
    });
  }
  // Logged for a "timeout" too; absent fields are sent as empty strings.
  context_.logEvent("voice_mode_error", AnalyticsProperties{{"event_id", event.event_id.value_or("")},
                                                            {"code", event.code.value_or("")},
                                                            {"message", event.message.value_or("")}});
}

}  // namespace zorb::voice

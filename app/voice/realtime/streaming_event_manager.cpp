/*
 * Runs the realtime websocket: opens it, writes events as JSON text, decodes frames, and schedules
 * reconnects after failed attempts. Opening, writing and closing are queued on the main loop, so
 * they happen in the order they were asked for, while the state flags change at once. Socket
 * events enter through didReceiveWebsocketEvent, which updates the state and emits to listeners. A
 * failure while disconnected goes through the rate limiter to scheduleReconnect, and after a delay
 * to performReconnect, which reuses the held socket.
 */
#include "app/voice/realtime/streaming_event_manager.h"

#include <charconv>
#include <cmath>

#include "app/telemetry/app_log.h"
#include "platform/foundation/url_components.h"

namespace zorb::voice {

using websocket::WebSocketError;
using websocket::WebSocketEvent;
using telemetry::LogLevel;

namespace {

// The shortest decimal that reads back as the same double, with ".0" on
// whole numbers: 1.0, 1.2, 1.44, 1.7279999999999998.
std::string shortestDecimal(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc{} ? end : buffer);
  // Turns "1" into "1.0". Text with an exponent is left alone, and so are infinity and NaN, which
  // have no decimal form to extend.
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// The URL with the ids appended to its query; the URL as it was when it
// cannot be rebuilt.
std::string withIds(const std::string& url, const std::optional<std::string>& conversationId,
                    const std::optional<std::string>& companionId) {
  Result<foundation::UrlComponents> components = foundation::UrlComponents::parse(url);
  if (!components) return url;
  // A URL without a query starts from an empty list; existing items stay in front, so "?a=1" with
  // conversation id "c" becomes "?a=1&conversation_id=c".
  std::vector<foundation::UrlQueryItem> items = components->queryItems().value_or(std::vector<foundation::UrlQueryItem>{});
  if (conversationId) items.push_back({"conversation_id", *conversationId});
  if (companionId) items.push_back({"companion_id", *companionId});
  components->setQueryItems(items);
  Result<std::string> rebuilt = components->string();
  return rebuilt ? *rebuilt : url;
}

}  // namespace

StreamingEventManager::StreamingEventManager(runtime::MainLoop& loop, Services services,
                                             websocket::WebSocketFactory socketFactory)
    : loop_(loop),
      services_(std::move(services)),
      socketFactory_(std::move(socketFactory)),
      retryRateLimiter_(loop, kRetryWindow, kMaxStartsPerWindow) {}

// Members are destroyed in reverse order of declaration, so guard_ goes first, before the timer,
// socket and limiter that its wrapped callbacks work with.
StreamingEventManager::~StreamingEventManager() = default;

void StreamingEventManager::log(std::string_view line, LogLevel level) const {
  if (services_.log) {
    services_.log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

void StreamingEventManager::connect(std::optional<std::string> conversationId, std::optional<std::string> companionId) {
  loop_.assertCurrent();
  log("Creating the web socket", LogLevel::info);
  if (!websocketRequest_) return;
  // Copied now, so replacing the stored request later does not alter the opening already queued.
  websocket::WebSocketRequest request = *websocketRequest_;
  reconnectAttempts_ = 0;
  disconnectRequested_ = false;
  // Queued, so that it runs after the work already asked for, in order.
  loop_.async(guard_.wrap([this, request = std::move(request), conversationId = std::move(conversationId),
                           companionId = std::move(companionId)]() mutable {
    openSocket(std::move(request), std::move(conversationId), std::move(companionId));
  }));
  log("Called connect web socket", LogLevel::info);
}

void StreamingEventManager::openSocket(websocket::WebSocketRequest request, std::optional<std::string> conversationId,
                                       std::optional<std::string> companionId) {
  // A disconnect after the connect that queued this ends the connection
  // before it begins.
  if (disconnectRequested_) return;
  // An unset option compares unequal to true, so it leaves the URL unchanged just as false does.
  if (reconnectWithConversationId_ == true) request.url = withIds(request.url, conversationId, companionId);
  if (socket_) socket_->close(websocket::kCloseNormal);
  socket_.reset();
  socket_ = socketFactory_(request, guard_.wrap([this](WebSocketEvent event) { didReceiveWebsocketEvent(std::move(event)); }));
  socket_->connect();
  startConnectingTimer(std::move(conversationId), std::move(companionId));
}

void StreamingEventManager::startConnectingTimer(std::optional<std::string> conversationId,
                                                 std::optional<std::string> companionId) {
  // The timer only reports; it does not close or retry. Connected and Disconnected cancel it, but
  // a failed attempt leaves it running, and performReconnect starts no new one, so the 10 seconds
  // run from openSocket across early retries.
  connectingTimer_ = loop_.scheduleTimer(
      kConnectingTimeout, false, guard_.wrap([this, conversationId, companionId] {
        if (!services_.logEvent) return;
        auto idOrNull = [](const std::optional<std::string>& id) -> std::optional<telemetry::AnalyticsValue> {
          if (id) return telemetry::AnalyticsValue(*id);
          // A missing id is sent as an explicit null, so both properties are present in the event.
          return telemetry::AnalyticsValue(telemetry::AnalyticsNull{});
        };
        telemetry::AnalyticsProperties properties;
        properties["conversation_id"] = idOrNull(conversationId);
        properties["companion_id"] = idOrNull(companionId);
        services_.logEvent("voice_mode_stuck_at_connecting", properties, telemetry::allTrackers());
      }));
}

void StreamingEventManager::send(const RealtimeEvent& event) {
  loop_.assertCurrent();
  // Every event sent carries its creation time; one made without it gets it now.
  RealtimeEvent stamped = event;
  stamped.stamp(loop_.clock());
  // Encoding happens in the call and only the write is queued, so the frame holds the event as it
  // was when sent.
  Result<std::string> text = encodeRealtimeEvent(stamped);
  if (!text) {
    log("Failed to encode VoiceChatMessage", LogLevel::error);
    return;
  }
  loop_.async(guard_.wrap([this, text = std::move(*text)]() mutable {
    // Tested when the queued work runs: a send made right after connect comes behind openSocket
    // and finds the new socket.
    if (socket_) socket_->write(std::move(text));
  }));
}

void StreamingEventManager::disconnect() {
  loop_.assertCurrent();
  log("disconnecting websocket", LogLevel::info);
  // Queued behind earlier sends, so their frames are handed to the socket before it is closed.
  loop_.async(guard_.wrap([this] {
    if (socket_) socket_->close(websocket::kCloseNormal);
  }));
  socketState_ = WebsocketState::disconnected;
  isReconnecting_ = false;
  // Set at once, so an opening still waiting in the queue returns without creating a socket.
  disconnectRequested_ = true;
}

void StreamingEventManager::didReceiveWebsocketEvent(WebSocketEvent event) {
  loop_.assertCurrent();
  if (event.get<WebSocketEvent::Connected>()) {
    connectingTimer_.cancel();
    socketState_ = WebsocketState::connected;
    // Emitted before the counter is cleared, so listeners learn how many reconnects it took: after
    // two, they get 2, and the next outage starts again from 0.
    emit(Event::Connected{reconnectAttempts_});
    reconnectAttempts_ = 0;
  } else if (const auto* closed = event.get<WebSocketEvent::Disconnected>()) {
    connectingTimer_.cancel();
    reconnectAttempts_ = 0;
    log("Websocket disconnected: " + closed->reason + " with code: " + std::to_string(closed->code), LogLevel::info);
    socketState_ = WebsocketState::disconnected;
    emit(Event::Disconnected{closed->reason, closed->code});
    // A listener that calls connect during the emit only queues the opening, so this drops the old
    // socket and not the new one.
    socket_.reset();
  } else if (const auto* text = event.get<WebSocketEvent::Text>()) {
    handleIncomingData(text->text);
  } else if (const auto* binary = event.get<WebSocketEvent::Binary>()) {
    handleIncomingData(binary->bytes);
  } else if (const auto* failed = event.get<WebSocketEvent::Failed>()) {
    WebSocketError error = failed->error ? *failed->error : WebSocketError::other("Unknown websocket error");
    log("Websocket error: " + error.localizedDescription(), LogLevel::info);
    // The state tells the two failures apart: while disconnected an attempt failed and may be
    // retried; while connected a working connection broke.
    if (socketState_ == WebsocketState::disconnected) {
      // A connection the user ended is not brought back.
      if (disconnectRequested_) return;
      // The limiter counts this scheduling step, not the later connect. The answer is not awaited,
      // so a refusal schedules nothing and emits no ConnectionError.
      retryRateLimiter_.attempt(RetryRateLimiter::operation(guard_.wrap([this, error] { scheduleReconnect(error); })))
          .detach();
    } else {
      // Marks the connection as down, so a further failure takes the retry branch above.
      socketState_ = WebsocketState::disconnected;
      emit(Event::StreamingError{std::move(error)});
    }
  }
  // Pings, pongs and a cancelled attempt change nothing.
}

void StreamingEventManager::handleIncomingData(std::string_view bytes) {
  Result<RealtimeEvent> decoded = decodeRealtimeEvent(bytes);
  if (!decoded) return;
  emit(Event::Received{std::move(*decoded)});
}

void StreamingEventManager::scheduleReconnect(const WebSocketError& error) {
  // Checked again because this runs in a later task, and a disconnect may have come in between.
  if (disconnectRequested_) return;
  // Allows one pending reconnect at a time; a second failure meanwhile neither adds a timer nor
  // raises the count.
  if (isReconnecting_) return;
  // maxRetries_ starts at 0, so nothing is retried until a limit is set.
  if (reconnectAttempts_ >= maxRetries_) return;
  // Uses the count before it is raised: 1.0 s for the first retry, then 1.2 s, 1.44 s, and about
  // 31.9 s for the twentieth.
  const double delay = std::pow(1.2, reconnectAttempts_);
  reconnectAttempts_ += 1;
  // Pending before the announcement, so a listener that clears
  // isReconnecting (a rate-limited refusal) cancels this reconnect.
  isReconnecting_ = true;
  loop_.asyncAfter(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(delay)),
                   guard_.wrap([this] { performReconnect(); }));
  log("Reconnecting in " + shortestDecimal(delay) + " seconds...", LogLevel::info);
  // The count is already raised, so the first failure reports 1, and with a limit of 1 it is also
  // the final one.
  emit(Event::ConnectionError{error, reconnectAttempts_, reconnectAttempts_ == maxRetries_});
}

void StreamingEventManager::performReconnect() {
  // disconnect and setIsReconnecting(false) leave the timer running and rely on this test to make
  // it do nothing.
  if (!isReconnecting_) return;
  // Cleared before connecting, or scheduleReconnect would ignore a failure of this attempt and the
  // retries would stop.
  isReconnecting_ = false;
  // Connects the same socket instead of calling connect(), which would reset the attempt count and
  // with it the growing delay.
  if (socket_) socket_->connect();
}

}  // namespace zorb::voice

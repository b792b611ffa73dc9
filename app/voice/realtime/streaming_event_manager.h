// StreamingEventManager: the one client of the realtime voice websocket. The
// voice session stores the request and the reconnect settings here, listens to
// `eventSubject`, and connects, sends and disconnects through it; the
// companion controller sends its own events through the same manager.
//
// Every outgoing RealtimeEvent becomes one JSON text frame; every incoming
// text or binary frame that decodes as a RealtimeEvent is emitted as `event`
// (others are dropped silently). A failed connection attempt (an error while
// disconnected) is retried after 1.2^n seconds (n = reconnects already
// scheduled), at most `maxRetries` times in a row, and only when the
// connection-start limiter admits it (6 in any 60 seconds); each scheduled
// attempt is announced as `connectionError`. A close by the peer and an error
// on an open connection are only reported. A connection that neither opens
// nor closes within 10 seconds records "voice_mode_stuck_at_connecting".
// After `disconnect` nothing connects or reconnects until the next `connect`.
// A connect while an earlier socket is held closes that one with 1000 first.
//
// Threading: lives on the main loop; every method runs there, socket events
// arrive there and every event is emitted there. Ownership: owns its socket;
// destroying the manager closes an open connection (no event follows).
//
//   StreamingEventManager manager(loop, services, WebSocketClient::factory({}, loop));
//   manager.setWebsocketRequest(request);
//   manager.setMaxRetries(20);
//   auto sub = manager.eventSubject().sink([](const StreamingEventManager::Event& e) { ... });
//   manager.connect(conversationId, companionId);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/realtime/realtime_event.h"
#include "app/voice/realtime/retry_rate_limiter.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/lifetime_guard.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/websocket/web_socket.h"

namespace zorb::voice {

class StreamingEventManager {
 public:
  enum class WebsocketState { connected, disconnected };

  struct Event {
    // The socket opened; `retries` reconnects came before (0 for a first connection).
    struct Connected {
      int retries = 0;
      friend bool operator==(const Connected&, const Connected&) = default;
    };
    // The connection closed, with the close reason and code.
    struct Disconnected {
      std::string reason;
      std::uint16_t code = 0;
      friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };
    // One incoming frame, decoded.
    struct Received {
      RealtimeEvent event;
      friend bool operator==(const Received&, const Received&) = default;
    };
    // A reconnect was scheduled after `error`: attempt `retries` (from 1),
    // the last allowed when `isFinal`.
    struct ConnectionError {
      websocket::WebSocketError error;
      int retries = 0;
      bool isFinal = false;
      friend bool operator==(const ConnectionError&, const ConnectionError&) = default;
    };
    // An error broke the open connection.
    struct StreamingError {
      websocket::WebSocketError error;
      friend bool operator==(const StreamingError&, const StreamingError&) = default;
    };

    std::variant<Connected, Disconnected, Received, ConnectionError, StreamingError> value;
    template <class T>
    const T* get() const {
      return std::get_if<T>(&value);
    }
    friend bool operator==(const Event&, const Event&) = default;
  };

  struct Services {
    // One app log line; the app log when empty.
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
    // One analytics event; dropped when empty.
    std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                       const telemetry::Trackers& trackers)>
        logEvent;
  };

  static constexpr runtime::Clock::Duration kConnectingTimeout = std::chrono::seconds(10);
  static constexpr runtime::Clock::Duration kRetryWindow = std::chrono::seconds(60);
  static constexpr int kMaxStartsPerWindow = 6;

  StreamingEventManager(runtime::MainLoop& loop, Services services, websocket::WebSocketFactory socketFactory);
  ~StreamingEventManager();
  StreamingEventManager(const StreamingEventManager&) = delete;
  StreamingEventManager& operator=(const StreamingEventManager&) = delete;

  // The manager's only output.
  const runtime::PassthroughSubject<Event>& eventSubject() const { return eventSubject_; }

  // What the voice session sets before connecting.
  const std::optional<websocket::WebSocketRequest>& websocketRequest() const { return websocketRequest_; }
  void setWebsocketRequest(std::optional<websocket::WebSocketRequest> request) { websocketRequest_ = std::move(request); }
  std::optional<bool> reconnectWithConversationId() const { return reconnectWithConversationId_; }
  void setReconnectWithConversationId(std::optional<bool> value) { reconnectWithConversationId_ = value; }
  int maxRetries() const { return maxRetries_; }
  void setMaxRetries(int value) { maxRetries_ = value; }
  bool isReconnecting() const { return isReconnecting_; }
  // Clearing it cancels a reconnect waiting for its delay.
  void setIsReconnecting(bool value) { isReconnecting_ = value; }

  WebsocketState socketState() const { return socketState_; }
  int reconnectAttempts() const { return reconnectAttempts_; }
  bool hasSocket() const { return socket_ != nullptr; }
  bool hasConnectingTimer() const { return connectingTimer_.isActive(); }
  RetryRateLimiter& retryRateLimiter() { return retryRateLimiter_; }

  // Opens a socket for the stored request (nothing without one). With
  // reconnectWithConversationId true, "conversation_id" and "companion_id"
  // are appended to the URL's query, each only when given.
  void connect(std::optional<std::string> conversationId, std::optional<std::string> companionId);
  // One text frame, when a socket exists; an event without a timestamp gets
  // the current time. An event that cannot be encoded is logged and dropped.
  void send(const RealtimeEvent& event);
  // Closes the socket with 1000; the state is disconnected at once and a
  // pending reconnect is cancelled.
  void disconnect();

  // The socket's events.
  void didReceiveWebsocketEvent(websocket::WebSocketEvent event);

 private:
  void openSocket(websocket::WebSocketRequest request, std::optional<std::string> conversationId,
                  std::optional<std::string> companionId);
  void startConnectingTimer(std::optional<std::string> conversationId, std::optional<std::string> companionId);
  void handleIncomingData(std::string_view bytes);
  void scheduleReconnect(const websocket::WebSocketError& error);
  void performReconnect();
  void log(std::string_view line, telemetry::LogLevel level) const;
  template <class T>
  void emit(T e) const {
    eventSubject_.send(Event{std::move(e)});
  }

  runtime::MainLoop& loop_;
  Services services_;
  websocket::WebSocketFactory socketFactory_;
  WebsocketState socketState_ = WebsocketState::disconnected;
  runtime::PassthroughSubject<Event> eventSubject_;
  RetryRateLimiter retryRateLimiter_;
  std::unique_ptr<websocket::WebSocket> socket_;
  std::optional<websocket::WebSocketRequest> websocketRequest_;
  std::optional<bool> reconnectWithConversationId_;
  int maxRetries_ = 0;
  int reconnectAttempts_ = 0;
  bool isReconnecting_ = false;
  // Set by disconnect, cleared by connect: nothing (re)connects in between.
  bool disconnectRequested_ = false;
  runtime::Cancellable connectingTimer_;
  runtime::LifetimeGuard guard_;
};

}  // namespace zorb::voice

// VoiceConnection: the realtime websocket of a voice session: the request
// (query items model, client, enable_search, client_name, voice; cookie and
// bearer headers by the credentials), the streaming manager's connection
// events and errors, the server's pings and error events, and the loss of
// the connection.
//
// A connection that ends while the session runs (the server closes it, an
// error breaks it, or the server leaves the session's configuration
// unanswered for kServerAnswerTimeout on the loop's clock) sets
// `connectionLost` with the reason at once and clears `isConnected`; it
// does not connect again by itself. A refused connection sets
// `serversAtCapacitySubject` or, for the rate limit (429),
// `rateLimitedSubject`. An address that does not parse, or none, is never
// connected to.
//
// Threading: main loop only; the streaming manager delivers there, one
// event at a time in arrival order. Ownership: owns the streaming manager;
// borrows the context.
//
//   connection.prepare();
//   connection.open(config, conversationId, companion);
//   connection.send(context.makeEvent(EventType::response_create));
//   connection.disconnect();
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/models/voice_mode_config.h"
#include "app/voice/realtime/realtime_event.h"
#include "app/voice/realtime/streaming_event_manager.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/websocket/web_socket.h"

namespace zorb::voice {

class VoiceSessionContext;
struct VoiceConnectionLoss;

class VoiceConnection {
 public:
  struct Hooks {
    // Whether a session runs (a loss outside one is not reported).
    std::function<bool()> isActiveSession;
    // The socket opened: the session sends its configuration.
    std::function<void()> connected;
    // One realtime event from the server, in arrival order.
    std::function<void(const RealtimeEvent& event)> received;
  };

  static constexpr runtime::Clock::Duration kServerAnswerTimeout = std::chrono::seconds(15);

  VoiceConnection(VoiceSessionContext& context, Hooks hooks);
  ~VoiceConnection();
  VoiceConnection(const VoiceConnection&) = delete;
  VoiceConnection& operator=(const VoiceConnection&) = delete;

  // Clears what the last connection reported (its loss, refusals and the
  // media interruption) before a new one.
  void prepare();
  // Builds the request from `config` and the stored voice and connects,
  // for the conversation and the companion given.
  void open(const models::VoiceModeConfig& config, const std::optional<std::string>& conversationId,
            const std::optional<std::string>& companion);
  // The server answered the configuration: no timeout any more.
  void markAnswered() { serverAnswerTimer_.cancel(); }
  void disconnect();
  // Stops handling the streaming manager's events, until the next `open`.
  void stopListening() { eventsCancellable_.cancel(); }

  void send(const RealtimeEvent& event);
  // Whether a socket exists (open or opening) for what is sent.
  bool hasSocket() const;
  // Whether the socket is open, so that what is sent now is written.
  bool isOpen() const;
  // A "ping": measures the connection's quality and answers "pong".
  void answerPing(const RealtimeEvent& event);
  // An "error" event: reported; "timeout" closes voice mode.
  void handleErrorEvent(const RealtimeEvent& event);

  StreamingEventManager& streamingEventManager() { return *streamingEventManager_; }

 private:
  void makeWebsocketRequest(const models::VoiceModeConfig& config);
  void handleStreamingEvent(const StreamingEventManager::Event& event);
  void reportWebsocketError(const websocket::WebSocketError& error);
  void loseConnection(VoiceConnectionLoss loss);

  VoiceSessionContext& context_;
  Hooks hooks_;
  std::unique_ptr<StreamingEventManager> streamingEventManager_;
  // From the socket's opening until the first "session.updated".
  runtime::Cancellable serverAnswerTimer_;
  runtime::Cancellable eventsCancellable_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::voice

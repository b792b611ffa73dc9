// LumoraSpeechRecognizer: the one websocket to the image-feed service. It
// opens the connection with the user's credential headers, keeps it up with
// a one-shot retry timer whose delay grows by a fifth on every try (capped at
// kMaxReconnectionDelay), writes the engine's frames (text) and microphone
// audio (binary), and turns every frame that arrives into LumoraOutputEvent
// values on `output`.
//
// A new connection closes the previous socket (code 1000) first; only the
// current socket's events count, so a late event of an old socket never
// changes the state or reaches `output`.
//
// Closes with 1000 or 1008 end the connection for good (a `disconnected`
// event): they also drop a pending retry, and the retry that
// `startConnectionIfNotConnected` arms two seconds later, so nothing
// reconnects behind them; so does `disconnect`, the app's own close. Any
// other close schedules a retry (a `reconnecting` event); a failed
// connection reports `error` and leaves reconnection to the engine.
//
// Threading: lives on the main loop; every method but `sendText` and
// `sendAudio` runs there, and `output` sends there. `sendText` and
// `sendAudio` may be called from any thread: they post the write to the main
// loop. Ownership: the engine owns the one instance; pending timers and
// posted writes do nothing once it is gone.
//
//   LumoraSpeechRecognizer feed(loop, sockets, {.feedURL = [] { return url; }});
//   auto sub = feed.output.sink([](const LumoraOutputEvent& e) { handle(e); });
//   feed.startConnectionIfNotConnected();
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/imagegen/engine/feed_log.h"
#include "app/imagegen/engine/lumora_chunk_mapper.h"
#include "app/imagegen/engine/lumora_output_event.h"
#include "app/models/imagegen/lumora_prompt.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/websocket/web_socket.h"

namespace zorb::imagegen {

struct FeedUserSettings;

class LumoraSpeechRecognizer {
 public:
  using Seconds = std::chrono::duration<double>;
  static constexpr Seconds kInitialReconnectionDelay{1.0};
  static constexpr Seconds kMaxReconnectionDelay{30.0};
  static constexpr double kReconnectionGrowth = 1.2;
  static constexpr std::string_view kUserAgent = "ZorbApp/55 CFNetwork/1568.200.51 Darwin/24.1.0";

  struct Environment {
    // The image-feed websocket URL of the server environment.
    std::function<std::string()> feedURL;
    // The current credentials' request headers; empty without credentials.
    std::function<std::vector<std::pair<std::string, std::string>>()> credentialHeaders;
    // Records an analytics event by name, without properties.
    std::function<void(std::string_view name)> recordEvent;
    FeedLog log = FeedLog::app();
  };

  LumoraSpeechRecognizer(runtime::MainLoop& loop, websocket::WebSocketFactory sockets, Environment environment);
  ~LumoraSpeechRecognizer();

  LumoraSpeechRecognizer(const LumoraSpeechRecognizer&) = delete;
  LumoraSpeechRecognizer& operator=(const LumoraSpeechRecognizer&) = delete;

  runtime::PassthroughSubject<LumoraOutputEvent> output;
  // Called at the end of every `connect`.
  std::function<void()> attemptingToConnect;

  // Connects unless connected, and arms a retry two seconds later.
  void startConnectionIfNotConnected();
  // Opens a new connection, closing the previous socket first.
  void connect();
  // Closes the connection with 1000, stops the retry timer and a pending
  // arming of it, and sends `disconnected` (the closed socket's events no
  // longer count); without a socket it does nothing.
  void disconnect();

  // One text frame; dropped while there is no socket.
  void sendText(std::string frame);
  // One binary frame of microphone audio; dropped while there is no socket.
  void sendAudio(std::string bytes);
  // The settings update frame for the feed's row count and last prompt.
  void sendUpdate(std::int64_t sectionCount, const LumoraPrompt& lastPrompt, const FeedUserSettings& settings);

  bool isConnected() const { return isConnected_; }
  Seconds reconnectionDelay() const { return reconnectionDelay_; }
  bool hasReconnectionTimer() const { return static_cast<bool>(reconnectionTimer_); }

 private:
  void onEvent(std::uint64_t generation, websocket::WebSocketEvent event);
  void scheduleReconnectionTimer();
  void handleReconnectionTimer();
  void stopReconnectionTimer();
  // Stops the retry timer and the arming `startConnectionIfNotConnected`
  // left pending: the connection has ended for good.
  void stopRetrying();
  std::int64_t nowMs() const;

  runtime::MainLoop& loop_;
  websocket::WebSocketFactory sockets_;
  Environment env_;
  LumoraChunkMapper mapper_;
  std::unique_ptr<websocket::WebSocket> socket_;
  // Counts sockets made; events carry the generation of their socket.
  std::uint64_t generation_ = 0;
  bool isConnected_ = false;
  std::optional<runtime::Cancellable> reconnectionTimer_;
  // The arming of the retry timer two seconds after
  // `startConnectionIfNotConnected`.
  std::optional<runtime::Cancellable> pendingArming_;
  Seconds reconnectionDelay_ = kInitialReconnectionDelay;
  // Held weakly by posted jobs, so they do nothing once this is gone.
  std::shared_ptr<LumoraSpeechRecognizer*> self_;
};

}  // namespace zorb::imagegen

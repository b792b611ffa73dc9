/*
 * Runs the feed's socket and its retries as one state machine on the main loop. `connect` numbers
 * each socket from `generation_`, and `onEvent` uses that number to pick the events that may
 * change `isConnected_`, the timers and `output`. `pendingArming_` waits once and then starts
 * `reconnectionTimer_`, which connects again, lengthens `reconnectionDelay_` and rearms itself
 * until a connection or a final close stops it. Timers, posted writes and socket callbacks reach
 * the object through a weak copy of `self_`.
 */
#include "app/imagegen/engine/lumora_speech_recognizer.h"

#include <algorithm>

#include "app/imagegen/engine/lumora_feed_frames.h"

namespace zorb::imagegen {

namespace {

using telemetry::LogLevel;
using websocket::WebSocketEvent;

bool isWebSocketURL(const std::string& url) {
  return (url.rfind("ws://", 0) == 0 && url.size() > 5) || (url.rfind("wss://", 0) == 0 && url.size() > 6);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // `std::equal` with both end iterators also compares the lengths, so a prefix does not match.
  // The casts keep negative `char` values out of `std::tolower`, where they are undefined.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                std::tolower(static_cast<unsigned char>(y)); });
}

}  // namespace

// `mapper_` reads `env_`, so `env_` must stay declared before it in the class. `self_` owns only a
// cell holding the raw pointer, not the object; resetting it makes every weak copy fail to lock.
LumoraSpeechRecognizer::LumoraSpeechRecognizer(runtime::MainLoop& loop, websocket::WebSocketFactory sockets,
                                               Environment environment)
    : loop_(loop),
      sockets_(std::move(sockets)),
      env_(std::move(environment)),
      mapper_(env_.log),
      self_(std::make_shared<LumoraSpeechRecognizer*>(this)) {}

LumoraSpeechRecognizer::~LumoraSpeechRecognizer() {
  // Goes first, so that a callback fired while the timers and the socket are torn down finds
  // nothing to call.
  self_.reset();
  pendingArming_.reset();
  reconnectionTimer_.reset();
  socket_.reset();
}

void LumoraSpeechRecognizer::startConnectionIfNotConnected() {
  loop_.assertCurrent();
  if (isConnected_) return;
  env_.log.print("startConnectionIfNotConnected fired - logging image_feed_not_connected_so_try_again");
  if (env_.recordEvent) env_.recordEvent("image_feed_not_connected_so_try_again");
  connect();
  // Ends an earlier series of retries and puts the delay back to 1 second, so this start does not
  // inherit a long wait.
  stopReconnectionTimer();
  std::weak_ptr<LumoraSpeechRecognizer*> weak = self_;
  // Armed even when `connect` returned early on a bad URL, so the URL is asked for again later.
  // The first retry comes 2 + 1 = 3 seconds after this call. A second call replaces the arming
  // still pending.
  pendingArming_ = loop_.scheduleTimer(std::chrono::seconds(2), false, [weak] {
    auto self = weak.lock();
    if (!self) return;
    (*self)->pendingArming_.reset();
    (*self)->scheduleReconnectionTimer();
  });
}

void LumoraSpeechRecognizer::connect() {
  loop_.assertCurrent();
  const std::string url = env_.feedURL ? env_.feedURL() : std::string();
  // Without a `feedURL` callback the URL is empty and stops here too, before the current socket is
  // touched or `attemptingToConnect` is called.
  if (!isWebSocketURL(url)) {
    env_.log.log("Image feed websocket URL is not a websocket URL", LogLevel::error);
    return;
  }
  websocket::WebSocketRequest request{.url = url, .timeout = std::chrono::seconds(60)};
  if (env_.credentialHeaders) {
    for (auto& header : env_.credentialHeaders()) {
      // A User-Agent among the credentials is left out in any letter case, so the one appended
      // below is the only one in the request.
      if (!equalsIgnoringCase(header.first, "User-Agent")) request.headers.push_back(std::move(header));
    }
  }
  request.headers.emplace_back("User-Agent", std::string(kUserAgent));

  // The previous socket is closed and dropped: its events no longer count.
  if (socket_) {
    socket_->close(websocket::kCloseNormal);
    socket_.reset();
  }
  // Raised before the socket is made, so the callback captures the new number and events of
  // earlier sockets stop matching.
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<LumoraSpeechRecognizer*> weak = self_;
  socket_ = sockets_(request, [weak, generation](WebSocketEvent event) {
    if (auto self = weak.lock()) (*self)->onEvent(generation, std::move(event));
  });
  // Called only once `socket_` is set, because `onEvent` ignores whatever arrives while it is
  // null.
  socket_->connect();

  if (env_.recordEvent) env_.recordEvent("image_feed_websocket_connect_start_fixed");
  env_.log.print("Attempt to connect websocket");
  if (attemptingToConnect) attemptingToConnect();
}

void LumoraSpeechRecognizer::disconnect() {
  loop_.assertCurrent();
  if (!socket_) return;
  isConnected_ = false;
  socket_->close(websocket::kCloseNormal);
  socket_.reset();
  stopRetrying();
  // The dropped socket's own close is no longer heard: the end of the
  // connection is told here, so that the engine's state follows it.
  output.send(LumoraOutputEvent{LumoraOutputEvent::Disconnected{}});
}

void LumoraSpeechRecognizer::sendText(std::string frame) {
  std::weak_ptr<LumoraSpeechRecognizer*> weak = self_;
  // The socket is looked up when the job runs, so the frame goes to whichever socket is current
  // then, not the one at the time of the call.
  loop_.post([weak, frame = std::move(frame)]() mutable {
    auto self = weak.lock();
    if (self && (*self)->socket_) (*self)->socket_->write(std::move(frame));
  });
}

void LumoraSpeechRecognizer::sendAudio(std::string bytes) {
  std::weak_ptr<LumoraSpeechRecognizer*> weak = self_;
  loop_.post([weak, bytes = std::move(bytes)]() mutable {
    auto self = weak.lock();
    if (self && (*self)->socket_) (*self)->socket_->writeBinary(std::move(bytes));
  });
}

void LumoraSpeechRecognizer::sendUpdate(std::int64_t sectionCount, const LumoraPrompt& lastPrompt,
                                        const FeedUserSettings& settings) {
  loop_.assertCurrent();
  // The frame is built and stamped with the time here; the posted job holds only the finished
  // string, so the arguments need not outlive the call.
  sendText(LumoraFeedFrames::update(sectionCount, lastPrompt, settings, nowMs()));
}

std::int64_t LumoraSpeechRecognizer::nowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(loop_.clock().wallNow().time_since_epoch()).count();
}

void LumoraSpeechRecognizer::onEvent(std::uint64_t generation, WebSocketEvent event) {
  // The number stops events of a socket that `connect` replaced. `disconnect` leaves the number as
  // it is, so the null test is what stops events after it.
  if (generation != generation_ || !socket_) return;
  if (event.get<WebSocketEvent::Connected>()) {
    stopReconnectionTimer();
    isConnected_ = true;
    output.send(LumoraOutputEvent{LumoraOutputEvent::Started{}});
  } else if (const auto* closed = event.get<WebSocketEvent::Disconnected>()) {
    isConnected_ = false;
    env_.log.log("WebSocket disconnected with error: " + closed->reason + " code: " + std::to_string(closed->code),
                 LogLevel::warning);
    if (closed->code == websocket::kCloseNormal || closed->code == websocket::kClosePolicyViolation) {
      stopRetrying();
      output.send(LumoraOutputEvent{LumoraOutputEvent::Disconnected{}});
    } else {
      // Uses the delay reached so far: 1 second after a connection that was up, since connecting
      // reset it, or the longer one in the middle of a series of retries.
      scheduleReconnectionTimer();
      output.send(LumoraOutputEvent{LumoraOutputEvent::Reconnecting{}});
    }
  } else if (const auto* text = event.get<WebSocketEvent::Text>()) {
    for (auto& e : mapper_.events(text->text)) output.send(std::move(e));
  } else if (const auto* failed = event.get<WebSocketEvent::Failed>()) {
    isConnected_ = false;
    // A failure without an error object sends nothing. A retry timer already running is left
    // alone.
    if (failed->error) output.send(LumoraOutputEvent{LumoraOutputEvent::Error{failed->error}});
  }
}

void LumoraSpeechRecognizer::scheduleReconnectionTimer() {
  std::weak_ptr<LumoraSpeechRecognizer*> weak = self_;
  reconnectionTimer_.reset();
  reconnectionTimer_ = loop_.scheduleTimer(std::chrono::duration_cast<runtime::Clock::Duration>(reconnectionDelay_),
                                           false, [weak] {
                                             if (auto self = weak.lock()) (*self)->handleReconnectionTimer();
                                           });
}

void LumoraSpeechRecognizer::handleReconnectionTimer() {
  // Needed because connecting does not cancel `pendingArming_`: it can still start this timer
  // after the connection is up.
  if (isConnected_) return;
  reconnectionTimer_.reset();
  connect();
  // The delay grows after the try and before the next timer, so the waits run 1, 1.2, 1.44, 1.728
  // seconds and so on. The next try is set before this one's outcome is known; a `Connected` event
  // cancels it.
  reconnectionDelay_ = std::min(reconnectionDelay_ * kReconnectionGrowth, kMaxReconnectionDelay);
  scheduleReconnectionTimer();
}

void LumoraSpeechRecognizer::stopRetrying() {
  pendingArming_.reset();
  stopReconnectionTimer();
}

void LumoraSpeechRecognizer::stopReconnectionTimer() {
  reconnectionTimer_.reset();
  reconnectionDelay_ = kInitialReconnectionDelay;
  env_.log.print("Lumora - Stopping reconnection timer");
}

}  // namespace zorb::imagegen

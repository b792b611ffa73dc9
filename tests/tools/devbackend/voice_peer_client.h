// A websocket client for the voice peer's tests: connects to the peer on a
// real-time main loop, keeps every frame it receives as JSON, and runs the
// loop until what a test waits for has arrived.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json_document.h"
#include "platform/runtime/main_loop.h"
#include "platform/websocket/web_socket_client.h"

namespace zorb::devbackend::testing {

class VoicePeerClient {
 public:
  explicit VoicePeerClient(std::string url, std::vector<std::pair<std::string, std::string>> headers = {},
                           websocket::WebSocketClient::Options options = {})
      : socket_(websocket::WebSocketRequest{.url = std::move(url), .headers = std::move(headers)},
                std::move(options), loop_, [this](websocket::WebSocketEvent e) { onEvent(std::move(e)); }) {}

  bool connect() {
    socket_.connect();
    return runUntil([&] { return connected_ || failure_ || closeCode_; });
  }
  void send(const foundation::Json& frame) { socket_.write(frame.dump()); }
  void sendText(std::string text) { socket_.write(std::move(text)); }
  void close() { socket_.close(); }

  // Runs the loop until `done` (or `timeout`; by default a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::minutes(1)) {
    if (done()) return true;
    auto poll = loop_.scheduleTimer(std::chrono::milliseconds(2), true, [&] {
      if (done()) loop_.stop();
    });
    auto deadline = loop_.scheduleTimer(timeout, false, [&] { loop_.stop(); });
    loop_.run();
    return done();
  }
  // Waits for a frame of `type` (the `n`-th, from 1).
  const foundation::Json* waitFor(const std::string& type, std::size_t n = 1,
                                  std::chrono::milliseconds timeout = std::chrono::minutes(1)) {
    runUntil([&] { return ofType(type).size() >= n; }, timeout);
    auto found = ofType(type);
    return found.size() >= n ? found[n - 1] : nullptr;
  }
  std::vector<const foundation::Json*> ofType(const std::string& type) const {
    std::vector<const foundation::Json*> out;
    for (const auto& f : frames_) {
      if (f.contains("type") && f["type"] == type) out.push_back(&f);
    }
    return out;
  }

  const std::vector<foundation::Json>& frames() const { return frames_; }
  std::vector<std::string> types() const {
    std::vector<std::string> out;
    for (const auto& f : frames_) out.push_back(f.value("type", ""));
    return out;
  }
  const std::vector<std::chrono::steady_clock::time_point>& arrivals() const { return arrivals_; }
  bool connected() const { return connected_; }
  const std::optional<websocket::WebSocketError>& failure() const { return failure_; }
  std::optional<std::uint16_t> closeCode() const { return closeCode_; }
  const std::vector<std::pair<std::string, std::string>>& replyHeaders() const { return replyHeaders_; }
  runtime::MainLoop& loop() { return loop_; }

 private:
  void onEvent(websocket::WebSocketEvent e) {
    if (auto* c = e.get<websocket::WebSocketEvent::Connected>()) {
      connected_ = true;
      replyHeaders_ = c->headers;
    } else if (auto* t = e.get<websocket::WebSocketEvent::Text>()) {
      auto doc = foundation::parseJson(t->text);
      frames_.push_back(doc ? doc->value : foundation::Json(t->text));
      arrivals_.push_back(std::chrono::steady_clock::now());
    } else if (auto* d = e.get<websocket::WebSocketEvent::Disconnected>()) {
      closeCode_ = d->code;
    } else if (auto* f = e.get<websocket::WebSocketEvent::Failed>()) {
      failure_ = f->error.value_or(websocket::WebSocketError::other("unknown"));
    }
  }

  runtime::MainLoop loop_;
  websocket::WebSocketClient socket_;
  std::vector<foundation::Json> frames_;
  std::vector<std::chrono::steady_clock::time_point> arrivals_;
  bool connected_ = false;
  std::optional<websocket::WebSocketError> failure_;
  std::optional<std::uint16_t> closeCode_;
  std::vector<std::pair<std::string, std::string>> replyHeaders_;
};

}  // namespace zorb::devbackend::testing

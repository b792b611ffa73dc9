// ScriptedWebSocket: a WebSocket that talks to nobody. It records what its
// user does (connects, messages written, pings, closes) and lets the test play
// the server and the network by delivering events itself, so code above the
// socket runs on the virtual clock.
//
// ScriptedWebSockets is the factory side: each socket it makes gets a record
// that outlives the socket; delivering to a socket that is gone does nothing,
// as with a real client.
//
// Threading: one thread (the test's main loop); `deliver` calls the handler
// at once.
//
//   ScriptedWebSockets sockets;
//   Manager manager(sockets.factory());
//   manager.connect();
//   sockets.latest()->deliver(WebSocketEvent{WebSocketEvent::Connected{}});
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/websocket/web_socket.h"

namespace zorb::websocket {

struct ScriptedSocketRecord {
  WebSocketRequest request;
  int connects = 0;
  std::vector<std::string> written;
  std::vector<std::string> writtenBinary;
  std::vector<std::string> pings;
  std::vector<std::pair<std::uint16_t, std::string>> closes;
  bool alive = true;
  WebSocket::EventHandler handler;

  // Hands `event` to the socket's user at once; false when the socket is gone.
  bool deliver(WebSocketEvent event);
  bool deliver(WebSocketEvent::Value value) { return deliver(WebSocketEvent{std::move(value)}); }
};

class ScriptedWebSocket final : public WebSocket {
 public:
  explicit ScriptedWebSocket(std::shared_ptr<ScriptedSocketRecord> record) : record_(std::move(record)) {}
  ~ScriptedWebSocket() override;

  const WebSocketRequest& request() const override { return record_->request; }
  void connect() override { ++record_->connects; }
  void write(std::string text) override { record_->written.push_back(std::move(text)); }
  void writeBinary(std::string bytes) override { record_->writtenBinary.push_back(std::move(bytes)); }
  void ping(std::string payload = {}) override { record_->pings.push_back(std::move(payload)); }
  void close(std::uint16_t code = kCloseNormal, std::string reason = {}) override {
    record_->closes.emplace_back(code, std::move(reason));
  }

 private:
  std::shared_ptr<ScriptedSocketRecord> record_;
};

class ScriptedWebSockets {
 public:
  WebSocketFactory factory();

  std::size_t count() const { return records_.size(); }
  // The record of the socket made `index`-th (from 0), or the newest.
  const std::shared_ptr<ScriptedSocketRecord>& at(std::size_t index) const { return records_.at(index); }
  const std::shared_ptr<ScriptedSocketRecord>& latest() const { return records_.back(); }

 private:
  std::vector<std::shared_ptr<ScriptedSocketRecord>> records_;
};

}  // namespace zorb::websocket

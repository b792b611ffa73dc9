// The fixture of the realtime voice peer's tests: a development backend, its
// voice peer served on a development web server, and the frames a client
// sends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/base64.h"
#include "platform/foundation/json_document.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "tools/devbackend/voice_audio.h"
#include "voice_peer_client.h"

namespace zorb::devbackend::testing {

// Gives a test a development backend, a voice peer made from it and a web server that serves the
// peer. SetUp starts them with default options, and a test that needs others calls start again
// before it connects a client, which replaces the three. The static helpers build client frames,
// and startSession takes a client as far as its conversation.
class RealtimeVoicePeerTest : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  void start(RealtimeVoicePeer::Options options, std::optional<DevWebServer::TlsIdentity> tls = std::nullopt) {
    // The server holds routes into the peer, and the peer was made by the backend, so they go in
    // that order before a new backend takes the old one's place.
    web.reset();
    peer.reset();
    backend = std::make_unique<DevBackend>(DevBackend::Options{});
    ASSERT_TRUE(backend->start());
    using namespace std::chrono_literals;
    // An interval of exactly 20 ms becomes 2 ms so that replies arrive quickly; any other value,
    // such as 60 ms, is kept.
    options.frameInterval = options.frameInterval == 20ms ? 2ms : options.frameInterval;
    peer = backend->makeRealtimeVoicePeer(options);
    web = std::make_unique<DevWebServer>();
    peer->serveOn(*web);
    // Port 0 takes a free port, so url has to ask the running server for its address.
    ASSERT_TRUE(web->start(0, std::move(tls)));
  }
  void TearDown() override {
    web.reset();
    peer.reset();
    backend.reset();
  }

  std::string url(const std::string& query = "?model=orda&client=oai&client_name=ios") const {
    return web->webSocketURL("/realtime") + query;
  }

  static foundation::Json typed(const std::string& text) {
    return {{"type", "conversation.item.create"},
            {"item", {{"type", "message"}, {"content", foundation::Json::array({{{"type", "input_text"}, {"text", text}}})}}}};
  }
  static foundation::Json append(const std::vector<float>& samples) {
    return {{"type", "input_audio_buffer.append"}, {"audio", foundation::base64Encode(pcm16Bytes(samples))}};
  }
  static void stream(VoicePeerClient& client, const std::vector<float>& samples) {
    // Sends 2400 samples a frame, 100 ms at 24 kHz, without pausing between frames. 5000 samples
    // go out as 2400, 2400 and 200, and an empty vector sends nothing.
    for (std::size_t at = 0; at < samples.size(); at += 2400) {
      client.send(append({samples.begin() + static_cast<long>(at),
                          samples.begin() + static_cast<long>(std::min(samples.size(), at + 2400))}));
    }
  }
  void startSession(VoicePeerClient& client) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(client.connect());
    client.send({{"type", "session.update"}, {"session", {{"voice", "ara"}, {"turn_detection", {{"type", "server_vad"}}}}}});
    ASSERT_TRUE(client.waitFor("conversation.created"));
  }

  // Members are destroyed from the last to the first, so this order matches TearDown: server,
  // peer, backend.
  std::unique_ptr<DevBackend> backend;
  std::unique_ptr<RealtimeVoicePeer> peer;
  std::unique_ptr<DevWebServer> web;
};

}  // namespace zorb::devbackend::testing

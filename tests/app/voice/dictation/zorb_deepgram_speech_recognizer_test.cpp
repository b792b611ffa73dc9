#include "app/voice/dictation/zorb_deepgram_speech_recognizer.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/websocket/web_socket_client.h"
#include "platform/websocket/web_socket_peer.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Output = ZorbSpeechRecognizerOutputEvent;

DeepgramResponse response(bool isFinal, std::vector<std::string> transcripts) {
  DeepgramResponse r;
  r.isFinal = isFinal;
  for (auto& t : transcripts) r.channel.alternatives.push_back({t});
  return r;
}

TEST(DeepgramResponseTest, DecodesTheServiceFormatAndRejectsOthers) {
  auto decoded = DeepgramResponse::decode(R"({"isFinal":true,"channel":{"alternatives":[{"transcript":"hi"}]},"x":1})");
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(decoded->isFinal);
  EXPECT_EQ(decoded->channel.alternatives.at(0).transcript, "hi");
  for (const char* bad : {"", "[]", "not json", R"({"channel":{"alternatives":[]}})",
                          R"({"isFinal":"yes","channel":{"alternatives":[]}})", R"({"isFinal":true})",
                          R"({"isFinal":true,"channel":{"alternatives":[{"text":"x"}]}})"}) {
    EXPECT_FALSE(DeepgramResponse::decode(bad).ok()) << bad;
  }
  const auto roundTrip = DeepgramResponse::decode(response(false, {"a", "b"}).encode());
  ASSERT_TRUE(roundTrip.ok());
  EXPECT_EQ(roundTrip->channel.alternatives.size(), 2u);
}

// A loopback websocket peer standing in for the service: on connection it
// sends the scripted messages, then closes.
TEST(DeepgramRecognizerTest, FinalTranscriptsAccumulateAgainstALoopbackPeer) {
  const std::vector<std::string> script = {
      response(false, {"hel"}).encode(),   response(true, {"hello"}).encode(), "not json",
      response(true, {""}).encode(),       response(true, {}).encode(),        response(true, {"world"}).encode(),
  };
  devbackend::DevWebServer web;
  std::thread speaker;
  web.routeWebSocket("/listen", [&](const devbackend::DevWebServer::Request&) {
    devbackend::DevWebServer::WebSocketAnswer answer;
    answer.accept = [&](std::shared_ptr<websocket::WebSocketPeer> peer) {
      // Speaks once the upgrade has completed, paced like a real service.
      speaker = std::thread([peer, &script] {
        for (int i = 0; i < 500 && !peer->isOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (const auto& message : script) {
          peer->sendText(message);
          std::this_thread::sleep_for(std::chrono::milliseconds(5));  // one frame at a time
        }
        peer->close(1000, "done");
      });
      return websocket::WebSocketPeer::Handlers{};
    };
    return answer;
  });
  ASSERT_TRUE(web.start());
  runtime::MainLoop loop;
  std::vector<std::string> logLines;
  ZorbDeepgramSpeechRecognizer recognizer(
      loop, {web.webSocketURL("/listen"), true, websocket::WebSocketClient::factory({}, loop),
             [&](std::string_view line, telemetry::LogLevel) { logLines.emplace_back(line); }});
  std::vector<Output> outputs;
  auto sub = recognizer.output().sink([&](const Output& o) {
    outputs.push_back(o);
    if (o.get<Output::Finished>()) loop.stop();
  });
  recognizer.connect();
  auto deadline = loop.scheduleTimer(10s, false, [&] { loop.stop(); });
  loop.run();
  if (speaker.joinable()) speaker.join();

  std::vector<std::string> transcripts;
  for (const auto& o : outputs) {
    if (const auto* t = o.get<Output::Transcript>()) transcripts.push_back(t->text);
  }
  ASSERT_FALSE(outputs.empty());
  EXPECT_TRUE(outputs.front().get<Output::Started>());
  EXPECT_EQ(transcripts, (std::vector<std::string>{"hello", "hello world"}));
  EXPECT_TRUE(outputs.back().get<Output::Finished>());
  EXPECT_EQ(logLines, std::vector<std::string>{"WebSocket disconnected with error: done"});
  EXPECT_EQ(recognizer.transcript(), "hello world");
}

}  // namespace
}  // namespace zorb::voice

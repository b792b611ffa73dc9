#include "app/voice/dictation/zorb_orda_speech_recognizer.h"

#include <gtest/gtest.h>

#include "api/backend/backend_fixture.h"
#include "app/voice/dictation/zorb_speech_recognizer_error.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/speech_engines.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Input = ZorbSpeechRecognizerInputEvent;
using Output = ZorbSpeechRecognizerOutputEvent;

// The recognizer over real sockets against the development backend's
// speech-to-text socket.
class OrdaRecognizerTest : public backend::testing::BackendFixture {
 protected:
  runtime::MainLoop loop;
  std::unique_ptr<devbackend::SpeechToTextPeer> peer;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::optional<std::vector<std::pair<std::string, std::string>>> credentials;
  std::optional<std::string> configuredURL;
  std::vector<std::string> logLines;
  std::vector<Output> outputs;
  runtime::Cancellable subscription;
  std::unique_ptr<ZorbOrdaSpeechRecognizer> recognizer;

  void SetUp() override {
    BackendFixture::SetUp();
    peer = server_.makeSpeechToTextPeer();
    web = std::make_unique<devbackend::DevWebServer>();
    peer->serveOn(*web);
    ASSERT_TRUE(web->start());
    auto backend = makeBackend();
    const auto session = signInWithGoogle(*backend, "stt-user");
    credentials = std::vector<std::pair<std::string, std::string>>{
        {"cookie", "sso=" + session.sessionCookie + "; sso-rw=" + session.sessionCookie}};
    ZorbOrdaSpeechRecognizer::Services services;
    services.defaultURL = web->webSocketURL("/ws/stt/listen");
    services.sttURL = [this] { return configuredURL; };
    services.credentialHeaders = [this] { return credentials; };
    services.socketFactory = websocket::WebSocketClient::factory({}, loop);
    services.log = [this](std::string_view line, telemetry::LogLevel) { logLines.emplace_back(line); };
    recognizer = std::make_unique<ZorbOrdaSpeechRecognizer>(loop, services);
    subscription = recognizer->output().sink([this](const Output& o) { outputs.push_back(o); });
  }
  void TearDown() override {
    subscription.cancel();
    recognizer.reset();
    web.reset();
  }
  // Serves the loop until `done` (or a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    if (done()) return true;
    auto poll = loop.scheduleTimer(2ms, true, [&] {
      if (done()) loop.stop();
    });
    auto deadline = loop.scheduleTimer(timeout, false, [&] { loop.stop(); });
    loop.run();
    return done();
  }
  template <class T>
  int count() const {
    int n = 0;
    for (const auto& o : outputs) n += o.get<T>() ? 1 : 0;
    return n;
  }
  std::vector<std::string> transcripts() const {
    std::vector<std::string> out;
    for (const auto& o : outputs) {
      if (const auto* t = o.get<Output::Transcript>()) out.push_back(t->text);
    }
    return out;
  }
  void sendSeconds(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) recognizer->input().send(Input::audioData(std::string(4800, '\0')));
  }
};

TEST_F(OrdaRecognizerTest, StreamsAudioAndPassesOnReplacingTranscripts) {
  peer->setScriptedTranscripts({"hello", "hello world"});
  recognizer->input().send(Input::audioData(std::string(100, '\0')));  // no socket yet: dropped
  recognizer->input().send(Input::start());
  ASSERT_TRUE(runUntil([&] { return count<Output::Started>() == 1; }));
  EXPECT_EQ(peer->connections().at(0).headers.at("cookie").rfind("sso=", 0), 0u);
  sendSeconds(1);
  peer->sendGarbageBeforeNextTranscript();  // a frame that is not JSON is dropped
  sendSeconds(1);
  ASSERT_TRUE(runUntil([&] { return transcripts().size() == 2; }));
  EXPECT_EQ(transcripts(), (std::vector<std::string>{"hello", "hello world"}));
  EXPECT_EQ(recognizer->transcript(), "hello world");
  EXPECT_EQ(peer->connections().at(0).audioBytes, 96000u);

  recognizer->input().send(Input::finish());
  ASSERT_TRUE(runUntil([&] { return count<Output::Finished>() == 1; }));
  EXPECT_TRUE(peer->waitFor([](const auto& c) { return c.at(0).closeCode == 1000; }, 5s));
  EXPECT_FALSE(recognizer->isConnected());
}

TEST_F(OrdaRecognizerTest, RealSpeechIsTranscribedByTheBackend) {
  recognizer->input().send(Input::start());
  ASSERT_TRUE(runUntil([&] { return count<Output::Started>() == 1; }));
  auto speech = devbackend::synthesizeSpeech("tell me a story about the ocean", 24000, 130);
  ASSERT_TRUE(speech.ok());
  std::string pcm;
  for (float s : speech->samples) {
    const auto v = static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32766.0f);
    pcm.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xff));
    pcm.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
  }
  pcm += std::string(48000 * 2, '\0');
  for (std::size_t at = 0; at < pcm.size(); at += 8196) recognizer->input().send(Input::audioData(pcm.substr(at, 8196)));
  ASSERT_TRUE(runUntil([&] { return !transcripts().empty() && transcripts().back().find("ocean") != std::string::npos; }, 30s))
      << (transcripts().empty() ? "nothing heard" : transcripts().back());
}

TEST_F(OrdaRecognizerTest, BadURLFailsWithoutAConnection) {
  for (const char* url : {"", "not a url at all"}) {
    outputs.clear();
    configuredURL = url;
    recognizer->input().send(Input::start());
    ASSERT_EQ(outputs.size(), 1u) << url;
    EXPECT_EQ(zorbSpeechRecognizerError(outputs[0].get<Output::Failed>()->error),
              ZorbSpeechRecognizerError::invalidWebsocketURL);
    EXPECT_FALSE(recognizer->hasSocket());
  }
  EXPECT_TRUE(peer->connections().empty());
}

TEST_F(OrdaRecognizerTest, WithoutCredentialsTheSocketIsRefused) {
  credentials.reset();
  recognizer->input().send(Input::start());
  ASSERT_TRUE(runUntil([&] { return count<Output::Failed>() == 1; }));
  EXPECT_EQ(count<Output::Started>(), 0);
  EXPECT_TRUE(peer->connections().empty());
}

TEST_F(OrdaRecognizerTest, DropEndsTheDictationWithoutReconnecting) {
  recognizer->input().send(Input::start());
  ASSERT_TRUE(runUntil([&] { return count<Output::Started>() == 1; }));
  peer->dropConnections();
  ASSERT_TRUE(runUntil([&] { return count<Output::Finished>() + count<Output::Failed>() > 0; }));
  EXPECT_FALSE(runUntil([] { return false; }, 300ms));  // no reconnect meanwhile
  EXPECT_EQ(peer->connections().size(), 1u);
  EXPECT_FALSE(recognizer->isConnected());
}

TEST_F(OrdaRecognizerTest, SecondStartClosesTheEarlierSocket) {
  recognizer->input().send(Input::start());
  ASSERT_TRUE(runUntil([&] { return count<Output::Started>() == 1; }));
  recognizer->input().send(Input::start());
  ASSERT_TRUE(runUntil([&] { return count<Output::Started>() == 2; }));
  EXPECT_TRUE(peer->waitFor([](const auto& c) { return c.size() == 2 && c[0].closeCode.has_value(); }, 5s));
}

}  // namespace
}  // namespace zorb::voice

// The image-feed client against the development backend's feed websocket on
// loopback: real sockets, real frames, pictures drawn by the backend.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/imagegen/engine/lumora_feed_frames.h"
#include "app/imagegen/engine/lumora_speech_recognizer.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tests/tools/devbackend/loopback_get.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using devbackend::DevWebServer;
using devbackend::LumoraFeedPeer;
using Event = LumoraOutputEvent;

// Runs the client and the backend in one process. The client's work happens on `loop_`, which
// moves only when a test advances it, so each test alternates between sending and waitUntil(),
// then reads what the client reported from `events_`.
class LumoraFeedBackendTest : public ::testing::Test {
 protected:
  // The feed's route is registered before the server starts, so the first connection already finds
  // it.
  void SetUp() override {
    feed_.serveOn(web_);
    ASSERT_TRUE(web_.start());
  }

  // The client's callbacks and the sink capture `this`, so the returned client has to go before
  // the fixture does; the tests keep it in a local variable. The URL is asked for through a
  // callback, when the client wants it. An empty cookie stands for a user without credentials.
  std::unique_ptr<LumoraSpeechRecognizer> client(std::string cookie) {
    auto c = std::make_unique<LumoraSpeechRecognizer>(
        loop_, websocket::WebSocketClient::factory({}, loop_),
        LumoraSpeechRecognizer::Environment{
            .feedURL = [this] { return web_.webSocketURL("/ws/lumora/listen"); },
            .credentialHeaders =
                [cookie] {
                  std::vector<std::pair<std::string, std::string>> headers;
                  // With no cookie the header is left out altogether, not sent empty.
                  if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
                  return headers;
                },
            .recordEvent = [](std::string_view) {},
            .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}},
        });
    subs_.push_back(c->output.sink([this](const Event& e) { events_.push_back(e); }));
    return c;
  }

  // Serves the loop (advancing virtual time by `step` each round) until
  // `done` or ten seconds of real time.
  template <class F>
  bool waitUntil(F done, runtime::Clock::Duration step = 1ms) {
    // Two clocks are at work: the sockets need real time to pass, while the client's timers follow
    // the virtual clock. The limit is therefore real time, and a larger `step` only makes the
    // timers run faster.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      loop_.advance(step);
      std::this_thread::sleep_for(1ms);
    }
    // Asked once more, so that a condition met in the last round before the deadline still counts.
    return done();
  }

  template <class T>
  std::size_t count() const {
    // Counts over the whole test, since `events_` is never cleared; later steps must expect
    // running totals.
    std::size_t n = 0;
    for (const auto& e : events_) n += e.get<T>() ? 1 : 0;
    return n;
  }

  void sendPrompt(LumoraSpeechRecognizer& c, const std::string& text) {
    LumoraPrompt prompt = LumoraPrompt::makeEmpty();
    prompt.prompt = text;
    prompt.properties->flags["aspect_ratio"] = "0.5";
    // The request id is derived from the text, so "a red fox" goes out as "req-a red fox" and
    // answers can be matched to their prompt.
    c.sendText(LumoraFeedFrames::prompt(FeedContentType::text, prompt, "req-" + text, false, {}, 1));
  }

  LumoraFeedPeer feed_{[](const std::map<std::string, std::string>& headers) -> std::optional<std::string> {
                         // The map is searched by exact case, so this relies on the server handing
                         // over header names in lower case, although the client sends "Cookie".
                         // Returning no user refuses the upgrade.
                         auto it = headers.find("cookie");
                         if (it == headers.end() || it->second != "sso=dev") return std::nullopt;
                         return std::string("user-1");
                       },
                       {}};
  // Declared after `feed_`, so it is destroyed first and the feed outlives the server that routes
  // to it.
  DevWebServer web_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::vector<Event> events_;
  // Declared last and so destroyed first, before `events_`, which the sinks write to.
  std::vector<runtime::Cancellable> subs_;
};

TEST_F(LumoraFeedBackendTest, APromptComesBackAsAnnouncedJobsAndPictures) {
  auto c = client("sso=dev");
  c->connect();
  ASSERT_TRUE(waitUntil([&] { return c->isConnected(); }));
  sendPrompt(*c, "a blue heron");
  // Waiting for the end of the job, not for the first picture, lets the exact counts below hold.
  ASSERT_TRUE(waitUntil([&] { return count<Event::JobEnded>() == 1; }));
  EXPECT_EQ(count<Event::Started>(), 1u);
  ASSERT_EQ(count<Event::ReceivePrompt>(), 1u);
  ASSERT_EQ(count<Event::Image>(), 4u);
  for (const auto& e : events_) {
    if (const auto* prompt = e.get<Event::ReceivePrompt>()) {
      EXPECT_EQ(prompt->prompt.prompt, "a blue heron");
      EXPECT_EQ(prompt->requestId, "req-a blue heron");
      EXPECT_FALSE(prompt->fromVoice);
    }
    if (const auto* image = e.get<Event::Image>()) {
      ASSERT_TRUE(image->info.imageData);
      // The escape ends at 89 because P is no hex digit, so this compares the first four bytes of
      // the PNG signature.
      EXPECT_EQ(image->info.imageData->substr(0, 4), "\x89PNG");
      EXPECT_EQ(image->info.requestId, "req-a blue heron");
    }
  }
  // The same prompt draws the same pictures.
  EXPECT_EQ(LumoraFeedPeer::drawPicture("a blue heron", 0, 0.5, 96), LumoraFeedPeer::drawPicture("a blue heron", 0, 0.5, 96));
  EXPECT_NE(LumoraFeedPeer::drawPicture("a blue heron", 0, 0.5, 96), LumoraFeedPeer::drawPicture("a red heron", 0, 0.5, 96));
}

// The feed keeps how it drew each final picture, not its PNG: the web server
// and the lookup draw it again, byte for byte the picture the feed sent,
// after later prompts as well.
TEST_F(LumoraFeedBackendTest, AFinalPictureIsServedUnderItsURLAsTheFeedSentIt) {
  auto c = client("sso=dev");
  c->connect();
  ASSERT_TRUE(waitUntil([&] { return c->isConnected(); }));
  sendPrompt(*c, "a blue heron");
  ASSERT_TRUE(waitUntil([&] { return count<Event::JobEnded>() == 1; }));
  sendPrompt(*c, "a red fox");
  ASSERT_TRUE(waitUntil([&] { return count<Event::JobEnded>() == 2; }));
  // Two prompts with four pictures each.
  ASSERT_EQ(count<Event::Image>(), 8u);
  const auto lookup = feed_.pictureLookup();
  for (const auto& e : events_) {
    const auto* image = e.get<Event::Image>();
    if (!image) continue;
    ASSERT_TRUE(image->info.imageData && image->info.imageURL);
    const std::string& url = *image->info.imageURL;
    // Cutting off the base URL leaves the path, which is what the request line needs.
    const std::string answer = devbackend::testing::fetchTarget(web_.port(), url.substr(web_.baseURL().size()));
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200")) << url;
    // The body begins four characters after the start of the blank line that ends the headers.
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), *image->info.imageData) << url;
    EXPECT_EQ(lookup(url), image->info.imageData) << url;
  }
  // A name that neither prompt produced gives nothing, even though pictures are drawn on demand.
  EXPECT_EQ(lookup(web_.baseURL() + "/lumora/pictures/job-9-0-1.png"), std::nullopt);
}

TEST_F(LumoraFeedBackendTest, WithoutCredentialsTheUpgradeIsRefused) {
  auto c = client("");
  c->connect();
  ASSERT_TRUE(waitUntil([&] { return count<Event::Error>() == 1; }));
  EXPECT_FALSE(c->isConnected());
  // The refusal comes before the handshake completes, so it does not count as an accepted upgrade.
  EXPECT_EQ(feed_.upgradesAccepted(), 0);
  // The refusal has to be the last thing reported: nothing may follow the error.
  const auto& error = events_.back().get<Event::Error>()->error;
  ASSERT_TRUE(error);
  EXPECT_EQ(error->httpStatus, 401);
}

TEST_F(LumoraFeedBackendTest, ADroppedSocketIsReportedAndAPolicyCloseEndsTheFeed) {
  auto c = client("sso=dev");
  c->connect();
  ASSERT_TRUE(waitUntil([&] { return c->isConnected(); }));
  // The marker in the prompt text tells the backend which fault to play.
  sendPrompt(*c, "storm [fault:drop]");
  // A broken connection is an error for the engine, which asks again.
  ASSERT_TRUE(waitUntil([&] { return count<Event::Error>() == 1; }));
  EXPECT_FALSE(c->isConnected());
  EXPECT_EQ(count<Event::Image>(), 0u);
  c->startConnectionIfNotConnected();
  // Events add up, so the second Started belongs to the new connection.
  ASSERT_TRUE(waitUntil([&] { return count<Event::Started>() == 2; }));
  EXPECT_EQ(feed_.upgradesAccepted(), 2);

  // Close code 1008 is a policy violation. It is reported as Disconnected and not as an error,
  // unlike the dropped socket above.
  sendPrompt(*c, "calm [fault:close1008]");
  ASSERT_TRUE(waitUntil([&] { return count<Event::Disconnected>() == 1; }));
  // Twenty virtual seconds give a reconnect timer the chance to fire; the upgrade count staying at
  // 2 shows that the client did not come back by itself.
  for (int i = 0; i < 20; ++i) loop_.advance(1s);
  EXPECT_EQ(feed_.upgradesAccepted(), 2);
  EXPECT_FALSE(c->isConnected());
}

TEST_F(LumoraFeedBackendTest, ServerFaultsBecomeErrorsOrNothing) {
  auto c = client("sso=dev");
  c->connect();
  ASSERT_TRUE(waitUntil([&] { return c->isConnected(); }));
  sendPrompt(*c, "x [fault:error:rate_limited]");
  sendPrompt(*c, "y [fault:badjson]");
  sendPrompt(*c, "z [fault:moderated]");
  sendPrompt(*c, "w [fault:badbase64]");
  // Four prompts, but three job ends: one prompt is answered by a server error.
  ASSERT_TRUE(waitUntil([&] { return count<Event::JobEnded>() == 3; }));
  ASSERT_EQ(count<Event::ServerError>(), 1u);
  // Four pictures of "y"; four withheld of "z"; none of "w".
  std::size_t moderated = 0;
  std::size_t drawn = 0;
  for (const auto& e : events_) {
    // The conditional picks the counter itself, so each picture raises exactly one of the two.
    if (const auto* image = e.get<Event::Image>()) (image->info.isModerated ? moderated : drawn) += 1;
  }
  EXPECT_EQ(moderated, 4u);
  EXPECT_EQ(drawn, 4u);
  // All four faults concern a single prompt or frame, and none may cost the connection.
  EXPECT_TRUE(c->isConnected());
}

}  // namespace
}  // namespace zorb::imagegen

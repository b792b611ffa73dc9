/*
 * Plays the server's side of the speech client's connection with scripted sockets and virtual
 * time. The client makes its sockets through the factory of sockets_; a test takes the latest one,
 * delivers connection events and messages to it, and reads what the client reports from received_,
 * which a subscription to its output fills. Retries depend on timers in loop_, so they happen only
 * when a test advances it. Since received_ and the sockets pile up over a test, cases clear the
 * one and compare the other with a count taken just before.
 */
#include "app/imagegen/engine/lumora_speech_recognizer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/engine/lumora_feed_frames.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using websocket::WebSocketEvent;
using Event = LumoraOutputEvent;

class LumoraSpeechRecognizerTest : public ::testing::Test {
 protected:
  // The environment's lambdas read the fixture at call time, so a test can change url_ between
  // attempts. The second credential header collides on purpose, in another letter case, with the
  // user agent the client sets itself.
  LumoraSpeechRecognizerTest() {
    feed_ = std::make_unique<LumoraSpeechRecognizer>(
        loop_, sockets_.factory(),
        LumoraSpeechRecognizer::Environment{
            .feedURL = [this] { return url_; },
            .credentialHeaders =
                [] {
                  return std::vector<std::pair<std::string, std::string>>{{"Cookie", "sso=abc"},
                                                                          {"user-agent", "theirs"}};
                },
            .recordEvent = [this](std::string_view name) { events_.emplace_back(name); },
            .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {},
                           .print = [this](std::string_view line) { printed_.emplace_back(line); }},
        });
    sub_ = feed_->output.sink([this](const Event& e) { received_.push_back(e); });
  }

  // Adds up the connects of every socket made so far, so a retry counts whether it opens a new
  // socket or connects an old one again.
  std::size_t connectsSoFar() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < sockets_.count(); ++i) n += static_cast<std::size_t>(sockets_.at(i)->connects);
    return n;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  websocket::ScriptedWebSockets sockets_;
  std::string url_ = "wss://api.zorb.dev/ws/lumora/listen";
  std::vector<std::string> events_;
  std::vector<std::string> printed_;
  std::vector<Event> received_;
  std::unique_ptr<LumoraSpeechRecognizer> feed_;
  // Declared after feed_, so the subscription is destroyed before the client it listens to.
  runtime::Cancellable sub_;
};

TEST_F(LumoraSpeechRecognizerTest, ConnectSendsTheCredentialsWithTheAppsUserAgent) {
  int attempts = 0;
  feed_->attemptingToConnect = [&] { ++attempts; };
  feed_->connect();
  ASSERT_EQ(sockets_.count(), 1u);
  const auto& request = sockets_.latest()->request;
  EXPECT_EQ(request.url, url_);
  EXPECT_EQ(request.timeout, 60s);
  // The cookie passes through unchanged, while the supplied "user-agent" gives way to the client's
  // own, so header names must be matched without regard to case.
  EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{
                                 {"Cookie", "sso=abc"}, {"User-Agent", std::string(LumoraSpeechRecognizer::kUserAgent)}}));
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(events_, std::vector<std::string>{"image_feed_websocket_connect_start_fixed"});
  // Asking for a connection is not enough: the socket has yet to deliver Connected.
  EXPECT_FALSE(feed_->isConnected());

  // The scheme is neither ws nor wss, so the count stays at the one socket made above.
  url_ = "https://not-a-socket";
  feed_->connect();
  EXPECT_EQ(sockets_.count(), 1u);
}

TEST_F(LumoraSpeechRecognizerTest, ANewConnectionClosesTheOldSocketAndIgnoresIt) {
  feed_->connect();
  // Holding on to the first socket lets the test go on delivering events to it after the client
  // has moved to the second.
  auto first = sockets_.latest();
  first->deliver(WebSocketEvent::Connected{});
  feed_->connect();
  auto second = sockets_.latest();
  EXPECT_EQ(first->closes, (std::vector<std::pair<std::uint16_t, std::string>>{{1000, ""}}));
  EXPECT_TRUE(second->closes.empty());

  // Whatever the old socket still reports changes nothing.
  received_.clear();
  first->deliver(WebSocketEvent::Text{R"({"type":"error","err_code":"x","err_msg":"y"})"});
  first->deliver(WebSocketEvent::Disconnected{"gone", 1006});
  EXPECT_TRUE(received_.empty());
  // The flag dates from the first socket's Connected, as the second has reported nothing yet. The
  // late 1006 neither clears it nor arms a retry.
  EXPECT_TRUE(feed_->isConnected());
  EXPECT_FALSE(feed_->hasReconnectionTimer());

  // The same text from the current socket does get through, so the silence above came from which
  // socket spoke and not from the message.
  second->deliver(WebSocketEvent::Text{R"({"type":"error","err_code":"x","err_msg":"y"})"});
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_TRUE(received_[0].get<Event::ServerError>());
}

// Codes 1000 and 1008 end the connection for good; the other codes tried here lead to a retry.
// Either way the client reports exactly one event after Started: Reconnecting or Disconnected.
TEST_F(LumoraSpeechRecognizerTest, ClosesByCode) {
  static const struct {
    std::uint16_t code;
    bool retries;
  } cases[] = {{1000, false}, {1008, false}, {1006, true}, {1001, true}, {1011, true}};
  for (const auto& c : cases) {
    received_.clear();
    feed_->connect();
    sockets_.latest()->deliver(WebSocketEvent::Connected{});
    sockets_.latest()->deliver(WebSocketEvent::Disconnected{"bye", c.code});
    EXPECT_FALSE(feed_->isConnected());
    ASSERT_EQ(received_.size(), 2u) << c.code;
    EXPECT_TRUE(received_[0].get<Event::Started>());
    EXPECT_EQ(received_[1].get<Event::Reconnecting>() != nullptr, c.retries) << c.code;
    EXPECT_EQ(received_[1].get<Event::Disconnected>() != nullptr, !c.retries) << c.code;
    const std::size_t before = sockets_.count();
    // One second is the first retry delay, and each case starts from it again because its
    // Connected resets the delay.
    loop_.advance(1s);
    EXPECT_EQ(sockets_.count(), before + (c.retries ? 1 : 0)) << c.code;
    // Ends the connection a retry has just opened, so no timer runs on into the next case. Any
    // event this causes is cleared at the top of the loop.
    feed_->disconnect();
  }
}

TEST_F(LumoraSpeechRecognizerTest, RetryDelayGrowsByAFifthUpToTheCap) {
  feed_->connect();
  // The socket drops without ever having connected, so nothing resets the delay and it can grow
  // from try to try.
  sockets_.latest()->deliver(WebSocketEvent::Disconnected{"drop", 1006});
  // Each try comes after the delay current when its timer was armed.
  const double expected[] = {1.0, 1.2, 1.44, 1.728};
  for (double delay : expected) {
    const std::size_t before = connectsSoFar();
    // Stops one millisecond short, where nothing may have happened, and then steps over the edge.
    // The retried sockets report nothing in between, so the next try must be armed without waiting
    // for a close.
    loop_.advance(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(delay) - 1ms));
    EXPECT_EQ(connectsSoFar(), before) << delay;
    loop_.advance(1ms);
    EXPECT_EQ(connectsSoFar(), before + 1) << delay;
  }
  // Each step outlasts the longest delay, so it holds at least one try. About 19 growths take the
  // delay from 1 s past 30 s, so 40 steps are plenty.
  for (int i = 0; i < 40; ++i) loop_.advance(31s);
  EXPECT_EQ(feed_->reconnectionDelay(), LumoraSpeechRecognizer::kMaxReconnectionDelay);
  const std::size_t before = connectsSoFar();
  // With tries 30 s apart, a 30 s window holds exactly one, wherever in the cycle the 31 s steps
  // stopped.
  loop_.advance(30s);
  EXPECT_EQ(connectsSoFar(), before + 1);

  // A connection resets the delay.
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  EXPECT_EQ(feed_->reconnectionDelay(), LumoraSpeechRecognizer::kInitialReconnectionDelay);
  EXPECT_FALSE(feed_->hasReconnectionTimer());
}

TEST_F(LumoraSpeechRecognizerTest, StartConnectionIfNotConnected) {
  feed_->startConnectionIfNotConnected();
  EXPECT_EQ(sockets_.count(), 1u);
  EXPECT_EQ(events_.front(), "image_feed_not_connected_so_try_again");
  // The first attempt is made at once, but its retry timer is armed only two seconds later. That
  // timer then waits the initial one second, so the second socket appears at three seconds.
  EXPECT_FALSE(feed_->hasReconnectionTimer());
  loop_.advance(2s);
  EXPECT_TRUE(feed_->hasReconnectionTimer());
  loop_.advance(1s);
  EXPECT_EQ(sockets_.count(), 2u);

  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  printed_.clear();
  events_.clear();
  // Once connected, the call does nothing at all: no socket, no event and no printed line.
  feed_->startConnectionIfNotConnected();
  EXPECT_EQ(sockets_.count(), 2u);
  EXPECT_TRUE(printed_.empty());
  EXPECT_TRUE(events_.empty());
}

TEST_F(LumoraSpeechRecognizerTest, AnEndingCloseOrDisconnectDropsEveryPendingRetry) {
  // The connection is made by startConnectionIfNotConnected, which arms a
  // retry two seconds later; it then ends before or after that arming.
  static const struct {
    const char* name;
    runtime::Clock::Duration before;
    std::optional<std::uint16_t> code;  // none: disconnect()
  } cases[] = {
      {"1008 before arming", 500ms, 1008}, {"1008 after arming", 2500ms, 1008},
      {"1000 before arming", 500ms, 1000}, {"1000 after arming", 2500ms, 1000},
      {"disconnect before arming", 500ms, std::nullopt}, {"disconnect after arming", 2500ms, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh client for each case, so no timer or grown delay carries over. It has neither
    // credentials nor an event recorder, and sub_ does not listen to it.
    feed_ = std::make_unique<LumoraSpeechRecognizer>(
        loop_, sockets_.factory(),
        LumoraSpeechRecognizer::Environment{.feedURL = [this] { return url_; },
                                            .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {},
                                                           .print = [](std::string_view) {}}});
    feed_->startConnectionIfNotConnected();
    sockets_.latest()->deliver(WebSocketEvent::Connected{});
    // 500 ms falls within the two second wait before arming. 2500 ms falls after it, yet before a
    // timer armed at two seconds could fire at three.
    loop_.advance(c.before);
    if (c.code) {
      sockets_.latest()->deliver(WebSocketEvent::Disconnected{"bye", *c.code});
    } else {
      feed_->disconnect();
    }
    const std::size_t before = sockets_.count();
    EXPECT_FALSE(feed_->hasReconnectionTimer()) << c.name;
    // Far longer than the two second wait, the first delay and even the 30 s cap together, so a
    // retry left behind would show up as another socket.
    loop_.advance(60s);
    EXPECT_EQ(sockets_.count(), before) << c.name;
    EXPECT_FALSE(feed_->isConnected()) << c.name;
  }
}

TEST_F(LumoraSpeechRecognizerTest, ErrorsDisconnectAndWrites) {
  feed_->connect();
  auto socket = sockets_.latest();
  socket->deliver(WebSocketEvent::Connected{});
  socket->deliver(WebSocketEvent::Failed{websocket::WebSocketError{}});
  EXPECT_FALSE(feed_->isConnected());
  ASSERT_EQ(received_.size(), 2u);
  EXPECT_TRUE(received_[1].get<Event::Error>());
  // Unlike a close with code 1006, a failure is reported as Error and is not retried.
  EXPECT_FALSE(feed_->hasReconnectionTimer());

  auto prompt = LumoraPrompt::makeEmpty();
  prompt.prompt = "sea";
  // The failure cleared the connected flag but the client still holds the socket, so both writes
  // reach it: the update as text, the audio as binary.
  feed_->sendUpdate(3, prompt, FeedUserSettings{});
  feed_->sendAudio("pcm");
  loop_.runUntilIdle();
  ASSERT_EQ(socket->written.size(), 1u);
  EXPECT_NE(socket->written[0].find("\"update_session\""), std::string::npos);
  EXPECT_EQ(socket->writtenBinary, std::vector<std::string>{"pcm"});

  feed_->disconnect();
  EXPECT_EQ(socket->closes.back().first, 1000);
  // After disconnect there is no socket to write to, so the text is lost and not kept for a later
  // connection.
  feed_->sendText("dropped");
  loop_.runUntilIdle();
  EXPECT_EQ(socket->written.size(), 1u);
}

// The socket dropped by `disconnect` reports its close to no one: the
// client tells the end of the connection itself, once.
TEST_F(LumoraSpeechRecognizerTest, DisconnectTellsTheEndOfTheConnection) {
  static const struct {
    const char* name;
    bool opened;
  } cases[] = {{"open", true}, {"still opening", false}};
  for (const auto& c : cases) {
    feed_->connect();
    if (c.opened) sockets_.latest()->deliver(WebSocketEvent::Connected{});
    // Cleared after the optional Connected, so what remains comes from disconnect alone.
    received_.clear();
    feed_->disconnect();
    ASSERT_EQ(received_.size(), 1u) << c.name;
    EXPECT_TRUE(received_[0].get<Event::Disconnected>()) << c.name;
    EXPECT_FALSE(feed_->isConnected()) << c.name;
    feed_->disconnect();
    EXPECT_EQ(received_.size(), 1u) << c.name << ": a second disconnect";
  }
}

TEST_F(LumoraSpeechRecognizerTest, AnURLThatIsNoSocketMakesNoSocketAndDisconnectLeavesTheTimer) {
  url_ = "not a url";
  feed_->startConnectionIfNotConnected();
  EXPECT_EQ(sockets_.count(), 0u);
  loop_.advance(2s);
  ASSERT_TRUE(feed_->hasReconnectionTimer());
  // No socket was ever made, so there is no connection to end and the timer survives. With a
  // socket in hand, disconnect drops the pending retry.
  feed_->disconnect();
  EXPECT_TRUE(feed_->hasReconnectionTimer());
  // The address is read anew at each attempt, so the waiting timer picks up this one and makes the
  // first socket.
  url_ = "ws://127.0.0.1:1/ws/lumora/listen";
  loop_.advance(1s);
  EXPECT_EQ(sockets_.count(), 1u);
}

}  // namespace
}  // namespace zorb::imagegen

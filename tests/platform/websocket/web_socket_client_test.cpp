// The websocket client against byte-exact servers on loopback: messages both
// ways, fragments, pings, close codes, the size limit, invalid UTF-8, refused
// and odd upgrades, failures to reach a server at all, and reading that waits
// for a loop that lags behind.
#include "platform/websocket/web_socket_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/runtime/main_loop.h"
#include "raw_web_socket_server.h"
#include "tests/platform/runtime/run_until.h"

namespace zorb::websocket {
namespace {

using namespace std::chrono_literals;
using testing::RawConnection;
using testing::RawWebSocketServer;

class WebSocketClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<WebSocketClient> makeClient(std::string url, WebSocketClient::Options options = {},
                                              std::vector<std::pair<std::string, std::string>> headers = {}) {
    WebSocketRequest request{.url = std::move(url), .headers = std::move(headers)};
    return std::make_unique<WebSocketClient>(request, std::move(options), loop,
                                             [this](WebSocketEvent e) { events.push_back(std::move(e)); });
  }

  // Runs the loop until `done` holds (or a minute passes, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    return runtime::testing::runUntil(loop, done, timeout);
  }

  template <class T>
  const T* find() const {
    for (const auto& e : events) {
      if (auto* v = e.get<T>()) return v;
    }
    return nullptr;
  }
  template <class T>
  bool has() const {
    return find<T>() != nullptr;
  }
  const WebSocketError& failure() const { return *find<WebSocketEvent::Failed>()->error; }

  runtime::MainLoop loop;
  std::vector<WebSocketEvent> events;
};

TEST_F(WebSocketClientTest, TextAndBinaryMessagesTravelBothWaysWithTheRequestHeaders) {
  std::string echoed;
  RawWebSocketServer server([&](RawConnection& c) {
    c.readRequestHead();
    c.acceptUpgrade("X-Served-By: raw\r\n");
    auto frame = c.readFrame();
    if (!frame) return;
    echoed = frame->payload;
    c.sendFrame(0x1, "text back");
    c.sendFrame(0x2, std::string("\x00\xff", 2));
    auto close = c.readFrame();
    if (close) c.sendClose(RawConnection::closeCodeOf(*close), "");
  });
  auto client = makeClient(server.url("/ws?model=orda"), {}, {{"cookie", "sso=abc; sso-rw=abc"}});
  client->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Connected>(); }));
  client->write("hello");
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Binary>(); }));
  client->close(kCloseNormal, "bye");
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Disconnected>(); }));
  ASSERT_TRUE(server.waitForFinished(1));

  EXPECT_EQ(echoed, "hello");
  const auto* connected = find<WebSocketEvent::Connected>();
  EXPECT_NE(std::find(connected->headers.begin(), connected->headers.end(), std::pair<std::string, std::string>{"X-Served-By", "raw"}),
            connected->headers.end());
  EXPECT_EQ(find<WebSocketEvent::Text>()->text, "text back");
  EXPECT_EQ(find<WebSocketEvent::Binary>()->bytes, std::string("\x00\xff", 2));
  EXPECT_EQ(find<WebSocketEvent::Disconnected>()->code, kCloseNormal);
  const std::string head = server.requestHeads().at(0);
  EXPECT_NE(head.find("GET /ws?model=orda HTTP/1.1"), std::string::npos);
  EXPECT_NE(head.find("cookie: sso=abc; sso-rw=abc"), std::string::npos);
  EXPECT_EQ(head.find("permessage-deflate"), std::string::npos);
}

TEST_F(WebSocketClientTest, FragmentsJoinIntoOneMessageAndPingsAreAnsweredOnTheWay) {
  std::optional<RawConnection::Frame> pong;
  RawWebSocketServer server([&](RawConnection& c) {
    c.readRequestHead();
    c.acceptUpgrade();
    c.sendFrame(0x1, "hel", false);
    c.sendFrame(0x9, "are you there");
    c.sendFrame(0x0, "lo, wor", false);
    c.sendFrame(0x0, "ld", true);
    pong = c.readFrame();
    c.sendFrame(0xA, "late pong");
    c.readFrame();  // waits for the test's close
  });
  auto client = makeClient(server.url());
  client->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Text>() && has<WebSocketEvent::Pong>(); }));
  client->close();
  ASSERT_TRUE(server.waitForFinished(1));

  EXPECT_EQ(find<WebSocketEvent::Text>()->text, "hello, world");
  EXPECT_EQ(find<WebSocketEvent::Ping>()->payload, "are you there");
  EXPECT_EQ(find<WebSocketEvent::Pong>()->payload, "late pong");
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->opcode, 0xA);
  EXPECT_TRUE(pong->masked);
  EXPECT_EQ(pong->payload, "are you there");
}

TEST_F(WebSocketClientTest, ThePeersCloseCodeAndReasonAreReported) {
  static const struct {
    std::optional<std::uint16_t> code;
    std::string reason;
    std::uint16_t reported;
  } cases[] = {
      {kClosePolicyViolation, "servers at capacity", kClosePolicyViolation},
      {4001, "", 4001},
      {std::nullopt, "", kCloseNoStatus},
  };
  for (const auto& c : cases) {
    events.clear();
    RawWebSocketServer server([&](RawConnection& connection) {
      connection.readRequestHead();
      connection.acceptUpgrade();
      if (c.code) {
        connection.sendClose(*c.code, c.reason);
      } else {
        connection.sendFrame(0x8, "");
      }
      connection.readFrame();  // the client's answer
    });
    auto client = makeClient(server.url());
    client->connect();
    ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Disconnected>(); })) << c.reported;
    EXPECT_EQ(find<WebSocketEvent::Disconnected>()->code, c.reported);
    EXPECT_EQ(find<WebSocketEvent::Disconnected>()->reason, c.reason);
    EXPECT_FALSE(has<WebSocketEvent::Failed>());
    ASSERT_TRUE(server.waitForFinished(1));
  }
}

TEST_F(WebSocketClientTest, BrokenMessagesCloseTheConnectionWithTheirCode) {
  static const struct {
    const char* what;
    std::function<void(RawConnection&)> send;
    std::uint16_t code;
  } cases[] = {
      {"a message over 16 MiB", [](RawConnection& c) { c.sendFrame(0x2, std::string(16 * 1024 * 1024 + 1, 'x')); },
       kCloseMessageTooBig},
      {"text that is not UTF-8", [](RawConnection& c) { c.sendFrame(0x1, "caf\xc3"); }, kCloseInvalidPayload},
      {"a masked frame from the server", [](RawConnection& c) { c.writeRaw(std::string("\x81\x81\x01\x02\x03\x04\x60", 7)); },
       kCloseProtocolError},
      {"an unknown opcode", [](RawConnection& c) { c.sendFrame(0x3, "?"); }, kCloseProtocolError},
      {"a close frame of one byte", [](RawConnection& c) { c.sendFrame(0x8, "\x03"); }, kCloseProtocolError},
      {"a close frame with a reserved code", [](RawConnection& c) { c.sendClose(1005, ""); }, kCloseProtocolError},
      {"a fragmented ping", [](RawConnection& c) { c.sendFrame(0x9, "p", false); }, kCloseProtocolError},
  };
  for (const auto& c : cases) {
    events.clear();
    std::optional<std::uint16_t> sentCode;
    RawWebSocketServer server([&](RawConnection& connection) {
      connection.readRequestHead();
      connection.acceptUpgrade();
      c.send(connection);
      if (auto close = connection.readFrame(); close && close->opcode == 0x8) sentCode = RawConnection::closeCodeOf(*close);
    });
    auto client = makeClient(server.url());
    client->connect();
    ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Failed>() || has<WebSocketEvent::Disconnected>(); })) << c.what;
    ASSERT_TRUE(has<WebSocketEvent::Failed>()) << c.what;
    EXPECT_EQ(failure().kind, WebSocketError::Kind::protocol) << c.what;
    EXPECT_EQ(failure().closeCode, c.code) << c.what;
    EXPECT_FALSE(has<WebSocketEvent::Text>() || has<WebSocketEvent::Binary>()) << c.what;
    ASSERT_TRUE(server.waitForFinished(1));
    EXPECT_EQ(sentCode, c.code) << c.what;
  }
}

TEST_F(WebSocketClientTest, ARefusedUpgradeReportsItsStatusAndHeaders) {
  RawWebSocketServer server([](RawConnection& c) {
    c.readRequestHead();
    c.writeRaw("HTTP/1.1 429 Too Many Requests\r\nRetry-After: 30\r\nContent-Length: 2\r\n\r\n{}");
  });
  auto client = makeClient(server.url());
  client->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Failed>(); }));
  EXPECT_EQ(failure().kind, WebSocketError::Kind::upgrade);
  EXPECT_EQ(failure().httpStatus, 429);
  EXPECT_EQ(failure().headers, (std::vector<std::pair<std::string, std::string>>{{"Retry-After", "30"}, {"Content-Length", "2"}}));
  EXPECT_FALSE(has<WebSocketEvent::Connected>());
}

TEST_F(WebSocketClientTest, OddUpgradeRepliesAreInvalidDataOrALostConnection) {
  static const struct {
    const char* reply;
    WebSocketError::Kind kind;
  } cases[] = {
      {"SSH-2.0-OpenSSH_9.2\r\n", WebSocketError::Kind::upgrade},
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Accept: not-the-key\r\n\r\n",
       WebSocketError::Kind::upgrade},
      {"HTTP/1.1 200 OK\r\nContent-Le", WebSocketError::Kind::upgrade},
      {"", WebSocketError::Kind::network},
  };
  for (const auto& c : cases) {
    events.clear();
    RawWebSocketServer server([&](RawConnection& connection) {
      connection.readRequestHead();
      connection.writeRaw(c.reply);
    });
    auto client = makeClient(server.url());
    client->connect();
    ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Failed>(); })) << c.reply;
    EXPECT_EQ(failure().kind, c.kind) << c.reply;
    EXPECT_FALSE(failure().httpStatus.has_value()) << c.reply;
    ASSERT_TRUE(server.waitForFinished(1));
  }
}

TEST_F(WebSocketClientTest, UnreachableServersFailWithTheirNetworkKind) {
  static const struct {
    std::string url;
    WebSocketError::Kind kind;
    WebSocketError::NetworkKind networkKind;
  } cases[] = {
      {"ws://127.0.0.1:1/ws", WebSocketError::Kind::network, WebSocketError::NetworkKind::posix},
      {"ws://voice.host.invalid/ws", WebSocketError::Kind::network, WebSocketError::NetworkKind::dns},
      {"ftp://127.0.0.1/ws", WebSocketError::Kind::other, WebSocketError::NetworkKind::posix},
      {"ws://bad host/ws", WebSocketError::Kind::other, WebSocketError::NetworkKind::posix},
  };
  for (const auto& c : cases) {
    events.clear();
    auto client = makeClient(c.url);
    client->connect();
    ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Failed>(); })) << c.url;
    EXPECT_EQ(failure().kind, c.kind) << c.url;
    if (c.kind == WebSocketError::Kind::network) {
      EXPECT_EQ(failure().networkKind, c.networkKind) << c.url;
    }
  }
  // The refused connection names its POSIX code.
  events.clear();
  auto refused = makeClient("ws://127.0.0.1:1/ws");
  refused->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Failed>(); }));
  EXPECT_EQ(failure().code, ECONNREFUSED);
}

TEST_F(WebSocketClientTest, ASocketConnectsAgainAfterAFailureAndClosingWhileConnectingCancels) {
  int attempt = 0;
  RawWebSocketServer server([&](RawConnection& c) {
    c.readRequestHead();
    if (++attempt == 1) {
      c.writeRaw("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    c.acceptUpgrade();
    if (auto close = c.readFrame()) c.sendClose(RawConnection::closeCodeOf(*close), "");
  });
  auto client = makeClient(server.url());
  client->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Failed>(); }));
  EXPECT_EQ(failure().httpStatus, 503);
  client->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Connected>(); }));
  client->close();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Disconnected>(); }));
  ASSERT_TRUE(server.waitForFinished(2));

  // A server that takes the upgrade request and never answers keeps the
  // socket connecting for as long as the test needs.
  events.clear();
  std::atomic<bool> asked{false};
  RawWebSocketServer silentServer([&](RawConnection& c) {
    c.readRequestHead();
    asked = true;
    (void)c.readFrame();  // returns once the client has gone
  });
  auto silent = makeClient(silentServer.url());
  silent->connect();
  ASSERT_TRUE(runUntil([&] { return asked.load(); }));
  silent->close();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Cancelled>() || has<WebSocketEvent::Failed>(); }));
  EXPECT_TRUE(has<WebSocketEvent::Cancelled>());
  EXPECT_FALSE(has<WebSocketEvent::Connected>());
}

TEST_F(WebSocketClientTest, ADestroyedClientClosesWithNormalClosureAndReportsNothing) {
  std::optional<std::uint16_t> closeCode;
  RawWebSocketServer server([&](RawConnection& c) {
    c.readRequestHead();
    c.acceptUpgrade();
    c.sendFrame(0x1, "first");
    if (auto close = c.readFrame(); close && close->opcode == 0x8) {
      closeCode = RawConnection::closeCodeOf(*close);
      c.sendClose(*closeCode, "");
    }
  });
  auto client = makeClient(server.url());
  client->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Text>(); }));
  const std::size_t before = events.size();
  client.reset();
  ASSERT_TRUE(server.waitForFinished(1));
  EXPECT_EQ(closeCode, kCloseNormal);
  runUntil([] { return false; }, 300ms);  // nothing more arrives meanwhile
  EXPECT_EQ(events.size(), before);
}

// A server that sends far faster than the loop takes messages: reading
// pauses at the client's limit, so the messages wait in the sockets' buffers
// (the server's writes stall) rather than in the app, and once the loop
// takes them every one arrives, in order.
TEST_F(WebSocketClientTest, ReadingWaitsForTheLoopAndLosesNothing) {
  constexpr int kMessages = 200;
  constexpr std::size_t kSize = 256 * 1024;  // 50 MB in all, more than the sockets hold
  std::atomic<int> written{0};
  RawWebSocketServer server([&](RawConnection& c) {
    c.readRequestHead();
    c.acceptUpgrade();
    for (int i = 0; i < kMessages; ++i) {
      c.sendFrame(0x2, std::string(kSize, static_cast<char>(i)));
      ++written;
    }
    if (auto close = c.readFrame(); close && close->opcode == 0x8) c.sendClose(RawConnection::closeCodeOf(*close), "");
  });
  auto client = makeClient(server.url(), {.maxPendingBytes = 1024 * 1024});
  client->connect();
  ASSERT_TRUE(runUntil([&] { return has<WebSocketEvent::Connected>(); }));

  // The loop stands still meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + 500ms;
  while (written.load() < kMessages && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_LT(written.load(), kMessages) << "the client read on without the loop";
  EXPECT_LE(loop.pendingCount(), 8u) << "messages waiting for the loop";

  const auto received = [&] {
    return std::count_if(events.begin(), events.end(), [](const WebSocketEvent& e) { return e.get<WebSocketEvent::Binary>(); });
  };
  ASSERT_TRUE(runUntil([&] { return received() == kMessages; }, 20s));
  int index = 0;
  for (const auto& e : events) {
    const auto* binary = e.get<WebSocketEvent::Binary>();
    if (!binary) continue;
    ASSERT_EQ(binary->bytes, std::string(kSize, static_cast<char>(index))) << "message " << index;
    ++index;
  }
  client->close(kCloseNormal, "");
  EXPECT_TRUE(runUntil([&] { return has<WebSocketEvent::Disconnected>(); }));
}

}  // namespace
}  // namespace zorb::websocket

/*
 * Exercises the development web server over real loopback connections: plain GETs, the project's
 * own WebSocket client, and a hand-driven socket that writes raw frames. Each test builds its own
 * server, registers its routes, calls start() and only then reads the port or socket address. The
 * server's answers come back as whole strings, head and body together, which small helpers take
 * apart. WebSocket tests collect what arrives in a vector and wait for a condition on it before
 * checking contents and order.
 */
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/favicon_route.h"
#include "platform/runtime/main_loop.h"
#include "platform/websocket/web_socket_client.h"
#include "tests/platform/runtime/run_until.h"
#include "tests/tools/devbackend/loopback_get.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace zorb::devbackend {
namespace {

using testing::fetchTarget;

TEST(DevWebServerTest, KeepsTheNewestRequestsOnly) {
  DevWebServer web;
  ASSERT_TRUE(web.start());
  // Twenty more requests than the server keeps, so q=0 to q=19 must be dropped and q=20 becomes
  // the oldest one left.
  const std::size_t sent = DevWebServer::kKeptRequests + 20;
  for (std::size_t i = 0; i < sent; ++i) {
    // Each answer is in hand before the next request goes out, so the kept order must match i.
    ASSERT_NE(fetchTarget(web.port(), "/suggestions?q=" + std::to_string(i)).find("200 OK"), std::string::npos) << i;
  }
  const auto requests = web.requests();
  ASSERT_EQ(requests.size(), DevWebServer::kKeptRequests);
  EXPECT_EQ(requests.front().rawQuery, "q=20");
  EXPECT_EQ(requests.back().rawQuery, "q=" + std::to_string(sent - 1));
}

}  // namespace
}  // namespace zorb::devbackend

namespace zorb::devbackend {
namespace {

// The body of an answer (after its head).
std::string bodyOf(const std::string& answer) {
  // The head ends at the first blank line; the 4 skips its two CRLF pairs. An answer without one
  // yields an empty body.
  const auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Width and height from a PNG's header chunk.
std::pair<int, int> pngSize(const std::string& png) {
  // Reads four bytes as a big-endian number, so 00 00 00 40 gives 64. The casts to unsigned char
  // keep bytes of 0x80 and above from being sign-extended where char is signed.
  auto at = [&](std::size_t i) {
    return (static_cast<unsigned char>(png[i]) << 24) | (static_cast<unsigned char>(png[i + 1]) << 16) |
           (static_cast<unsigned char>(png[i + 2]) << 8) | static_cast<unsigned char>(png[i + 3]);
  };
  // at(20) reads up to index 23, hence the minimum of 24 bytes. {0, 0} stands for anything that is
  // not a PNG, and matches no size expected here.
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  // The 8-byte signature, 4-byte chunk length and 4-byte chunk type put the width at offset 16 and
  // the height at 20.
  return {static_cast<int>(at(16)), static_cast<int>(at(20))};
}

// A peer that writes a burst of messages and closes at once: every message
// arrives, in order, before the close.
TEST(DevWebServerTest, AWebSocketPeerDeliversEveryMessageSentBeforeItCloses) {
  constexpr int kMessages = 300;
  DevWebServer web;
  web.routeWebSocket("/burst", [](const DevWebServer::Request&) {
    DevWebServer::WebSocketAnswer answer;
    // The whole burst and the close are issued inside accept, before the handlers are even
    // returned, so queued messages must survive a close that follows immediately.
    answer.accept = [](std::shared_ptr<websocket::WebSocketPeer> peer) {
      for (int i = 0; i < kMessages; ++i) peer->sendText("message " + std::to_string(i));
      // More than 65535 bytes, so as a single frame it needs the longest WebSocket length form,
      // which the short texts don't reach.
      peer->sendBinary(std::string(70000, 'b'));
      peer->close(1000, "done");
      return websocket::WebSocketPeer::Handlers{};
    };
    return answer;
  });
  ASSERT_TRUE(web.start());
  runtime::MainLoop loop;
  std::vector<websocket::WebSocketEvent> events;
  websocket::WebSocketClient client({.url = web.webSocketURL("/burst")}, {}, loop,
                                    [&](websocket::WebSocketEvent e) { events.push_back(std::move(e)); });
  client.connect();
  // Waits for the disconnect to be the last event. The empty() test must come first, as back() on
  // an empty vector is undefined.
  ASSERT_TRUE(runtime::testing::runUntil(
      loop, [&] { return !events.empty() && events.back().get<websocket::WebSocketEvent::Disconnected>(); }));
  std::vector<std::string> texts;
  std::size_t binary = 0;
  for (const auto& e : events) {
    if (auto* t = e.get<websocket::WebSocketEvent::Text>()) texts.push_back(t->text);
    if (auto* b = e.get<websocket::WebSocketEvent::Binary>()) binary = b->bytes.size();
  }
  // An assertion rather than an expectation, because the loop below indexes texts up to kMessages
  // - 1.
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kMessages));
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)], "message " + std::to_string(i));
  EXPECT_EQ(binary, 70000u);
  // Not null: the wait above ended only once the last event was a Disconnected.
  const auto* closed = events.back().get<websocket::WebSocketEvent::Disconnected>();
  EXPECT_EQ(closed->code, 1000);
  EXPECT_EQ(closed->reason, "done");
}

TEST(FaviconRouteTest, EachSiteGetsItsOwnIconAndBadAddressesAreRefused) {
  DevWebServer web;
  serveFavicons(web);
  ASSERT_TRUE(web.start());
  // The url parameter comes last so that each case can append its own escaped address, and a size
  // after it if wanted.
  const std::string prefix = "/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url=";
  const std::string a = fetchTarget(web.port(), prefix + "https%3A%2F%2Fexample.com%2Fguide%3Fa%3D1%26b%3D2&size=64");
  ASSERT_NE(a.find("200 OK"), std::string::npos) << a.substr(0, 200);
  EXPECT_NE(a.find("image/png"), std::string::npos);
  EXPECT_EQ(pngSize(bodyOf(a)), std::make_pair(64, 64));
  // Scheme, letter case of the host and path all differ from the first request, yet the icon bytes
  // must be identical.
  const std::string again = fetchTarget(web.port(), prefix + "http%3A%2F%2FEXAMPLE.com%2Fother&size=64");
  EXPECT_EQ(bodyOf(again), bodyOf(a)) << "one site, one icon";
  const std::string other = fetchTarget(web.port(), prefix + "https%3A%2F%2Fexample.org%2F&size=64");
  EXPECT_NE(bodyOf(other), bodyOf(a));
  // With no size parameter the icon is 32 by 32.
  EXPECT_EQ(pngSize(bodyOf(fetchTarget(web.port(), prefix + "https%3A%2F%2Fexample.org"))), std::make_pair(32, 32));

  // In turn: no url at all, a script scheme, a web address with no host, a file address, and a
  // host with a user name before it.
  for (const std::string& bad : {std::string("/faviconV2?client=SOCIAL"), prefix + "javascript%3Aalert(1)",
                                prefix + "https%3A%2F%2F", prefix + "file%3A%2F%2F%2Fetc%2Fpasswd",
                                prefix + "https%3A%2F%2Fuser%40host.example%2F"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(fetchTarget(web.port(), bad).find("400 "), std::string::npos);
  }
}

}  // namespace
}  // namespace zorb::devbackend

namespace zorb::devbackend {
namespace {

// A client's text frame: FIN set and masked, as a client's must be.
std::string maskedTextFrame(const std::string& payload) {
  // Any four bytes would do, since the key travels in the frame and the receiver undoes the XOR
  // with it.
  const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
  std::string frame(1, static_cast<char>(0x81));
  // Lengths below 126 fit in the second byte; longer ones put 126 there and the length in two
  // big-endian bytes, so 300 becomes 01 2C. Payloads must stay below 65536 bytes.
  if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xff);
  }
  frame.append(reinterpret_cast<const char*>(mask), 4);
  // The key repeats every four bytes: the 'o' of "one" is 0x6F, and XOR with 0x12 sends 0x7D.
  for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
  return frame;
}

// A client writes several text frames in one write, after the upgrade reply
// or along with the upgrade request itself: the peer hears every one, in
// order.
TEST(DevWebServerTest, AWebSocketPeerHearsEveryFrameOfOneWrite) {
  DevWebServer web;
  std::mutex mutex;
  std::condition_variable heard;
  std::vector<std::string> texts;
  web.routeWebSocket("/collect", [&](const DevWebServer::Request&) {
    DevWebServer::WebSocketAnswer answer;
    answer.accept = [&](std::shared_ptr<websocket::WebSocketPeer>) {
      websocket::WebSocketPeer::Handlers handlers;
      handlers.onText = [&](std::string text) {
        // Guards texts, which the test body also reads and clears.
        std::lock_guard lock(mutex);
        texts.push_back(std::move(text));
        heard.notify_all();
      };
      return handlers;
    };
    return answer;
  });
  ASSERT_TRUE(web.start());
  // The 300-byte text puts a frame with the longer length form between short ones, so a misread
  // length would spoil "four" as well.
  const std::vector<std::string> sent = {"one", "two", std::string(300, 'x'), "four"};
  std::string frames;
  for (const auto& text : sent) frames += maskedTextFrame(text);
  const std::string request = "GET /collect HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // In the second round the frames follow the request's blank line directly, so bytes the server
  // reads past the request head must still reach the peer.
  for (const bool withRequest : {false, true}) {
    SCOPED_TRACE(withRequest ? "with the request" : "after the reply");
    {
      // Both rounds share one route and one vector, so the first round's texts have to go.
      std::lock_guard lock(mutex);
      texts.clear();
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(web.port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string first = withRequest ? request + frames : request;
    ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::string reply;
    // Reading one byte at a time stops exactly at the blank line and leaves anything after it in
    // the socket.
    char c = 0;
    while (reply.find("\r\n\r\n") == std::string::npos && ::read(fd, &c, 1) == 1) reply += c;
    EXPECT_EQ(reply.rfind("HTTP/1.1 101", 0), 0u) << reply;
    if (!withRequest) {
      ASSERT_EQ(::write(fd, frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
    }
    std::unique_lock lock(mutex);
    // The condition is tested before sleeping, so frames heard before this point are not missed.
    // After five seconds the wait gives up and the comparison shows what did arrive.
    heard.wait_for(lock, std::chrono::seconds(5), [&] { return texts.size() >= sent.size(); });
    EXPECT_EQ(texts, sent);
    lock.unlock();
    ::close(fd);
  }
}

}  // namespace
}  // namespace zorb::devbackend

// The upgrade reply parser: complete, incomplete and invalid replies, fed at once or byte by byte.
#include "platform/websocket/upgrade_reply_parser.h"

#include <gtest/gtest.h>

namespace zorb::websocket {
namespace {

using State = UpgradeReplyParser::State;

TEST(UpgradeReplyParser, ReadsStatusAndHeadersWhetherFedAtOnceOrByteByByte) {
  const std::string reply =
      "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 30\r\nX-Limit:  6 \r\nContent-Length: 5\r\n\r\nslow!";
  for (bool byteByByte : {false, true}) {
    UpgradeReplyParser parser;
    State state = State::incomplete;
    if (byteByByte) {
      for (char c : reply) state = parser.feed(std::string_view(&c, 1));
    } else {
      state = parser.feed(reply);
    }
    EXPECT_EQ(state, State::complete);
    EXPECT_EQ(parser.status(), 429);
    EXPECT_EQ(parser.headers(), (std::vector<std::pair<std::string, std::string>>{
                                    {"Retry-After", "30"}, {"X-Limit", "6 "}, {"Content-Length", "5"}}));
    EXPECT_EQ(parser.received(), reply);
  }
}

TEST(UpgradeReplyParser, ASwitchingReplyKeepsTheBytesThatFollowItsHead) {
  UpgradeReplyParser parser;
  const std::string head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n";
  EXPECT_EQ(parser.feed(head + "\x81\x02hi"), State::complete);
  EXPECT_EQ(parser.status(), 101);
  EXPECT_EQ(parser.received(), head + "\x81\x02hi");
}

TEST(UpgradeReplyParser, RepliesThatAreNotHttpOrEndEarlyAreInvalid) {
  static const struct {
    std::string bytes;
    bool finish;
  } cases[] = {
      {"SSH-2.0-OpenSSH_9.2\r\n", false},
      {"HTTP/1.1 abc OK\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nBad Header\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nContent-Le", true},
      {"", true},
      {"HTTP/1.1 200 OK\r\nX: " + std::string(70 * 1024, 'a'), false},
  };
  for (const auto& c : cases) {
    UpgradeReplyParser parser;
    State state = parser.feed(c.bytes);
    if (c.finish) state = parser.finish();
    EXPECT_EQ(state, State::invalid) << c.bytes.substr(0, 40);
    EXPECT_FALSE(parser.failure().empty());
    // Bytes after the verdict change nothing.
    EXPECT_EQ(parser.feed("HTTP/1.1 101 OK\r\n\r\n"), State::invalid);
  }
}

}  // namespace
}  // namespace zorb::websocket

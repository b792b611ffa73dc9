// UpgradeReplyParser: reads the server's answer to a websocket upgrade
// request with llhttp, so that a refusal reports its status and headers and a
// reply that is not HTTP is told apart from one that is.
//
// Bytes are fed as they arrive. Parsing stops at the end of the reply's head
// (status line and headers); the body of a refusal and the frames that may
// follow a 101 are not parsed, but every byte fed stays in `received()` so the
// websocket layer can read on from the start. A head over 64 KiB, a reply
// that is not HTTP/1.x, or a connection that ends before the head is complete
// is invalid, with a short reason.
//
// Single-threaded value.
//
//   UpgradeReplyParser reply;
//   if (reply.feed(bytes) == UpgradeReplyParser::State::complete && reply.status() != 101) refuse(reply.headers());
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorb::websocket {

class UpgradeReplyParser {
 public:
  enum class State { incomplete, complete, invalid };

  static constexpr std::size_t kMaxHeadSize = 64 * 1024;

  UpgradeReplyParser();
  ~UpgradeReplyParser();
  UpgradeReplyParser(const UpgradeReplyParser&) = delete;
  UpgradeReplyParser& operator=(const UpgradeReplyParser&) = delete;

  // Parses more of the reply; the state after these bytes. Once complete or
  // invalid, later bytes are only kept.
  State feed(std::string_view bytes);
  // The connection ended: an incomplete head becomes invalid.
  State finish();

  State state() const { return state_; }
  // The HTTP status, once complete.
  int status() const { return status_; }
  // Header fields in arrival order, names as sent.
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  // Why the reply is invalid.
  const std::string& failure() const { return failure_; }
  // Every byte fed so far.
  const std::string& received() const { return received_; }

  struct Parser;

 private:
  std::unique_ptr<Parser> parser_;
  State state_ = State::incomplete;
  int status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string failure_;
  std::string received_;
  // Header being read: llhttp may hand a name or value over in pieces.
  std::string field_;
  std::string value_;
  bool inValue_ = false;

  friend struct ParserCallbacks;
};

}  // namespace zorb::websocket

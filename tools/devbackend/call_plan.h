// What the development backend does for one call: the response headers, the
// messages to send (already serialized) at a pace, then the final status and
// trailers; plus an optional fault that changes how the call ends.
//
// Faults are written as text, in the "x-devbackend-fault" request header or as
// "[fault:<text>]" in a chat prompt:
//   status:<code>:<message>   end with that status after the first `after`
//                             messages (default 2)
//   trailers-only:<code>:<message>  answer with the status alone: no headers,
//                             no messages
//   stall                     send the first `after` messages, then nothing
//                             until the caller gives up
//   garbage                   after the first `after` messages send one that
//                             does not decode, then end normally
//   drop                      send the first `after` messages, then end the
//                             call with status unavailable ("stream dropped"),
//                             as a lost connection does; a chat answer goes on
//                             in flight on the server, for a reconnect to pick up
//   empty                     send the first `after` messages with every field
//                             left out (empty bytes), then end with ok: a
//                             server that answers without saying anything
// An optional "@<n>" suffix sets `after` ("stall@0", "status:14:busy@1").
//
// Plain values; any thread.
#pragma once

#include <grpcpp/support/status.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorb::devbackend {

struct Fault {
  enum class Kind { status, trailersOnly, stall, garbage, drop, empty };
  Kind kind = Kind::status;
  grpc::StatusCode code = grpc::StatusCode::UNKNOWN;
  std::string message;
  std::size_t after = 2;
};

// Nothing when the text names no fault.
std::optional<Fault> parseFault(std::string_view text);

// The text of the first "[fault:...]" in a prompt (or "[<kind>:...]", a
// fault meant for another call than the one the prompt is sent with), if any.
std::optional<std::string> faultTextInPrompt(std::string_view prompt, std::string_view kind = "fault");

// Bytes that no protocol-buffer message decodes: a field claiming more bytes
// than follow.
std::string undecodableBytes();

struct CallPlan {
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  Pairs headers;
  std::vector<std::string> messages;
  // Pause before each message after the first.
  std::chrono::milliseconds interval{0};
  grpc::Status status = grpc::Status::OK;
  Pairs trailers;
  std::optional<Fault> fault;
  // Runs once as the call ends, before its status is sent, with how many
  // messages went out and whether the plan ran to its end (not cancelled,
  // stopped or stalled).
  std::function<void(std::size_t sent, bool completed)> onEnd;
  // Asked before the first message, again every 10 ms while it says true:
  // the answer waits (a call held until a test lets it go).
  std::function<bool()> held;
  // Asked before each message; true ends the call early with status ok (an
  // answer stopped by the user).
  std::function<bool()> shouldStop;

  static CallPlan failure(grpc::StatusCode code, std::string message) {
    CallPlan p;
    p.status = grpc::Status(code, std::move(message));
    return p;
  }
  template <class Message>
  static CallPlan reply(const Message& m) {
    CallPlan p;
    p.messages.push_back(m.SerializeAsString());
    return p;
  }
};

}  // namespace zorb::devbackend

/*
 * Builds a call's interceptor list and walks a request along it by continuation: each handler
 * receives a `Next` that re-enters `stepRequest` at the following index, until the end of the list
 * hands the request to `done`. The continuations share the list, so it can outlive the chain. The
 * framing functions are independent of the chain.
 */
#include "platform/rpc/interceptor_chain.h"

namespace zorb::rpc {

InterceptorChain::InterceptorChain(const std::vector<InterceptorFactory>& factories,
                                   bool forStreams) {
  auto list = std::make_shared<List>();
  for (const auto& factory : factories) {
    auto it = factory ? factory() : nullptr;
    // Null entries never reach the list, so `stepRequest` can dereference each one unchecked.
    if (!it) continue;
    if (forStreams ? it->interceptsStreams() : it->interceptsUnary()) list->push_back(std::move(it));
  }
  list_ = std::move(list);
}

void InterceptorChain::runRequest(RequestHandler handler, OutgoingRequest request,
                                  std::function<void(RequestOutcome)> done,
                                  std::function<void()> dropped) const {
  stepRequest(list_, handler, 0, std::move(request), std::move(done), std::move(dropped));
}

void InterceptorChain::stepRequest(std::shared_ptr<const List> list, RequestHandler handler,
                                   std::size_t i, OutgoingRequest request,
                                   std::function<void(RequestOutcome)> done,
                                   std::function<void()> dropped) {
  if (i == list->size()) {
    done(std::move(request));
    return;
  }
  Interceptor& it = *(*list)[i];
  // Running the continuation moves its captures out, so they serve one call only.
  Next<RequestOutcome> next(
      [list, handler, i, done, dropped](RequestOutcome outcome) mutable {
        if (auto* r = std::get_if<OutgoingRequest>(&outcome)) {
          stepRequest(std::move(list), handler, i + 1, std::move(*r), std::move(done),
                      std::move(dropped));
        } else {
          done(std::move(outcome));
        }
      },
      dropped);
  (it.*handler)(std::move(request), std::move(next));
}

std::string frameMessage(const std::string& message) {
  std::string frame;
  frame.reserve(message.size() + 5);
  const auto n = static_cast<std::uint32_t>(message.size());
  frame.push_back('\0');
  // A 300-byte message gives the length bytes 0, 0, 1, 44.
  frame.push_back(static_cast<char>((n >> 24) & 0xff));
  frame.push_back(static_cast<char>((n >> 16) & 0xff));
  frame.push_back(static_cast<char>((n >> 8) & 0xff));
  frame.push_back(static_cast<char>(n & 0xff));
  frame += message;
  return frame;
}

std::optional<std::string> unframeMessage(const std::string& frame) {
  if (frame.size() < 5 || frame[0] != '\0') return std::nullopt;
  // Without the unsigned char step, a byte of 0x80 or more could sign-extend and corrupt the
  // length.
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(frame[i])); };
  const std::uint32_t n = (byte(1) << 24) | (byte(2) << 16) | (byte(3) << 8) | byte(4);
  // Trailing bytes are refused as well as truncation; a bare 5-byte frame of length 0 yields an
  // empty string.
  if (frame.size() - 5 != n) return std::nullopt;
  return frame.substr(5);
}

}  // namespace zorb::rpc

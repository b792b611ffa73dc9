#include "tools/devbackend/call_plan.h"

#include <charconv>

namespace zorb::devbackend {

namespace {

std::optional<int> number(std::string_view text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<Fault> parseFault(std::string_view text) {
  Fault fault;
  if (auto at = text.rfind('@'); at != std::string_view::npos) {
    auto n = number(text.substr(at + 1));
    if (!n || *n < 0) return std::nullopt;
    fault.after = static_cast<std::size_t>(*n);
    text = text.substr(0, at);
  }
  auto colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string_view rest = colon == std::string_view::npos ? "" : text.substr(colon + 1);
  if (kind == "stall") {
    fault.kind = Fault::Kind::stall;
    return fault;
  }
  if (kind == "garbage") {
    fault.kind = Fault::Kind::garbage;
    return fault;
  }
  if (kind == "empty") {
    fault.kind = Fault::Kind::empty;
    return fault;
  }
  if (kind == "drop") {
    fault.kind = Fault::Kind::drop;
    fault.code = grpc::StatusCode::UNAVAILABLE;
    fault.message = "stream dropped";
    return fault;
  }
  if (kind != "status" && kind != "trailers-only") return std::nullopt;
  fault.kind = kind == "status" ? Fault::Kind::status : Fault::Kind::trailersOnly;
  auto codeEnd = rest.find(':');
  auto code = number(rest.substr(0, codeEnd));
  if (!code || *code < 1 || *code > 16) return std::nullopt;
  fault.code = static_cast<grpc::StatusCode>(*code);
  if (codeEnd != std::string_view::npos) fault.message = std::string(rest.substr(codeEnd + 1));
  return fault;
}

std::optional<std::string> faultTextInPrompt(std::string_view prompt, std::string_view kind) {
  const std::string opening = "[" + std::string(kind) + ":";
  const auto start = prompt.find(opening);
  if (start == std::string_view::npos) return std::nullopt;
  const auto end = prompt.find(']', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(prompt.substr(start + opening.size(), end - start - opening.size()));
}

std::string undecodableBytes() { return std::string("\x0a\x7f\x01", 3); }

}  // namespace zorb::devbackend

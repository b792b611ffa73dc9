/*
 * Reads ports and base addresses from text without reporting errors: a bad port becomes 443, and a
 * host keeps what follows its scheme.
 */
#include "platform/rpc/grpc_client_config.h"

#include <charconv>

namespace zorb::rpc {

int portFromText(std::string_view text) {
  int port = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first non-digit: "80a" parses as 80 but leaves `end` short of the
  // text, so it gives 443.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || port < 0 ||
      port > 65535) {
    return 443;
  }
  return port;
}

HostAddress parseHost(std::string_view host) {
  HostAddress out;
  if (host.starts_with("https://")) {
    host.remove_prefix(8);
  } else if (host.starts_with("http://")) {
    host.remove_prefix(7);
    out.tls = false;
  }
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  out.name = std::string(host);
  return out;
}

}  // namespace zorb::rpc

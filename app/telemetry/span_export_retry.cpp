/*
 * Judges by the status alone whether a failed upload may be repeated; an unreadable status counts
 * as retryable.
 */
#include "app/telemetry/span_export_retry.h"

#include <charconv>
#include <cstdint>

namespace zorb::telemetry {

bool isRetryableGrpcStatus(int code) { return code != 3 && code != 6; }

bool isRetryableHttpStatusText(std::optional<std::string_view> statusText) {
  if (!statusText) return true;
  std::string_view text = *statusText;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return true;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return true;  // not an integer
  // A negative number lies below 400, so "-404" is retryable while "+404" is not.
  return negative || value < 400 || value > 499;
}

}  // namespace zorb::telemetry

/*
 * Builds, describes and compares errors, and aborts with a line on stderr when a Result is asked
 * for the side it does not hold.
 */
#include "platform/runtime/result.h"

#include <cstdio>
#include <cstdlib>

namespace zorb {

Error::Error(std::string domain, std::string message, int code)
    : rep_(std::make_shared<const Rep>(Rep{std::move(domain), std::move(message), code})) {}

Error Error::cancelled(std::string message) {
  return Error(std::string(kCancelledDomain), std::move(message));
}

std::string Error::describe() const {
  std::string text = rep_->domain;
  // Code 0 counts as none: domain "io" with code 5 gives "io(5)", with code 0 and message "late"
  // "io: late".
  if (rep_->code != 0) text += "(" + std::to_string(rep_->code) + ")";
  if (!rep_->message.empty()) text += ": " + rep_->message;
  return text;
}

bool operator==(const Error& a, const Error& b) noexcept {
  // Copies share one block and match by pointer; errors built separately compare by content.
  return a.rep_ == b.rep_ || (a.rep_->code == b.rep_->code && a.rep_->domain == b.rep_->domain &&
                              a.rep_->message == b.rep_->message);
}

namespace detail {

void badResultAccess(const Error& error) { badResultAccess(error.describe()); }

void badResultAccess(std::string_view description) {
  // A string_view need not end in a null, so its length goes in as the precision.
  std::fprintf(stderr, "value() of a failed Result: %.*s\n", static_cast<int>(description.size()), description.data());
  std::abort();
}

void badErrorAccess() {
  std::fprintf(stderr, "error() of a successful Result\n");
  std::abort();
}

}  // namespace detail
}  // namespace zorb

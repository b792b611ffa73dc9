/*
 * Reports a failed check macro as one stderr line, then ends the process.
 */
#include "platform/runtime/check.h"

#include <cstdio>
#include <cstdlib>

namespace zorb::runtime::detail {

void dcheckFailed(const char* file, int line, const char* condition, const char* message) noexcept {
  if (message != nullptr) {
    std::fprintf(stderr, "%s:%d: check failed: %s: %s\n", file, line, condition, message);
  } else {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  }
  // Must come before abort(), which need not flush open streams and could lose the line.
  std::fflush(stderr);
  std::abort();
}

}  // namespace zorb::runtime::detail

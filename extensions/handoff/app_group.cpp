/*
 * Picks the folder from the environment on every call, falling back to a path under the given
 * home.
 */
#include "extensions/handoff/app_group.h"

#include <cstdlib>
#include <string>

namespace zorb::handoff {

std::filesystem::path appGroupRoot(const std::filesystem::path& home) {
  const char* value = std::getenv(std::string(kAppGroupVariable).c_str());
  if (value != nullptr && *value != '\0') return value;
  return home / "AppGroup";
}

}  // namespace zorb::handoff

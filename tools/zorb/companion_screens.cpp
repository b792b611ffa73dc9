#include "tools/zorb/companion_screens.h"

#include <cstdlib>

namespace zorb::tools {

namespace {

std::filesystem::path fromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path(fallback);
}

}  // namespace

companions::PuppetEngine builtPuppetEngine() {
  return {.plugin = fromEnvironment("ZORB_COMPANION_ENGINE", ZORB_COMPANION_ENGINE_DEFAULT_PATH),
          .resources = fromEnvironment("ZORB_COMPANION_RESOURCES", ZORB_COMPANION_RESOURCES_DIR)};
}

ui::Node companionPuppetScreen() { return companions::companionPuppetGalleryScreen(builtPuppetEngine()); }

}  // namespace zorb::tools

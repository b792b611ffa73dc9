/*
 * Builds a config reader that keeps a reference to the caller's string, so each call parses
 * whatever text it holds then.
 */
#include "app/voice/screen/voice_screen_fixture.h"

#include "platform/foundation/json_document.h"

namespace zorb::voice::testing {

std::function<std::optional<foundation::Json>()> voiceModeConfigReader(const std::optional<std::string>& text) {
  return [&text]() -> std::optional<foundation::Json> {
    if (!text) return std::nullopt;
    return foundation::Json::parse(*text, nullptr, false);
  };
}

}  // namespace zorb::voice::testing

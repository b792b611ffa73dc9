// CustomVoicePersonalities: the user's own voice personalities, one list
// stored whole under "customVoicePersonalities2" in the settings store (a
// JSON array of the records' text form), read and written whole.
//
// A stored value that does not read as a list is never dropped: it is
// reported through the log, read as an empty list, and copied to
// "customVoicePersonalities2.unreadable" before the first write replaces
// it.
//
// Threading: lives on the main loop. Ownership: borrows the store.
//
//   CustomVoicePersonalities list(defaults, log);
//   auto all = list.load();
//   all.push_back(personality);
//   list.save(all);
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/telemetry/log_level.h"

namespace zorb::foundation {
class UserDefaults;
}  // namespace zorb::foundation

namespace zorb::voice {

class CustomVoicePersonalities {
 public:
  static constexpr const char* kKey = "customVoicePersonalities2";
  static constexpr const char* kUnreadableKey = "customVoicePersonalities2.unreadable";
  using Log = std::function<void(std::string_view line, telemetry::LogLevel level)>;

  CustomVoicePersonalities(foundation::UserDefaults& defaults, Log log);

  std::vector<models::VoicePersonality> load() const;
  void save(const std::vector<models::VoicePersonality>& personalities);

 private:
  foundation::UserDefaults& defaults_;
  Log log_;
};

}  // namespace zorb::voice

// The video modes menu of the make-video control: which entries it lists
// (the configured modes, "Speech" behind its gate, then "Custom"), and what
// choosing one does, including the age checks behind mature modes and the
// custom prompt.
//
// Mature modes are left out for user-uploaded items, for shared images, when
// the mature-mode gate is off, and when kids mode is on or NSFW content is
// off (whatever is known of the age); with a known birth year they are also
// left out under 18. With an unknown birth year a mature mode is listed but
// choosing it asks for the birth year first (18+), and is chosen only for
// an entered age of 18 or more; after a failure the owner rebuilds the menu
// so the new birth year applies. "Custom" with its gate on and an unknown
// birth year runs the minimum-age check first.
//
// Lives on the main loop. Deferred checks wait 0.2 s on `timeline` (the menu
// closes meanwhile) and hold the chooser weakly.
//
//   auto entries = videoModeEntries(modes, item, facts);
//   VideoModeChooser chooser(timeline, checks, onSelected, rebuild);
//   chooser.choose(entries[0], facts);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/imagegen/lumora_image.h"
#include "app/models/lumora_tab_video_config.h"
#include "app/session/show_age_verification_options.h"
#include "platform/ui/views/timeline.h"

namespace zorb::imagegen {

inline constexpr std::string_view kCustomVideoPromptMode = "custom_video_prompt";
inline constexpr std::string_view kCustomVideoPromptSpeechMode = "custom_video_prompt_speech";
inline constexpr std::string_view kVideoSpeechGate = "ios_enable_video_speech";
inline constexpr std::string_view kMatureModeGate = "ios_image_tab_enable_mature_mode";
inline constexpr std::string_view kCustomModeAgeVerificationGate = "ios_lumora_custom_mode_age_verification_enabled";

// What the menu knows of the gates and the user when it is built or chosen
// from. `user` is absent when there is no user manager.
struct VideoModeFacts {
  struct User {
    std::optional<int> birthYear;
    bool enableKidsMode = false;
    bool enableNSFW = true;
  };
  std::function<bool(std::string_view gate)> checkGate;
  std::optional<User> user;
  int currentYear = 2026;

  bool birthYearKnown() const { return user && user->birthYear; }
};

struct VideoModeEntry {
  enum class Kind { mode, speech, custom };
  Kind kind = Kind::mode;
  std::string title;
  std::string modeName;
  bool mature = false;
  bool operator==(const VideoModeEntry&) const = default;
};

// The modes of the "media_gen_video_config" value; empty when it is not an
// object or does not decode (after a line to `log`).
std::vector<models::LumoraTabVideoConfig::AvailableMode> videoModesFromConfig(const foundation::Json& value,
                                                                              const models::ModelLogger& log);

std::vector<VideoModeEntry> videoModeEntries(const std::vector<models::LumoraTabVideoConfig::AvailableMode>& modes,
                                             const LumoraImage& item, const VideoModeFacts& facts);

// The options of the minimum-age check behind "Custom".
session::ShowAgeVerificationOptions customModeAgeVerificationOptions();

// The app's age checks, as the chooser uses them.
struct VideoModeAgeChecks {
  // Marks the image tab as the surface that started the check.
  std::function<void()> markImageTabSource;
  // Asks for a birth year of 18 or more; `verified` learns the outcome.
  std::function<void(std::function<void(bool verified)>)> waitForAdult;
  // Runs `passed` once the user meets `options` (at once when already met).
  std::function<void(const session::ShowAgeVerificationOptions&, std::function<void()> passed)> withAgeVerification;
};

class VideoModeChooser : public std::enable_shared_from_this<VideoModeChooser> {
 public:
  static constexpr double kCheckDelay = 0.2;

  VideoModeChooser(ui::Timeline& timeline, VideoModeAgeChecks checks, std::function<void(std::string)> onModeSelected,
                   std::function<void()> rebuildMenu);

  void choose(const VideoModeEntry& entry, const VideoModeFacts& facts);

 private:
  void deferredAdultCheck(std::string modeName);
  void deferredMinimumAgeCheck(std::string modeName);

  ui::Timeline& timeline_;
  VideoModeAgeChecks checks_;
  std::function<void(std::string)> onModeSelected_;
  std::function<void()> rebuildMenu_;
};

}  // namespace zorb::imagegen

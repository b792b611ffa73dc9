/*
 * Builds the entries of the video mode menu and carries out the user's pick. The configured modes
 * are filtered against the image and the user's facts, then the built-in entries are added. A pick
 * reaches onModeSelected_ either directly or after an age check that starts a short delay later on
 * the timeline. The filter and the pick work as a pair: an unknown birth year does not keep a
 * mature mode off the list, but choosing it then leads to the check.
 */
#include "app/imagegen/library/video_mode_menu.h"

#include <nlohmann/json.hpp>

#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

using AvailableMode = models::LumoraTabVideoConfig::AvailableMode;

// A config that cannot be read gives an empty list, which leaves the menu with its built-in
// entries only.
std::vector<AvailableMode> videoModesFromConfig(const foundation::Json& value, const models::ModelLogger& log) {
  auto config = models::LumoraTabVideoConfig::fromDynamicConfig(value, log);
  return config ? config->mediaGenVideoPromptAvailableModes : std::vector<AvailableMode>{};
}

namespace {

// Each test can only rule the mode out, and the image is judged before the gate and the user. An
// image without a URL skips the path test.
bool listsMatureMode(const LumoraImage& item, const VideoModeFacts& facts) {
  if (item.isUserUploaded()) return false;
  if (item.imageURL && item.imageURL->find("lumora/share-images") != std::string::npos) return false;
  if (!facts.checkGate(kMatureModeGate)) return false;
  if (!facts.user) return true;
  // Kids mode and the NSFW setting apply whatever is known of the age.
  if (facts.user->enableKidsMode || !facts.user->enableNSFW) return false;
  // Only years are compared: with a current year of 2030, a birth year of 2012 gives 18 and
  // passes, while 2013 gives 17 and does not. An unknown year passes here and is dealt with in
  // choose.
  if (facts.user->birthYear && facts.currentYear - *facts.user->birthYear < 18) return false;
  return true;
}

}  // namespace

// Keeps the order of the config, then adds speech if its gate is on, and custom last. Custom is
// added unconditionally, so the result is never empty.
std::vector<VideoModeEntry> videoModeEntries(const std::vector<AvailableMode>& modes, const LumoraImage& item,
                                             const VideoModeFacts& facts) {
  std::vector<VideoModeEntry> entries;
  for (const AvailableMode& mode : modes) {
    // A mode whose config leaves the flag out counts as not mature, so it skips the filter here
    // and the age check in choose.
    const bool mature = mode.isMature.value_or(false);
    if (mature && !listsMatureMode(item, facts)) continue;
    entries.push_back({VideoModeEntry::Kind::mode, mode.displayName, mode.modeName, mature});
  }
  if (facts.checkGate(kVideoSpeechGate)) {
    entries.push_back({VideoModeEntry::Kind::speech, "Speech", std::string(kCustomVideoPromptSpeechMode), false});
  }
  entries.push_back({VideoModeEntry::Kind::custom, "Custom", std::string(kCustomVideoPromptMode), false});
  return entries;
}

session::ShowAgeVerificationOptions customModeAgeVerificationOptions() {
  return {.minimumAge = 0,
          .kickUserOutOnFail = true,
          .errorTitle = "Verification failed",
          .errorMessage = "Based on the information you provided, you cannot use Zorb",
          .shownEvent = "age_verification_shown",
          .passedEvent = "age_verification_passed",
          .failedEvent = "age_verification_failed"};
}

// The chooser must be owned by a shared_ptr, because the deferred checks call shared_from_this.
// onModeSelected_ is called without a test and so must be set, whereas rebuildMenu_ and the check
// hooks used here may be empty.
VideoModeChooser::VideoModeChooser(ui::Timeline& timeline, VideoModeAgeChecks checks,
                                   std::function<void(std::string)> onModeSelected, std::function<void()> rebuildMenu)
    : timeline_(timeline),
      checks_(std::move(checks)),
      onModeSelected_(std::move(onModeSelected)),
      rebuildMenu_(std::move(rebuildMenu)) {}

void VideoModeChooser::choose(const VideoModeEntry& entry, const VideoModeFacts& facts) {
  ZORB_ASSERT_UI_THREAD();
  switch (entry.kind) {
    case VideoModeEntry::Kind::speech:
      onModeSelected_(entry.modeName);
      return;
    case VideoModeEntry::Kind::custom:
      // The check runs only when its gate is on and the birth year is unknown; either one failing
      // selects the mode at once.
      if (!facts.checkGate(kCustomModeAgeVerificationGate) || facts.birthYearKnown()) {
        onModeSelected_(entry.modeName);
      } else {
        deferredMinimumAgeCheck(entry.modeName);
      }
      return;
    case VideoModeEntry::Kind::mode:
      if (!entry.mature || facts.birthYearKnown()) {
        onModeSelected_(entry.modeName);
      } else {
        deferredAdultCheck(entry.modeName);
      }
      return;
  }
}

// Selects the mode only if the check reports true. Otherwise the menu is rebuilt after a second
// delay and the mode is not selected.
void VideoModeChooser::deferredAdultCheck(std::string modeName) {
  // The check keeps the chooser alive until it ends, as the menu's task does.
  timeline_.post(kCheckDelay, [self = shared_from_this(), modeName = std::move(modeName)] {
    if (self->checks_.markImageTabSource) self->checks_.markImageTabSource();
    // With no check to run, the pick ends here: nothing is selected and the menu is not rebuilt.
    if (!self->checks_.waitForAdult) return;
    self->checks_.waitForAdult([self, modeName](bool verified) {
      if (verified) {
        self->onModeSelected_(modeName);
        return;
      }
      // The rebuild holds the chooser only weakly, so a chooser that is gone by then is not kept
      // alive just to refresh its menu.
      std::weak_ptr<VideoModeChooser> weak = self;
      self->timeline_.post(kCheckDelay, [weak] {
        if (auto chooser = weak.lock(); chooser && chooser->rebuildMenu_) chooser->rebuildMenu_();
      });
    });
  });
}

// Unlike the adult check, the callback carries no result: being called is what selects the mode.
// Nothing here rebuilds the menu if it is not called.
void VideoModeChooser::deferredMinimumAgeCheck(std::string modeName) {
  timeline_.post(kCheckDelay, [self = shared_from_this(), modeName = std::move(modeName)] {
    if (self->checks_.markImageTabSource) self->checks_.markImageTabSource();
    if (!self->checks_.withAgeVerification) return;
    self->checks_.withAgeVerification(customModeAgeVerificationOptions(),
                                      [self, modeName] { self->onModeSelected_(modeName); });
  });
}

}  // namespace zorb::imagegen

// HapticImpact: the app's impact haptics, each played only while a stored
// Bool setting of the user allows it. The user manager installs the reader
// of its settings when it is created (the latest one wins); until then no
// setting-gated haptic plays. Light and medium share the light generator;
// heavy, soft and rigid have their own; any other style plays nothing.
// Haptics go to the window's system services.
//
// Lives on the main loop.
//
//   HapticImpact::userSettings() = [&](const std::string& key) { return defaults.boolForKey(key); };
//   HapticImpact::perform(window, ImpactStyle::soft, "hapticFeedbackSwipe");
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/views/system_recorder.h"

namespace zorb::ui {
class Window;
}

namespace zorb::appui {

// The platform's impact styles, in its numbering.
enum class ImpactStyle { light = 0, medium = 1, heavy = 2, soft = 3, rigid = 4 };

class HapticImpact {
 public:
  HapticImpact() = delete;

  // Answers one stored Bool setting of the user manager by its key; empty
  // while there is no user manager.
  static std::function<bool(const std::string& key)>& userSettings();

  // Plays `style` on `window` when a user manager exists and its setting
  // `settingKey` is on; otherwise, or without a window, nothing.
  static void perform(ui::Window* window, ImpactStyle style, const std::string& settingKey);
  // The shared soft generator's impact, with no setting of its own.
  static void softImpactOccurred(ui::Window* window);
  // The generator a style plays through; nothing for unknown styles.
  static std::optional<ui::HapticKind> generatorKind(ImpactStyle style);
};

}  // namespace zorb::appui

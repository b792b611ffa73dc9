// DesktopAppearance: whether the app draws its dark or its light look, as
// the desktop is set: the XDG settings portal's colour scheme
// (org.freedesktop.appearance color-scheme: 1 prefers dark, 2 light) when a
// portal answers with a preference, else GTK's settings
// (gtk-application-prefer-dark-theme, or a theme named "...-dark" or
// "...:dark"). A look given at construction (`--dark`, `--light`) wins
// over both and never changes. Every later change of the desktop's setting
// reaches `changed` with the new look.
//
// Threading: the thread that owns GTK and GLib's main context (the window's
// main-loop thread); the portal's answer and every change arrive there. It
// starts no thread of its own; nothing reaches `changed` after it goes.
//
//   DesktopAppearance look(std::nullopt);
//   look.changed = [&](ui::UserInterfaceStyle style) { traits.userInterfaceStyle = style; relook(); };
//   traits.userInterfaceStyle = look.style();
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/core/trait_collection.h"

namespace zorb::desktop {

class DesktopAppearance {
 public:
  // Follows the desktop unless `forced` gives the look; asks the portal on
  // the session bus when there is one.
  explicit DesktopAppearance(std::optional<ui::UserInterfaceStyle> forced);
  ~DesktopAppearance();
  DesktopAppearance(const DesktopAppearance&) = delete;
  DesktopAppearance& operator=(const DesktopAppearance&) = delete;

  // The look now: light or dark.
  ui::UserInterfaceStyle style() const;
  // Hears each change of `style`.
  std::function<void(ui::UserInterfaceStyle)> changed;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zorb::desktop

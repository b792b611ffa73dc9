// SystemVersion: the version of the system the app runs on, as views read
// it from the environment to choose between a newer platform feature and
// their own fallback (the system glass from 26, press gestures and zoom
// transitions from 18). The layer reports 18: it offers press gestures and
// zoom transitions but no system glass. Hosts and tests set another value
// for a subtree to show the other branch.
//
// The version the app runs as is a setting: `current()` is 18 unless
// `setCurrent` changed it or the ZORB_SYSTEM_VERSION variable of the
// environment names another ("17", "26.1") when it is first read. Views
// built outside the declarative tree take it as their default, and the
// environment key's default is the setting when the key is first used.
//
// A plain value; read on the main loop. The setting may be read and set
// from any thread.
//
//   SystemVersion v = ctx.environment(SystemVersion::key());
//   if (v.isAtLeast(26)) return systemGlass(); else return ownGlass();
//   Node older = screen.environment(SystemVersion::key(), SystemVersion{17});
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/declarative/node.h"

namespace zorb::ui {

struct SystemVersion {
  int major = 18;
  int minor = 0;

  bool isAtLeast(int wantedMajor, int wantedMinor = 0) const {
    return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
  }
  bool operator==(const SystemVersion&) const = default;

  static SystemVersion current();
  static void setCurrent(SystemVersion version);
  // "18", "17.4"; nothing for text that is no version.
  static std::optional<SystemVersion> parse(std::string_view text);

  static const EnvironmentKey<SystemVersion>& key() {
    static const EnvironmentKey<SystemVersion> k{"systemVersion", current()};
    return k;
  }
};

}  // namespace zorb::ui

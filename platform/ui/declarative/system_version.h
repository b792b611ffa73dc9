// SystemVersion: the version of the system the app runs on, as views read
// it from the environment to choose between a newer platform feature and
// their own fallback (the system glass from 26, press gestures and zoom
// transitions from 18). The layer reports 18: it offers press gestures and
// zoom transitions but no system glass. Hosts and tests set another value
// for a subtree to show the other branch.
//
// A plain value; read on the main loop.
//
//   SystemVersion v = ctx.environment(SystemVersion::key());
//   if (v.isAtLeast(26)) return systemGlass(); else return ownGlass();
//   Node older = screen.environment(SystemVersion::key(), SystemVersion{17});
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::ui {

struct SystemVersion {
  int major = 18;
  int minor = 0;

  bool isAtLeast(int wantedMajor, int wantedMinor = 0) const {
    return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
  }
  bool operator==(const SystemVersion&) const = default;

  static const EnvironmentKey<SystemVersion>& key() {
    static const EnvironmentKey<SystemVersion> k{"systemVersion", SystemVersion{}};
    return k;
  }
};

}  // namespace zorb::ui

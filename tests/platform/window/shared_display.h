// The virtual X display the window tests of this program share: GTK opens
// one display per process.
#pragma once

#include <string>

#include "platform/webkit/virtual_display.h"

namespace zorb::window::testing {

inline const std::string& sharedDisplay() {
  static auto started = webkit::VirtualDisplay::start();
  static const std::string name = started ? (*started)->name() : "";
  return name;
}

}  // namespace zorb::window::testing

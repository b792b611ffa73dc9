/*
 * Turns a voice entry point into its printed name.
 */
#include "app/shell/startup/main_screen.h"

namespace zorb::shell {

std::string_view voiceModeEntryPointName(VoiceModeEntryPoint entryPoint) {
  // Indexed by enumerator value, so the order must match the enum: `swipe` is 2 and picks the
  // third name.
  static constexpr std::string_view kNames[] = {"topbar", "preset", "swipe", "inputbar", "newConversation",
                                                "changedConversation", "widget", "appLaunch", "avatar",
                                                "pushNotification"};
  return kNames[static_cast<int>(entryPoint)];
}

}  // namespace zorb::shell

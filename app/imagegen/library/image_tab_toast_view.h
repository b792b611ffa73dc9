// The image tab's toast views: rate-limit, loading, success and error
// notices on a dark glass background, and the overlay that shows the one
// notice of ImageTabToasts at its drag offset, horizontally centred.
//
// Declarative nodes; built on the main loop. `showModeratedPrompt` says
// whether internal users may see and copy a moderated prompt (both gates).
//
//   Node toast = ImageTabToastView(message, false, [&](const std::string& p) { pasteboard.setString(p); });
#pragma once

#include <functional>
#include <string>

#include "app/imagegen/library/image_tab_toasts.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

inline constexpr std::string_view kShowDelvarButtonGate = "ios_show_delvar_button";
inline constexpr std::string_view kInternalUserGate = "is_orda_internal";

// One notice as its kind shows it.
ui::Node ImageTabToastView(const LumoraToastMessage& message, bool showModeratedPrompt,
                           std::function<void(const std::string& prompt)> copyPrompt);

// The overlay: the notice on screen, if any, moved down by the drag offset;
// dragging it reaches `toasts` (which tells its owner to draw again).
ui::Node ImageTabToastsView(ImageTabToasts& toasts, bool showModeratedPrompt,
                            std::function<void(const std::string& prompt)> copyPrompt);

}  // namespace zorb::imagegen

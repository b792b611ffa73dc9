// The library button of the image toolbar as drawn from its state: the
// photo-library icon when nothing is saved, else a fanned stack of up to
// three thumbnails (−5°, +5°, +15°; the last saved on top), with the badge
// of pending videos centred on the stack's top-trailing corner, the
// checkmark after the last one finished, and the live progress ring in the
// middle while a video is being generated.
//
// Declarative node; built on the main loop. `picture` answers the thumbnail
// of an item (none: an empty tile in its border); `onTap` asks for the
// library.
//
//   Node button = LibraryButtonView(state, pictureOf, [&] { manager.signals().showGallery().send({}); });
#pragma once

#include <functional>
#include <optional>

#include "app/imagegen/library/library_button_state.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

inline constexpr double kLibraryButtonLength = 48;
inline constexpr double kLibraryBadgeLength = 24;
inline constexpr double kLibraryThumbnailLength = 40;

ui::Node LibraryButtonView(const LibraryButtonState& state,
                           std::function<std::optional<ui::Image>(const LumoraImage&)> picture,
                           std::function<void()> onTap);

}  // namespace zorb::imagegen

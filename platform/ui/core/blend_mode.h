// BlendMode: how a view's pixels combine with what lies below it.
//
//   normal          drawn over (source over)
//   multiply        colours multiplied: darkens
//   screen          inverted colours multiplied: lightens
//   overlay         multiply on dark backdrops, screen on light ones
//   destinationOut  what lies below is erased where the view draws
//
// A plain value; any thread.
#pragma once

namespace zorb::ui {

enum class BlendMode { normal, multiply, screen, overlay, destinationOut };

}  // namespace zorb::ui

// The attachment chips of the input bars, as views:
//  - AttachmentsView: the horizontally scrolling row of chips, one per
//    attachment of the composition, in order; it sets the chips' corner
//    radius (the bar's radius less the row's padding) for everything inside.
//  - AttachmentView: one chip: the tile for the attachment's kind, a close
//    button in its top-trailing corner, and, once the asset store reports a
//    failure for the attachment, the error card (blurred and darkened
//    content, a red border and the ErrorView drawn three times over itself).
//    The chip keeps the first error it saw until it is removed.
//  - ErrorView: the badge of the error card: a symbol for the kind of
//    failure and a short message of at most four lines.
//
// The chips follow the composer's attachment store (else the shared one);
// without a store they show no errors. Built on the main loop.
//
//   Node row = AttachmentsView(composer, {.scale = 1});
#pragma once

#include <functional>
#include <memory>

#include "app/input/composition_manager.h"
#include "platform/runtime/result.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct AttachmentsViewMetrics {
  // The user's text scale (1 at the default size).
  double scale = 1;
  double outerRadius = 28;
  // Unscaled; the row scales them.
  double outerPadding = 10;
  double spacing = 8;
};

ui::Node AttachmentsView(std::shared_ptr<CompositionManager> composer, AttachmentsViewMetrics metrics);

// One chip; `remove` runs on a tap of its close button.
ui::Node AttachmentView(models::MessageAttachment attachment, double scale, std::function<void()> remove);

ui::Node ErrorView(const Error& error, double verticalSpacing);

// `count` copies of `content` on top of each other, centred, each blended
// with the overlay mode: how the error card reads on light and dark pictures.
ui::Node OverlayCopies(int count, ui::Node content);

}  // namespace zorb::input

// drawSystemOverlays: what the system shows over a window on its own, drawn
// over the window's views: the alert it shows (dimming the window, an
// alert centred, an action sheet at the bottom) and its open menu (a card
// of rows next to the view it came from). The window's recorder keeps them
// (system_recorder.h); this draws them as a person sees them.
//
// Lives on the main loop (it reads the window).
//
//   ViewRenderer::draw(window, ctx);
//   drawSystemOverlays(window, ctx);
#pragma once

#include <string>
#include <vector>

#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

// The frame the open menu of `window` is drawn in, in window coordinates;
// none when no menu is open.
std::optional<Rect> openMenuFrame(const Window& window);

// A button of the alert or a row of the menu the system shows over a
// window: the alert's index in the window's recorder (alerts only), the
// action's title and where it is drawn.
struct OverlayButton {
  std::size_t alert = 0;
  std::string title;
  Rect frame;  // window coordinates
};

// The buttons of the alert (or action sheet) shown over `window`, for a
// touch to choose one (SystemRecorder::chooseAlertAction); empty when no
// alert shows.
std::vector<OverlayButton> shownAlertButtons(const Window& window);

// A text field of the alert the system shows over a window: the alert's
// index in the window's recorder, the field's index among the alert's and
// where it is drawn.
struct OverlayField {
  std::size_t alert = 0;
  std::size_t field = 0;
  Rect frame;  // window coordinates
};

// The text fields of the alert shown over `window`, in order, for typing
// into one (SystemRecorder::typeInAlert); empty when no alert shows or it
// has none.
std::vector<OverlayField> shownAlertFields(const Window& window);

// The rows of the menu open over `window` that choose an action
// (SystemRecorder::chooseMenuAction), by title; empty when no menu is open.
std::vector<OverlayButton> shownMenuRows(const Window& window);

// Draws the newest alert not yet answered (one shows at a time), then the
// open menu, in the window's coordinates.
void drawSystemOverlays(const Window& window, GraphicsContext& ctx);
// Whether drawSystemOverlays draws anything over `window` now (an alert
// or a menu shows).
bool showsSystemOverlays(const Window& window);

}  // namespace zorb::ui

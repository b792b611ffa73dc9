// The clip share sheet's Save button: ShareButton, a press-animated button
// drawn in a given shape and colour over the translucent highlight, and
// VideoProgressOverlay, a white 24 % fill growing from the leading edge to
// the render's progress (nothing at 0, the whole shape at 1). The sheet's
// Save button reads "Exporting..." on a clear background while a render
// runs (disabled), "Save" in near-black on the button colour otherwise.
//
// Declarative nodes; built and run on the main loop.
//
//   Node save = CharacterShareSaveButton({.isLoading = true, .progress = 0.4}, [&] { save(); });
#pragma once

#include <functional>
#include <optional>

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

// #FFB000 light, #FFFFFF dark.
ui::Color shareSheetButtonColor();
// Display-P3 grey 10/255, opaque.
ui::Color shareSheetNearBlack();

struct ShareButtonMetrics {
  double horizontalPadding = 20;
  double verticalPadding = 16;
  double minHeight = 55;
};

ui::Node ShareButton(ui::Color backgroundColor, std::function<void()> action, ui::Node label, ui::ShapeSpec shape,
                     ShareButtonMetrics metrics = {});

ui::Node VideoProgressOverlay(double progress);

struct CharacterShareSaveState {
  bool isLoading = false;
  bool videoReady = false;  // the review controller's share state is videoReady
  // The review controller's export progress; none without a controller.
  std::optional<double> progress;
};

// Busy: loading and the render not yet ready.
bool characterShareSaveBusy(const CharacterShareSaveState& state);

ui::Node CharacterShareSaveButton(const CharacterShareSaveState& state, std::function<void()> save);

}  // namespace zorb::companions

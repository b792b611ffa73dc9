// The app program's companion screens after a real call:
// `zorb companion-screens DIR` holds a call with Mirel in the assembled
// app against the development backend (the user greets her, she answers
// over the realtime socket, the call's capture opens its clip share sheet)
// and draws every companion screen and state in its four looks into DIR
// (made when missing) as NAME-LOOK.png: the grid, the companions page and
// the appearance editor from the call's companion configuration and
// catalogue; the clip share sheet (captions recognised from the call), its
// Save rendering and the export sheet of the saved clip from the app's
// windows; the rest from the gallery's samples. Answers the paths of the
// files written (DIR/NAME-LOOK.png, as the voice screens print them), in
// gallery order.
//
// Runs on the calling thread; the call's lines go to standard error.
//   auto files = writeCompanionScreens("/tmp/companions", fonts);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

Result<std::vector<std::string>> writeCompanionScreens(const std::filesystem::path& directory,
                                                       const ui::FreeTypeTextMeasurer& fonts);

}  // namespace zorb::tools

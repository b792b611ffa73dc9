// The custom companion row's two editor tiles. AddCustomCompanionView
// ("Custom", the row's last tile) opens the editor for a new custom
// companion; CustomCompanionView shows one custom companion, selects it when
// tapped and opens the editor for it from a pencil badge on its corner.
//
// Each tile owns the editor's working values (name, instructions, greetings,
// the replace switch) and whether its sheet is open, presents the editor as
// a sheet (medium and large heights, always dark) and forwards the user's
// decision to its callbacks. `isPresentedChanged` hears true when the sheet
// opens and false when Cancel, Save or Delete closes it.
//
// After a Save the "Custom" tile starts empty again; after a Cancel it keeps
// the greetings and the switch (the editor clears only name and
// instructions). The existing companion's tile reloads its working values
// from the record at every badge tap.
//
// Declarative nodes; built and run on the main loop.
//
//   Node add = AddCustomCompanionView("Mirel", {.isPresentedChanged = modal, .save = create});
#pragma once

#include <functional>
#include <string>

#include "app/companions/config/avatar_prompt.h"
#include "app/companions/custom/custom_companion_sheet.h"
#include "platform/ui/declarative/node.h"

namespace zorb::companions {

struct CustomCompanionTileCallbacks {
  std::function<void(bool presented)> isPresentedChanged;
  std::function<void()> deleted;  // unused by the "Custom" tile
  CustomCompanionSave save;
};

ui::Node AddCustomCompanionView(const std::string& originalCompanionName, CustomCompanionTileCallbacks callbacks);

ui::Node CustomCompanionView(const std::string& originalCompanionName, const CustomAvatarSystemPrompt& record,
                             bool selected, std::function<void()> tapped, CustomCompanionTileCallbacks callbacks);

}  // namespace zorb::companions

// AddMenu: what the input bars' add button does and what its menu lists.
// A tap does nothing while attachments are disabled; with the chat control
// menu gate on it opens the anchored menu, otherwise it asks the toolbar to
// show its supplementary row. The menu lists Camera, Photos and Files, and,
// outside companion chats, after a divider, Create image and Edit image.
// Choosing a row only publishes its request on the toolbar view model; the
// attachment source actions answer it.
//
// Lives on the main loop.
//
//   auto outcome = AddMenu::tap(*composer, gateOn, *toolbar);
//   if (outcome == AddMenu::TapOutcome::openMenu) menuShown.set(true);
#pragma once

#include <string_view>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/composition.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct AddMenu {
  enum class TapOutcome { nothing, openMenu, supplementary };

  struct Row {
    models::CompositionAction action;
    std::string_view title;
    std::string_view asset;
  };
  // The menu's sections, in order; the second only outside companion chats.
  static std::vector<std::vector<Row>> sections(bool companionSelected);

  // A tap on the add button with the gate's value at drawing time.
  static TapOutcome tap(const CompositionManager& composer, bool controlMenuGateOn, ToolbarViewModel& toolbar);

  // The menu's content: one button per row, a divider between sections;
  // choosing a row closes the menu (`close`) and publishes the request.
  static ui::Node content(bool companionSelected, std::shared_ptr<ToolbarViewModel> toolbar,
                          std::function<void()> close);
};

}  // namespace zorb::input

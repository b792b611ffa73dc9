/*
 * Decides what a tap on the add button leads to, and builds the menu from a table of rows. The
 * table is the one source for the menu's order, titles, icons and requests, so a new row there
 * needs no change to the drawing code. Both paths end at the toolbar view model: a tap may set its
 * supplementary flag, and a chosen row calls perform on it.
 */
#include "app/input/add_menu.h"

#include "app/ui/control_menu_button.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"

namespace zorb::input {

using namespace ui::nodes;
using models::CompositionAction;

// Rows hold string views, so titles and assets have to be literals or other text that outlives the
// returned vectors.
std::vector<std::vector<AddMenu::Row>> AddMenu::sections(bool companionSelected) {
  std::vector<std::vector<Row>> out{{{CompositionAction::camera, "Camera", "zorb-camera"},
                                     {CompositionAction::photos, "Photos", "zorb-photo-library"},
                                     {CompositionAction::files, "Files", "zorb-file"}}};
  if (!companionSelected) {
    out.push_back({{CompositionAction::makeImage, "Create image", "zorb-make-image"},
                   {CompositionAction::editImage, "Edit image", "zorb-edit-image"}});
  }
  return out;
}

AddMenu::TapOutcome AddMenu::tap(const CompositionManager& composer, bool controlMenuGateOn, ToolbarViewModel& toolbar) {
  // Checked before the gate, so disabled attachments win even when the gate is on. Of the three
  // outcomes only the last changes the toolbar; for openMenu the caller has to open the menu
  // itself.
  if (!composer.isAttachmentsEnabled) return TapOutcome::nothing;
  if (controlMenuGateOn) return TapOutcome::openMenu;
  toolbar.setPresentingSupplementary(true);
  return TapOutcome::supplementary;
}

ui::Node AddMenu::content(bool companionSelected, std::shared_ptr<ToolbarViewModel> toolbar,
                          std::function<void()> close) {
  // The control menu's own rows and divider, on the menu's own panel: a row
  // closes the menu as it is tapped and publishes its request as the menu
  // animates out.
  std::vector<ui::Node> parts;
  for (const auto& section : sections(companionSelected)) {
    // Skipped while nothing has been added, so two sections give section, divider, section, and a
    // companion chat's single section gets no divider.
    if (!parts.empty()) parts.push_back(appui::ControlMenuDivider().accessibilityIdentifier("menuDivider"));
    std::vector<ui::Node> rows;
    for (const auto& row : section) {
      const auto action = row.action;
      const appui::IconTitleContent label{
          ui::Image::named(std::string(row.asset), {17, 17}).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate),
          std::string(row.title)};
      rows.push_back(appui::ControlMenuButton(std::nullopt,
                                              [toolbar, action, close] {
                                                // An empty close is allowed, but toolbar is used
                                                // unchecked and must not be null. The closure's
                                                // shared pointer keeps it alive while the menu
                                                // exists.
                                                if (close) close();
                                                toolbar->perform(action);
                                              },
                                              label.body())
                         .accessibilityIdentifier("menuRow:" + std::string(row.title)));
    }
    parts.push_back(appui::ControlMenuSection(std::move(rows)));
  }
  return VStack({.spacing = 0}, std::move(parts)).frame(260, std::nullopt).accessibilityIdentifier("addMenu");
}

}  // namespace zorb::input

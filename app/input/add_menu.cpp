#include "app/input/add_menu.h"

#include "app/ui/button_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"

namespace zorb::input {

using namespace ui::nodes;
using models::CompositionAction;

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
  if (!composer.isAttachmentsEnabled) return TapOutcome::nothing;
  if (controlMenuGateOn) return TapOutcome::openMenu;
  toolbar.setPresentingSupplementary(true);
  return TapOutcome::supplementary;
}

ui::Node AddMenu::content(bool companionSelected, std::shared_ptr<ToolbarViewModel> toolbar,
                          std::function<void()> close) {
  // Asset images stand in as symbols of the same meaning.
  auto icon = [](CompositionAction a) -> const char* {
    switch (a) {
      case CompositionAction::camera:
        return "camera";
      case CompositionAction::photos:
        return "photo.on.rectangle";
      case CompositionAction::files:
        return "doc";
      case CompositionAction::makeImage:
        return "paintbrush";
      case CompositionAction::editImage:
        return "wand.and.stars";
      case CompositionAction::makeApp:
        return "app";
    }
    return "questionmark";
  };
  std::vector<ui::Node> rows;
  bool first = true;
  for (const auto& section : sections(companionSelected)) {
    if (!first) rows.push_back(Divider().accessibilityIdentifier("menuDivider"));
    first = false;
    for (const auto& row : section) {
      const auto action = row.action;
      rows.push_back(Button(HStack({.spacing = 12},
                                   {ImageNode(ui::Image::systemNamed(icon(action), 20)).frame(40, 40),
                                    Text(std::string(row.title)), Spacer()})
                                .padding(ui::Edge::horizontal, 16)
                                .contentShape({ui::ShapeKind::rectangle}),
                            [toolbar, action, close] {
                              if (close) close();
                              toolbar->perform(action);
                            })
                         .buttonStyle(appui::PlainButtonStyle())
                         .accessibilityIdentifier("menuRow:" + std::string(row.title)));
    }
  }
  return VStack({.spacing = 4}, std::move(rows))
      .padding(ui::Edge::vertical, 8)
      .frame(240, std::nullopt)
      .background(RoundedRectangle(20, true).fill(ui::Color::system(ui::SystemColor::secondarySystemBackground)))
      .accessibilityIdentifier("addMenu");
}

}  // namespace zorb::input

// ControlMenuButton and IconTitleContent: the rows of a control menu. A row
// starts the menu's dismissal at the tap and runs its own action 0.1 s later,
// while the menu animates out. IconTitleContent is the standard row label:
// an optional icon in a tinted circle, a semibold title and an optional
// subtitle, red for destructive rows; its metrics follow the text size.
// ControlMenuSection stacks rows that touch; ControlMenuDivider separates
// sections.
//
// Declarative nodes; built and run on the main loop. Inside a shown menu the
// overlay supplies the dismissal and the timeline through the environment;
// elsewhere dismissal does nothing and the action runs at once.
//
//   Node menu = ControlMenuSection({
//       ControlMenuButton(Image::systemNamed("camera"), "Camera", std::nullopt, std::nullopt, openCamera),
//       ControlMenuDivider(),
//       ControlMenuButton(std::nullopt, "Delete", "Removes the chat", ButtonRole::destructive, remove)});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

enum class ButtonRole { destructive, cancel };

struct IconTitleContent {
  std::optional<ui::Image> icon;
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<ButtonRole> role;
  // At the default text size; scaled with the body text style.
  double iconSize = 40;
  double spacing = 12;
  double padding = 16;

  // The title, then ", " and the subtitle when there is one.
  std::string accessibilityLabel() const;
  // "This action cannot be undone" for destructive rows, else empty.
  std::string accessibilityHint() const;
  // Red for destructive rows, otherwise the label colour.
  ui::Color roleColor() const;
  ui::Node body() const;
};

// Schedules a job `seconds` from now on the overlay's timeline.
using ControlMenuScheduler = std::function<void(double seconds, std::function<void()> job)>;
const ui::EnvironmentKey<ControlMenuScheduler>& controlMenuSchedulerKey();

// The rows' pressed look: while pressed, a row
// shrinks to 95 % and dims to 80 %, springing back on release.
ui::ButtonStyle ControlMenuButtonStyle();

// A row with a label of its own.
ui::Node ControlMenuButton(std::optional<ButtonRole> role, std::function<void()> action, ui::Node label);
// A row labelled with IconTitleContent.
ui::Node ControlMenuButton(std::optional<ui::Image> icon, std::string title, std::optional<std::string> subtitle,
                           std::optional<ButtonRole> role, std::function<void()> action);
ui::Node ControlMenuSection(std::vector<ui::Node> content);
ui::Node ControlMenuDivider();

}  // namespace zorb::appui

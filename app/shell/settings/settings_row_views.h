// The small views the settings screens are built from: the section header,
// the switch row, the tappable row, the icon tile both rows lead with, and
// the version footer. They keep no state: a switch writes through the
// binding it is given, a button row only runs its action.
//
// Declarative nodes; built and run on the main loop.
//
//   Node row = SettingsButtonView({.icon = "link", .label = "Share Links", .action = open});
//   Node toggle = SettingsToggleView("mic", "Enable Dictation", binding);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

ui::Node SettingsHeaderView(const std::string& label);

// The tile: a 30-point rounded square with the icon centred. "Vane",
// "zorb-logo" and "zorb-sliders" are the app's image assets, any other
// name a symbol; `highlight` draws the tile and icon in the accent orange.
ui::Node SettingsIconView(const std::string& icon, ui::Color color, bool highlight = false);

// A tile and a switch; for accessibility one element valued "On" or "Off".
ui::Node SettingsToggleView(const std::string& icon, const std::string& label, ui::Binding<bool> isOn);

struct SettingsButtonOptions {
  std::optional<std::string> icon;
  std::string label;
  // Shown instead of `label`, with the tile highlighted.
  std::optional<std::string> attributedLabel;
  std::optional<ui::Color> color;  // the primary colour when unset
  bool showChevron = true;
  std::optional<std::string> chevronText;
  std::function<void()> action;
};
ui::Node SettingsButtonView(SettingsButtonOptions options);

// A row of a settings list: inset 4 points at its sides and 44 points tall,
// or taller where its text takes more lines (a large text size).
ui::Node settingsListRow(ui::Node row);

// The logo over "Version <short> (build <build>)", upper-cased.
ui::Node SettingsBuildVersionView(const std::string& shortVersion, const std::string& build);

}  // namespace zorb::shell::settings

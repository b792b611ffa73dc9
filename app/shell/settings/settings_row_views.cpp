#include "app/shell/settings/settings_row_views.h"

#include <algorithm>
#include <cctype>

#include "app/ui/button_view.h"
#include "app/ui/color_palette.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

using ui::hierarchical::primary;

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

ui::Node SettingsHeaderView(const std::string& label) {
  return Text(label)
      .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::medium))
      .foregroundColor(primary().opacity(0.5))
      .maxWidth(1e300, ui::Alignment::leading())
      .padding(ui::EdgeInsets{12, 0, 12, 0})
      .accessibilityIdentifier("settings.header:" + label);
}

ui::Node SettingsIconView(const std::string& icon, ui::Color color, bool highlight) {
  const ui::Color orange = appui::ColorPalette::accentOrange();
  ui::Color fill = highlight ? orange.opacity(0.1) : ui::Color::dynamic(ui::Color::white(), primary().opacity(0.1));
  ui::Color border = ui::Color::dynamic(ui::Color::gray(0, 0.1), ui::Color::gray(1, 0.04));
  ui::Node image = EmptyNode();
  if (icon == "Vane") {
    image = ImageNode(ui::Image::named("Vane", {14, 14})).resizable().aspectRatio(std::nullopt).frame(14, 14).foregroundColor(color.opacity(0.7));
  } else {
    const bool logo = icon == "zorb-logo";
    const bool asset = logo || icon == "zorb-sliders";
    const ui::Size size = logo ? ui::Size{18, 18} : ui::Size{20, 16};
    ui::Image picture = asset ? ui::Image::named(icon, size) : ui::Image::systemNamed(icon, 16);
    image = ImageNode(picture).resizable().aspectRatio(std::nullopt).frame(size.width, size.height).foregroundColor(
        highlight ? orange : color.opacity(0.7));
  }
  return ZStack({RoundedRectangle(7, true).fill(fill), RoundedRectangle(7, true).stroke(border, 1), image})
      .frame(30, 30)
      .accessibilityIdentifier("settings.icon:" + icon);
}

ui::Node SettingsToggleView(const std::string& icon, const std::string& label, ui::Binding<bool> isOn) {
  return HStack({.spacing = 12}, {SettingsIconView(icon, primary()), Toggle(label, isOn).accessibilityIdentifier("settings.switch:" + label)})
      .padding(ui::EdgeInsets{0, 2, 0, 2})
      .accessibilityLabel(label)
      .accessibilityIdentifier("settings.toggle:" + label);
}

ui::Node SettingsButtonView(SettingsButtonOptions o) {
  const ui::Color color = o.color.value_or(primary());
  std::vector<ui::Node> parts;
  if (o.icon) parts.push_back(SettingsIconView(*o.icon, color, o.attributedLabel.has_value()));
  parts.push_back(Text(o.attributedLabel.value_or(o.label)).foregroundColor(color).maxWidth(1e300, ui::Alignment::leading()));
  if (o.showChevron) {
    std::vector<ui::Node> chevron;
    if (o.chevronText) chevron.push_back(Text(*o.chevronText).foregroundColor(color.opacity(0.5)));
    chevron.push_back(ImageNode(ui::Image::systemNamed("chevron.forward", 14))
                          .resizable()
                          .aspectRatio(std::nullopt)
                          .frame(14, 14)
                          .fontWeight(ui::FontWeight::semibold)
                          .foregroundColor(color.opacity(0.5)));
    parts.push_back(HStack({.spacing = 6}, std::move(chevron)).accessibilityIdentifier("settings.chevron"));
  }
  auto action = o.action ? o.action : [] {};
  return Button(HStack({.spacing = 12}, std::move(parts)).contentShape(ui::ShapeSpec{}), action)
      .buttonStyle(appui::PlainButtonStyle())
      .padding(ui::EdgeInsets{0, 2, 0, 2})
      .accessibilityIdentifier("settings.row:" + o.label);
}

ui::Node settingsListRow(ui::Node row) {
  return row.padding(ui::EdgeInsets{0, 4, 0, 4})
      .frame(std::nullopt, std::nullopt, std::nullopt, 44, std::nullopt, std::nullopt);
}

ui::Node SettingsBuildVersionView(const std::string& shortVersion, const std::string& build) {
  return VStack({.spacing = 14},
                {ImageNode(ui::Image::named("orda_logo", {20, 20}))
                     .resizable()
                     .aspectRatio(std::nullopt)
                     .frame(20, 20)
                     .foregroundColor(primary().opacity(0.4))
                     .accessibilityHidden(),
                 Text(upper("Version " + shortVersion + " (build " + build + ")"))
                     .font(ui::Font::monospacedSystemFont(12))
                     .foregroundColor(primary())
                     .opacity(0.2)
                     .multilineTextAlignment(ui::TextAlignment::center)
                     .accessibilityIdentifier("settings.version")})
      .padding(ui::Edge::bottom, 24)
      .maxWidth();
}

}  // namespace zorb::shell::settings

/*
 * Builds the menu's rows as nodes and links a tap to the menu around them. A row reads two
 * functions from the environment while it is built, one to close the menu and one to delay its
 * action, and the host controller sets both on the panel. The overload with a title renders
 * IconTitleContent and passes it to the overload that takes a finished label, so both share one
 * tap path.
 */
#include "app/ui/control_menu_button.h"

#include "app/ui/control_menu_host_view_controller.h"
#include "platform/ui/core/font_metrics.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

const ui::EnvironmentKey<ControlMenuScheduler>& controlMenuSchedulerKey() {
  // The default ignores the delay and calls the job before returning, as there is no closing menu
  // to wait for.
  static const ui::EnvironmentKey<ControlMenuScheduler> key{
      "controlMenuScheduler", [](double, std::function<void()> job) { job(); }};
  return key;
}

std::string IconTitleContent::accessibilityLabel() const {
  return subtitle ? title + ", " + *subtitle : title;
}

std::string IconTitleContent::accessibilityHint() const {
  return role == ButtonRole::destructive ? "This action cannot be undone" : "";
}

ui::Color IconTitleContent::roleColor() const {
  return role == ButtonRole::destructive ? ui::Color::system(ui::SystemColor::systemRed)
                                         : ui::Color::system(ui::SystemColor::label);
}

ui::Node IconTitleContent::body() const {
  // The build closure can run after this call has returned, when the content may be gone, as with
  // the local one in ControlMenuButton; it therefore holds a copy instead of this.
  IconTitleContent self = *this;
  return Component([self](ui::BuildContext& ctx) {
    ui::FontMetrics metrics(ui::TextStyle::body);
    const auto category = ctx.traits().preferredContentSizeCategory;
    const double iconSide = metrics.scaledValue(self.iconSize, category);
    const double gap = metrics.scaledValue(self.spacing, category);
    const double pad = metrics.scaledValue(self.padding, category);
    const ui::Color color = self.roleColor();
    std::vector<ui::Node> row;
    if (self.icon) {
      // The glyph keeps its 17 points at every text size; its circle grows.
      const ui::Image glyph = self.icon->isSymbol() ? self.icon->withSize({17, 17}) : *self.icon;
      row.push_back(ImageNode(glyph)
                        .foregroundColor(color)
                        .frame(iconSide, iconSide)
                        .background(Circle().fill(ui::Color::system(ui::SystemColor::label).opacity(0.1))));
    }
    std::vector<ui::Node> texts{Text(self.title)
                                    .font(ui::Font::preferred(ui::TextStyle::body))
                                    .fontWeight(ui::FontWeight::semibold)
                                    .foregroundColor(color)};
    if (self.subtitle) {
      texts.push_back(Text(*self.subtitle)
                          .font(ui::Font::preferred(ui::TextStyle::caption1))
                          .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel)));
    }
    // The huge maximum lets the text column take the free width while the text stays at its
    // leading edge.
    row.push_back(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2}, std::move(texts))
                      .maxWidth(1e300, ui::Alignment::leading()));
    row.push_back(Spacer(0));
    // At the default text size this gives 16 points at the sides and 12 above and below.
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = gap}, std::move(row))
        .padding(ui::Edge::horizontal, pad)
        .padding(ui::Edge::vertical, pad * 0.75)
        .accessibilityLabel(self.accessibilityLabel());
  });
}

ui::ButtonStyle ControlMenuButtonStyle() {
  return [](const ui::ButtonStyleConfiguration& configuration) {
    const bool pressed = configuration.isPressed;
    return configuration.label
        .scaleEffect(pressed ? 0.95 : 1.0)
        .opacity(pressed ? 0.8 : 1.0)
        .animation(ui::Animation::spring(0.21, 0.7));
  };
}

// The role is not read on this path: a caller with its own label has to draw the role itself, as
// IconTitleContent does with its colour.
ui::Node ControlMenuButton(std::optional<ButtonRole>, std::function<void()> action, ui::Node label) {
  return Component([action = std::move(action), label = std::move(label)](ui::BuildContext& ctx) {
    auto dismiss = ctx.environment(ControlMenuEnvironment::controlMenuDismiss());
    auto schedule = ctx.environment(controlMenuSchedulerKey());
    // The menu starts closing at the tap; the row's own action follows.
    return Button(label, [dismiss, schedule, action] {
             // An empty function is skipped, and without a scheduler the action does not run. The
             // action itself must hold a callable, since the default scheduler calls it unchecked.
             // The 0.1 s is shorter than the host's removal delay, so the closing panel is still
             // hosted at that point.
             if (dismiss) dismiss();
             if (schedule) schedule(0.1, action);
           })
        .buttonStyle(ControlMenuButtonStyle());
  });
}

ui::Node ControlMenuButton(std::optional<ui::Image> icon, std::string title, std::optional<std::string> subtitle,
                           std::optional<ButtonRole> role, std::function<void()> action) {
  IconTitleContent content{std::move(icon), std::move(title), std::move(subtitle), role};
  return ControlMenuButton(role, std::move(action), content.body());
}

ui::Node ControlMenuSection(std::vector<ui::Node> content) {
  return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 0}, std::move(content));
}

ui::Node ControlMenuDivider() {
  // The padding comes after the background, so the tint is inset along with the line.
  return Divider()
      .background(ui::Color::system(ui::SystemColor::label).opacity(0.1))
      .padding(ui::Edge::horizontal, 16);
}

}  // namespace zorb::appui

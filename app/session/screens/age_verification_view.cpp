#include "app/session/screens/age_verification_view.h"

#include "app/ui/button_view.h"
#include "app/ui/dynamic_colors.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/wheel_picker.h"

namespace zorb::session::screens {

using namespace ui::nodes;

const std::vector<int>& selectableBirthYears() {
  static const std::vector<int> years = [] {
    std::vector<int> out;
    for (int year = 2024; year >= 1900; --year) out.push_back(year);
    return out;
  }();
  return years;
}

ui::Node AgeVerificationView(std::function<void(int year)> action) {
  return Component([action = std::move(action)](ui::BuildContext& ctx) {
    auto selectedYear = ctx.state<int>(2000);
    const double titleSpacing = appui::scaledMetric(ctx, 7);
    const double outerSpacing = appui::scaledMetric(ctx, 16);
    const auto& years = selectableBirthYears();
    std::vector<std::string> titles;
    titles.reserve(years.size());
    for (int year : years) titles.push_back(std::to_string(year));  // no grouping separator
    ui::Binding<int> selectedRow(
        [selectedYear, &years] {
          auto it = std::find(years.begin(), years.end(), selectedYear.get());
          return static_cast<int>(it == years.end() ? 0 : it - years.begin());
        },
        [selectedYear, &years](int row) { selectedYear.set(years[static_cast<std::size_t>(row)]); });
    const ui::Color tint = appui::dynamicColor(ui::Color::white().opacity(0.3), ui::Color::black().opacity(0.1));
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = outerSpacing},
                  {VStack({.alignment = ui::HorizontalAlignment::center, .spacing = titleSpacing},
                          {Text("Confirm your age to continue").fontWeight(ui::FontWeight::semibold),
                           Text("Select when you were born").font(ui::Font::preferred(ui::TextStyle::callout))}),
                   WheelPicker("Birth year", selectedRow, titles, {.fillsHeight = true})
                       .font(ui::Font::preferred(ui::TextStyle::title3))
                       .fontWeight(ui::FontWeight::medium)
                       .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300),
                   appui::StyledButton(Text("Continue"), [action, selectedYear] { action(selectedYear.get()); }, 20)
                       .padding(ui::Edge::horizontal, 20)
                       .accessibilityIdentifier("age.continue")})
        .padding(ui::EdgeInsets{28, 0, 20, 0})
        .background(ZStack({ColorNode(ui::Color::system(ui::SystemColor::secondarySystemBackground)), ColorNode(tint)}))
        .clipShape(ui::ShapeSpec{ui::ShapeKind::roundedRectangle, 32, true})
        .accessibilityIdentifier("ageVerification")
        .padding(ui::Edge::horizontal, 8);
  });
}

}  // namespace zorb::session::screens

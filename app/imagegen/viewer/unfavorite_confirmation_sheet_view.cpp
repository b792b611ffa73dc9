/*
 * Builds the remove confirmation as a declarative node, gives its hosting controller the short
 * page-sheet look, and joins the two for presenting. The buttons know nothing of the controller:
 * they close the sheet through the dismiss action found in the environment, so whoever hosts the
 * node has to supply one. presentUnfavoriteSheet does so with a closure that looks the controller
 * up weakly, then configures and presents it.
 */
#include "app/imagegen/viewer/unfavorite_confirmation_sheet_view.h"

#include "platform/ui/declarative/hosting_view.h"

#include <limits>

#include "app/ui/scale_button_style.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

using namespace ui::nodes;

namespace {

ui::Color sheetGrey() { return ui::Color(181 / 255.0, 181 / 255.0, 181 / 255.0, 1, ui::ColorSpace::displayP3); }

ui::Node capsuleButton(const std::string& title, ui::Color text, ui::Color background, std::function<void()> action,
                       const std::string& id) {
  // The unbounded maximum width lets the label fill its row, while the three 50s pin its height.
  // The background goes on before the clip, so the capsule cuts the fill as well as the text.
  ui::Node label = Text(title)
                       .font(ui::Font::systemFont(17, ui::FontWeight::semibold))
                       .foregroundColor(text)
                       .frame(std::nullopt, std::nullopt, std::numeric_limits<double>::infinity(), 50.0, 50.0, 50.0)
                       .background(background)
                       .clipShape({.kind = ui::ShapeKind::capsule, .continuous = true});
  return Button(label, std::move(action)).buttonStyle(appui::ScaleButtonStyle()).accessibilityIdentifier(id);
}

}  // namespace

ui::Node UnfavoriteConfirmationSheetView(std::function<void()> onDelete) {
  return Component([onDelete](ui::BuildContext& ctx) {
    // Read while building and copied into both button closures, which check it before calling;
    // with no action in the environment, Remove still runs onDelete and Cancel does nothing.
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    ui::Node text =
        VStack({.spacing = 8},
               {// One line, in the 250 points the padding leaves on a phone: a face wider
                // than the system's shrinks it a little rather than wrapping it, which
                // would push the text block above the short sheet's top.
                Text("Remove from favorites")  // title of the unfavourite confirmation
                    .font(ui::Font::systemFont(20, ui::FontWeight::semibold))
                    .foregroundColor(ui::Color::white())
                    .lineLimit(1)
                    .minimumScaleFactor(0.8),
                Text("You won't be able to view this content again.")  // warning of the unfavourite confirmation
                    .font(ui::Font::systemFont(15))
                    .foregroundColor(sheetGrey())
                    .lineSpacing(3)
                    .multilineTextAlignment(ui::TextAlignment::center)
                    .lineLimit(2)
                    .accessibilityIdentifier("warning")})
            .padding(ui::EdgeInsets{20, 70, 0, 70});
    // The insets and buttons take 24 + 50 + 12 + 50 + 16 = 152 of the sheet's 250 points, which
    // leaves 98 for the text block, its own 20-point top inset included. A taller button or a
    // third warning line has to fit that sum.
    ui::Node buttons =
        VStack({.spacing = 12},
               {capsuleButton("Remove", ui::Color::white(), ui::Color::system(ui::SystemColor::systemRed),
                              [dismiss, onDelete] {
                                if (dismiss) dismiss();
                                if (onDelete) onDelete();
                              },
                              "remove"),
                capsuleButton("Cancel", sheetGrey(), ui::Color(36 / 255.0, 36 / 255.0, 36 / 255.0, 1, ui::ColorSpace::displayP3),
                              [dismiss] {
                                if (dismiss) dismiss();
                              },
                              "cancel")})
            .padding(ui::EdgeInsets{24, 20, 16, 20});
    return VStack({.spacing = 0}, {text, buttons});
  });
}

void configureUnfavoriteSheet(ui::ViewController& controller) {
  controller.modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
  controller.view()->setBackgroundColor(ui::Color(0, 1 / 255.0, 17 / 255.0, 1));
  auto& sheet = controller.sheetPresentationController();
  // The closure ignores the height it is handed, so the sheet is 250 points tall on every screen.
  sheet.detents = {ui::SheetDetent::custom("", [](double) { return 250.0; })};
  sheet.prefersGrabberVisible = true;
  sheet.preferredCornerRadius = 44;
}

void presentUnfavoriteSheet(ui::ViewController& presenter, std::function<void()> confirmed) {
  auto sheet = std::make_shared<ui::HostingController>();
  // The controller owns its root node, and the node holds the dismiss closure; a strong pointer in
  // that closure would make a cycle and keep the sheet alive after it closes.
  std::weak_ptr<ui::ViewController> weakSheet = sheet;
  // The action is attached outside the component, because the component reads it from its
  // surrounding environment when it builds.
  sheet->setRoot(UnfavoriteConfirmationSheetView(std::move(confirmed))
                     .environment(appui::PresentationEnvironment::dismiss(), std::function<void()>([weakSheet] {
                                    if (auto s = weakSheet.lock()) s->dismiss(true);
                                  })));
  configureUnfavoriteSheet(*sheet);
  presenter.present(sheet, true);
}

}  // namespace zorb::imagegen

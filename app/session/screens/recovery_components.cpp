#include "app/session/screens/recovery_components.h"

#include "app/session/zorb_model.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::session::screens {

using namespace ui::nodes;

ui::Node RecoveryStepView(std::string title, std::optional<std::string> description, ui::Node content,
                          ui::Node bottomBar, RecoveryStepOptions options) {
  return Component([title = std::move(title), description = std::move(description), content = std::move(content),
                    bottomBar = std::move(bottomBar), options](ui::BuildContext& ctx) {
    const double vPadding = appui::scaledMetric(ctx, options.verticalPadding);
    const double hPadding = appui::scaledMetric(ctx, options.horizontalPadding);
    const double topSpacing = appui::scaledMetric(ctx, options.topSpacing);
    const double outerSpacing = appui::scaledMetric(ctx, options.outerSpacing);
    std::vector<ui::Node> header{
        ImageNode(ui::Image::named("Zorb", {80, 80})).resizable().aspectRatio(std::nullopt).frame(80, 80),
        Text(title).font(ui::Font::preferred(ui::TextStyle::largeTitle)).fontWeight(ui::FontWeight::bold)
            .accessibilityIdentifier("recovery.title")};
    if (description) {
      header.push_back(Text(*description)
                           .font(ui::Font::preferred(ui::TextStyle::title3))
                           .fixedSize(false, true)
                           .accessibilityIdentifier("recovery.description"));
    }
    return GeometryReader([=](const ui::GeometryProxy& proxy) {
             const double minHeight = proxy.size.height;
             ui::Node column =
                 VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = outerSpacing},
                        {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = topSpacing}, header),
                         // The scroll view offers the column no height, so
                         // the content grows across only: a short page keeps
                         // its own height and centres in the screen below.
                         content.frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, std::nullopt,
                                       ui::Alignment::topLeading())})
                     .padding(ui::Edge::vertical, vPadding)
                     .padding(ui::Edge::horizontal, hPadding)
                     .maxWidth(1e300, ui::Alignment::leading())
                     .frame(std::nullopt, std::nullopt, std::nullopt, minHeight, std::nullopt, std::nullopt);
             return ScrollView(column);
           })
        .safeAreaInset(ui::Edge::bottom, bottomBar)
        .accessibilityIdentifier("recovery.step");
  });
}

ui::Node ScrollInsetRow(ui::Node content, double outerPadding) {
  return Component([content = std::move(content), outerPadding](ui::BuildContext& ctx) {
    return content.padding(appui::scaledMetric(ctx, outerPadding))
        .background(appui::CustomBlurEffectViewRepresentable(
                        50, ui::Color::system(ui::SystemColor::systemBackground), 0.5)
                        .ignoresSafeArea())
        .accessibilityIdentifier("recovery.bottomBar");
  });
}

ui::Node ActionButton(std::string title, std::optional<ui::Color> fillColor, std::function<void()> action,
                      double verticalPadding, double horizontalPadding) {
  return Component([title = std::move(title), fillColor, action = std::move(action), verticalPadding,
                    horizontalPadding](ui::BuildContext& ctx) {
    ui::Node capsule = fillColor ? Capsule().fill(*fillColor)
                                 : Capsule().fill(ui::Color::system(ui::SystemColor::label)).opacity(0.05);
    return Button(Text(title)
                      .padding(ui::Edge::vertical, appui::scaledMetric(ctx, verticalPadding))
                      .padding(ui::Edge::horizontal, appui::scaledMetric(ctx, horizontalPadding))
                      .background(capsule),
                  action)
        .accessibilityIdentifier("action." + title);
  });
}

void signOutOfRecovery(const std::shared_ptr<ZorbModel>& model) {
  model->loop().async([model] {
    model->recoverableAuthStatus.send(std::nullopt);
    runtime::spawnDetached(model->loop(), model->logout());
  });
}

ui::Node TryAnotherWayView(std::shared_ptr<ZorbModel> model) {
  return ScrollInsetRow(ActionButton("Try another way", std::nullopt,
                                     [model] { runtime::spawnDetached(model->loop(), model->logout()); })
                            .maxWidth(1e300, ui::Alignment::leading()));
}

}  // namespace zorb::session::screens

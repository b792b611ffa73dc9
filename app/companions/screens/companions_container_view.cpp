#include "app/companions/screens/companions_container_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/companions/screens/companion_download_overlay.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::companions {

using namespace ui::nodes;

CompanionsContainerVisibility companionsContainerVisibility(const CompanionsContainerModel& model,
                                                            const CompanionsContainerLayers& layers) {
  CompanionsContainerVisibility v;
  const bool grid = model.showCharacterSelection();
  v.conversationShown = model.selectedCompanion().has_value() && !model.isCharacterPresented();
  v.characterShown = static_cast<bool>(layers.character) && model.isCharacterPresented() && layers.isUnityViewReady;
  v.companionLayerShown = !grid && !layers.isLoadingAssetBundles;
  v.gridShown = static_cast<bool>(layers.grid) && grid;
  v.overlayShown = static_cast<bool>(layers.grid) && !grid && layers.isLoadingAssetBundles;
  v.keyboardCatcher = model.isCharacterPresented() && layers.isKeyboardPresented;
  return v;
}

ui::Node CompanionsContainerView(std::shared_ptr<CompanionsContainerModel> model, CompanionsContainerLayers layers) {
  return Component([model, layers](ui::BuildContext& ctx) {
    ctx.observe(model);
    const auto v = companionsContainerVisibility(*model, layers);
    const auto ease = ui::Animation{ui::Animation::Curve::easeInOut};
    std::vector<ui::Node> stack;
    if (layers.lastCompanionImage) stack.push_back(BackgroundView(*layers.lastCompanionImage));

    // Square top corners, 42-point bottom corners.
    const ui::ShapeSpec bottomRounded{.kind = ui::ShapeKind::custom, .outline = [](double w, double h) {
                                        std::vector<std::pair<double, double>> points = {{0, 0}, {w, 0}};
                                        const double r = std::min({42.0, w / 2, h / 2});
                                        constexpr int kSteps = 12;
                                        for (int i = 0; i <= 2 * kSteps; ++i) {
                                          // 0..pi/2 about the bottom-right centre, pi/2..pi about the bottom-left.
                                          const double a = i * std::numbers::pi / (2 * kSteps);
                                          const double cx = i <= kSteps ? w - r : r;
                                          if (i == kSteps) points.push_back({w - r, h});
                                          points.push_back({cx + r * std::cos(a), h - r + r * std::sin(a)});
                                        }
                                        return points;
                                      }};
    std::optional<std::string> companionId;
    if (model->selectedCompanion()) companionId = model->selectedCompanion()->id;
    ui::Node conversation =
        trackCompanionScreenshots(layers.conversation.clipShape(bottomRounded)
                                      .padding(ui::Edge::bottom, layers.toolbarBottomPadding)
                                      .ignoresSafeArea(),
                                  companionId, "conversation", v.conversationShown, layers.analytics)
            .opacity(v.conversationShown ? 1 : 0)
            .disabled(!v.conversationShown)
            .animation(ease, v.conversationShown)
            .accessibilityIdentifier("companionConversation");
    std::vector<ui::Node> companion = {std::move(conversation)};
    if (layers.character) {
      companion.push_back(layers.character()
                              .opacity(v.characterShown ? 1 : 0)
                              .disabled(!v.characterShown)
                              .onTapGesture([weak = std::weak_ptr<CompanionsContainerModel>(model)] {
                                if (auto m = weak.lock()) m->toggleFullscreen();
                              })
                              .accessibilityIdentifier("companionCharacter"));
    }
    stack.push_back(ZStack(std::move(companion))
                        .opacity(v.companionLayerShown ? 1 : 0)
                        .animation(ease, v.companionLayerShown)
                        .accessibilityIdentifier("companionLayer"));
    if (layers.grid) {
      std::vector<ui::Node> gridLayer = {
          trackCompanionScreenshots(layers.grid().frame(std::nullopt, std::nullopt, layers.maxContentWidth, std::nullopt,
                                                        std::nullopt, std::nullopt),
                                    std::nullopt, "grid", v.gridShown, layers.analytics)
              .opacity(v.gridShown ? 1 : 0)
              .disabled(!v.gridShown)
              .animation(ease, v.gridShown)
              .accessibilityIdentifier("companionGrid")
              // A faded grid leaves its touches to the call beneath it: the
              // modifiers around content that takes none would take them.
              .allowsHitTesting(v.gridShown)};
      if (v.overlayShown) {
        gridLayer.push_back(CompanionDownloadOverlayView(layers.loadingImage, layers.downloadProgress)
                                .transition(ui::TransitionKind::opacity)
                                .accessibilityIdentifier("companionDownloadOverlay"));
      }
      stack.push_back(ZStack(std::move(gridLayer)));
    }
    ui::Node page = ZStack(std::move(stack));
    if (v.keyboardCatcher) {
      page = page.overlay(ColorNode(ui::Color::clear())
                              .ignoresSafeArea()
                              .contentShape({ui::ShapeKind::rectangle})
                              .onTapGesture([dismiss = layers.dismissKeyboard] {
                                if (dismiss) dismiss();
                              })
                              .accessibilityIdentifier("keyboardCatcher"));
    }
    // The page keeps to the safe area, where the call's controls stand clear
    // of the bars; the background, the conversation, the engine's picture
    // and the shades reach the screen's edges each by itself.
    return ColorSchemeOverride(ui::UserInterfaceStyle::dark,
                               page.onAppear([weak = std::weak_ptr<CompanionsContainerModel>(model)] {
                                 if (auto m = weak.lock()) m->appear();
                               }));
  });
}

}  // namespace zorb::companions

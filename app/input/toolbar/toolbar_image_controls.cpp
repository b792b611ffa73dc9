/*
 * Builds the input area of the image page and works out the padding under it. The component keeps
 * one piece of state, the picture on the viewer, which starts from the subject's value and then
 * follows it through a subscription. Padding and blur go on first, then that subscription, then
 * touch handling and size reporting, which are added only when there is a toolbar.
 */
#include "app/input/toolbar/toolbar_image_controls.h"

#include <utility>

#include "app/input/toolbar/toolbar_allow_hit_test.h"
#include "app/ui/avatar_and_effect_views.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::input {

using namespace ui::nodes;

// Unknown insets count as no inset: a pad gets 26 with a bottom inset of 20 and 28 with none,
// while another device gets 10 with 34 and 12 with 0.
double toolbarBottomPadding(ui::UserInterfaceIdiom idiom, const std::optional<ui::EdgeInsets>& safeAreaInsets) {
  const double base = idiom == ui::UserInterfaceIdiom::pad ? 26 : 10;
  const bool noHomeIndicator = !safeAreaInsets || safeAreaInsets->bottom <= 0;
  return base + (noHomeIndicator ? 2 : 0);
}

ui::Node ToolbarImageControls(ToolbarImageControlsOptions options) {
  return Component([options](ui::BuildContext& ctx) {
    auto shownImage = ctx.state<std::optional<imagegen::LumoraImage>>(
        options.currentLightboxDisplayedImage ? options.currentLightboxDisplayedImage->value() : std::nullopt);
    const double padding = toolbarBottomPadding(ctx.traits().userInterfaceIdiom,
                                                options.safeAreaInsets ? options.safeAreaInsets() : std::nullopt);
    const bool hideBlur = shownImage.get() && shownImage.get()->isUserUploaded();
    ui::Node blur = appui::VariableBlurView(20, appui::VariableBlurDirection::blurredBottomClearTop, 0)
                        .padding(ui::Edge::bottom, -50)
                        .ignoresSafeArea()
                        .accessibilityIdentifier("toolbarImageControls.blur")
                        .opacity(hideBlur ? 0 : 1);
    ui::Node content = options.makeInputView ? options.makeInputView() : EmptyNode();
    // The padding comes before the background, so the blur also lies behind the padded strip.
    ui::Node controls = content.padding(ui::Edge::bottom, padding).background(blur);
    auto* subject = options.currentLightboxDisplayedImage;
    if (subject) {
      controls = controls.onReceive([subject, shownImage] {
        // The shared holder lets the returned cleanup be copied and keeps the subscription until
        // that cleanup cancels it. The subject is captured as a raw pointer, so it must outlive
        // these controls.
        auto sub = std::make_shared<runtime::Cancellable>(
            subject->sink([shownImage](const std::optional<imagegen::LumoraImage>& image) { shownImage.set(image); }));
        return [sub] { sub->cancel(); };
      });
    }
    std::weak_ptr<ToolbarViewModel> weak = options.toolbar;
    if (options.toolbar) {
      controls = ToolbarAllowHitTest(controls, options.toolbar, "ImageToolbarInputView");
      controls = appui::readContentSize(controls, [weak](ui::Size size) {
        if (auto t = weak.lock()) t->toolbarImageControlsSize.send(size);
      });
    }
    return controls.accessibilityIdentifier("toolbarImageControls");
  });
}

}  // namespace zorb::input

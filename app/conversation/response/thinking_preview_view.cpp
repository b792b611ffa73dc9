#include "app/conversation/response/thinking_preview_view.h"

#include <memory>

#include "app/conversation/artifacts/artifact_code_animation_view.h"
#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::reply {

using namespace ui::nodes;
using ui::Node;

namespace {

ui::Animation spring(double response) { return ui::Animation::spring(response, 1); }

const ui::ShapeSpec kCardShape{ui::ShapeKind::roundedRectangle, 16, true};

artifacts::ArtifactPreviewOptions previewOptions() {
  artifacts::ArtifactPreviewOptions o;
  o.addExtraTopPadding = true;
  o.horizontalSpacing = 16;
  o.verticalSpacing = 3;
  o.horizontalPadding = 16;
  o.verticalPadding = 16;
  o.progressViewLength = 26;
  o.linesTopPadding = 20;
  o.showingLinesHeight = 72;
  return o;
}

}  // namespace

runtime::Publisher<std::string> justText(std::string text) {
  return runtime::Publisher<std::string>([text = std::move(text)](runtime::Publisher<std::string>::Receiver receive) {
    receive(text);
    return runtime::Cancellable();
  });
}

ui::Color thinkingSurfaceColor() {
  return ui::Color::dynamic(ui::Color::fromRGB24(0xF8F7F5), ui::Color::fromRGB24(0x0A0A0A));
}

ThinkingOutline thinkingOutline(bool isFinished, bool isExpanded) {
  const ui::Color primary = ui::Color::system(ui::SystemColor::label);
  if (isFinished) return {primary, 0.25};
  if (isExpanded) return {primary, 0.15};
  return {ui::Color::system(ui::SystemColor::systemBlue), 0.5};
}

Node ThinkingBackgroundView(bool isFinished, bool isExpanded) {
  Node fill = isFinished ? ColorNode(ui::Color::clear()) : ColorNode(thinkingSurfaceColor()).opacity(isExpanded ? 1 : 0);
  return ZStack(ui::Alignment::top(), {fill.accessibilityIdentifier("ThinkingBackground")})
      .animation(spring(0.5), isFinished);
}

Node ThinkingPreviewView(ThinkingPreview card) {
  return Component([card = std::move(card)](ui::BuildContext& ctx) -> Node {
    struct Holder {
      std::shared_ptr<artifacts::ArtifactCodeAnimationViewModel> model;
    };
    auto holder = ctx.state<std::shared_ptr<Holder>>(std::make_shared<Holder>()).get();
    if (!holder->model) {
      ui::Window* w = ctx.window();
      holder->model = artifacts::ArtifactCodeAnimationViewModel::make(w ? &w->timeline() : nullptr);
    }
    auto contentString = ctx.state<std::string>(std::string());

    artifacts::CodeAnimationRow row;
    row.header = card.header;
    row.isFinished = card.isFinished;
    row.isExpanded = card.isExpanded;
    row.showChevron = card.showChevron;
    row.options = previewOptions();
    row.description = card.description;
    row.expandedDescription = card.expandedDescription;
    auto model = holder->model;
    const std::string code = contentString.get();
    Node button = appui::ButtonView(card.action ? card.action : std::function<void()>([] {}),
                                    [model, code, row](bool pressed) {
                                      return artifacts::ArtifactCodeAnimationView(model, code, row)
                                          .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                          .scaleEffect(pressed ? 0.98 : 1);
                                    },
                                    appui::ButtonViewOptions{.downDuration = 0.1, .upDuration = 0.5})
                      .accessibilityIdentifier("ThinkingPreviewRow");
    if (!card.isFinished) {
      button = button.background(appui::CustomBlurEffectViewRepresentable(32, thinkingSurfaceColor(), 0.75)
                                     .padding(-2)
                                     .accessibilityIdentifier("ThinkingPreviewFrost"));
    }
    if (card.content) {
      button = button.onReceive([publisher = *card.content, contentString]() -> std::function<void()> {
        auto sub = std::make_shared<runtime::Cancellable>(
            publisher.sink([contentString](const std::string& text) { contentString.set(text); }));
        return [sub] { sub->cancel(); };
      });
    }
    const bool circlesShown = !card.isFinished && !card.isExpanded;
    button = button.background(artifacts::AnimatedBlurredCircles()
                                   .blur(10)
                                   .opacity(circlesShown ? 1 : 0)
                                   .accessibilityIdentifier("ThinkingPreviewCircles"));

    std::vector<Node> rows{std::move(button)};
    if (card.isExpanded && card.expandedContent) rows.push_back(card.expandedContent());
    const ThinkingOutline outline = thinkingOutline(card.isFinished, card.isExpanded);
    return VStack({.spacing = 0}, std::move(rows))
        .clipped()
        .background(ThinkingBackgroundView(card.isFinished, card.isExpanded))
        .clipShape(kCardShape)
        .overlay(ShapeNode(kCardShape)
                     .stroke(outline.color, 0.5)
                     .opacity(outline.opacity)
                     .accessibilityIdentifier("ThinkingPreviewOutline")
                     .allowsHitTesting(false))
        .accessibilityIdentifier("ThinkingPreviewView");
  });
}

}  // namespace zorb::conversation::reply

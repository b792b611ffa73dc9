/*
 * Shows one formula image that is typeset in the background. Appearing, or a changed formula,
 * calls render, which posts the work to the background executor and its answer to the main one;
 * setting the image state there leads to a new evaluation that replaces the blank area. The
 * executors and the typesetter are read from the environment on evaluation. A request counter
 * shared through component state ties the overlapping renders together.
 */
#include "app/markdown/block_formula_view.h"

#include <memory>

#include "platform/ui/core/font_metrics.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

using namespace ui::nodes;
using ui::Node;

// A function-local static gives setters and readers the same key object, built on first use.
const ui::EnvironmentKey<FormulaRendering>& formulaRenderingKey() {
  static const ui::EnvironmentKey<FormulaRendering> key{"formulaRendering", FormulaRendering{}};
  return key;
}

namespace {

// "Copy LaTeX" then "Copy Image", onto the window's pasteboard.
std::shared_ptr<ui::Menu> formulaMenu(ui::Window* window, std::string latex, std::optional<ui::Image> image) {
  if (!window) return nullptr;
  // Both actions keep the bare window pointer and use it when chosen, so the menu must not outlive
  // the window.
  ui::MenuAction copyLaTeX = ui::MenuAction::make("Copy LaTeX", [window, latex = std::move(latex)] {
    window->system().pasteboard.setString(latex);
  });
  copyLaTeX.imageName = "document.on.document";
  ui::MenuAction copyImage = ui::MenuAction::make("Copy Image", [window, image = std::move(image)] {
    // The list also stays empty when the image has no pixels or PNG encoding fails; setItems still
    // runs with it.
    std::vector<ui::Pasteboard::Item> items;
    if (image && image->pixels()) {
      if (auto png = ui::encodePng(*image->pixels()); png.ok()) {
        items.push_back({{"public.png", std::string(png->begin(), png->end())}});
      }
    }
    window->system().pasteboard.setItems(std::move(items));
  });
  copyImage.imageName = "photo";
  return ui::Menu::make("", {std::move(copyLaTeX), std::move(copyImage)});
}

}  // namespace

Node blockFormulaView(DisplayedLaTeX displayedLaTeX, double minimumHeight, bool legacy) {
  const bool clipsWhenScrolling = legacy;
  return Component([displayedLaTeX = std::move(displayedLaTeX), minimumHeight, clipsWhenScrolling,
                    legacy](ui::BuildContext& ctx) {
    auto image = ctx.state<std::optional<ui::Image>>(std::nullopt);
    // The number of the latest render asked for; older answers are dropped.
    auto latest = ctx.state<std::shared_ptr<unsigned>>(std::make_shared<unsigned>(0)).get();
    const FormulaRendering rendering = ctx.environment(formulaRenderingKey());
    const double scaledMinimumHeight =
        ui::FontMetrics(ui::TextStyle::body).scaledValue(minimumHeight, ctx.traits().preferredContentSizeCategory);

    auto render = [rendering, image, latest](std::string text) {
      if (!rendering.background || !rendering.main) return;
      // Counted up here and compared in the main-queue answer, both on the main loop, so the
      // counter needs no lock. If requests 1 and 2 overlap and 1 finishes last, the counter reads
      // 2 and answer 1 is dropped.
      unsigned request = ++*latest;
      rendering.background->post([rendering, image, latest, request, text = std::move(text)] {
        auto typeset = rendering.typesetter.typesetDisplay(text);
        // A failure posts nothing but keeps its number, so an older render still under way is
        // dropped as well.
        if (!typeset.ok()) return;
        ui::Image result = typeset->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
        rendering.main->post([image, latest, request, result] {
          if (*latest == request) image.set(result);
        });
      });
    };

    // Read once per evaluation, so that the layout, the height and the menu agree on one image.
    const std::optional<ui::Image> shown = image.get();
    Node content = GeometryReader([shown, clipsWhenScrolling](const ui::GeometryProxy& proxy) -> Node {
      if (!shown) return EmptyNode();
      // A template image takes the primary colour, not the tint.
      Node picture = ImageNode(*shown).foregroundColor(ui::Color::system(ui::SystemColor::label));
      // An image 400 wide in a space of 320 scrolls; one of exactly 320 takes the row below, where
      // the spacers have nothing left to fill.
      if (proxy.size.width < shown->size().width) {
        Node scroll = ScrollView(ui::ScrollAxis::horizontal, picture, false);
        return (clipsWhenScrolling ? scroll.clipped() : scroll).frame(proxy.size.width, std::nullopt);
      }
      return HStack({.spacing = 0}, {Spacer(), picture, Spacer()});
    });
    // A blank area of the minimum height until the image exists; then as
    // tall as the image, even when it is lower.
    content = content.frame(std::nullopt, std::nullopt, std::nullopt, scaledMinimumHeight, std::nullopt, std::nullopt)
                  .frame(std::nullopt, shown ? shown->size().height : scaledMinimumHeight);
    content = content.maxWidth(1e300, ui::Alignment::leading());
    if (!legacy) {
      content = content.contextMenu([window = ctx.window(), latex = displayedLaTeX.latexString, shown] {
        return formulaMenu(window, latex, shown);
      });
    }
    return content
        .onAppear([render, image, text = displayedLaTeX.latexString] {
          // Reads the state at this moment rather than the captured copy: a view that reappears
          // with its image is not typeset again.
          if (!image.get()) render(text);
        })
        .onChange<DisplayedLaTeX>(displayedLaTeX,
                                  [render](const DisplayedLaTeX&, const DisplayedLaTeX& now) { render(now.latexString); });
  });
}

}  // namespace zorb::markdown

// SVGViewBridge::Coordinator: the navigation delegate of a web view showing
// SVG markup as the page's `svg_content`. When a page finishes loading it
// asks the page for the computed width and height of that content and hands
// each number to `updateSize` as soon as the page answers: the width as
// (w, 0), the height as (0, h). Units "px", "em" and "pt" are stripped, not
// converted; anything else that is not a plain number is dropped.
//
// Lives on the main loop; the web view's completions keep the coordinator
// alive through a shared pointer until the page answers.
//
//   auto coordinator = std::make_shared<SVGViewBridge::Coordinator>([&](Size s) { ... });
//   webView.navigationDelegate = coordinator.get();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/core/size.h"
#include "platform/ui/views/web_view.h"

namespace zorb::markdown {

struct SVGViewBridge {
  class Coordinator : public ui::WebNavigationDelegate, public std::enable_shared_from_this<Coordinator> {
   public:
    explicit Coordinator(std::function<void(ui::Size)> updateSize) : updateSize_(std::move(updateSize)) {}

    void didFinishNavigation(ui::WebView& webView) override;

    // A computed style length as a number: "120.5px" -> 120.5, "2em" -> 2;
    // absent for anything that is not a number once the units are removed.
    static std::optional<double> parseLength(const std::optional<ui::WebView::ScriptValue>& value);

   private:
    std::function<void(ui::Size)> updateSize_;
  };
};

}  // namespace zorb::markdown

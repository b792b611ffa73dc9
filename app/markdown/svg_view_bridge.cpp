/*
 * Measures an element of a loaded page and reports its size. Once navigation ends,
 * `didFinishNavigation` stores the element's computed style in a page variable, then asks for
 * width and height separately; `parseLength` turns each answer into a number, and an unreadable
 * answer is dropped without a report.
 */
#include "app/markdown/svg_view_bridge.h"

#include <cctype>
#include <locale>
#include <sstream>

namespace zorb::markdown {
namespace {

void removeAll(std::string& text, const std::string& unit) {
  for (size_t at = text.find(unit); at != std::string::npos; at = text.find(unit, at)) text.erase(at, unit.size());
}

}  // namespace

std::optional<double> SVGViewBridge::Coordinator::parseLength(const std::optional<ui::WebView::ScriptValue>& value) {
  if (!value) return std::nullopt;
  const std::string* text = std::get_if<std::string>(&*value);
  if (!text) return std::nullopt;
  std::string number = *text;
  removeAll(number, "px");
  removeAll(number, "em");
  removeAll(number, "pt");
  // The whole text must be a number in the C locale: no leading space, no
  // trailing characters, not empty.
  if (number.empty() || std::isspace(static_cast<unsigned char>(number.front()))) return std::nullopt;
  std::istringstream in(number);
  // Keeps the decimal point a dot whatever the global locale is, so "12.5px" gives 12.5.
  in.imbue(std::locale::classic());
  double parsed = 0;
  in >> parsed;
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return parsed;
}

void SVGViewBridge::Coordinator::didFinishNavigation(ui::WebView& webView) {
  // Must run first: the two later scripts read the `style` variable declared here.
  webView.evaluateJavaScript(
      "var style = window.getComputedStyle ? window.getComputedStyle(svg_content,null) : null || "
      "svg_content.currentStyle;");
  // The callbacks hold this pointer, keeping the coordinator alive until both answers are in.
  auto self = shared_from_this();
  webView.evaluateJavaScript("style.width", [self](std::optional<ui::WebView::ScriptValue> result) {
    // Each report carries one side, with 0 for the other.
    if (auto width = parseLength(result); width && self->updateSize_) self->updateSize_(ui::Size{*width, 0});
  });
  webView.evaluateJavaScript("style.height", [self](std::optional<ui::WebView::ScriptValue> result) {
    if (auto height = parseLength(result); height && self->updateSize_) self->updateSize_(ui::Size{0, *height});
  });
}

}  // namespace zorb::markdown

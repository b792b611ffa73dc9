#include "platform/window/web_view_placement.h"

#include <algorithm>

#include "platform/ui/render/system_overlays.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::window {
namespace {

// Below this a view counts as not drawn.
constexpr double kMinAlpha = 0.01;
// A background at least this opaque hides the page behind it.
constexpr double kCoveringAlpha = 0.5;

bool isEffectView(const ui::View& v) {
  const std::string name = v.className();
  return name == "VisualEffectView" || name == "GlassEffectView";
}

// Collects, in drawing order, the frames of what is drawn over `host`
// (every view after it that is not inside it).
struct Covers {
  const ui::View* host = nullptr;
  bool passed = false;
  ui::Rect within;  // only covers meeting this matter
  std::vector<ui::Rect> out;

  void visit(const ui::View& v, double alpha, const ui::Rect& clip) {
    if (v.isHidden()) return;
    alpha *= v.alpha();
    if (alpha < kMinAlpha) return;
    if (&v == host) {
      passed = true;
      return;
    }
    const ui::Rect frame = v.convert(v.bounds(), nullptr);
    const ui::Rect drawn = frame.intersection(clip);
    if (passed && drawn.intersects(within)) {
      const auto& background = v.backgroundColor.get();
      if ((background && background->alpha() * alpha >= kCoveringAlpha) || (isEffectView(v) && alpha >= kCoveringAlpha)) {
        out.push_back(drawn.intersection(within));
      }
    }
    const ui::Rect inner = v.clipsToBounds() ? drawn : clip;
    if (inner.isNull()) return;
    for (const auto& s : v.subviews()) visit(*s, alpha, inner);
  }
};

}  // namespace

WebViewPlacement placeWebView(const ui::View* host, const ui::WindowStack& windows) {
  WebViewPlacement placement;
  if (!host) return placement;
  const ui::Window* window = host->window();
  const auto shown = windows.visibleWindows();
  auto at = std::find(shown.begin(), shown.end(), static_cast<const ui::View*>(window));
  if (!window || at == shown.end()) return placement;
  if (!ui::shownAlertButtons(*window).empty()) return placement;

  placement.frame = host->convert(host->bounds(), nullptr);
  ui::Rect visible = placement.frame.intersection(window->bounds());
  for (const ui::View* a = host; a; a = a->superview()) {
    if (a->isHidden()) return placement;
    placement.alpha *= a->alpha();
    if (a != host && a->clipsToBounds()) visible = visible.intersection(a->convert(a->bounds(), nullptr));
    if (const auto& mask = a->layer().mask) visible = visible.intersection(a->convert(mask->drawnExtent(), nullptr));
    if (a != host && dynamic_cast<const ui::ScrollView*>(a)) placement.inScrollView = true;
  }
  if (placement.alpha < kMinAlpha || visible.isEmpty()) return placement;
  placement.visible = visible;

  Covers covers{.host = host, .within = visible};
  covers.visit(*window, 1, window->bounds());
  // Windows in front cover it too, with whatever they draw opaquely.
  for (auto front = at + 1; front != shown.end(); ++front) {
    covers.passed = true;
    covers.visit(**front, 1, (*front)->bounds());
  }
  if (auto menu = ui::openMenuFrame(*window)) covers.out.push_back(menu->intersection(visible));
  placement.covered = std::move(covers.out);
  // Covered whole: nothing to show.
  for (const ui::Rect& c : placement.covered) {
    if (c.contains(visible)) {
      placement.covered.clear();
      return WebViewPlacement{.frame = placement.frame, .alpha = placement.alpha, .inScrollView = placement.inScrollView};
    }
  }
  placement.shown = true;
  return placement;
}

}  // namespace zorb::window

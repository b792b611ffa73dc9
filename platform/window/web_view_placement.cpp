#include "platform/window/web_view_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::window {
namespace {

// Below this a view counts as not drawn.
constexpr double kMinAlpha = 0.01;
// A pixel drawn over the page at least this opaque hides the page there.
constexpr std::uint8_t kCoveringAlpha = 64;
// A pixel at least half inside a rounded clip shows the page.
constexpr std::uint8_t kInsideAlpha = 128;

bool clips(const ui::View& v) { return v.clipsToBounds() || v.layer().drawingClipsToBounds; }

// The pixels of `pixels` (whose top left is `origin` in window points)
// whose alpha `keep` takes, as rectangles: runs along each row, runs that
// repeat on the next row grown down.
template <class Keep>
std::vector<ui::Rect> runsOf(const ui::PixelBuffer& pixels, ui::Point origin, Keep keep) {
  std::vector<ui::Rect> out;
  std::map<std::pair<int, int>, std::size_t> open;  // runs of the row above, by their columns
  for (int y = 0; y < pixels.height; ++y) {
    std::map<std::pair<int, int>, std::size_t> row;
    for (int x = 0; x < pixels.width;) {
      if (!keep(pixels.at(x, y)[3])) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < pixels.width && keep(pixels.at(x, y)[3])) ++x;
      const std::pair<int, int> columns{start, x};
      if (auto above = open.find(columns); above != open.end()) {
        ui::Rect& r = out[above->second];
        r = {r.minX(), r.minY(), r.width(), r.height() + 1};
        row[columns] = above->second;
      } else {
        row[columns] = out.size();
        out.push_back({origin.x + start, origin.y + y, static_cast<double>(x - start), 1});
      }
    }
    open = std::move(row);
  }
  return out;
}

double pixelArea(const std::vector<ui::Rect>& rects) {
  double area = 0;
  for (const ui::Rect& r : rects) area += r.width() * r.height();
  return area;
}

// Views drawn over `host`: in drawing order, each view after it that is not
// inside it, with its ancestors' clip and alpha (its own subviews go with it).
struct Covers {
  struct Over {
    const ui::View* view;
    double alpha;
    ui::Rect clip;
  };
  const ui::View* host = nullptr;
  bool passed = false;
  ui::Rect within;  // only what may draw here matters
  std::vector<Over> out;

  // Whether anything of `v`'s tree may draw inside `within`.
  bool reaches(const ui::View& v, const ui::Rect& clip) const {
    if (v.isHidden() || v.alpha() < kMinAlpha) return false;
    const ui::Rect frame = v.convert(v.bounds(), nullptr);
    if (frame.intersection(clip).intersects(within)) return true;
    if (clips(v)) return false;
    for (const auto& s : v.subviews()) {
      if (reaches(*s, clip)) return true;
    }
    // A shadow or a border spills a little beyond the frame.
    return v.layer().shadowOpacity > 0 && frame.insetBy(-v.layer().shadowRadius * 2 - 8, -v.layer().shadowRadius * 2 - 8).intersects(within);
  }

  void visit(const ui::View& v, double alpha, const ui::Rect& clip) {
    if (v.isHidden() || alpha * v.alpha() < kMinAlpha) return;
    if (&v == host) {
      passed = true;
      return;
    }
    if (passed) {
      if (reaches(v, clip)) out.push_back({&v, alpha, clip});
      return;
    }
    alpha *= v.alpha();
    const ui::Rect inner = clips(v) ? v.convert(v.bounds(), nullptr).intersection(clip) : clip;
    if (inner.isNull()) return;
    for (const auto& s : v.subviews()) visit(*s, alpha, inner);
  }
};

bool isEffectView(const ui::View& v) {
  const std::string name = v.className();
  return name == "VisualEffectView" || name == "GlassEffectView";
}

// A material (a bar's blur) hides what lies behind its whole frame, however
// faint its tint draws alone.
void fillMaterials(const ui::View& v, double alpha, const ui::Rect& clip, ui::GraphicsContext& ctx) {
  if (v.isHidden()) return;
  alpha *= v.alpha();
  if (alpha < kMinAlpha) return;
  const ui::Rect frame = v.convert(v.bounds(), nullptr);
  if (isEffectView(v) && alpha >= 0.5) ctx.fillRect(frame.intersection(clip), ui::Color::black());
  const ui::Rect inner = clips(v) ? frame.intersection(clip) : clip;
  if (inner.isNull()) return;
  for (const auto& s : v.subviews()) fillMaterials(*s, alpha, inner, ctx);
}

const ui::FreeTypeTextMeasurer* fontsOf(const ui::Window& window) {
  return dynamic_cast<const ui::FreeTypeTextMeasurer*>(window.textMeasurer());
}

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
  // The rounded outlines the page is clipped to: its view's own (the page
  // is its content) and each clipping ancestor's.
  std::vector<ui::Path> outlines;
  for (const ui::View* a = host; a; a = a->superview()) {
    if (a->isHidden()) return placement;
    placement.alpha *= a->alpha();
    const ui::Rect frame = a->convert(a->bounds(), nullptr);
    if (a != host && clips(*a)) visible = visible.intersection(frame);
    if ((a == host || clips(*a)) && a->layer().cornerRadius > 0 && a->layer().maskedCorners != 0) {
      outlines.push_back(ui::roundedPath(frame, a->layer()));
    }
    if (const auto& mask = a->layer().mask) visible = visible.intersection(a->convert(mask->drawnExtent(), nullptr));
    if (a != host && dynamic_cast<const ui::ScrollView*>(a)) placement.inScrollView = true;
  }
  // A view without corners of its own that shows its picture of the page
  // in a rounded subview filling it (a chart's image) has the page rounded
  // as that picture is.
  if (host->layer().cornerRadius <= 0) {
    for (const auto& sub : host->subviews()) {
      const ui::Rect frame = sub->convert(sub->bounds(), host);
      if (sub->isHidden() || !clips(*sub) || sub->layer().cornerRadius <= 0 || !frame.insetBy(-0.5, -0.5).contains(host->bounds())) {
        continue;
      }
      outlines.push_back(ui::roundedPath(sub->convert(sub->bounds(), nullptr), sub->layer()));
      break;
    }
  }
  if (placement.alpha < kMinAlpha || visible.isEmpty()) return placement;
  placement.visible = visible;
  auto hidden = [&] {
    return WebViewPlacement{.frame = placement.frame, .alpha = placement.alpha, .inScrollView = placement.inScrollView};
  };

  // Pictures of the visible part, one point a pixel, to find whole pixels.
  const ui::Rect pixels = visible.integral();
  const int width = std::max(1, static_cast<int>(pixels.width()));
  const int height = std::max(1, static_cast<int>(pixels.height()));
  if (!outlines.empty()) {
    ui::CairoContext inside(width, height, 1);
    inside.translate(-pixels.minX(), -pixels.minY());
    for (const ui::Path& outline : outlines) inside.clip(outline);
    inside.fillRect(pixels, ui::Color::black());
    placement.cut = runsOf(inside.pixels(), pixels.origin, [](std::uint8_t a) { return a < kInsideAlpha; });
  }

  Covers covers{.host = host, .within = visible};
  covers.visit(*window, 1, window->bounds());
  // Windows in front cover it too, with whatever they draw.
  std::vector<const ui::Window*> front;
  for (auto w = at + 1; w != shown.end(); ++w) {
    if (const auto* in = dynamic_cast<const ui::Window*>(*w)) front.push_back(in);
  }
  const auto menu = ui::openMenuFrame(*window);
  if (!covers.out.empty() || !front.empty() || menu) {
    ui::CairoContext over(width, height, 1, fontsOf(*window), window->traitCollection());
    over.translate(-pixels.minX(), -pixels.minY());
    for (const Covers::Over& o : covers.out) {
      over.save();
      over.clip(ui::Path::rect(o.clip));
      over.setAlpha(o.alpha);
      const ui::Rect frame = o.view->convert(o.view->bounds(), nullptr);
      over.translate(frame.minX(), frame.minY());
      ui::ViewRenderer::draw(*o.view, over);
      over.restore();
      fillMaterials(*o.view, o.alpha, o.clip, over);
    }
    if (menu) over.fillRect(*menu, ui::Color::black());
    for (const ui::Window* w : front) {
      ui::ViewRenderer::draw(*w, over);
      fillMaterials(*w, 1, w->bounds(), over);
      ui::drawSystemOverlays(*w, over);
    }
    placement.covered = runsOf(over.pixels(), pixels.origin, [](std::uint8_t a) { return a >= kCoveringAlpha; });
  }
  // Covered whole: nothing to show.
  if (pixelArea(placement.covered) >= static_cast<double>(width) * height) return hidden();
  placement.shown = true;
  return placement;
}

}  // namespace zorb::window

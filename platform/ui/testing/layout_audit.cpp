#include "platform/ui/testing/layout_audit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::ui {

namespace {

// Frames within half a point of their limit are rounding, not a fault.
constexpr double kSlack = 0.5;
// The renderer skips views fainter than this.
constexpr double kInvisibleAlpha = 0.01;
// A fill at least this opaque hides the text under it.
constexpr double kCoveringAlpha = 0.5;
constexpr double kBlurringFraction = 0.2;

// Whether `a` shows in `b` by more than rounding (zero-sized drawings:
// whether they lie in it).
bool meets(const Rect& a, const Rect& b) {
  const Rect common = a.intersection(b);
  if (common.isNull()) return false;
  if (a.width() <= 0 || a.height() <= 0) return true;
  return common.width() > kSlack && common.height() > kSlack;
}

// The last few views of a path that are not the declarative layer's
// wrappers, enough to find the view in a dump of the tree.
std::string shortPath(const std::string& path) {
  constexpr std::size_t kShown = 4;
  std::vector<std::string> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.rfind("Modifier[", 0) != 0 && part.rfind("Component[", 0) != 0) kept.push_back(part);
    start = end + 1;
  }
  std::string out = kept.size() > kShown ? "…" : "";
  for (std::size_t i = kept.size() > kShown ? kept.size() - kShown : 0; i < kept.size(); ++i) {
    out += (out.empty() ? "" : "/") + kept[i];
  }
  return out;
}

bool within(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() - kSlack && inner.minY() >= outer.minY() - kSlack &&
         inner.maxX() <= outer.maxX() + kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// Text on one line for identifiers and descriptions.
std::string oneLine(const std::string& text, std::size_t limit = std::string::npos) {
  std::string out;
  for (char c : text) out += (c == '\n' || c == '\t' || c == '\r') ? ' ' : c;
  if (out.size() > limit) {
    std::size_t cut = limit;
    // Never split a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "…";
  }
  return out;
}

std::string identifier(const View& v, const std::string& content) {
  if (!v.accessibilityIdentifier().empty()) return v.accessibilityIdentifier();
  if (content.empty()) return v.className();
  if (dynamic_cast<const ImageView*>(&v)) return v.className() + " " + content;
  return v.className() + " \"" + oneLine(content, 40) + "\"";
}

std::string describeRect(const Rect& r) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "{%.1f, %.1f, %.1f, %.1f}", r.minX(), r.minY(), r.width(), r.height());
  return buffer;
}

// A text as drawn: its lines in the root's coordinates.
struct DrawnText {
  std::size_t order = 0;
  std::string view;
  std::string path;
  std::string text;
  std::vector<Rect> lines;
  Rect extent = Rect::null();
};

// A view whose own fill hides what was drawn before it, where it shows.
struct Cover {
  std::size_t order = 0;
  Rect area;
};

struct Place {
  std::string path;
  double alpha = 1;
  // What ancestors below the nearest scroll view clip to, in the root's
  // coordinates (infinite when none), and the innermost of them.
  Rect clip = Rect::infinite();
  std::string clipOwner;
  // Inside a scroll view: what lies beyond the root is scrolled away.
  bool scrolled = false;
  // What of the root every clipping ancestor lets show, scroll views
  // included: what draws nowhere in it is not seen at all.
  Rect visible = Rect::infinite();
  // Under a blur: a backdrop, its text not read as text.
  bool blurred = false;
};

class Audit {
 public:
  explicit Audit(const View& root) : root_(root) {}

  std::vector<LayoutFinding> run() {
    Place top{root_.className()};
    top.visible = root_.bounds();
    walk(root_, top, true);
    findOverlaps();
    return std::move(findings_);
  }

 private:
  Rect inRoot(const View& v, const Rect& r) const { return &v == &root_ ? r : v.convert(r, &root_); }

  // A rectangle in the view's drawing coordinates (its top-left at 0, 0) in
  // the root's.
  Rect drawnInRoot(const View& v, const Rect& r) const {
    return inRoot(v, r.offsetBy(v.bounds().minX(), v.bounds().minY()));
  }

  void walk(const View& v, Place place, bool isRoot) {
    if (v.isHidden() || v.alpha() < kInvisibleAlpha) return;
    if (!isRoot && v.transform().determinant() == 0) return;
    place.alpha *= v.alpha();
    if (place.alpha < kInvisibleAlpha) return;
    // A subtree drawn wholly where nothing shows (a page parked beside the
    // screen, content scrolled or clipped away) is not seen.
    if (!isRoot && !meets(v.superview()->convert(v.drawnExtent(), &root_), place.visible)) return;
    const std::size_t order = order_++;
    const Rect bounds{0, 0, v.bounds().width(), v.bounds().height()};
    const Rect shown = drawnInRoot(v, bounds).intersection(place.visible);
    if (!shown.isNull() && coversWhatIsBelow(v, place.alpha)) covers_.push_back({order, shown});

    if (auto* label = dynamic_cast<const Label*>(&v)) {
      auditLabel(*label, place, order);
    } else if (auto* rich = dynamic_cast<const AttributedTextView*>(&v)) {
      auditTextView(*rich, place, order);
    } else if (auto* image = dynamic_cast<const ImageView*>(&v)) {
      auditImage(*image, place);
    }

    Place inner = place;
    if (auto* node = dynamic_cast<const NodeView*>(&v); node && node->blurRadius > 0) inner.blurred = true;
    if (dynamic_cast<const ScrollView*>(&v)) {
      inner.clip = Rect::infinite();
      inner.clipOwner.clear();
      inner.scrolled = true;
    } else if (v.clipsToBounds()) {
      inner.clip = place.clip.intersection(drawnInRoot(v, bounds));
      inner.clipOwner = place.path;
    }
    if (v.clipsToBounds()) inner.visible = place.visible.intersection(drawnInRoot(v, bounds));
    const auto& subviews = v.subviews();
    for (std::size_t i = 0; i < subviews.size(); ++i) {
      inner.path = place.path + "/" + subviews[i]->className() + "[" + std::to_string(i) + "]";
      walk(*subviews[i], inner, false);
    }
  }

  static bool coversWhatIsBelow(const View& v, double alpha) {
    if (v.backgroundColor() && v.backgroundColor()->alpha() * alpha >= kCoveringAlpha) return true;
    // A material blurs what lies behind it past reading from a fraction of
    // its effect on (materials spread over 12 points and more).
    if (auto* effect = dynamic_cast<const VisualEffectView*>(&v)) {
      return effect->effect && effect->effectFraction * alpha >= kBlurringFraction;
    }
    if (auto* shape = dynamic_cast<const ShapeView*>(&v)) {
      return shape->fillColor && shape->fillColor->alpha() * alpha >= kCoveringAlpha;
    }
    if (auto* image = dynamic_cast<const ImageView*>(&v)) {
      return image->image() && image->image()->hasPixels() && !image->image()->isTemplate() &&
             alpha >= kCoveringAlpha;
    }
    return false;
  }

  void auditLabel(const Label& label, const Place& place, std::size_t order) {
    const std::string text = label.text();
    if (text.empty()) return;
    const TextLayout& layout = label.textLayout();
    const Size size = label.bounds().size;
    // Drawn centred vertically, as the renderer draws labels.
    const double top = std::max(0.0, (size.height - layout.size.height) / 2);
    const std::vector<Rect> lines = shownLines(layout);
    DrawnText drawn = drawnText(label, place, order, text, lines, {0, top});
    const bool declared = label.numberOfLines() > 0 && isTruncating(label.lineBreakMode());
    bool wide = false;
    for (const Rect& line : lines) wide = wide || line.minX() < -kSlack || line.maxX() > size.width + kSlack;
    if ((layout.truncated && !declared) || wide) {
      report(LayoutFindingKind::textCut, label, place, text, drawn.extent, drawnInRoot(label, {{0, 0}, size}));
    }
    placeText(label, place, drawn);
  }

  void auditTextView(const AttributedTextView& view, const Place& place, std::size_t order) {
    const std::string text = view.text();
    if (text.empty()) return;
    const TextLayout& layout = view.textLayout();
    const std::vector<Rect> lines = shownLines(layout);
    DrawnText drawn = drawnText(view, place, order, text, lines, view.textContainerOrigin());
    const Size size = view.bounds().size;
    double bottom = 0;
    for (const Rect& line : lines) bottom = std::max(bottom, line.maxY());
    if (layout.truncated || view.textContainerOrigin().y + bottom > size.height + kSlack) {
      report(LayoutFindingKind::textCut, view, place, text, drawn.extent, drawnInRoot(view, {{0, 0}, size}));
    }
    placeText(view, place, drawn);
  }

  // The lines' parts that draw something: runs in a colour that shows (text
  // still fading in is drawn clear), in the container's coordinates.
  static std::vector<Rect> shownLines(const TextLayout& layout) {
    std::vector<Rect> shown;
    for (const TextLine& line : layout.lines) {
      if (line.usedRect.width() <= 0) continue;  // an empty line draws nothing
      double left = std::numeric_limits<double>::infinity(), right = -left;
      for (const GlyphRun& run : line.runs) {
        const auto& color = run.attributes.foregroundColor;
        if (run.width <= 0 || (color && color->alpha() < kInvisibleAlpha)) continue;
        left = std::min(left, run.origin.x);
        right = std::max(right, run.origin.x + run.width);
      }
      if (line.runs.empty()) left = line.usedRect.minX(), right = line.usedRect.maxX();
      // Runs hold the line's trailing spaces, which draw nothing.
      left = std::max(left, line.usedRect.minX());
      right = std::min(right, line.usedRect.maxX());
      if (right <= left) continue;
      shown.push_back({left, line.usedRect.minY(), right - left, line.usedRect.height()});
    }
    return shown;
  }

  DrawnText drawnText(const View& v, const Place& place, std::size_t order, const std::string& text,
                      const std::vector<Rect>& lines, Point origin) const {
    DrawnText drawn{order, identifier(v, text), place.path, text, {}, Rect::null()};
    for (const Rect& line : lines) {
      const Rect r = drawnInRoot(v, line.offsetBy(origin.x, origin.y));
      drawn.lines.push_back(r);
      drawn.extent = drawn.extent.unionWith(r);
    }
    return drawn;
  }

  // Checks where the drawn text lies and keeps what shows of it for the
  // overlap check.
  void placeText(const View& v, const Place& place, DrawnText drawn) {
    if (drawn.lines.empty() || !meets(drawn.extent, place.visible)) return;
    placeDrawing(v, place, drawn.text, drawn.extent, false);
    std::vector<Rect> shown;
    for (const Rect& line : drawn.lines) {
      if (meets(line, place.visible)) shown.push_back(line.intersection(place.visible));
    }
    drawn.lines = std::move(shown);
    if (!place.blurred) texts_.push_back(std::move(drawn));
  }

  void auditImage(const ImageView& view, const Place& place) {
    if (!view.image() || view.image()->isEmpty()) return;
    Rect drawn = view.imageRect().offsetBy(-view.bounds().minX(), -view.bounds().minY());
    if (view.clipsToBounds()) drawn = drawn.intersection({0, 0, view.bounds().width(), view.bounds().height()});
    if (drawn.isNull() || drawn.isEmpty()) return;
    const Rect area = drawnInRoot(view, drawn);
    const std::string& name = view.image()->name();
    if (!meets(area, place.visible)) return;
    if (CairoContext::drawsMissingArtwork(*view.image())) {
      report(LayoutFindingKind::missingArtwork, view, place, name, area, area,
             view.image()->isSymbol() ? "symbol" : "asset");
    }
    placeDrawing(view, place, name, area, true);
  }

  // Reports a drawing that shows in part only: cut by the window's edge or
  // by a clipping ancestor. An image larger than its limit along the way
  // it is cut is a picture cropped to fill it, as meant.
  void placeDrawing(const View& v, const Place& place, const std::string& content, const Rect& area, bool crops) {
    auto cut = [crops](const Rect& area, const Rect& limit) {
      if (within(area, limit)) return false;
      if (!crops) return true;
      const bool acrossX = area.minX() < limit.minX() - kSlack || area.maxX() > limit.maxX() + kSlack;
      const bool acrossY = area.minY() < limit.minY() - kSlack || area.maxY() > limit.maxY() + kSlack;
      return (acrossX && area.width() <= limit.width() + kSlack) || (acrossY && area.height() <= limit.height() + kSlack);
    };
    if (!place.clip.isInfinite() && cut(area, place.clip)) {
      report(LayoutFindingKind::clippedByParent, v, place, content, area, place.clip, {}, place.clipOwner);
    } else if (!place.scrolled && cut(area.intersection(place.clip), root_.bounds())) {
      report(LayoutFindingKind::outsideWindow, v, place, content, area, root_.bounds());
    }
  }

  void report(LayoutFindingKind kind, const View& v, const Place& place, const std::string& content, const Rect& frame,
              const Rect& limit, std::string other = {}, std::string otherPath = {}) {
    findings_.push_back(
        {kind, identifier(v, content), place.path, content, frame, limit, std::move(other), std::move(otherPath)});
  }

  // Two texts overlap where their lines meet by more than a sliver and no
  // fill drawn after the first and up to the second covers the meeting.
  void findOverlaps() {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      for (std::size_t j = i + 1; j < texts_.size(); ++j) {
        const DrawnText& a = texts_[i];
        const DrawnText& b = texts_[j];
        if (!a.extent.intersects(b.extent)) continue;
        // The same text drawn twice in one place is a deliberate layering
        // (a shadow, a shimmer, a cross-fade).
        if (a.text == b.text && within(a.extent, b.extent) && within(b.extent, a.extent)) continue;
        for (const Rect& meeting : meetings(a, b)) {
          if (covered(a.order, b.order, meeting)) continue;
          findings_.push_back(
              {LayoutFindingKind::textOverlap, b.view, b.path, b.text, b.extent, a.extent, a.view, a.path});
          break;
        }
      }
    }
  }

  static std::vector<Rect> meetings(const DrawnText& a, const DrawnText& b) {
    std::vector<Rect> found;
    for (const Rect& x : a.lines) {
      for (const Rect& y : b.lines) {
        const Rect meeting = x.intersection(y);
        if (meeting.isNull()) continue;
        if (meeting.width() > 1 && meeting.height() > 0.25 * std::min(x.height(), y.height())) {
          found.push_back(meeting);
        }
      }
    }
    return found;
  }

  bool covered(std::size_t below, std::size_t above, const Rect& meeting) const {
    return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) {
      return c.order > below && c.order <= above && within(meeting, c.area);
    });
  }

  const View& root_;
  std::size_t order_ = 0;
  std::vector<DrawnText> texts_;
  std::vector<Cover> covers_;
  std::vector<LayoutFinding> findings_;
};

}  // namespace

std::string_view layoutFindingKindName(LayoutFindingKind kind) {
  switch (kind) {
    case LayoutFindingKind::textCut: return "text-cut";
    case LayoutFindingKind::textOverlap: return "text-overlap";
    case LayoutFindingKind::outsideWindow: return "outside-window";
    case LayoutFindingKind::clippedByParent: return "clipped-by-parent";
    case LayoutFindingKind::missingArtwork: return "missing-artwork";
  }
  return "unknown";
}

std::vector<LayoutFinding> layoutAudit(const View& root) { return Audit(root).run(); }

std::string describe(const LayoutFinding& f) {
  std::string line = std::string(layoutFindingKindName(f.kind)) + " " + f.view + " at " + describeRect(f.frame);
  switch (f.kind) {
    case LayoutFindingKind::textCut: line += " in its bounds " + describeRect(f.limit); break;
    case LayoutFindingKind::textOverlap:
      line += " over " + f.other + " at " + describeRect(f.limit) + " (" + shortPath(f.otherPath) + ")";
      break;
    case LayoutFindingKind::outsideWindow: line += " outside " + describeRect(f.limit); break;
    case LayoutFindingKind::clippedByParent:
      line += " cut by " + shortPath(f.otherPath) + " " + describeRect(f.limit);
      break;
    case LayoutFindingKind::missingArtwork: line += " (a " + f.other + " without artwork)"; break;
  }
  return line + " (" + shortPath(f.path) + ")";
}

}  // namespace zorb::ui

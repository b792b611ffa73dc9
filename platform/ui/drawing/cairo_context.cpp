#include "platform/ui/drawing/cairo_context.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/drawing/asset_placeholders.h"
#include "platform/ui/drawing/glyph_run_cache.h"
#include "platform/ui/drawing/symbol_catalog.h"

namespace zorb::ui {

namespace {

cairo_line_cap_t toCairo(LineCap c) {
  switch (c) {
    case LineCap::round:
      return CAIRO_LINE_CAP_ROUND;
    case LineCap::square:
      return CAIRO_LINE_CAP_SQUARE;
    case LineCap::butt:
      break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t toCairo(LineJoin j) {
  switch (j) {
    case LineJoin::round:
      return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::bevel:
      return CAIRO_LINE_JOIN_BEVEL;
    case LineJoin::miter:
      break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

cairo_operator_t toCairo(BlendMode m) {
  switch (m) {
    case BlendMode::multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::screen:
      return CAIRO_OPERATOR_SCREEN;
    case BlendMode::overlay:
      return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::destinationOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::normal:
      break;
  }
  return CAIRO_OPERATOR_OVER;
}

cairo_fill_rule_t toCairo(FillRule r) {
  return r == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// A premultiplied ARGB32 surface holding `px`, optionally replaced by a
// solid colour that keeps only the alpha (template images).
cairo_surface_t* surfaceFor(const PixelBuffer& px) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px.width, px.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  const std::uint8_t* from = px.rgba.data();
  for (int y = 0; y < px.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < px.width; ++x, from += 4) {
      const uint32_t a = from[3];
      // Opaque and clear pixels need no premultiplying.
      if (a == 255) {
        row[x] = 0xFF000000u | (uint32_t{from[0]} << 16) | (uint32_t{from[1]} << 8) | from[2];
        continue;
      }
      if (a == 0) {
        row[x] = 0;
        continue;
      }
      uint32_t r = (from[0] * a + 127) / 255, g = (from[1] * a + 127) / 255, b = (from[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Surfaces of the images drawn more than once, by their pixels (an
// image's pixels never change), so that a picture on screen is not turned
// into a surface again each frame. An entry holds its image, so that its
// pixels' address names no other pixels while it is kept; the least
// recently drawn go once they hold more than kKeptBytes.
class ImageSurfaces {
 public:
  // A new reference to the surface of `image`'s pixels.
  cairo_surface_t* surface(const Image& image) {
    const PixelBuffer* px = image.pixels();
    auto it = kept_.find(px);
    if (it != kept_.end()) {
      order_.splice(order_.begin(), order_, it->second.place);
      return cairo_surface_reference(it->second.surface);
    }
    // Kept from its second drawing on: most pixels drawn once (a bitmap
    // of one frame) are drawn once only.
    if (seen_.insert(px).second) {
      if (seen_.size() > 4096) seen_.clear();
      return surfaceFor(*px);
    }
    seen_.erase(px);
    cairo_surface_t* made = surfaceFor(*px);
    order_.push_front(px);
    kept_.emplace(px, Entry{image, cairo_surface_reference(made), order_.begin()});
    bytes_ += px->rgba.size();
    while (bytes_ > kKeptBytes && !order_.empty()) {
      auto last = kept_.find(order_.back());
      bytes_ -= last->second.image.pixels()->rgba.size();
      cairo_surface_destroy(last->second.surface);
      kept_.erase(last);
      order_.pop_back();
    }
    return made;
  }
  ~ImageSurfaces() {
    for (auto& [px, e] : kept_) cairo_surface_destroy(e.surface);
  }

 private:
  static constexpr std::size_t kKeptBytes = 48u << 20;
  struct Entry {
    Image image;
    cairo_surface_t* surface;
    std::list<const PixelBuffer*>::iterator place;
  };
  std::unordered_map<const PixelBuffer*, Entry> kept_;
  std::list<const PixelBuffer*> order_;
  std::unordered_set<const PixelBuffer*> seen_;
  std::size_t bytes_ = 0;
};

ImageSurfaces& imageSurfaces() {
  thread_local ImageSurfaces surfaces;
  return surfaces;
}

void appendPath(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const PathElement& e : path.elements()) {
    switch (e.type) {
      case PathElementType::moveTo:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        break;
      case PathElementType::lineTo:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        break;
      case PathElementType::quadCurveTo: {
        double x0, y0;
        cairo_get_current_point(cr, &x0, &y0);
        Point c = e.points[0], p = e.points[1];
        cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0),
                       p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
        break;
      }
      case PathElementType::curveTo:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y,
                       e.points[2].x, e.points[2].y);
        break;
      case PathElementType::closeSubpath:
        cairo_close_path(cr);
        break;
    }
  }
}

// Alpha masks of symbol icons at the pixel sizes they were drawn at, shared
// by every context and thread (behind a lock), so a screen drawn again
// rasterises none of its icons. Holds at most kCapacity masks; when full it
// starts over.
class SymbolMasks {
 public:
  static SymbolMasks& shared() {
    static auto* masks = new SymbolMasks();
    return *masks;
  }

  // A new reference to the mask of `name` filling `width` × `height`
  // pixels, or null when the catalogue has no such symbol.
  cairo_surface_t* mask(const std::string& name, int width, int height, FontWeight weight) {
    const Path* outline = SymbolCatalog::outline(name);
    if (!outline) return nullptr;
    std::lock_guard lock(mutex_);
    auto key = std::make_tuple(name, width, height, weight);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
      if (cache_.size() >= kCapacity) clear();
      it = cache_.emplace(key, rasterise(*outline, width, height, weight)).first;
    }
    return cairo_surface_reference(it->second);
  }

  void discard() {
    std::lock_guard lock(mutex_);
    clear();
  }

 private:
  static constexpr size_t kCapacity = 2048;

  static cairo_surface_t* rasterise(const Path& outline, int width, int height, FontWeight weight) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(s);
    // The icon is square: fit it and centre it in the mask.
    const double side = std::min(width, height);
    cairo_translate(cr, (width - side) / 2, (height - side) / 2);
    cairo_scale(cr, side, side);
    appendPath(cr, outline);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const double extra = numericWeight(weight);
    if (extra > 0) {
      // Heavier weights: the outline stroked on top widens every line.
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, extra * 0.08);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
  }

  void clear() {
    for (auto& [key, surface] : cache_) cairo_surface_destroy(surface);
    cache_.clear();
  }

  std::mutex mutex_;
  std::map<std::tuple<std::string, int, int, FontWeight>, cairo_surface_t*> cache_;
};

// Reports each symbol or asset name without artwork once per run.
void reportMissing(const char* what, const std::string& name) {
  static std::mutex mutex;
  static auto* reported = new std::set<std::string>();
  std::lock_guard lock(mutex);
  if (reported->insert(std::string(what) + name).second) {
    std::fprintf(stderr, "%s without artwork: %s\n", what, name.c_str());
  }
}

}  // namespace

CairoContext::CairoContext(int width, int height, double scale, const FreeTypeTextMeasurer* fonts,
                           TraitCollection traits, bool opaque)
    : GraphicsContext(traits), scale_(scale > 0 ? scale : 1), fonts_(fonts) {
  int pw = std::max(1, static_cast<int>(std::ceil(width * scale_)));
  int ph = std::max(1, static_cast<int>(std::ceil(height * scale_)));
  surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, pw, ph);
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, scale_, scale_);
}

CairoContext::~CairoContext() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
  for (auto& [face, cface] : faces_) cairo_font_face_destroy(cface);
}

void CairoContext::save() {
  Saved saved{alpha_, shadow_};
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  saved.matrix[0] = m.xx, saved.matrix[1] = m.yx, saved.matrix[2] = m.xy;
  saved.matrix[3] = m.yy, saved.matrix[4] = m.x0, saved.matrix[5] = m.y0;
  stateStack_.push_back(saved);
  ++depth_;
}

void CairoContext::keepSaves() const {
  if (stateStack_.empty() || stateStack_.back().inCairo) return;
  cairo_save(cr_);
  stateStack_.back().inCairo = true;
}

void CairoContext::restore() {
  // A restore never reaches past the start of an open transparency layer.
  if (depth_ == 0 || (!layers_.empty() && depth_ <= layers_.back())) return;
  const Saved& saved = stateStack_.back();
  if (saved.inCairo) {
    cairo_restore(cr_);
    ++clipGeneration_;
  }
  // A cairo save made after its save took the transform then in force.
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  const double* w = saved.matrix;
  if (m.xx != w[0] || m.yx != w[1] || m.xy != w[2] || m.yy != w[3] || m.x0 != w[4] || m.y0 != w[5]) {
    cairo_matrix_init(&m, w[0], w[1], w[2], w[3], w[4], w[5]);
    cairo_set_matrix(cr_, &m);
  }
  alpha_ = saved.alpha;
  shadow_ = saved.shadow;
  stateStack_.pop_back();
  --depth_;
}

void CairoContext::beginTransparencyLayer() {
  // The group keeps the transform and clip; what is drawn inside already
  // carries the alpha in force, so the group is painted at full strength.
  save();
  keepSaves();
  cairo_push_group(cr_);
  ++clipGeneration_;
  layers_.push_back(depth_);
}

void CairoContext::endTransparencyLayer(BlendMode mode) {
  if (layers_.empty()) return;
  // Saves left open inside the layer close with it.
  while (depth_ > layers_.back()) restore();
  layers_.pop_back();
  cairo_pop_group_to_source(cr_);
  ++clipGeneration_;
  cairo_set_operator(cr_, toCairo(mode));
  cairo_paint(cr_);
  restore();
}

void CairoContext::concatenate(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

AffineTransform CairoContext::deviceTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

cairo_surface_t* CairoContext::target() const { return cairo_get_target(cr_); }

AffineTransform CairoContext::currentTransform() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // Report the transform in points, without the display scale.
  AffineTransform device{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  return device.concatenating(AffineTransform::scale(1 / scale_, 1 / scale_));
}

void CairoContext::setAlpha(double alpha) { alpha_ *= alpha; }

void CairoContext::setPath(const Path& path) { appendPath(cr_, path); }

void CairoContext::setSource(const Color& color) {
  Color c = resolve(color);
  cairo_set_source_rgba(cr_, c.red(), c.green(), c.blue(), c.alpha() * alpha_);
}

void CairoContext::clip(const Path& path, FillRule rule) {
  ++clipGeneration_;
  keepSaves();
  setPath(path);
  cairo_set_fill_rule(cr_, toCairo(rule));
  cairo_clip(cr_);
}

void CairoContext::setShadow(const std::optional<Shadow>& shadow) { shadow_ = shadow; }

void CairoContext::drawShadow(const Path& path, FillRule rule) {
  if (!shadow_) return;
  Color c = resolve(shadow_->color);
  if (c.alpha() <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, shadow_->offset.width, shadow_->offset.height);
  setPath(path);
  cairo_set_fill_rule(cr_, toCairo(rule));
  cairo_set_source_rgba(cr_, c.red(), c.green(), c.blue(), c.alpha() * alpha_);
  const double blur = std::max(0.0, shadow_->blurRadius);
  // The softened outline: the shape's coverage drawn into a mask of one
  // pixel per third of the blur (each pixel a box over that width), put
  // down scaled up with bilinear filtering (a tent over twice that). The
  // edge lands at half the colour, which fades out within half the blur of
  // it, and reaches the full colour as far inside. A blur under two points
  // is a sharp copy.
  const double cell = blur / 3;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (cell >= 2.0 / 3) cairo_fill_extents(cr_, &x0, &y0, &x1, &y1);
  const double pad = 2 * cell;
  const double across = (x1 - x0 + 2 * pad) / std::max(cell, 1e-9), down = (y1 - y0 + 2 * pad) / std::max(cell, 1e-9);
  if (cell < 2.0 / 3 || x1 <= x0 || y1 <= y0 || across * down > 16e6) {
    cairo_fill(cr_);
    cairo_restore(cr_);
    return;
  }
  cairo_surface_t* coverage =
      cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(std::ceil(across)), static_cast<int>(std::ceil(down)));
  cairo_path_t* outline = cairo_copy_path(cr_);
  cairo_new_path(cr_);
  cairo_t* m = cairo_create(coverage);
  cairo_scale(m, 1 / cell, 1 / cell);
  cairo_translate(m, pad - x0, pad - y0);
  cairo_append_path(m, outline);
  cairo_set_fill_rule(m, toCairo(rule));
  cairo_fill(m);
  cairo_destroy(m);
  cairo_path_destroy(outline);
  cairo_pattern_t* mask = cairo_pattern_create_for_surface(coverage);
  cairo_matrix_t toMask;
  cairo_matrix_init_scale(&toMask, 1 / cell, 1 / cell);
  cairo_matrix_translate(&toMask, pad - x0, pad - y0);
  cairo_pattern_set_matrix(mask, &toMask);
  cairo_pattern_set_filter(mask, CAIRO_FILTER_BILINEAR);
  cairo_mask(cr_, mask);
  cairo_pattern_destroy(mask);
  cairo_surface_destroy(coverage);
  cairo_restore(cr_);
}

void CairoContext::fill(const Path& path, const Color& color, FillRule rule) {
  drawShadow(path, rule);
  setPath(path);
  setSource(color);
  cairo_set_fill_rule(cr_, toCairo(rule));
  cairo_fill(cr_);
}

void CairoContext::stroke(const Path& path, const Color& color, const StrokeStyle& style) {
  setPath(path);
  setSource(color);
  cairo_set_line_width(cr_, style.lineWidth);
  cairo_set_line_cap(cr_, toCairo(style.lineCap));
  cairo_set_line_join(cr_, toCairo(style.lineJoin));
  cairo_set_miter_limit(cr_, style.miterLimit);
  cairo_set_dash(cr_, style.dashes.data(), static_cast<int>(style.dashes.size()), style.dashPhase);
  cairo_stroke(cr_);
}

void CairoContext::fillWithPattern(const Path& path, cairo_pattern_t* pattern,
                                   const Gradient& gradient) {
  for (const GradientStop& s : gradient.stops) {
    Color c = resolve(s.color);
    cairo_pattern_add_color_stop_rgba(pattern, s.location, c.red(), c.green(), c.blue(),
                                      c.alpha() * alpha_);
  }
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  setPath(path);
  cairo_set_source(cr_, pattern);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
}

void CairoContext::fillLinearGradient(const Path& path, const Gradient& gradient, Point start,
                                      Point end) {
  fillWithPattern(path, cairo_pattern_create_linear(start.x, start.y, end.x, end.y), gradient);
}

void CairoContext::fillRadialGradient(const Path& path, const Gradient& gradient, Point center,
                                      double startRadius, double endRadius) {
  fillWithPattern(
      path, cairo_pattern_create_radial(center.x, center.y, startRadius, center.x, center.y, endRadius),
      gradient);
}

void CairoContext::discardSymbolMasks() { SymbolMasks::shared().discard(); }

bool CairoContext::drawsMissingArtwork(const Image& image) {
  if (const PixelBuffer* px = image.pixels(); px && !px->isEmpty()) return false;
  if (image.isSymbol()) return SymbolCatalog::outline(image.name()) == nullptr;
  const AssetPlaceholder* p = AssetPlaceholders::find(image.name());
  if (!p) return true;
  const bool drawsSymbol = p->kind == AssetPlaceholder::Kind::icon || p->kind == AssetPlaceholder::Kind::garment;
  return drawsSymbol && SymbolCatalog::outline(p->symbol) == nullptr;
}

void CairoContext::drawSymbol(const Image& image, const Rect& rect, const Color& tint) {
  // Rasterise at the device pixels the rectangle covers.
  AffineTransform t = currentTransform();
  const double sx = std::hypot(t.a, t.b) * scale_, sy = std::hypot(t.c, t.d) * scale_;
  const int pw = std::clamp(static_cast<int>(std::lround(rect.width() * sx)), 1, 2048);
  const int ph = std::clamp(static_cast<int>(std::lround(rect.height() * sy)), 1, 2048);
  cairo_surface_t* mask = SymbolMasks::shared().mask(image.name(), pw, ph, image.symbolWeight());
  if (!mask) {
    reportMissing("symbol image", image.name());
    drawMissing(rect, image.tintColor().value_or(tint));
    return;
  }
  cairo_save(cr_);
  cairo_translate(cr_, rect.minX(), rect.minY());
  cairo_scale(cr_, rect.width() / pw, rect.height() / ph);
  setSource(image.tintColor().value_or(tint));
  cairo_mask_surface(cr_, mask, 0, 0);
  cairo_restore(cr_);
  cairo_surface_destroy(mask);
}

void CairoContext::drawMissing(const Rect& rect, const Color& color) {
  // A dashed outline with a slash: plainly a stand-in, never mistaken for artwork.
  const double side = std::min(rect.width(), rect.height());
  StrokeStyle dashed;
  dashed.lineWidth = std::max(1.0, side / 16);
  dashed.dashes = {side / 8, side / 12};
  Rect box = rect.insetBy(rect.width() * 0.1, rect.height() * 0.1);
  stroke(Path::roundedRect(box, std::min(box.width(), box.height()) * 0.2), color, dashed);
  Path slash;
  slash.moveTo({box.minX() + box.width() * 0.25, box.maxY() - box.height() * 0.25});
  slash.addLineTo({box.maxX() - box.width() * 0.25, box.minY() + box.height() * 0.25});
  StrokeStyle solid;
  solid.lineWidth = dashed.lineWidth;
  stroke(slash, color, solid);
}

void CairoContext::drawAssetPlaceholder(const Image& image, const Rect& rect, const Color& tint) {
  const Color ink = image.isTemplate() ? image.tintColor().value_or(tint)
                                       : image.tintColor().value_or(Color::system(SystemColor::label));
  const AssetPlaceholder* p = AssetPlaceholders::find(image.name());
  if (!p) {
    reportMissing("asset image", image.name());
    drawMissing(rect, image.isTemplate() ? ink : Color::gray(0.5, 0.8));
    return;
  }
  double side = std::min(rect.width(), rect.height());
  Rect square{rect.midX() - side / 2, rect.midY() - side / 2, side, side};
  switch (p->kind) {
    case AssetPlaceholder::Kind::icon:
      drawSymbol(Image::systemNamed(p->symbol, side).withSymbolWeight(image.symbolWeight()), square, ink);
      break;
    case AssetPlaceholder::Kind::monogram: {
      // A picture that fills its frame (aspect fill) is drawn larger than the
      // part its clip shows: then the disc goes in the middle of the part
      // shown, so the stand-in shows whole wherever the artwork is cropped.
      double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
      cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
      const Rect shown = rect.intersection({cx0, cy0, cx1 - cx0, cy1 - cy0});
      const bool cropped = shown.width() < rect.width() - 0.5 || shown.height() < rect.height() - 0.5;
      if (cropped && shown.width() > 0 && shown.height() > 0) {
        // A margin keeps the cropped picture's disc off the edges it meets.
        const double inside = std::min(shown.width(), shown.height()) * 0.8;
        square = Rect{shown.midX() - inside / 2, shown.midY() - inside / 2, inside, inside};
        side = inside;
      }
      // A template logo takes the colour it is drawn in, as a symbol does.
      const Color accent = image.isTemplate() ? ink : image.tintColor().value_or(Color::system(SystemColor::systemIndigo));
      fill(Path::ellipse(square), accent.opacity(0.18));
      StrokeStyle ring;
      ring.lineWidth = std::max(1.0, side / 24);
      stroke(Path::ellipse(square.insetBy(ring.lineWidth / 2, ring.lineWidth / 2)), accent, ring);
      if (fonts_) {
        TextAttributes a;
        a.font = Font::systemFont(side * 0.5, FontWeight::bold);
        TextLayout letter = fonts_->layout(AttributedString(p->symbol, a), {});
        drawText(letter, {square.midX() - letter.size.width / 2, square.midY() - letter.size.height / 2}, accent);
      }
      break;
    }
    case AssetPlaceholder::Kind::portrait: {
      const Color colour = Color::fromRGB24(p->colour);
      fill(Path::rect(rect), colour.opacity(0.3));
      fill(AssetPlaceholders::silhouette(square), colour);
      break;
    }
    case AssetPlaceholder::Kind::garment: {
      const Color colour = Color::fromRGB24(p->colour);
      fill(Path::roundedRect(square, side * 0.2), colour.opacity(0.18));
      drawSymbol(Image::systemNamed(p->symbol, side), square.insetBy(side * 0.15, side * 0.15), colour);
      break;
    }
    case AssetPlaceholder::Kind::stage:
      fillLinearGradient(Path::rect(rect),
                         Gradient{{{0, Color::fromRGB24(p->colour)}, {1, Color::fromRGB24(p->floorColour)}}},
                         {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});
      break;
    case AssetPlaceholder::Kind::gradient:
      fillLinearGradient(Path::rect(rect),
                         Gradient{{{0, Color::system(SystemColor::systemBackground)},
                                   {1, Color::system(SystemColor::systemBackground).opacity(0)}}},
                         {rect.midX(), rect.minY()}, {rect.midX(), rect.maxY()});
      break;
  }
}

void CairoContext::drawImage(const Image& image, const Rect& rect, const Color& tint) {
  if (rect.isEmpty()) return;
  const PixelBuffer* px = image.pixels();
  if (!px || px->isEmpty()) {
    if (image.isSymbol()) {
      drawSymbol(image, rect, tint);
    } else {
      drawAssetPlaceholder(image, rect, tint);
    }
    return;
  }
  cairo_surface_t* s = imageSurfaces().surface(image);
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_clip(cr_);
  cairo_translate(cr_, rect.minX(), rect.minY());
  cairo_scale(cr_, rect.width() / px->width, rect.height() / px->height);
  if (image.isTemplate()) {
    setSource(image.tintColor().value_or(tint));
    cairo_mask_surface(cr_, s, 0, 0);
  } else {
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_paint_with_alpha(cr_, alpha_);
  }
  cairo_restore(cr_);
  cairo_surface_destroy(s);
}

void CairoContext::drawContents(const CairoContext& other, const Rect& rect) {
  if (rect.isEmpty()) return;
  cairo_surface_flush(other.surface_);
  const int w = cairo_image_surface_get_width(other.surface_);
  const int h = cairo_image_surface_get_height(other.surface_);
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_clip(cr_);
  cairo_translate(cr_, rect.minX(), rect.minY());
  cairo_scale(cr_, rect.width() / w, rect.height() / h);
  cairo_set_source_surface(cr_, other.surface_, 0, 0);
  cairo_paint_with_alpha(cr_, alpha_);
  cairo_restore(cr_);
}

cairo_font_face_t* CairoContext::fontFace(FT_Face face, bool color) {
  auto it = faces_.find(face);
  if (it != faces_.end()) return it->second;
  cairo_font_face_t* cface = cairo_ft_font_face_create_for_ft_face(face, color ? FT_LOAD_COLOR : 0);
  faces_[face] = cface;
  return cface;
}

void CairoContext::drawGlyphRun(const GlyphRun& run, Point offset, const Color& color) {
  if (!fonts_ || run.text.empty()) return;
  auto shaped = fonts_->shape(run.font, run.text,
                              run.rightToLeft ? FreeTypeTextMeasurer::Direction::rightToLeft
                                              : FreeTypeTextMeasurer::Direction::leftToRight);
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(shaped.size());
  double x = run.origin.x + offset.x, y = run.origin.y + offset.y;
  double kern = run.attributes.kern.value_or(0);
  setSource(color);
  const Color source = resolve(color);
  // One call per stretch of glyphs from the same face (fallback faces and
  // colour emoji interleave with the run's own face).
  for (size_t i = 0; i < shaped.size();) {
    FT_Face face = shaped[i].face ? shaped[i].face : fonts_->face(run.font);
    const bool colour = shaped[i].color;
    glyphs.clear();
    for (; i < shaped.size() && (shaped[i].face ? shaped[i].face : fonts_->face(run.font)) == face; ++i) {
      glyphs.push_back({shaped[i].glyph, x + shaped[i].offset.x, y - shaped[i].offset.y});
      x += shaped[i].advance + kern;
    }
    cairo_font_face_t* cface = fontFace(face, colour);
    cairo_set_font_face(cr_, cface);
    cairo_set_font_size(cr_, run.font.pointSize());
    if (!colour && cachesGlyphRuns_) {
      // Glyphs that take the source colour come from the run cache.
      const double rgba[4] = {source.red(), source.green(), source.blue(), source.alpha() * alpha_};
      if (!runs_) runs_ = std::make_unique<GlyphRunCache>();
      if (!runs_->draw(cr_, clipGeneration_, cface, face, run.font.pointSize(), rgba, glyphs.data(),
                       static_cast<int>(glyphs.size()))) {
        cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
      }
    } else if (colour && alpha_ < 1) {
      // Colour glyphs ignore the source colour: fade them through a group.
      cairo_push_group(cr_);
      cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
      cairo_pop_group_to_source(cr_);
      cairo_paint_with_alpha(cr_, alpha_);
      setSource(color);
    } else {
      cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
    }
  }
}

PixelBuffer CairoContext::pixels() const {
  cairo_surface_flush(surface_);
  int w = cairo_image_surface_get_width(surface_);
  int h = cairo_image_surface_get_height(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const bool opaque = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
  PixelBuffer out(w, h);
  std::uint8_t* to = out.rgba.data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x, to += 4) {
      uint32_t v = row[x];
      uint32_t a = opaque ? 255 : v >> 24;
      // Opaque pixels (most of a screen) are already straight; clear ones stay zero.
      if (a == 255) {
        to[0] = static_cast<uint8_t>(v >> 16);
        to[1] = static_cast<uint8_t>(v >> 8);
        to[2] = static_cast<uint8_t>(v);
        to[3] = 255;
        continue;
      }
      if (a == 0) continue;
      auto un = [a](uint32_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
      to[0] = un((v >> 16) & 0xFF);
      to[1] = un((v >> 8) & 0xFF);
      to[2] = un(v & 0xFF);
      to[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

Image CairoContext::image() const { return Image::fromPixels(pixels(), scale_); }

Result<void> CairoContext::writePng(const std::filesystem::path& path) const {
  return writePngFile(pixels(), path, PngCompression::fast);
}

}  // namespace zorb::ui

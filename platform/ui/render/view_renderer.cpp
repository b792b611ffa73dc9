#include "platform/ui/render/view_renderer.h"
#include "platform/ui/render/layered_png.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <typeinfo>
#include <memory>
#include <unordered_map>

#include "platform/ui/declarative/node_view.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/render/box_blur.h"
#include "platform/ui/render/sketch_context.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/render/turned_bitmap.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/canvas_view.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/text_measuring.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::ui {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Set while writing a PNG: blurs and masks are then drawn through bitmaps
// of their own. The view being drawn that way is drawn plainly inside.
thread_local const RenderOptions* gBitmapOptions = nullptr;
thread_local const View* gDrawingOffscreen = nullptr;
// Set while drawing a view's content for the shadow it casts.
thread_local const View* gShadowing = nullptr;
// Set while sketching a frame instead of drawing it (damage_tracker.h):
// views tell it where their drawing starts and ends, effects that spread
// their subtree's pixels say so, and materials say what they read.
thread_local SketchContext* gSketch = nullptr;
// Where the view drawn next stands: its superview and its place in the
// superview's drawing order.
thread_local const void* gParent = nullptr;
thread_local std::size_t gIndex = 0;
// Buffers of subviews in drawing order, one for each depth of the tree
// being walked.
thread_local std::deque<std::vector<View*>> gSubviewBuffers;
thread_local std::size_t gDepth = 0;
// Set while drawing only the damaged pixels of a frame: views whose
// drawing reaches none of them are not drawn. Off inside offscreen
// bitmaps and shadows, which draw all they hold.
thread_local const DamagedRegion* gRegion = nullptr;
// Set while drawing over the pixels kept under a view (DamagedRegion::over)
// until the walk comes to it: the views before it are not drawn, and those
// above it only place their subviews. `gAboveAt`: the place in the list of
// views above it of the one the walk looks for next.
thread_local const DamagedRegion* gOver = nullptr;
thread_local std::size_t gAboveAt = 0;
// Views whose underlying pixels the frame being drawn keeps (DamagedRegion::takes).
thread_local std::vector<DamagedRegion::Take>* gTakes = nullptr;

// Offscreen bitmaps (a blurred, masked or grouped view's drawing, and the
// shadows views cast from what they draw) kept from the frames drawn
// before, by view: a bitmap whose view draws the same again, by its
// sketch, is drawn from here (an animated hue or alpha over a blurred
// drawing costs no blur). Entries not used for a while are dropped.
struct KeptBitmap {
  std::uint64_t key = 0;
  // Drawn itself while it stays: one image, so that the context turns its
  // pixels into a surface once and not on every frame that draws it.
  Image image;
  // The images the drawing holds: their pixels' addresses are in `key`.
  std::vector<Image> held;
  // The image drawn with its hue turned, when it is.
  TurnedBitmap turned;
  std::uint64_t used = 0;
};
constexpr std::uint64_t kBitmapKeptFrames = 64;
thread_local std::unordered_map<const View*, KeptBitmap> gKeptOffscreens;
thread_local std::unordered_map<const View*, KeptBitmap> gKeptShadows;
thread_local std::uint64_t gFrame = 0;

// A masked or grouped view's drawing (no blur, no hue: nothing that works
// on its pixels one by one) kept as the bitmap it was drawn into, with its
// mask's, by view. When what it draws changes, only the part of the bitmap
// the frame draws again is drawn again, as long as the bitmap stands on
// the frame's pixels as it stood in the frame drawn last: the damage holds
// every pixel of the frame its drawing changed, so the rest of the bitmap
// still holds what it draws there.
struct KeptDrawing {
  std::uint64_t key = 0;
  std::unique_ptr<CairoContext> content;
  std::vector<Image> held;
  Rect area;
  double scale = 0;
  TraitCollection traits;
  std::uint64_t maskKey = 0;
  std::unique_ptr<CairoContext> mask;
  // The frame's device pixel its bitmap's first pixel lies on, when the
  // two grids meet pixel for pixel (a translation at the frame's scale).
  std::optional<std::pair<int, int>> placed;
  // Whether its pixels outside the frame were left as they were.
  bool partial = false;
  // The draw that last drew it or found it the same.
  std::uint64_t drawn = 0;
  std::uint64_t used = 0;
  // A bitmap a material inside blurs the frame into: the frame's pixels
  // under it, as the frames drawn so far had them there before drawing
  // it (seedWidth × seedHeight device pixels from seedAt).
  std::vector<std::uint32_t> seed;
  int seedWidth = 0, seedHeight = 0;
  std::pair<int, int> seedAt;
};
thread_local std::unordered_map<const View*, KeptDrawing> gKeptDrawings;
// Counts the drawings (drawLayered), each of the damaged parts of a frame
// or of a whole picture.
thread_local std::uint64_t gDraws = 0;

// The pixels a material's blur gave, by view, with a hash of the pixels it
// read: drawn again while it reads the same pixels, whatever the frame's
// sketch says (or where there is none: inside an offscreen bitmap).
struct KeptReadBackdrop {
  struct Release {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::uint64_t key = 0;
  std::unique_ptr<cairo_surface_t, Release> pixels;
  std::uint64_t used = 0;
};
thread_local std::unordered_map<const void*, KeptReadBackdrop> gKeptReadBackdrops;

// The value keyInFrameSketch last found for a view's subtree, with what
// the frame's sketch said of the view then: its generation, the state it
// was entered in, its own drawing and its place. The images are the
// subtree's: held, their pixels' addresses cannot be reused meanwhile.
struct KeptSubtreeValue {
  std::uint64_t value = 0;
  std::uint64_t generation = 0;
  std::uint64_t entered = 0;
  std::uint64_t hash = 0;
  const void* parent = nullptr;
  std::size_t index = 0;
  bool walked = false;
  std::vector<Image> held;
  std::uint64_t used = 0;
};
thread_local std::unordered_map<const View*, KeptSubtreeValue> gKeptSubtreeValues;

void dropUnusedBitmaps() {
  ++gFrame;
  for (auto* kept : {&gKeptOffscreens, &gKeptShadows}) {
    std::erase_if(*kept, [](const auto& e) { return e.second.used + kBitmapKeptFrames < gFrame; });
  }
  std::erase_if(gKeptDrawings, [](const auto& e) { return e.second.used + kBitmapKeptFrames < gFrame; });
  std::erase_if(gKeptReadBackdrops, [](const auto& e) { return e.second.used + kBitmapKeptFrames < gFrame; });
  std::erase_if(gKeptSubtreeValues, [](const auto& e) { return e.second.used + kBitmapKeptFrames < gFrame; });
}

// Where the bitmap of `area` (the current coordinates) at `scale` lies on
// `frame`'s device pixels: its first pixel's place when each of its pixels
// is one of the frame's.
std::optional<std::pair<int, int>> placeOnFrame(CairoContext& frame, const Rect& area, double scale) {
  const AffineTransform m = frame.deviceTransform();
  if (m.c != 0 || m.b != 0 || std::abs(m.a - scale) > 1e-9 || std::abs(m.d - scale) > 1e-9) return std::nullopt;
  const double x = m.a * area.minX() + m.tx, y = m.d * area.minY() + m.ty;
  const double rx = std::round(x), ry = std::round(y);
  if (std::abs(x - rx) > 1e-6 || std::abs(y - ry) > 1e-6) return std::nullopt;
  return std::pair{static_cast<int>(rx), static_cast<int>(ry)};
}

// The pixels a material's blur gave, by view, with what it read then:
// drawn again while it reads the same (damage_tracker.h keeps what it
// reads out of the damage then). Only while the frame's sketch holds it.
struct KeptBackdrop {
  std::uint64_t key = 0;
  int left = 0, top = 0;
  cairo_surface_t* pixels = nullptr;
};
struct KeptBackdrops {
  std::unordered_map<const void*, KeptBackdrop> byView;
  ~KeptBackdrops() {
    for (auto& [view, kept] : byView) {
      if (kept.pixels) cairo_surface_destroy(kept.pixels);
    }
  }
  // Drops those of the materials the sketch no longer has.
  void keepOnly(const FrameSketch& sketch) {
    std::erase_if(byView, [&](auto& e) {
      const bool gone = std::none_of(sketch.backdrops.begin(), sketch.backdrops.end(),
                                     [&](const BackdropSketch& b) { return b.view == e.first; });
      if (gone && e.second.pixels) cairo_surface_destroy(e.second.pixels);
      return gone;
    });
  }
};
thread_local KeptBackdrops gKeptBackdrops;
// The sketch of the frame being drawn, when it has one.
thread_local const FrameSketch* gFrameSketch = nullptr;

// What the views of `v`'s subtree draw in the frame's sketch, with where
// each stands among its superview's subviews, folded into one value; none
// when the frame has no sketch or `v` is not in it. `held` takes the
// images they draw (their pixels' addresses are in the value).
std::optional<std::uint64_t> keyInFrameSketch(const View& v, const TraitCollection& traits, double scale,
                                              const Rect& area, std::vector<Image>& held) {
  if (!gFrameSketch) return std::nullopt;
  const auto& views = gFrameSketch->views;
  auto entry = views.find(&v);
  if (entry == views.end()) return std::nullopt;
  // A subtree the sketch takes as it was draws what it drew: the value
  // found for it then stands (a long transcript under a small animation
  // is not walked again every frame).
  const ViewSketch& root = entry->second;
  KeptSubtreeValue& kept = gKeptSubtreeValues[&v];
  kept.used = gFrame;
  std::uint64_t key = 0x5e7c4ull;
  if (root.reusable && kept.walked && kept.generation == root.generation && kept.entered == root.entered &&
      kept.hash == root.hash && kept.parent == root.parent && kept.index == root.index &&
      root.generation == sketchGeneration(v)) {
    key = kept.value;
    held.insert(held.end(), kept.held.begin(), kept.held.end());
  } else {
    std::vector<Image> drawn;
    std::vector<const View*> todo{&v};
    while (!todo.empty()) {
      const View* at = todo.back();
      todo.pop_back();
      auto it = views.find(at);
      // Not drawn (hidden, faded out): nor is its subtree.
      if (it == views.end()) continue;
      const ViewSketch& sketch = it->second;
      const std::uint64_t place = SketchContext::combine(reinterpret_cast<std::uintptr_t>(sketch.parent),
                                                         static_cast<std::uint64_t>(sketch.index));
      key += SketchContext::combine(reinterpret_cast<std::uintptr_t>(at), SketchContext::combine(sketch.hash, place));
      drawn.insert(drawn.end(), sketch.images.begin(), sketch.images.end());
      for (const auto& sub : at->subviews()) todo.push_back(sub.get());
    }
    held.insert(held.end(), drawn.begin(), drawn.end());
    kept = {.value = key, .generation = root.generation, .entered = root.entered, .hash = root.hash,
            .parent = root.parent, .index = root.index, .walked = true, .held = std::move(drawn), .used = gFrame};
  }
  held.insert(held.end(), gFrameSketch->images.begin(), gFrameSketch->images.end());
  for (double d : {scale, area.minX(), area.minY(), area.width(), area.height()}) {
    key = SketchContext::combine(key, SketchContext::hashDouble(d));
  }
  key = SketchContext::combine(key, static_cast<std::uint64_t>(traits.userInterfaceStyle));
  return SketchContext::combine(key, static_cast<std::uint64_t>(traits.userInterfaceLevel));
}

std::optional<std::uint64_t> backdropInput(const void* view) {
  // Inside an offscreen bitmap or a shadow a material reads that bitmap,
  // not the frame.
  if (!gFrameSketch || gDrawingOffscreen || gShadowing) return std::nullopt;
  for (const BackdropSketch& b : gFrameSketch->backdrops) {
    if (b.view == view) return b.input;
  }
  return std::nullopt;
}

// The frame sketch's entry for `v` while drawing damage, null when it has
// none (a view the sketch did not see draws as any other).
const ViewSketch* regionSketchOf(const View& v) {
  auto it = gRegion->sketch->views.find(&v);
  return it == gRegion->sketch->views.end() ? nullptr : &it->second;
}

bool reachesRegion(const ViewSketch* sketched) {
  if (!sketched) return true;
  const PixelRect& reach = sketched->subtree;
  return std::any_of(gRegion->rects.begin(), gRegion->rects.end(), [&](const PixelRect& r) { return r.intersects(reach); });
}

// The sketch's value for what, beyond its drawing, shapes the pixels of an
// effect's bitmap.
std::uint64_t hashPixels(const PixelBuffer& p) {
  return SketchContext::combine(SketchContext::hashBytes(p.rgba.data(), p.rgba.size()),
                                SketchContext::combine(static_cast<std::uint64_t>(p.width), static_cast<std::uint64_t>(p.height)));
}

// The frame's pixels in the box of `width` by `height` at `at`, as far as
// the frame holds them, as one value.
// Brings `kept.seed` to the frame's pixels under a bitmap of `width` ×
// `height` device pixels at `at`, and gives their value. Drawing only
// `damage`, only its pixels are taken afresh: elsewhere the frame holds the
// last frame's finished picture, with what was drawn over the view, and
// the seed keeps what lay under it there.
std::uint64_t takeSeed(KeptDrawing& kept, CairoContext& frame, std::pair<int, int> at, int width, int height,
                       const std::vector<PixelRect>* damage) {
  cairo_surface_t* target = frame.target();
  cairo_surface_flush(target);
  const PixelRect frameRect{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  const PixelRect area{at.first, at.second, at.first + width, at.second + height};
  const int stride = cairo_image_surface_get_stride(target);
  const unsigned char* data = cairo_image_surface_get_data(target);
  const bool afresh = !damage || kept.seedWidth != width || kept.seedHeight != height || kept.seedAt != at;
  if (afresh) {
    kept.seed.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    kept.seedWidth = width;
    kept.seedHeight = height;
    kept.seedAt = at;
  }
  auto take = [&](const PixelRect& r) {
    const PixelRect part = r.intersection(area).intersection(frameRect);
    if (part.isEmpty() || !data) return;
    for (int y = part.y0; y < part.y1; ++y) {
      std::memcpy(&kept.seed[static_cast<std::size_t>(y - at.second) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(part.x0 - at.first)],
                  data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(part.x0) * 4,
                  static_cast<std::size_t>(part.x1 - part.x0) * 4);
    }
  };
  if (afresh) {
    take(area);
  } else {
    for (const PixelRect& r : *damage) take(r);
  }
  return SketchContext::combine(SketchContext::combine(SketchContext::combine(at.first, at.second),
                                                       SketchContext::combine(width, height)),
                                SketchContext::hashBytes(kept.seed.data(), kept.seed.size() * 4));
}

// Plain views and the declarative tree's containers and modifiers are
// most of a screen, and draw nothing but their layer: told apart by their
// exact type before any search of the class tree.
// The type records are compared by address: one that differs (another
// copy of the record) only sends the view the slower way.
bool isExactly(const View& v, const std::type_info& type) { return &typeid(v) == &type; }
bool isPlain(const View& v) { return isExactly(v, typeid(View)); }
bool isPlainNode(const View& v) { return isExactly(v, typeid(NodeView)); }

const NodeView* asNode(const View& v) {
  if (isPlain(v)) return nullptr;
  if (isPlainNode(v)) return static_cast<const NodeView*>(&v);
  return dynamic_cast<const NodeView*>(&v);
}

const VisualEffectView* asMaterial(const View& v) {
  if (isPlain(v) || isPlainNode(v)) return nullptr;
  return dynamic_cast<const VisualEffectView*>(&v);
}

double blurRadiusOf(const View& v) {
  auto* node = asNode(v);
  return node ? node->blurRadius.get() : 0;
}

double hueRotationOf(const View& v) {
  auto* node = asNode(v);
  return node ? node->hueRotation.get() : 0;
}

bool drawsAsGroup(const View& v) {
  auto* node = asNode(v);
  return node && (node->drawingGroup || node->hueRotation != 0);
}

// Draws `image` into `area` with its hue turned by `radians`: the image
// itself when it is not turned; into a frame, through the bitmap's kept
// surface.
void drawTurned(const Image& image, double radians, TurnedBitmap& turned, const Rect& area, GraphicsContext& ctx) {
  if (radians == 0) {
    ctx.drawImage(image, area, Color::black());
    return;
  }
  if (auto* cairo = dynamic_cast<CairoContext*>(&ctx)) {
    turned.draw(image, radians, area, *cairo);
    return;
  }
  PixelBuffer pixels = *image.pixels();
  rotateHue(pixels, radians);
  ctx.drawImage(Image::fromPixels(std::move(pixels), image.scale()), area, Color::black());
}

BlendMode blendModeOf(const View& v) {
  auto* node = asNode(v);
  return node ? node->blendMode.get() : BlendMode::normal;
}


// Whether `v` hides the whole of its window: an opaque rectangle with
// square corners, drawn as laid out and plainly (no blur, blend, group or
// mask, none on its way up either), whose bounds cover the window's. What
// is drawn before it in the window cannot show, so it need not be drawn (a
// screen presented over a page that animates under it).
bool coversItsWindow(const View& v, const TraitCollection& traits) {
  const Window* window = v.window();
  if (!window || v.isHidden() || v.alpha() < 1) return false;
  const std::optional<Color> fill = v.backgroundColor();
  if (!fill || fill->resolved(traits).alpha() < 1) return false;
  const Rect& wb = window->bounds();
  if (v.bounds().width() < wb.width() || v.bounds().height() < wb.height()) return false;
  if (asMaterial(v)) return false;
  for (const View* a = &v; a && a != window; a = a->superview()) {
    const Layer& l = a->layer();
    // A turned or skewed view covers less than its bounding box.
    const AffineTransform& t = a->transform();
    if (t.b != 0 || t.c != 0 || t.a < 0 || t.d < 0) return false;
    if (a->isHidden() || a->alpha() < 1 || l.mask || !l.drawingTransform.isIdentity() || blurRadiusOf(*a) > 0 ||
        drawsAsGroup(*a) || blendModeOf(*a) != BlendMode::normal) {
      return false;
    }
  }
  if (v.layer().cornerRadius > 0) return false;
  const Rect inWindow = window->convertFrom(v.bounds(), &v);
  return inWindow.minX() <= wb.minX() && inWindow.minY() <= wb.minY() && inWindow.maxX() >= wb.maxX() &&
         inWindow.maxY() >= wb.maxY();
}

Path shapePath(const ShapeSpec& s, const Rect& r, double inset) { return s.pathIn(r, inset); }

// Whether a material in `v`'s subtree blurs what lies behind it: drawn
// into a bitmap of its own, it would find nothing there.
bool holdsBackdropBlur(const View& v) {
  if (const VisualEffectView* material = asMaterial(v); material && material->effect) return true;
  for (const auto& sub : v.subviews()) {
    if (!sub->isHidden() && holdsBackdropBlur(*sub)) return true;
  }
  return false;
}

// A mask that is one opaque filled shape, in wrappers that draw nothing and
// neither move, turn nor fade it, shows what lies inside the shape and
// nothing else: it masks as a clip to the shape's outline does, and the
// view it masks need not be drawn into a bitmap of its own (where a
// material inside would find nothing behind it to blur). The outline is in
// the masked view's coordinates, its top-left corner at the origin.
std::optional<Path> clipOfMask(const View& masked, const TraitCollection& traits) {
  const View* v = masked.layer().mask.get();
  if (!v) return std::nullopt;
  double x = v->frame().minX() - masked.bounds().minX(), y = v->frame().minY() - masked.bounds().minY();
  for (;;) {
    const Layer& l = v->layer();
    if (v->isHidden() || v->alpha() < 1 || !v->transform().isIdentity() || !l.drawingTransform.isIdentity() || l.mask ||
        l.shadowOpacity > 0 || l.borderWidth > 0 || asMaterial(*v) || blurRadiusOf(*v) > 0 || drawsAsGroup(*v) ||
        blendModeOf(*v) != BlendMode::normal) {
      return std::nullopt;
    }
    if (const std::optional<Color> fill = v->backgroundColor(); fill && fill->resolved(traits).alpha() > 0) {
      return std::nullopt;
    }
    if (auto* shape = dynamic_cast<const ShapeView*>(v)) {
      const ShapeSpec& spec = shape->shape();
      if (!v->subviews().empty() || shape->strokeColor || !shape->fillColor ||
          shape->fillColor->resolved(traits).alpha() < 1 || spec.trimFrom != 0 || spec.trimTo != 1) {
        return std::nullopt;
      }
      const Size size = v->bounds().size;
      return shapePath(spec, {0, 0, size.width, size.height}, 0).applying(AffineTransform::translation(x, y));
    }
    // Anything else that draws, or more than one way down, is no clip.
    const bool drawsNothing = isPlain(*v) || (isPlainNode(*v) && !static_cast<const NodeView&>(*v).progress);
    if (!drawsNothing || v->subviews().size() != 1) return std::nullopt;
    const View& child = *v->subviews().front();
    x += child.frame().minX() - v->bounds().minX();
    y += child.frame().minY() - v->bounds().minY();
    v = &child;
  }
}

Color materialColor(const VisualEffect& e) {
  switch (e.style) {
    case BlurStyle::dark: return Color::gray(0.1, 0.8);
    case BlurStyle::extraLight: return Color::gray(0.97, 0.85);
    case BlurStyle::systemUltraThinMaterial: return Color::dynamic(Color::gray(1, 0.35), Color::gray(0.1, 0.35));
    case BlurStyle::systemThinMaterial: return Color::dynamic(Color::gray(1, 0.55), Color::gray(0.1, 0.55));
    case BlurStyle::systemThickMaterial: return Color::dynamic(Color::gray(0.98, 0.9), Color::gray(0.12, 0.9));
    default: return Color::dynamic(Color::gray(0.98, 0.75), Color::gray(0.12, 0.75));
  }
}

// The blur radius (points) a material spreads what lies behind it over.
double materialBlurRadius(const VisualEffect& e) {
  if (e.blurRadius) return *e.blurRadius;
  switch (e.style) {
    case BlurStyle::systemUltraThinMaterial: return 12;
    case BlurStyle::systemThinMaterial: return 16;
    case BlurStyle::systemThickMaterial:
    case BlurStyle::systemChromeMaterial: return 30;
    default: return 22;
  }
}

// A presented page sheet that asks for a grabber draws one over its content.
constexpr Size kGrabberSize{36, 5};
constexpr double kGrabberTop = 5;

bool showsGrabber(const View& v) {
  ViewController* vc = v.viewController();
  return vc && vc->presentingViewController() &&
         vc->effectivePresentationStyle() == ModalPresentationStyle::pageSheet &&
         vc->sheetPresentationController().prefersGrabberVisible;
}

// Whether every view of `v`'s subtree reports the changes of its drawing,
// so that its drawing generation tells of every change in it.
bool reportsAllChanges(const View& v) {
  if (!v.reportsDrawingChanges() || v.viewController() || v.layer().mask) return false;
  return std::all_of(v.subviews().begin(), v.subviews().end(),
                     [](const auto& s) { return reportsAllChanges(*s); });
}

// Whether what `v` adds to its subviews' drawing is only where they stand,
// their alpha, their clip and perhaps the appearance they are drawn in
// (traitsWithin): none of its own effects, materials, mask, tint or
// border, and every change of its own drawing reported.
bool placesItsSubviewsInItsLook(const View& v) {
  const Layer& layer = v.layer();
  return v.reportsDrawingChanges() && !layer.mask && !v.ownTintColor() && layer.shadowOpacity <= 0 &&
         layer.borderWidth <= 0 && blendModeOf(v) == BlendMode::normal && blurRadiusOf(v) <= 0 && !drawsAsGroup(v) &&
         !asMaterial(v);
}

// Whether what `v` adds to its subviews' drawing is only where they stand,
// their alpha and their clip (a wrapper's place in a declarative tree, a
// controller's view): as placesItsSubviewsInItsLook, and no appearance of
// its own or its controller's, nor the elevated level. Whether it draws
// anything itself (a sheet's grabber) its last sketch tells
// (SketchContext::passesThrough).
bool onlyPlacesItsSubviews(const View& v) {
  const auto sets = [](const std::optional<UserInterfaceStyle>& style) {
    return style && *style != UserInterfaceStyle::unspecified;
  };
  if (const ViewController* vc = v.viewController(); vc && (sets(vc->overrideUserInterfaceStyle()) || vc->isElevated())) {
    return false;
  }
  return !sets(v.overrideUserInterfaceStyle()) && placesItsSubviewsInItsLook(v);
}

// The traits `v`'s subtree is drawn in, when they are not `outer`'s: the
// appearance the view overrides (else its controller does), and the
// elevated level of presented content (a sheet).
std::optional<TraitCollection> traitsWithin(const View& v, const TraitCollection& outer) {
  auto forced = [](const std::optional<UserInterfaceStyle>& style) {
    return style && *style != UserInterfaceStyle::unspecified ? style : std::nullopt;
  };
  std::optional<UserInterfaceStyle> style = forced(v.overrideUserInterfaceStyle());
  if (!style && v.viewController()) style = forced(v.viewController()->overrideUserInterfaceStyle());
  const bool elevated =
      v.viewController() && v.viewController()->isElevated() && outer.userInterfaceLevel != UserInterfaceLevel::elevated;
  if (!(style && outer.userInterfaceStyle != *style) && !elevated) return std::nullopt;
  TraitCollection inner = outer;
  if (style) inner.userInterfaceStyle = *style;
  if (elevated) inner.userInterfaceLevel = UserInterfaceLevel::elevated;
  return inner;
}

// Sets `ctx`'s traits to those `v`'s subtree is drawn in; gives the
// traits to set back after it, when they changed.
std::optional<TraitCollection> enterTraitsOf(const View& v, GraphicsContext& ctx) {
  std::optional<TraitCollection> inner = traitsWithin(v, ctx.traits());
  if (!inner) return std::nullopt;
  TraitCollection outer = ctx.traits();
  ctx.setTraits(*inner);
  return outer;
}

// What `v`'s controller adds to its drawing, as one value: the grabber, the
// appearance the controller overrides and whether it presents elevated.
std::uint64_t controllerDrawingValue(const ViewController& vc, const View& v) {
  const std::optional<UserInterfaceStyle>& style = vc.overrideUserInterfaceStyle();
  const std::uint64_t overridden = style ? 1 + static_cast<std::uint64_t>(*style) : 0;
  return SketchContext::combine(SketchContext::combine(showsGrabber(v), overridden), vc.isElevated());
}

// Fills `outline` with `color` as strongly as `mask` (its alpha, stretched
// over the outline's box) says.
void fillThroughMask(CairoContext& ctx, const Path& outline, const Color& color, const PixelBuffer& mask) {
  if (mask.width <= 0 || mask.height <= 0) return;
  const Rect box = outline.boundingBox();
  if (box.width() <= 0 || box.height() <= 0) return;
  cairo_surface_t* alpha = cairo_image_surface_create(CAIRO_FORMAT_A8, mask.width, mask.height);
  cairo_surface_flush(alpha);
  const int stride = cairo_image_surface_get_stride(alpha);
  unsigned char* data = cairo_image_surface_get_data(alpha);
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      data[static_cast<size_t>(y) * stride + x] = mask.rgba[(static_cast<size_t>(y) * mask.width + x) * 4 + 3];
    }
  }
  cairo_surface_mark_dirty(alpha);
  cairo_t* cr = ctx.native();
  const Color c = ctx.resolve(color);
  cairo_save(cr);
  ctx.clip(outline);
  cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(alpha);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, mask.width / box.width(), mask.height / box.height());
  cairo_matrix_translate(&m, -box.minX(), -box.minY());
  cairo_pattern_set_matrix(pattern, &m);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_surface_destroy(alpha);
}

// The alpha of `mask` stretched over a box, at fractions (u, v) of its
// width and height, 0..1 (bilinear between the mask's pixel centres).
double maskStrength(const PixelBuffer& mask, double u, double v) {
  if (mask.width <= 0 || mask.height <= 0) return 1;
  const double x = std::clamp(u * mask.width - 0.5, 0.0, mask.width - 1.0);
  const double y = std::clamp(v * mask.height - 0.5, 0.0, mask.height - 1.0);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, mask.width - 1), y1 = std::min(y0 + 1, mask.height - 1);
  const double fx = x - x0, fy = y - y0;
  auto a = [&](int px, int py) { return mask.rgba[(static_cast<size_t>(py) * mask.width + px) * 4 + 3] / 255.0; };
  return (a(x0, y0) * (1 - fx) + a(x1, y0) * fx) * (1 - fy) + (a(x0, y1) * (1 - fx) + a(x1, y1) * fx) * fy;
}

// The part of a box under a strength mask where the blur is more than
// faint (above 1/16 of its radius): past it, what is drawn stays as it is
// and is not read, so the blur neither redraws nor depends on what lies
// where it has faded out. A side the part was cut back from is clear.
struct StrongPart {
  Rect box;
  ClearSides clear;
};
std::optional<StrongPart> strongPartOf(const PixelBuffer& mask, const Rect& box) {
  if (mask.isEmpty()) return StrongPart{box, {}};
  constexpr int kFaint = 16;
  int x0 = mask.width, y0 = mask.height, x1 = -1, y1 = -1;
  for (int y = 0; y < mask.height; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.rgba[(static_cast<size_t>(y) * mask.width + x) * 4 + 3] <= kFaint) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  const double sx = box.width() / mask.width, sy = box.height() / mask.height;
  StrongPart part;
  part.box = {box.minX() + x0 * sx, box.minY() + y0 * sy, (x1 + 1 - x0) * sx, (y1 + 1 - y0) * sy};
  part.clear = {x0 > 0, y0 > 0, x1 < mask.width - 1, y1 < mask.height - 1};
  return part;
}

// A blur whose radius follows a strength mask, as a variable blur does:
// where the mask is opaque the backdrop takes the whole radius, where it is
// half opaque half the radius, where it is clear none. The radius is
// stepped: each pixel mixes the two nearest of a few evenly spaced blurs,
// and each step is blurred only over the rows that use it. `padded` holds
// the backdrop with `pad` pixels around the region on every side; `box` is
// the mask's box in the region's pixels.
void blurAlongMask(const PixelBuffer& padded, int pad, double sigma, PixelBuffer& region, const PixelBuffer& mask,
                   Rect box) {
  constexpr int kSteps = 4;
  constexpr int kOne = 256;
  const int w = region.width, h = region.height;
  // Each pixel's place among the steps, in 256ths of a step. A mask whose
  // rows are even (a fade from one edge to the other) is read once a row.
  bool evenRows = true;
  for (int y = 0; y < mask.height && evenRows; ++y) {
    const std::uint8_t* row = &mask.rgba[static_cast<size_t>(y) * mask.width * 4];
    for (int x = 1; x < mask.width && evenRows; ++x) evenRows = row[x * 4 + 3] == row[3];
  }
  std::vector<int> step(static_cast<size_t>(w) * h);
  std::vector<int> rowLow(h, kSteps * kOne), rowHigh(h, 0);
  for (int y = 0; y < h; ++y) {
    const double v = (y + 0.5 - box.minY()) / box.height();
    int* out = &step[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      if (evenRows && x > 0) {
        out[x] = out[0];
        continue;
      }
      const double strength = std::clamp(maskStrength(mask, (x + 0.5 - box.minX()) / box.width(), v), 0.0, 1.0);
      out[x] = static_cast<int>(std::lround(strength * kSteps * kOne));
      rowLow[y] = std::min(rowLow[y], out[x]);
      rowHigh[y] = std::max(rowHigh[y], out[x]);
    }
  }
  // Step k serves the pixels between steps k - 1 and k + 1. A wide step
  // keeps no detail: it is worked out on fewer pixels (blocks of `shrink`
  // by `shrink` averaged) and read back bilinearly where a pixel uses it.
  struct Tap {
    int a = 0, b = 0, t = 0;  // neighbours and the second one's weight in 256ths
  };
  struct Band {
    PixelBuffer pixels;
    int top = 0;  // its first row, in `padded`'s rows
    int shrink = 1;
    std::vector<Tap> columns;  // for the region's columns
    std::vector<Tap> lines;    // for the region's rows
  };
  std::array<Band, kSteps + 1> bands;
  for (int k = 1; k <= kSteps; ++k) {
    int first = -1, last = -1;
    for (int y = 0; y < h; ++y) {
      if (rowHigh[y] >= (k - 1) * kOne && rowLow[y] <= (k + 1) * kOne) {
        if (first < 0) first = y;
        last = y;
      }
    }
    if (first < 0) continue;
    const double stepSigma = sigma * k / kSteps;
    const int reach = std::min(pad, static_cast<int>(std::ceil(stepSigma * 3)));
    const int top = first + pad - reach, rows = last - first + 2 * reach + 1;
    const int n = std::clamp(static_cast<int>(stepSigma / 2.5), 1, 8);
    Band& band = bands[static_cast<size_t>(k)];
    band.top = top;
    band.shrink = n;
    if (n == 1) {
      band.pixels = PixelBuffer(padded.width, rows);
      std::memcpy(band.pixels.rgba.data(), &padded.rgba[static_cast<size_t>(top) * padded.width * 4],
                  band.pixels.rgba.size());
    } else {
      band.pixels = PixelBuffer((padded.width + n - 1) / n, (rows + n - 1) / n);
      std::vector<int> sums(static_cast<size_t>(band.pixels.width) * 4);
      for (int sy = 0; sy < band.pixels.height; ++sy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = sy * n, y1 = std::min(rows, y0 + n);
        for (int y = y0; y < y1; ++y) {
          const std::uint8_t* in = &padded.rgba[static_cast<size_t>(top + y) * padded.width * 4];
          for (int sx = 0, x = 0; sx < band.pixels.width; ++sx) {
            int* sum = &sums[static_cast<size_t>(sx) * 4];
            for (const int end = std::min(padded.width, x + n); x < end; ++x) {
              for (int c = 0; c < 4; ++c) sum[c] += in[x * 4 + c];
            }
          }
        }
        std::uint8_t* out = &band.pixels.rgba[static_cast<size_t>(sy) * band.pixels.width * 4];
        for (int sx = 0; sx < band.pixels.width; ++sx) {
          const int count = (std::min(padded.width, (sx + 1) * n) - sx * n) * (y1 - y0);
          for (int c = 0; c < 4; ++c) {
            out[sx * 4 + c] = static_cast<std::uint8_t>((sums[static_cast<size_t>(sx) * 4 + c] + count / 2) / count);
          }
        }
      }
      // Where each of the region's columns and rows falls between the
      // centres of the small pixels.
      const auto taps = [&](int count, int offset, int smallCount) {
        std::vector<Tap> out(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
          const double f = std::clamp((i + offset + 0.5) / n - 0.5, 0.0, smallCount - 1.0);
          const int i0 = static_cast<int>(f);
          out[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, smallCount - 1),
                                         static_cast<int>(std::lround((f - i0) * kOne))};
        }
        return out;
      };
      band.columns = taps(w, pad, band.pixels.width);
      band.lines = taps(h, pad - top, band.pixels.height);
    }
    gaussianBlur(band.pixels, stepSigma / n);
  }
  // A step's pixel (x, y) of the region, channel by channel in 256ths.
  const auto read = [&](int k, int x, int y, int out[4]) {
    if (k == 0 || bands[static_cast<size_t>(k)].shrink == 1) {
      const std::uint8_t* p =
          k == 0 ? &padded.rgba[(static_cast<size_t>(y + pad) * padded.width + x + pad) * 4]
                 : &bands[static_cast<size_t>(k)].pixels.rgba[(static_cast<size_t>(y + pad - bands[static_cast<size_t>(k)].top) *
                                                                  padded.width + x + pad) * 4];
      for (int c = 0; c < 4; ++c) out[c] = p[c] * kOne;
      return;
    }
    const Band& b = bands[static_cast<size_t>(k)];
    const Tap& cx = b.columns[static_cast<size_t>(x)];
    const Tap& ly = b.lines[static_cast<size_t>(y)];
    const std::uint8_t* r0 = &b.pixels.rgba[static_cast<size_t>(ly.a) * b.pixels.width * 4];
    const std::uint8_t* r1 = &b.pixels.rgba[static_cast<size_t>(ly.b) * b.pixels.width * 4];
    for (int c = 0; c < 4; ++c) {
      const int upper = r0[cx.a * 4 + c] * (kOne - cx.t) + r0[cx.b * 4 + c] * cx.t;
      const int lower = r1[cx.a * 4 + c] * (kOne - cx.t) + r1[cx.b * 4 + c] * cx.t;
      out[c] = (upper * (kOne - ly.t) + lower * ly.t + kOne / 2) / kOne;
    }
  };
  // A row's pixels of one step, channel by channel in 256ths.
  std::vector<int> lower(static_cast<size_t>(w) * 4), upper(static_cast<size_t>(w) * 4);
  const auto readRow = [&](int k, int y, std::vector<int>& out) {
    for (int x = 0; x < w; ++x) read(k, x, y, &out[static_cast<size_t>(x) * 4]);
  };
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = &region.rgba[static_cast<size_t>(y) * w * 4];
    const int* place = &step[static_cast<size_t>(y) * w];
    if (evenRows) {
      // One pair of steps and one weight for the whole row.
      const int k0 = std::min(place[0] / kOne, kSteps - 1);
      const int f = place[0] - k0 * kOne;
      readRow(k0, y, lower);
      readRow(k0 + 1, y, upper);
      for (size_t i = 0; i < lower.size(); ++i) {
        out[i] = static_cast<std::uint8_t>((lower[i] * (kOne - f) + upper[i] * f + kOne * kOne / 2) / (kOne * kOne));
      }
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const int k0 = std::min(place[x] / kOne, kSteps - 1);
      const int f = place[x] - k0 * kOne;
      int a[4], b[4];
      read(k0, x, y, a);
      read(k0 + 1, x, y, b);
      for (int c = 0; c < 4; ++c) {
        out[x * 4 + c] = static_cast<std::uint8_t>((a[c] * (kOne - f) + b[c] * f + kOne * kOne / 2) / (kOne * kOne));
      }
    }
  }
}

// The device-space box (left, top, right, bottom) around `r` in the
// context's current coordinates.
std::array<double, 4> deviceBox(cairo_t* cr, const Rect& r) {
  double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
  double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
  std::array<double, 4> box{1e18, 1e18, -1e18, -1e18};
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    box[0] = std::min(box[0], xs[i]);
    box[1] = std::min(box[1], ys[i]);
    box[2] = std::max(box[2], xs[i]);
    box[3] = std::max(box[3], ys[i]);
  }
  return box;
}

// Blurs what is already drawn under `outline` (in the context's current
// coordinates) in place: the pixels of its box are read back, blurred with
// three box passes (a gaussian of about radius / 2) and painted back
// through the outline. Premultiplied pixels blur channel by channel. With
// a strength mask (stretched over the outline's box) each pixel goes from
// what was there to the blurred one as far as the mask says, so the blur
// fades out along it.
void blurBehind(const View& view, CairoContext& ctx, const Path& outline, double radius,
                const PixelBuffer* strength = nullptr, const Rect* maskBox = nullptr, ClearSides clear = {}) {
  cairo_t* cr = ctx.native();
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 &&
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_RGB24) {
    return;
  }
  const auto [x0, y0, x1, y1] = deviceBox(cr, outline.boundingBox());
  // The mask is stretched over its own box, which holds the outline's.
  const auto [mx0, my0, mx1, my1] = maskBox ? deviceBox(cr, *maskBox) : std::array<double, 4>{x0, y0, x1, y1};
  const int sw = cairo_image_surface_get_width(target), sh = cairo_image_surface_get_height(target);
  const int left = std::clamp(static_cast<int>(std::floor(x0)), 0, sw);
  const int top = std::clamp(static_cast<int>(std::floor(y0)), 0, sh);
  const int right = std::clamp(static_cast<int>(std::ceil(x1)), 0, sw);
  const int bottom = std::clamp(static_cast<int>(std::ceil(y1)), 0, sh);
  if (right - left < 2 || bottom - top < 2) return;
  // Painting back, through the outline, a region's blurred pixels.
  const auto paintBack = [&](cairo_surface_t* pixels) {
    cairo_save(cr);
    ctx.clip(outline);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, pixels, left, top);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
  };
  // Reading what it read before: the pixels it gave then.
  KeptBackdrop* kept = nullptr;
  std::uint64_t key = 0;
  if (auto input = backdropInput(&view)) {
    key = SketchContext::combine(SketchContext::combine(*input, SketchContext::combine(left, top)),
                                 SketchContext::combine(right, bottom));
    kept = &gKeptBackdrops.byView[&view];
    if (kept->key == key && kept->pixels && kept->left == left && kept->top == top) {
      paintBack(kept->pixels);
      return;
    }
  }
  // Device pixels per point, from the current transform.
  double ux = 1, uy = 0;
  cairo_user_to_device_distance(cr, &ux, &uy);
  const double pixelsPerPoint = std::hypot(ux, uy);
  cairo_surface_flush(target);
  const int stride = cairo_image_surface_get_stride(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  // The blur reads what lies around the box too (the surface's edge pixels
  // repeated past its edges), so the box's own edges do not fade out;
  // along a side where it has faded out, the box's own edge pixels are
  // repeated past it instead, as the frame's sketch says it reads.
  const double sigma = radius / 2 * pixelsPerPoint;
  const int pad = static_cast<int>(std::ceil(sigma * 3));
  cairo_matrix_t device;
  cairo_get_matrix(cr, &device);
  if (!(device.xy == 0 && device.yx == 0 && device.xx > 0 && device.yy > 0)) clear = {};
  const int readLeft = clear.left ? left : 0, readTop = clear.top ? top : 0;
  const int readRight = clear.right ? right - 1 : sw - 1, readBottom = clear.bottom ? bottom - 1 : sh - 1;
  PixelBuffer padded(right - left + 2 * pad, bottom - top + 2 * pad);
  for (int y = 0; y < padded.height; ++y) {
    const int sy = std::clamp(top - pad + y, readTop, readBottom);
    for (int x = 0; x < padded.width; ++x) {
      const int sx = std::clamp(left - pad + x, readLeft, readRight);
      std::memcpy(&padded.rgba[(static_cast<size_t>(y) * padded.width + x) * 4],
                  data + static_cast<size_t>(sy) * stride + static_cast<size_t>(sx) * 4, 4);
    }
  }
  // The pixels read are a key too: without the frame's sketch to tell what
  // it reads (inside an offscreen bitmap), and where the sketch tells it
  // afresh in other terms (what lies under it sketched again one frame,
  // taken as it was the next) while the pixels stay the same.
  std::uint64_t readKey = SketchContext::combine(hashPixels(padded), SketchContext::hashDouble(sigma));
  readKey = SketchContext::combine(readKey, SketchContext::combine(SketchContext::combine(left, top),
                                                                   SketchContext::combine(right, bottom)));
  if (strength) {
    readKey = SketchContext::combine(readKey, hashPixels(*strength));
    for (double d : {mx0, my0, mx1, my1}) readKey = SketchContext::combine(readKey, SketchContext::hashDouble(d));
  }
  KeptReadBackdrop& keptRead = gKeptReadBackdrops[&view];
  keptRead.used = gFrame;
  if (keptRead.pixels && keptRead.key == readKey) {
    paintBack(keptRead.pixels.get());
    if (kept) {
      if (kept->pixels) cairo_surface_destroy(kept->pixels);
      kept->pixels = cairo_surface_reference(keptRead.pixels.get());
      kept->key = key;
      kept->left = left;
      kept->top = top;
    }
    return;
  }
  keptRead.key = readKey;
  PixelBuffer region(right - left, bottom - top);
  if (!strength || !(mx1 > mx0 && my1 > my0)) {
    gaussianBlur(padded, sigma);
    for (int y = 0; y < region.height; ++y) {
      std::memcpy(&region.rgba[static_cast<size_t>(y) * region.width * 4],
                  &padded.rgba[(static_cast<size_t>(y + pad) * padded.width + pad) * 4],
                  static_cast<size_t>(region.width) * 4);
    }
  } else {
    blurAlongMask(padded, pad, sigma, region, *strength, {mx0 - left, my0 - top, mx1 - mx0, my1 - my0});
  }
  cairo_surface_t* blurred = cairo_image_surface_create(cairo_image_surface_get_format(target), region.width,
                                                        region.height);
  cairo_surface_flush(blurred);
  const int bstride = cairo_image_surface_get_stride(blurred);
  unsigned char* bdata = cairo_image_surface_get_data(blurred);
  for (int y = 0; y < region.height; ++y) {
    std::memcpy(bdata + static_cast<size_t>(y) * bstride, &region.rgba[static_cast<size_t>(y) * region.width * 4],
                static_cast<size_t>(region.width) * 4);
  }
  cairo_surface_mark_dirty(blurred);
  // Painted back in device space, through the outline.
  paintBack(blurred);
  if (kept) {
    if (kept->pixels) cairo_surface_destroy(kept->pixels);
    kept->pixels = cairo_surface_reference(blurred);
    kept->key = key;
    kept->left = left;
    kept->top = top;
  }
  keptRead.pixels.reset(cairo_surface_reference(blurred));
  cairo_surface_destroy(blurred);
}

// A text field's one line is centred in its height; a text view's lines
// start at its top.
enum class Placement { centred, top };

void drawString(GraphicsContext& ctx, const View& v, const std::string& s, const Font& font,
                const Color& color, const Rect& in, Placement placement) {
  if (s.empty()) return;
  AttributedString text(s);
  TextAttributes a;
  a.font = font;
  a.foregroundColor = color;
  text.fillAttributes(a, {0, text.length()});
  TextContainer c;
  c.size = {in.width(), in.height()};
  c.defaultFont = font;
  c.lineBreakMode = LineBreakMode::byTruncatingTail;
  TextLayout layout = measurerFor(&v).layout(text, c);
  const double y = placement == Placement::top ? 0 : std::max(0.0, (in.height() - layout.size.height) / 2);
  ctx.drawText(layout, {in.minX(), in.minY() + y}, color);
}

}  // namespace

Path roundedPath(const Rect& r, const Layer& layer) {
  if (layer.cornerRadius <= 0 || (layer.maskedCorners & Corner::all) == 0) return Path::rect(r);
  double radius = std::min(layer.cornerRadius, std::min(r.width(), r.height()) / 2);
  if ((layer.maskedCorners & Corner::all) != Corner::all) {
    // Only the masked corners are rounded (circular arcs); the others stay square.
    auto rounded = [&](unsigned corner) { return (layer.maskedCorners & corner) != 0 ? radius : 0.0; };
    const double tl = rounded(Corner::minXMinY), tr = rounded(Corner::maxXMinY);
    const double bl = rounded(Corner::minXMaxY), br = rounded(Corner::maxXMaxY);
    constexpr double kQuarter = 1.5707963267948966;
    Path p;
    p.moveTo({r.minX() + tl, r.minY()});
    p.addLineTo({r.maxX() - tr, r.minY()});
    if (tr > 0) p.addArc({r.maxX() - tr, r.minY() + tr}, tr, -kQuarter, 0, true);
    p.addLineTo({r.maxX(), r.maxY() - br});
    if (br > 0) p.addArc({r.maxX() - br, r.maxY() - br}, br, 0, kQuarter, true);
    p.addLineTo({r.minX() + bl, r.maxY()});
    if (bl > 0) p.addArc({r.minX() + bl, r.maxY() - bl}, bl, kQuarter, 2 * kQuarter, true);
    p.addLineTo({r.minX(), r.minY() + tl});
    if (tl > 0) p.addArc({r.minX() + tl, r.minY() + tl}, tl, 2 * kQuarter, 3 * kQuarter, true);
    p.closeSubpath();
    return p;
  }
  return Path::roundedRect(r, radius,
                           layer.cornerCurve == CornerCurve::continuous ? CornerStyle::continuous
                                                                        : CornerStyle::circular);
}

void ViewRenderer::drawContent(const View& v, GraphicsContext& ctx) {
  if (isPlain(v)) return;
  if (isPlainNode(v) && !static_cast<const NodeView&>(v).progress) return;
  Rect b{0, 0, v.bounds().width(), v.bounds().height()};
  if (auto* label = dynamic_cast<const Label*>(&v)) {
    const TextLayout& layout = label->textLayout();
    double y = std::max(0.0, (b.height() - layout.size.height) / 2);
    ctx.drawText(layout, {0, y}, label->textColor);
  } else if (auto* iv = dynamic_cast<const ImageView*>(&v)) {
    if (iv->image()) ctx.drawImage(*iv->image(), iv->imageRect().offsetBy(-v.bounds().minX(), -v.bounds().minY()), v.tintColor());
  } else if (auto* shape = dynamic_cast<const ShapeView*>(&v)) {
    if (shape->fillColor) ctx.fill(shapePath(shape->shape(), b, 0), *shape->fillColor);
    if (shape->strokeColor) {
      StrokeStyle style = shape->strokeStyle.get().value_or(StrokeStyle{});
      if (!shape->strokeStyle) style.lineWidth = shape->lineWidth;
      // A path is stroked where it runs; built-in shapes keep the stroke inside.
      double inset = shape->shape().path ? 0 : style.lineWidth / 2;
      ctx.stroke(shapePath(shape->shape(), b, inset), *shape->strokeColor, style);
    }
  } else if (auto* node = dynamic_cast<const NodeView*>(&v); node && node->progress) {
    double h = b.height();
    ctx.fill(Path::capsule(b), node->trackColor);
    Rect filled{0, 0, b.width() * *node->progress, h};
    if (filled.width() > 0) ctx.fill(Path::capsule(filled), node->progressColor);
  } else if (auto* control = dynamic_cast<const NodeControl*>(&v); control && control->className() == "Toggle") {
    Rect track{b.maxX() - 51, b.midY() - 15.5, 51, 31};
    ctx.fill(Path::capsule(track), control->isOn ? control->onColor.get() : Color::system(SystemColor::systemFill));
    double x = control->isOn ? track.maxX() - 29 : track.minX() + 2;
    ctx.fill(Path::ellipse({x, track.minY() + 2, 27, 27}), Color::white());
  } else if (auto* field = dynamic_cast<const TextField*>(&v)) {
    Rect in = b.inset(field->textInsets);
    bool empty = field->text().empty();
    drawString(ctx, v, empty ? field->placeholder : field->text(), field->font,
               empty ? Color::system(SystemColor::placeholderText) : field->textColor, in, Placement::centred);
  } else if (auto* tv = dynamic_cast<const TextView*>(&v)) {
    Rect in = b.inset(tv->textContainerInset).insetBy(tv->lineFragmentPadding, 0);
    if (!in.isNull() && tv->text().empty()) {
      drawString(ctx, v, tv->placeholder, tv->font, Color::system(SystemColor::placeholderText), in, Placement::top);
    } else if (!in.isNull()) {
      // The kept lines that the scrolled bounds show, clipped to them.
      const Point origin = tv->textOrigin();
      const double top = v.bounds().minY();
      ctx.save();
      ctx.clip(Path::rect(b));
      double y = origin.y - top;
      for (const auto& paragraph : tv->lines().paragraphs()) {
        if (y >= b.height()) break;
        if (y + paragraph.height <= 0) {
          y += paragraph.height;
          continue;
        }
        for (const auto& line : paragraph.lines) {
          if (y >= b.height()) break;
          if (y + line.height > 0) ctx.drawText(line.layout, {origin.x - v.bounds().minX(), y}, tv->textColor);
          y += line.height;
        }
      }
      if (tv->isFirstResponder() && tv->isEditable && tv->selectedRange().empty()) {
        const Rect caret = tv->caretRect();
        ctx.fillRect(caret.offsetBy(-v.bounds().minX(), -top), v.tintColor());
      }
      ctx.restore();
    }
  } else if (auto* rich = dynamic_cast<const AttributedTextView*>(&v)) {
    // A selection shows as the tint colour, faint, behind its characters.
    if (!rich->selectedRange().empty()) {
      const Point origin = rich->textContainerOrigin();
      for (const Rect& segment : rich->segmentFrames(rich->selectedRange())) {
        ctx.fill(Path::rect(segment.offsetBy(origin.x, origin.y)), v.tintColor().withAlphaComponent(0.25));
      }
    }
    ctx.drawText(rich->textLayout(), rich->textContainerOrigin(), rich->textColor);
  } else if (auto* gradient = dynamic_cast<const GradientView*>(&v); gradient && !gradient->stops.empty()) {
    Gradient g;
    for (const auto& stop : gradient->stops) g.stops.push_back({stop.location, stop.color});
    if (gradient->kind == GradientView::Kind::radial) {
      ctx.fillRadialGradient(Path::rect(b), g, gradient->center.in(b), gradient->startRadius, gradient->endRadius);
    } else {
      ctx.fillLinearGradient(Path::rect(b), g, gradient->startPoint.in(b), gradient->endPoint.in(b));
    }
  } else if (auto* canvas = dynamic_cast<const CanvasView*>(&v); canvas && canvas->draw) {
    ctx.save();
    ctx.clip(Path::rect(b));
    canvas->draw(ctx, b.size);
    ctx.restore();
  } else if (auto* spinner = dynamic_cast<const ActivityIndicatorView*>(&v)) {
    StrokeStyle style;
    style.lineWidth = 2;
    style.lineCap = LineCap::round;
    Path arc;
    double r = std::min(b.width(), b.height()) / 2 - 2;
    arc.addArc({b.midX(), b.midY()}, r, 0, 1.5 * kPi, false);
    ctx.stroke(arc, spinner->color, style);
  }
}

bool ViewRenderer::hasFill(const View& v) {
  if (v.backgroundColor()) return true;
  auto* effect = asMaterial(v);
  return effect && effect->effect;
}

std::uint64_t ViewRenderer::bitmapKey(const View& v, const TraitCollection& traits, double scale, const Rect& area,
                                      const View* offscreen, const View* shadowing, std::vector<Image>& held,
                                      bool root) {
  SketchContext local(scale, traits);
  local.translate(-area.minX(), -area.minY());
  SketchContext* savedSketch = gSketch;
  const View* savedOffscreen = gDrawingOffscreen;
  const View* savedShadowing = gShadowing;
  const DamagedRegion* savedRegion = gRegion;
  const void* savedParent = gParent;
  const std::size_t savedIndex = gIndex;
  gSketch = &local;
  gDrawingOffscreen = offscreen;
  gShadowing = shadowing;
  gRegion = nullptr;
  gParent = nullptr;
  gIndex = 0;
  drawTree(v, local, root);
  gSketch = savedSketch;
  gDrawingOffscreen = savedOffscreen;
  gShadowing = savedShadowing;
  gRegion = savedRegion;
  gParent = savedParent;
  gIndex = savedIndex;
  FrameSketch drawn = local.take();
  std::uint64_t key = 0;
  for (const auto& [view, sketch] : drawn.views) {
    const std::uint64_t place =
        SketchContext::combine(reinterpret_cast<std::uintptr_t>(sketch.parent), static_cast<std::uint64_t>(sketch.index));
    key += SketchContext::combine(reinterpret_cast<std::uintptr_t>(view), SketchContext::combine(sketch.hash, place));
  }
  for (double d : {scale, area.minX(), area.minY(), area.width(), area.height()}) {
    key = SketchContext::combine(key, SketchContext::hashDouble(d));
  }
  key = SketchContext::combine(key, static_cast<std::uint64_t>(traits.userInterfaceStyle));
  key = SketchContext::combine(key, static_cast<std::uint64_t>(traits.userInterfaceLevel));
  held = std::move(drawn.images);
  return key;
}

void ViewRenderer::sketchEffects(const View& v, SketchContext& sketch) {
  // As drawTreeInTraits draws: a shadow cast by what the view draws, then
  // an offscreen bitmap (blur, mask, group, hue), each spreading what the
  // subtree draws and carrying its parameters.
  const Layer& layer = v.layer();
  int spreads = 0;
  if (gShadowing != &v && layer.shadowOpacity > 0 && !hasFill(v)) {
    const double radius = std::max(0.0, layer.shadowRadius);
    const double margin = std::ceil(radius * 1.5) + 1 + std::max(std::abs(layer.shadowOffset.x), std::abs(layer.shadowOffset.y));
    std::uint64_t salt = 0x5badull;
    for (double d : {radius, layer.shadowOffset.x, layer.shadowOffset.y, layer.shadowOpacity}) {
      salt = SketchContext::combine(salt, SketchContext::hashDouble(d));
    }
    const Color c = sketch.resolve(layer.shadowColor);
    for (double d : {c.red(), c.green(), c.blue(), c.alpha()}) salt = SketchContext::combine(salt, SketchContext::hashDouble(d));
    sketch.beginSpread(margin, salt);
    ++spreads;
  }
  const double blur = blurRadiusOf(v);
  const auto& mask = v.layer().mask;
  if (gDrawingOffscreen != &v && (blur > 0 || mask || drawsAsGroup(v))) {
    std::uint64_t salt = SketchContext::combine(0x0ff5ull, SketchContext::hashDouble(blur));
    salt = SketchContext::combine(salt, SketchContext::hashDouble(hueRotationOf(v)));
    salt = SketchContext::combine(salt, drawsAsGroup(v));
    if (mask) {
      // The mask's own drawing, wherever it reaches, shapes the bitmap.
      SketchContext maskSketch(1, sketch.traits());
      SketchContext* outer = gSketch;
      gSketch = &maskSketch;
      const void* savedParent = gParent;
      const std::size_t savedIndex = gIndex;
      gParent = nullptr;
      gIndex = 0;
      drawTree(*mask, maskSketch, /*root=*/false);
      gSketch = outer;
      gParent = savedParent;
      gIndex = savedIndex;
      std::uint64_t drawn = 0;
      for (const auto& [key, m] : maskSketch.take().views) {
        drawn += SketchContext::combine(reinterpret_cast<std::uintptr_t>(key), m.hash);
      }
      salt = SketchContext::combine(salt, drawn);
    }
    sketch.beginSpread(blur > 0 ? std::ceil(blur * 1.5) : 0, salt);
    ++spreads;
  }
  drawLayer(v, sketch);
  while (spreads-- > 0) sketch.endSpread();
}

void ViewRenderer::drawShadowFromAlpha(const View& v, GraphicsContext& ctx) {
  // A view without a fill casts the shadow of what it draws: its content is
  // drawn into a bitmap whose alpha, in the shadow's colour, is blurred and
  // put down at the shadow's offset.
  const RenderOptions& options = *gBitmapOptions;
  const Layer& layer = v.layer();
  const double radius = std::max(0.0, layer.shadowRadius);
  const double margin = std::ceil(radius * 1.5) + 1;
  const Size s = v.bounds().size;
  Rect area = Rect{-margin, -margin, s.width + 2 * margin, s.height + 2 * margin}.integral();
  const int w = static_cast<int>(area.width()), h = static_cast<int>(area.height());
  const double scale = radius > 0 ? std::clamp(16 / radius, 0.25, options.scale) : options.scale;
  if (w <= 0 || h <= 0 || static_cast<double>(w) * h * scale * scale > 64e6) return;
  std::vector<Image> held;
  std::uint64_t key = bitmapKey(v, ctx.traits(), scale, area, gDrawingOffscreen, &v, held);
  for (double d : {radius, layer.shadowOffset.x, layer.shadowOffset.y, layer.shadowOpacity}) {
    key = SketchContext::combine(key, SketchContext::hashDouble(d));
  }
  const Color shadowColor = ctx.resolve(layer.shadowColor.opacity(layer.shadowOpacity));
  for (double d : {shadowColor.red(), shadowColor.green(), shadowColor.blue(), shadowColor.alpha()}) {
    key = SketchContext::combine(key, SketchContext::hashDouble(d));
  }
  KeptBitmap& kept = gKeptShadows[&v];
  kept.used = gFrame;
  if (options.reusesBitmaps && kept.key == key && kept.image.pixels() && kept.image.pixels()->width > 0) {
    ctx.drawImage(kept.image, area.offsetBy(layer.shadowOffset.x, layer.shadowOffset.y), Color::black());
    return;
  }
  CairoContext content(w, h, scale, options.fonts, ctx.traits());
  content.translate(-area.minX(), -area.minY());
  const View* saved = gShadowing;
  const DamagedRegion* savedRegion = gRegion;
  gShadowing = &v;
  gRegion = nullptr;
  drawTree(v, content, /*root=*/true);
  gShadowing = saved;
  gRegion = savedRegion;
  PixelBuffer pixels = content.pixels();
  // What the view covers hides its own shadow: a translucent material
  // (which blurs what lies under it) shows the page, not its shadow, there.
  const PixelBuffer cover = pixels;
  const Color c = ctx.resolve(layer.shadowColor.opacity(layer.shadowOpacity));
  const auto r = static_cast<std::uint8_t>(std::lround(c.red() * 255));
  const auto g = static_cast<std::uint8_t>(std::lround(c.green() * 255));
  const auto b = static_cast<std::uint8_t>(std::lround(c.blue() * 255));
  for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
    pixels.rgba[i] = r;
    pixels.rgba[i + 1] = g;
    pixels.rgba[i + 2] = b;
    pixels.rgba[i + 3] = static_cast<std::uint8_t>(std::lround(pixels.rgba[i + 3] * c.alpha()));
  }
  if (radius > 0) gaussianBlur(pixels, radius / 2 * scale);
  // The shadow's pixel (x, y) lands where the content's (x + dx, y + dy) is.
  const int dx = static_cast<int>(std::lround(layer.shadowOffset.x * scale));
  const int dy = static_cast<int>(std::lround(layer.shadowOffset.y * scale));
  for (int y = 0; y < pixels.height; ++y) {
    const int cy = y + dy;
    if (cy < 0 || cy >= cover.height) continue;
    for (int x = 0; x < pixels.width; ++x) {
      const int cx = x + dx;
      if (cx < 0 || cx >= cover.width) continue;
      const std::uint8_t covered = cover.rgba[(static_cast<std::size_t>(cy) * cover.width + cx) * 4 + 3];
      std::uint8_t& alpha = pixels.rgba[(static_cast<std::size_t>(y) * pixels.width + x) * 4 + 3];
      alpha = static_cast<std::uint8_t>(alpha * (255 - covered) / 255);
    }
  }
  kept.key = key;
  kept.image = Image::fromPixels(std::move(pixels), scale);
  kept.held = std::move(held);
  ctx.drawImage(kept.image, area.offsetBy(layer.shadowOffset.x, layer.shadowOffset.y), Color::black());
}

bool ViewRenderer::drawOffscreen(const View& v, GraphicsContext& ctx) {
  const RenderOptions& options = *gBitmapOptions;
  const double blur = blurRadiusOf(v);
  const Size s = v.bounds().size;
  const Point origin = v.bounds().origin;
  // Room for the blur to spread past the view's edges.
  const double margin = blur > 0 ? std::ceil(blur * 1.5) : 0;
  // The bitmap's area in the view's own coordinates (its top-left corner at
  // the origin). A mask shows what the view draws within the mask's extent,
  // which may reach past the view's edges.
  Rect area{-margin, -margin, s.width + 2 * margin, s.height + 2 * margin};
  const auto& mask = v.layer().mask;
  if (mask) area = area.unionWith(mask->drawnExtent().offsetBy(-origin.x, -origin.y));
  area = area.integral();
  const int w = static_cast<int>(area.width());
  const int h = static_cast<int>(area.height());
  // A wide blur keeps no detail: it is worked out on fewer pixels and
  // scaled up smoothly when drawn.
  const double scale = blur > 0 ? std::clamp(16 / blur, 0.1, options.scale) : options.scale;
  if (w <= 0 || h <= 0 || static_cast<double>(w) * h * scale * scale > 64e6) return false;
  const TraitCollection traits = ctx.traits();
  // The bitmap before its hue turns: a hue that animates over the same
  // drawing turns the kept bitmap.
  std::vector<Image> held;
  // Drawn straight into the picture, with nothing to work out pixel by
  // pixel: kept as a bitmap of its own and drawn again only where it
  // changed.
  auto* cairo = dynamic_cast<CairoContext*>(&ctx);
  const bool keptAsDrawn = cairo && blur == 0 && hueRotationOf(v) == 0 && !gDrawingOffscreen && !gShadowing;
  // Drawn into a frame that has a sketch, what its subtree draws there
  // (where and how, as each of its views is placed) is its drawing's key,
  // without sketching it again.
  std::optional<std::uint64_t> sketched;
  if (keptAsDrawn) sketched = keyInFrameSketch(v, traits, scale, area, held);
  std::uint64_t key = sketched ? *sketched : bitmapKey(v, traits, scale, area, &v, gShadowing, held);
  key = SketchContext::combine(key, SketchContext::hashDouble(blur));
  std::uint64_t maskKey = 0;
  if (mask) {
    std::vector<Image> maskHeld;
    Rect maskArea = area.offsetBy(origin.x, origin.y);
    maskKey = bitmapKey(*mask, traits, scale, maskArea, gDrawingOffscreen, gShadowing, maskHeld, /*root=*/false);
    key = SketchContext::combine(key, maskKey);
    held.insert(held.end(), maskHeld.begin(), maskHeld.end());
  }
  if (keptAsDrawn) {
    drawKept(v, *cairo, area, scale, key, maskKey, std::move(held));
    return true;
  }
  KeptBitmap& kept = gKeptOffscreens[&v];
  kept.used = gFrame;
  if (options.reusesBitmaps && kept.key == key && kept.image.pixels() && kept.image.pixels()->width > 0) {
    drawTurned(kept.image, hueRotationOf(v), kept.turned, area, ctx);
    return true;
  }
  CairoContext content(w, h, scale, options.fonts, traits);
  content.translate(-area.minX(), -area.minY());
  const View* saved = gDrawingOffscreen;
  const DamagedRegion* savedRegion = gRegion;
  gDrawingOffscreen = &v;
  gRegion = nullptr;
  drawTree(v, content, /*root=*/true);
  gDrawingOffscreen = saved;
  PixelBuffer pixels = content.pixels();
  if (mask) {
    // The mask's alpha limits what shows; outside it nothing does.
    CairoContext maskContext(w, h, scale, options.fonts, traits);
    maskContext.translate(-area.minX() - origin.x, -area.minY() - origin.y);
    drawTree(*mask, maskContext, /*root=*/false);
    gRegion = savedRegion;
    PixelBuffer alpha = maskContext.pixels();
    for (std::size_t i = 3; i < pixels.rgba.size() && i < alpha.rgba.size(); i += 4) {
      pixels.rgba[i] = static_cast<std::uint8_t>(pixels.rgba[i] * alpha.rgba[i] / 255);
    }
  }
  gRegion = savedRegion;
  // A blur radius reads as about two standard deviations.
  if (blur > 0) gaussianBlur(pixels, blur / 2 * scale);
  kept.key = key;
  kept.image = Image::fromPixels(std::move(pixels), scale);
  kept.held = std::move(held);
  drawTurned(kept.image, hueRotationOf(v), kept.turned, area, ctx);
  return true;
}

void ViewRenderer::drawKept(const View& v, CairoContext& frame, const Rect& area, double scale, std::uint64_t key,
                            std::uint64_t maskKey, std::vector<Image> held) {
  const RenderOptions& options = *gBitmapOptions;
  const TraitCollection traits = frame.traits();
  const auto& mask = v.layer().mask;
  const int w = static_cast<int>(area.width());
  const int h = static_cast<int>(area.height());
  KeptDrawing& kept = gKeptDrawings[&v];
  kept.used = gFrame;
  const auto placed = placeOnFrame(frame, area, scale);
  // A material inside reads what lies behind it, as it would drawn straight
  // into the frame: the bitmap starts from the frame's pixels under it, and
  // what is drawn behind the view is then part of what the bitmap holds.
  // Put back over those same pixels (through the mask, at the view's alpha)
  // they come out as they were.
  const bool seeded = placed && holdsBackdropBlur(v) && blendModeOf(v) == BlendMode::normal;
  if (seeded) {
    key = SketchContext::combine(key, takeSeed(kept, frame, *placed, static_cast<int>(std::ceil(w * scale)),
                                               static_cast<int>(std::ceil(h * scale)), gRegion ? &gRegion->rects : nullptr));
  }
  const bool fits = options.reusesBitmaps && kept.content && kept.area == area && kept.scale == scale &&
                    kept.traits == traits;
  // A bitmap with pixels left behind off the frame shows them once it
  // moves: it is drawn afresh.
  const bool samePlace = !kept.partial || kept.placed == placed;
  if (fits && samePlace && kept.key == key) {
    kept.placed = placed;
    kept.drawn = gDraws;
    frame.drawContents(*kept.content, area);
    return;
  }
  // Only the damaged pixels, when the bitmap held what the last frame
  // showed and meets the frame's pixels where it met them then. Not one a
  // material blurs the frame into: its blur near the damage's edges reads
  // the bitmap past them, which holds what the material made there, not
  // what lies under it; drawn whole from the seed, it reads that.
  const bool onlyDamage = fits && gRegion && gFrameSketch && placed && kept.placed == placed &&
                          kept.drawn + 1 == gDraws && !seeded;
  if (!fits) {
    kept.content = std::make_unique<CairoContext>(w, h, scale, options.fonts, traits);
    kept.content->translate(-area.minX(), -area.minY());
    kept.area = area;
    kept.scale = scale;
    kept.traits = traits;
  }
  if (mask && (!kept.mask || !fits || kept.maskKey != maskKey)) {
    // The mask's alpha limits what shows; outside it nothing does.
    kept.mask = std::make_unique<CairoContext>(w, h, scale, options.fonts, traits);
    kept.mask->translate(-area.minX() - v.bounds().minX(), -area.minY() - v.bounds().minY());
    const View* saved = gDrawingOffscreen;
    const DamagedRegion* savedRegion = gRegion;
    gDrawingOffscreen = &v;
    gRegion = nullptr;
    drawTree(*mask, *kept.mask, /*root=*/false);
    gDrawingOffscreen = saved;
    gRegion = savedRegion;
    kept.maskKey = maskKey;
  }
  if (!mask) kept.mask.reset();
  CairoContext& content = *kept.content;
  content.save();
  cairo_t* cr = content.native();
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  cairo_identity_matrix(cr);
  if (onlyDamage) {
    for (const PixelRect& r : gRegion->rects) {
      cairo_rectangle(cr, r.x0 - placed->first, r.y0 - placed->second, r.x1 - r.x0, r.y1 - r.y0);
    }
    cairo_clip(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  if (seeded) {
    cairo_surface_t* under =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(kept.seed.data()), CAIRO_FORMAT_ARGB32,
                                            kept.seedWidth, kept.seedHeight, kept.seedWidth * 4);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, under, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_surface_destroy(under);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_matrix(cr, &user);
  const View* saved = gDrawingOffscreen;
  const DamagedRegion* savedRegion = gRegion;
  gDrawingOffscreen = &v;
  // Drawing only the damage, the views that reach none of it need not be
  // drawn: the bitmap's pixels are the frame's, moved.
  if (!onlyDamage) gRegion = nullptr;
  drawTree(v, content, /*root=*/true);
  gDrawingOffscreen = saved;
  gRegion = savedRegion;
  if (kept.mask) {
    cairo_surface_t* alpha = cairo_get_target(kept.mask->native());
    cairo_surface_flush(alpha);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr, alpha, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  content.restore();
  // Pixels of the bitmap off the frame were left as they were.
  cairo_surface_t* target = frame.target();
  cairo_surface_t* drawn = cairo_get_target(cr);
  const bool inside = placed && placed->first >= 0 && placed->second >= 0 &&
                      placed->first + cairo_image_surface_get_width(drawn) <= cairo_image_surface_get_width(target) &&
                      placed->second + cairo_image_surface_get_height(drawn) <= cairo_image_surface_get_height(target);
  kept.partial = onlyDamage ? kept.partial || !inside : false;
  kept.placed = placed;
  kept.key = key;
  kept.held = std::move(held);
  kept.drawn = gDraws;
  frame.drawContents(content, area);
}

void ViewRenderer::drawSubviews(const View& v, GraphicsContext& ctx) {
  // The subviews in drawing order, in a buffer kept for this depth of the
  // tree: walking a screen allocates nothing once it has been walked.
  if (gSubviewBuffers.size() <= gDepth) gSubviewBuffers.resize(gDepth + 1);
  std::vector<View*>& subviews = gSubviewBuffers[gDepth];
  subviews.clear();
  for (const auto& sub : v.subviews()) subviews.push_back(sub.get());
  const auto byZ = [](const View* a, const View* b) { return a->layer().zPosition < b->layer().zPosition; };
  if (!std::is_sorted(subviews.begin(), subviews.end(), byZ)) std::stable_sort(subviews.begin(), subviews.end(), byZ);
  ++gDepth;
  std::size_t first = 0;
  // The views under one that hides the whole window are not drawn
  // (offscreen bitmaps and shadows draw all they hold).
  if (gBitmapOptions && !gDrawingOffscreen && !gShadowing) {
    for (std::size_t i = subviews.size(); i-- > 1;) {
      if (coversItsWindow(*subviews[i], ctx.traits())) {
        first = i;
        break;
      }
    }
  }
  for (std::size_t i = first; i < subviews.size(); ++i) {
    gParent = &v;
    gIndex = i;
    drawTree(*subviews[i], ctx, false);
  }
  --gDepth;
}

void ViewRenderer::placeSubviews(const View& v, GraphicsContext& ctx) {
  const Layer& layer = v.layer();
  const Size s = v.bounds().size;
  ctx.save();
  ctx.translate(v.center().x, v.center().y);
  if (!v.transform().isIdentity()) ctx.concatenate(v.transform());
  if (!layer.drawingTransform.isIdentity()) ctx.concatenate(layer.drawingTransform);
  ctx.translate(-layer.anchorPoint.x * s.width, -layer.anchorPoint.y * s.height);
  if (v.alpha() < 1) ctx.setAlpha(v.alpha());
  if (v.clipsToBounds() || layer.drawingClipsToBounds) ctx.clip(roundedPath({0, 0, s.width, s.height}, layer));
  ctx.translate(-v.bounds().minX(), -v.bounds().minY());
  drawSubviews(v, ctx);
  ctx.restore();
}

// Copies what `frame` holds in `box` (device pixels, within it) into `into`.
void copyFromFrame(CairoContext& frame, const PixelRect& box, std::vector<std::uint32_t>& into) {
  cairo_surface_t* target = frame.target();
  cairo_surface_flush(target);
  const int stride = cairo_image_surface_get_stride(target);
  const unsigned char* data = cairo_image_surface_get_data(target);
  const auto width = static_cast<std::size_t>(box.x1 - box.x0);
  into.resize(width * static_cast<std::size_t>(box.y1 - box.y0));
  for (int y = box.y0; y < box.y1; ++y) {
    std::memcpy(&into[static_cast<std::size_t>(y - box.y0) * width],
                data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(box.x0) * 4, width * 4);
  }
}

namespace {

// Drawing over the pixels kept under a view: whether the walk, before it
// comes to that view, passes `v` by (drawn before it: its pixels are kept)
// or only places its subviews (a view above it), or draws it (the view,
// and all after it).
enum class OverWalk { draw, skip, place };
OverWalk overWalkOf(const View& v) {
  if (!gOver) return OverWalk::draw;
  if (&v == gOver->over) {
    gOver = nullptr;
    return OverWalk::draw;
  }
  const std::vector<const void*>& above = *gOver->above;
  if (gAboveAt < above.size() && above[gAboveAt] == &v) {
    ++gAboveAt;
    return OverWalk::place;
  }
  return OverWalk::skip;
}

}  // namespace

void ViewRenderer::drawTree(const View& v, GraphicsContext& ctx, bool root) {
  if (gOver) {
    switch (overWalkOf(v)) {
      case OverWalk::skip: return;
      case OverWalk::place: {
        // Its subviews in the look it gives them, as the whole frame drew them.
        const std::optional<TraitCollection> outerTraits = enterTraitsOf(v, ctx);
        if (!root) {
          placeSubviews(v, ctx);
        } else {
          // A window: its subviews at its bounds' origin, faded and clipped
          // as drawLayer draws them.
          ctx.save();
          if (v.alpha() < 1) ctx.setAlpha(v.alpha());
          if (v.clipsToBounds() || v.layer().drawingClipsToBounds) {
            ctx.clip(roundedPath({0, 0, v.bounds().width(), v.bounds().height()}, v.layer()));
          }
          ctx.translate(-v.bounds().minX(), -v.bounds().minY());
          drawSubviews(v, ctx);
          ctx.restore();
        }
        if (outerTraits) ctx.setTraits(*outerTraits);
        return;
      }
      case OverWalk::draw: break;
    }
  }
  if (gTakes && !gDrawingOffscreen && !gShadowing) {
    for (DamagedRegion::Take& take : *gTakes) {
      if (take.view != &v || take.taken) continue;
      if (auto* frame = dynamic_cast<CairoContext*>(&ctx)) {
        copyFromFrame(*frame, take.box, take.pixels);
        take.taken = true;
      }
    }
  }
  if (v.isHidden() || v.alpha() < 0.01) return;
  // A view squashed flat (scaled by 0 on an axis) covers nothing; drawing
  // through its singular transform would leave the context unusable for
  // everything drawn after it.
  if (!root && v.transform().determinant() == 0) return;
  if (gRegion) {
    const ViewSketch* sketched = regionSketchOf(v);
    if (!reachesRegion(sketched)) return;
    // Above the damage, a view that draws nothing of its own by the sketch
    // (most of a tree's depth: wrappers around wrappers) only places its
    // subviews, as the sketch walked through it.
    if (!root && sketched && sketched->own.isEmpty() && onlyPlacesItsSubviews(v)) {
      placeSubviews(v, ctx);
      return;
    }
  }
  if (gSketch) {
    // A subtree nothing in which changed since the frame before is taken
    // as that frame's sketch has it.
    const std::uint64_t generation = sketchGeneration(v);
    const View* mask = v.layer().mask.get();
    if (gSketch->reuses(&v, gParent, gIndex, generation)) return;
    // Above a change, a view that draws nothing itself and did not change
    // is only walked through to it.
    std::uint64_t own = v.ownDrawingGeneration();
    if (const ViewController* vc = v.viewController()) own = SketchContext::combine(own, controllerDrawingValue(*vc, v));
    if (!root && onlyPlacesItsSubviews(v) && gSketch->passesThrough(&v, gParent, gIndex, generation, own)) {
      placeSubviews(v, *gSketch);
      gSketch->endView();
      return;
    }
    const bool reports = v.reportsDrawingChanges() && (!mask || reportsAllChanges(*mask));
    gSketch->beginView(&v, gParent, gIndex, generation, reports, own);
    gSketch->mix(SketchContext::combine(SketchContext::hashDouble(v.bounds().width()),
                                        SketchContext::hashDouble(v.bounds().height())));
  }
  // The views below draw in this one's tint (template images, carets).
  std::optional<std::uint64_t> outerTint;
  if (gSketch && v.ownTintColor()) {
    outerTint = gSketch->inherited();
    gSketch->setInherited(gSketch->colorValue(*v.ownTintColor()));
  }
  // A view that overrides the appearance, or whose controller does, draws
  // its subtree's dynamic colours in that appearance (the view's own
  // override wins, as it does for its traits); presented content (a
  // sheet) draws its colours at the elevated level.
  const std::optional<TraitCollection> outerTraits = enterTraitsOf(v, ctx);
  drawTreeInTraits(v, ctx, root);
  if (outerTraits) ctx.setTraits(*outerTraits);
  if (outerTint) gSketch->setInherited(*outerTint);
  if (gSketch) gSketch->endView();
}

void ViewRenderer::drawTreeInTraits(const View& v, GraphicsContext& ctx, bool root) {
  const Layer& layer = v.layer();
  Size s = v.bounds().size;
  ctx.save();
  if (!root) {
    ctx.translate(v.center().x, v.center().y);
    if (!v.transform().isIdentity()) ctx.concatenate(v.transform());
    if (!layer.drawingTransform.isIdentity()) ctx.concatenate(layer.drawingTransform);
    ctx.translate(-layer.anchorPoint.x * s.width, -layer.anchorPoint.y * s.height);
  }
  // A view with a blend mode is drawn whole into a layer of its own, which
  // then meets what lies below in that mode. Inside its own offscreen bitmap
  // the view is drawn plainly; that bitmap is what meets the backdrop.
  const BlendMode blend = gDrawingOffscreen == &v ? BlendMode::normal : blendModeOf(v);
  if (blend != BlendMode::normal) ctx.beginTransparencyLayer();
  if (gSketch) {
    sketchEffects(v, *gSketch);
    if (blend != BlendMode::normal) ctx.endTransparencyLayer(blend);
    ctx.restore();
    return;
  }
  if (gBitmapOptions && gShadowing != &v && layer.shadowOpacity > 0 && !hasFill(v)) drawShadowFromAlpha(v, ctx);
  const bool masks = layer.mask && !(clipOfMask(v, ctx.traits()) && holdsBackdropBlur(v));
  if (!(gBitmapOptions && gDrawingOffscreen != &v && (blurRadiusOf(v) > 0 || masks || drawsAsGroup(v)) &&
        drawOffscreen(v, ctx))) {
    drawLayer(v, ctx);
  }
  if (blend != BlendMode::normal) ctx.endTransparencyLayer(blend);
  ctx.restore();
}

void ViewRenderer::drawLayer(const View& v, GraphicsContext& ctx) {
  const Layer& layer = v.layer();
  Size s = v.bounds().size;
  if (v.alpha() < 1) ctx.setAlpha(v.alpha());
  Rect b{0, 0, s.width, s.height};
  std::optional<Color> fill = v.backgroundColor();
  const VisualEffectView* material = asMaterial(v);
  // Most views neither fill nor clip: no outline is made for them.
  const Path outline = fill || material || v.clipsToBounds() || layer.drawingClipsToBounds ? roundedPath(b, layer) : Path();
  if (auto* effect = material; effect && effect->effect && gShadowing) {
    // Drawn for a shadow: the material covers what lies behind it wholly,
    // so the shadow is cast by its whole outline (as far as it shows).
    fill = Color::black().opacity(std::clamp(effect->effectFraction.get(), 0.0, 1.0));
  } else if (effect && effect->effect) {
    const double fraction = std::clamp(effect->effectFraction.get(), 0.0, 1.0);
    if (effect->effect->materialFill) fill = materialColor(*effect->effect).opacity(fraction);
    const PixelBuffer* strength = effect->strengthMask ? &*effect->strengthMask : nullptr;
    // Bitmaps blur what lies behind the material before its tint goes on.
    // A square-cornered blur fading along a mask blurs only where it is
    // more than faint.
    std::optional<StrongPart> part = StrongPart{b, {}};
    if (strength && layer.cornerRadius <= 0) part = strongPartOf(*strength, b);
    const Path blurred = part && part->box != b ? Path::rect(part->box) : outline;
    if (auto* cairo = dynamic_cast<CairoContext*>(&ctx); cairo && gBitmapOptions && fraction > 0 && part) {
      blurBehind(v, *cairo, blurred, materialBlurRadius(*effect->effect) * fraction, strength, &b, part->clear);
    } else if (gSketch && fraction > 0 && part) {
      gSketch->backdrop(blurred, materialBlurRadius(*effect->effect) * fraction, strength ? hashPixels(*strength) : 0,
                        part->clear);
    }
    // A material that fades along a mask fades its colour with it.
    if (strength && fill) {
      if (auto* cairo = dynamic_cast<CairoContext*>(&ctx)) {
        fillThroughMask(*cairo, outline, *fill, *strength);
      } else if (gSketch) {
        gSketch->fill(outline, *fill);
        gSketch->mix(hashPixels(*strength));
      }
      fill.reset();
    }
  }
  if (layer.shadowOpacity > 0 && fill) {
    ctx.save();
    ctx.setShadow(Shadow{{layer.shadowOffset.x, layer.shadowOffset.y}, layer.shadowRadius,
                         layer.shadowColor.opacity(layer.shadowOpacity)});
    ctx.fill(outline, *fill);
    ctx.restore();
  } else if (fill) {
    ctx.fill(outline, *fill);
  }
  ctx.save();
  if (v.clipsToBounds() || layer.drawingClipsToBounds) ctx.clip(outline);
  if (std::optional<Path> clip = layer.mask && gDrawingOffscreen != &v ? clipOfMask(v, ctx.traits()) : std::nullopt) {
    ctx.clip(*clip);
  } else if (auto* shapeMask = dynamic_cast<const ShapeView*>(layer.mask.get())) {
    // A shape masks by its outline, placed where the mask view stands.
    Rect m = shapeMask->frame();
    ctx.clip(shapePath(shapeMask->shape(), {0, 0, m.width(), m.height()}, 0)
                 .applying(AffineTransform::translation(m.minX(), m.minY())));
  } else if (layer.mask) {
    // Any other mask shows what its content draws, including beyond its frame.
    ctx.clip(Path::rect(layer.mask->drawnExtent()));
  }
  drawContent(v, ctx);
  ctx.translate(-v.bounds().minX(), -v.bounds().minY());
  drawSubviews(v, ctx);
  ctx.restore();
  if (showsGrabber(v)) {
    ctx.fill(Path::capsule({(s.width - kGrabberSize.width) / 2, kGrabberTop, kGrabberSize.width, kGrabberSize.height}),
             Color::system(SystemColor::tertiaryLabel));
  }
  if (layer.borderWidth > 0) {
    StrokeStyle style;
    style.lineWidth = layer.borderWidth;
    double inset = layer.borderWidth / 2;
    Layer inner = layer;
    inner.cornerRadius = std::max(0.0, layer.cornerRadius - inset);
    ctx.stroke(roundedPath(b.insetBy(inset, inset), inner), layer.borderColor, style);
  }
}

void ViewRenderer::draw(const View& view, GraphicsContext& ctx) { drawTree(view, ctx, true); }

bool onlyPlacesSubviews(const View& v) { return placesItsSubviewsInItsLook(v) && !showsGrabber(v); }

Result<void> ViewRenderer::writePng(const View& view, const std::filesystem::path& path,
                                    const RenderOptions& options) {
  return writeLayeredPng({&view}, path, options);
}

Result<void> writeLayeredPng(const std::vector<const View*>& views, const std::filesystem::path& path,
                             const RenderOptions& options) {
  if (views.empty()) return Error("render", "nothing to draw");
  const View& back = *views.front();
  Size s = back.bounds().size;
  int w = std::max(1, static_cast<int>(std::ceil(s.width)));
  int h = std::max(1, static_cast<int>(std::ceil(s.height)));
  TraitCollection traits = options.traits.value_or(back.traitCollection());
  CairoContext ctx(w, h, options.scale, options.fonts, traits);
  ctx.fillRect({0, 0, s.width, s.height}, options.background);
  drawLayered(views, ctx, options);
  return ctx.writePng(path);
}

void drawLayered(const std::vector<const View*>& views, CairoContext& ctx, const RenderOptions& options,
                 const DamagedRegion* region) {
  const RenderOptions* saved = gBitmapOptions;
  const DamagedRegion* savedRegion = gRegion;
  const FrameSketch* savedSketch = gFrameSketch;
  gBitmapOptions = &options;
  gRegion = region && region->sketch && !region->whole ? region : nullptr;
  gFrameSketch = region ? region->sketch : nullptr;
  // Only the frame itself starts over what it keeps, or keeps pixels.
  if (!saved && gRegion && region->over && region->above) {
    gOver = region;
    gAboveAt = 0;
  }
  if (!saved && gRegion) gTakes = region->takes;
  if (!saved) {
    dropUnusedBitmaps();
    ++gDraws;
  }
  if (gFrameSketch) gKeptBackdrops.keepOnly(*gFrameSketch);
  for (const View* view : views) {
    ViewRenderer::draw(*view, ctx);
    // What the system shows over a window goes over that window's views
    // (and, drawing over what is kept under a view, is kept with them
    // until the walk has come to it).
    if (const auto* window = dynamic_cast<const Window*>(view); window && !gOver) drawSystemOverlays(*window, ctx);
  }
  if (!saved) {
    if (region && region->reached) *region->reached = !gOver;
    gOver = nullptr;
    gTakes = nullptr;
  }
  gBitmapOptions = saved;
  gRegion = savedRegion;
  gFrameSketch = savedSketch;
}

std::uint64_t sketchGeneration(const View& v) {
  // The view's controller draws from state the view is not told of (a
  // sheet's grabber, the appearance it overrides, presented content's
  // elevated level): its value joins the view's drawing generation, so
  // that the view is taken as it was only while both stay.
  std::uint64_t generation = v.drawingGeneration();
  if (const ViewController* vc = v.viewController()) {
    generation = SketchContext::combine(generation, controllerDrawingValue(*vc, v));
  }
  // So does its mask, a tree of its own: its generation tells of every
  // change in it when all of it reports its changes.
  if (const View* mask = v.layer().mask.get()) generation = SketchContext::combine(generation, mask->drawingGeneration());
  return generation;
}

void sketchLayered(const std::vector<const View*>& views, SketchContext& sketch, const RenderOptions& options) {
  const RenderOptions* saved = gBitmapOptions;
  SketchContext* savedSketch = gSketch;
  const DamagedRegion* savedRegion = gRegion;
  gBitmapOptions = &options;
  gSketch = &sketch;
  gRegion = nullptr;
  for (std::size_t i = 0; i < views.size(); ++i) {
    gParent = nullptr;
    gIndex = i;
    ViewRenderer::draw(*views[i], sketch);
    if (const auto* window = dynamic_cast<const Window*>(views[i])) {
      // The system's overlays stand under a key of their own (one past the
      // window's address), drawn after all of the window's subviews.
      sketch.beginView(reinterpret_cast<const char*>(window) + 1, window, SIZE_MAX);
      drawSystemOverlays(*window, sketch);
      sketch.endView();
    }
  }
  gBitmapOptions = saved;
  gSketch = savedSketch;
  gRegion = savedRegion;
}

}  // namespace zorb::ui

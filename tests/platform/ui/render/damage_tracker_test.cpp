#include "platform/ui/render/damage_tracker.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/runtime/clock.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/box_blur.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/canvas_view.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/visual_effect_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace damage_tracker_test {

const FreeTypeTextMeasurer* fonts() {
  static const auto made = FreeTypeTextMeasurer::create();
  EXPECT_TRUE(made.ok());
  return made.ok() ? made.value().get() : nullptr;
}

std::shared_ptr<View> box(Rect frame, Color color) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(color);
  return v;
}

// A window of the kinds of drawing whose reach is more than their frame:
// a material blurring what lies under it, a blurred view, a view casting
// the shadow of what it draws, a hue-turned group over blurred shapes (a
// glow), a label and plain boxes.
struct Scene {
  Scene() {
    window = Window::make({200, 300}, {}, timeline);
    window->setTextMeasurer(fonts());
    window->setBackgroundColor(Color::white());
    left = box({10, 10, 60, 60}, *Color::fromHex("#FF3B30"));
    window->addSubview(left);
    right = box({120, 10, 60, 60}, *Color::fromHex("#34C759"));
    window->addSubview(right);
    under = std::make_shared<Label>(Rect{20, 100, 160, 30});
    under->setText("under the material");
    window->addSubview(under);
    material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial, false, 10.0});
    material->setFrame({10, 90, 180, 60});
    window->addSubview(material);
    over = box({150, 100, 30, 30}, *Color::fromHex("#FF9500"));
    window->addSubview(over);
    shadowed = std::make_shared<View>(Rect{20, 170, 60, 40});
    shadowed->addSubview(box({10, 10, 30, 20}, *Color::fromHex("#007AFF")));
    shadowed->layer().shadowOpacity = 0.6;
    shadowed->layer().shadowRadius = 6;
    shadowed->layer().shadowOffset = {0, 4};
    shadowed->layer().shadowColor = Color::black();
    window->addSubview(shadowed);
    glow = std::make_shared<NodeView>("Modifier");
    glow->setFrame({100, 160, 90, 120});
    glow->drawingGroup = true;
    glow->hueRotation = 0.5;
    glow->setClipsToBounds(true);
    auto shape = std::make_shared<NodeView>("Modifier");
    shape->setFrame({-20, 80, 60, 60});
    shape->setBackgroundColor(*Color::fromHex("#AF52DE"));
    shape->blurRadius = 12;
    glow->addSubview(shape);
    window->addSubview(glow);
    window->layoutIfNeeded();
  }

  std::vector<const View*> windows() const { return {window.get()}; }

  runtime::MainLoop loop;
  MainLoopTimeline timeline{loop};
  std::shared_ptr<Window> window;
  std::shared_ptr<View> left, right, over, shadowed;
  std::shared_ptr<Label> under;
  std::shared_ptr<VisualEffectView> material;
  std::shared_ptr<NodeView> glow;
};

RenderOptions optionsFor(const Window& w) {
  RenderOptions o;
  o.scale = 2;
  o.fonts = fonts();
  o.traits = w.traitCollection();
  return o;
}

PixelRect pixelsOf(const Window& w, double scale) {
  return {0, 0, static_cast<int>(w.bounds().width() * scale), static_cast<int>(w.bounds().height() * scale)};
}

std::unique_ptr<CairoContext> frameFor(const Window& w, const RenderOptions& o) {
  return std::make_unique<CairoContext>(static_cast<int>(w.bounds().width()), static_cast<int>(w.bounds().height()),
                                        o.scale, fonts(), *o.traits, true);
}

// A white window of 200 × 300 points on a main loop of its own, a page of
// the declarative tree's plain views filling it.
struct PagedWindow {
  runtime::MainLoop loop;
  MainLoopTimeline timeline{loop};
  std::shared_ptr<Window> window = made(timeline);
  std::shared_ptr<NodeView> page = std::make_shared<NodeView>("Modifier");

  PagedWindow() {
    page->setFrame({0, 0, 200, 300});
    window->addSubview(page);
  }
  static std::shared_ptr<Window> made(Timeline& timeline) {
    auto w = Window::make({200, 300}, {}, timeline);
    w->setTextMeasurer(fonts());
    w->setBackgroundColor(Color::white());
    return w;
  }
};

// The frame drawn whole, afresh, without the bitmaps kept from frames
// before: what a partial frame must equal.
std::unique_ptr<CairoContext> wholeFrame(const std::vector<const View*>& windows, const Window& w, const RenderOptions& o) {
  auto whole = frameFor(w, o);
  RenderOptions afresh = o;
  afresh.reusesBitmaps = false;
  whole->fillRect(w.bounds(), afresh.background);
  drawLayered(windows, *whole, afresh);
  return whole;
}

// The first pixel where two frames differ, as "x,y", or empty when equal.
std::string firstDifference(CairoContext& a, CairoContext& b) {
  cairo_surface_t* sa = cairo_get_target(a.native());
  cairo_surface_t* sb = cairo_get_target(b.native());
  cairo_surface_flush(sa);
  cairo_surface_flush(sb);
  const int w = cairo_image_surface_get_width(sa), h = cairo_image_surface_get_height(sa);
  if (w != cairo_image_surface_get_width(sb) || h != cairo_image_surface_get_height(sb)) return "the sizes";
  const int stride = cairo_image_surface_get_stride(sa);
  const unsigned char* pa = cairo_image_surface_get_data(sa);
  const unsigned char* pb = cairo_image_surface_get_data(sb);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The opaque frame's unused byte holds nothing.
      if ((reinterpret_cast<const std::uint32_t*>(pa + y * stride)[x] & 0xFFFFFF) !=
          (reinterpret_cast<const std::uint32_t*>(pb + y * stride)[x] & 0xFFFFFF)) {
        return std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return {};
}

TEST(DamageTrackerTest, AFrameDrawnWhereTheDamageIsEqualsAWholeFrame) {
  static const struct {
    const char* name;
    std::function<void(Scene&)> change;
    // Whether the damage may be the whole frame.
    bool whole = false;
  } cases[] = {
      {"a view moved", [](Scene& s) { s.left->setFrame({30, 20, 60, 60}); }},
      {"a view's colour changed", [](Scene& s) { s.right->setBackgroundColor(Color::black()); }},
      {"a label under the material changed its text", [](Scene& s) { s.under->setText("changed under the blur"); }},
      {"a view moved under the material's edge", [](Scene& s) { s.left->setFrame({10, 60, 60, 60}); }},
      {"a view over the material changed (the blur under it is drawn from the pixels it gave)",
       [](Scene& s) { s.over->setBackgroundColor(Color::black()); }},
      {"a view over the material moved", [](Scene& s) { s.over->setFrame({140, 110, 30, 30}); }},
      {"the material moved", [](Scene& s) { s.material->setFrame({10, 80, 180, 60}); }},
      {"an alpha animation's step", [](Scene& s) { s.right->setAlpha(0.4); }},
      {"the glow's hue turned", [](Scene& s) { s.glow->hueRotation = 2.5; }},
      {"a view that casts its drawing's shadow moved", [](Scene& s) { s.shadowed->setFrame({30, 180, 60, 40}); }},
      {"the shadow's subview changed", [](Scene& s) { s.shadowed->subviews()[0]->setBackgroundColor(Color::black()); }},
      {"a view removed", [](Scene& s) { s.right->removeFromSuperview(); }},
      {"a view added under the material", [](Scene& s) {
         s.window->insertSubview(box({60, 120, 40, 40}, *Color::fromHex("#FF9500")), 2);
       }},
      {"a view brought to the front", [](Scene& s) { s.window->bringSubviewToFront(s.left.get()); }},
      {"a view hidden", [](Scene& s) { s.under->setHidden(true); }},
      {"the window resized", [](Scene& s) { s.window->setFrame({0, 0, 220, 300}); }, true},
      {"the look changed", [](Scene& s) { s.window->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    RenderOptions options = optionsFor(*scene.window);
    DamageTracker tracker;
    const auto first = tracker.update(scene.windows(), options, pixelsOf(*scene.window, options.scale));
    ASSERT_TRUE(first.full);
    auto kept = frameFor(*scene.window, options);
    drawDamaged(scene.windows(), *kept, options, tracker, first.rects, true);

    c.change(scene);
    scene.window->layoutIfNeeded();
    options = optionsFor(*scene.window);
    const PixelRect pixels = pixelsOf(*scene.window, options.scale);
    const auto damage = tracker.update(scene.windows(), options, pixels);
    ASSERT_FALSE(damage.isEmpty()) << "a change found no damage";
    if (!c.whole) {
      EXPECT_FALSE(damage.full);
      long long area = 0;
      for (const PixelRect& r : damage.rects) area += r.area();
      EXPECT_LT(area, pixels.area()) << "a change of part of the window damaged all of it";
    }
    if (damage.full) kept = frameFor(*scene.window, options);
    drawDamaged(scene.windows(), *kept, options, tracker, damage.rects, damage.full);

    // The whole frame drawn afresh: no pixels kept from before.
    auto whole = wholeFrame(scene.windows(), *scene.window, options);
    EXPECT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
  }
}

// A page kept apart from the frame (masked, or drawn as one group) holding
// a card that clips a tile reaching above it, under a material above the
// card: the tile's change damages what the card lets it draw, and the
// material, which reads nothing the clip cuts off, keeps the pixels its
// blur gave (no blur is worked out again); the damaged frame equals a
// whole one.
TEST(DamageTrackerTest, AClipInsideAMaskedOrGroupedViewBoundsItsSubviewsDamage) {
  static const struct {
    const char* name;
    bool masked;
  } cases[] = {{"masked page", true}, {"grouped page", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PagedWindow paged;
    const auto& window = paged.window;
    const auto& page = paged.page;
    if (c.masked) {
      auto mask = std::make_shared<GradientView>();
      mask->setFrame({0, 0, 200, 300});
      mask->stops = GradientView::evenStops({Color::black(), Color::black().opacity(0.5)});
      page->layer().mask = mask;
    } else {
      page->drawingGroup = true;
    }
    auto card = box({0, 100, 200, 120}, *Color::fromHex("#5AC8FA"));
    card->setClipsToBounds(true);
    // Its frame starts 50 points above the card, under what the material reads.
    auto tile = box({10, -50, 60, 100}, *Color::fromHex("#FF3B30"));
    card->addSubview(tile);
    page->addSubview(card);
    page->addSubview(box({120, 20, 60, 40}, *Color::fromHex("#34C759")));
    auto material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial, false, 10.0});
    material->setFrame({0, 0, 200, 80});
    window->addSubview(material);
    window->layoutIfNeeded();
    const std::vector<const View*> windows{window.get()};
    RenderOptions options = optionsFor(*window);
    const PixelRect pixels = pixelsOf(*window, options.scale);
    DamageTracker tracker;
    const auto first = tracker.update(windows, options, pixels);
    auto kept = frameFor(*window, options);
    drawDamaged(windows, *kept, options, tracker, first.rects, true);

    tile->setBackgroundColor(Color::black());
    const auto damage = tracker.update(windows, options, pixels);
    ASSERT_FALSE(damage.isEmpty());
    ASSERT_FALSE(damage.full);
    // Within the card (at scale 2, a pixel or two for smoothing).
    for (const PixelRect& r : damage.rects) EXPECT_GE(r.y0, 198) << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
    const std::uint64_t blurred = gaussianBlurredPixels();
    drawDamaged(windows, *kept, options, tracker, damage.rects, false);
    EXPECT_EQ(gaussianBlurredPixels(), blurred) << "the material blurred again";

    auto whole = wholeFrame(windows, *window, options);
    EXPECT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
  }
}

// A material over a page whose tile changes every other frame, and a ring
// over the material stepping on the frames between: the page, sketched
// afresh on one frame and taken as it was on the next, tells the
// material's input in other terms each time, though what it reads is the
// same; inside a page drawn as one group, the material has no sketch of
// what it reads at all. A ring's frame blurs nothing again; a tile's
// blurs; every frame equals a whole one.
TEST(DamageTrackerTest, AMaterialBlursAgainOnlyWhenWhatItReadsChanged) {
  for (const bool inGroup : {false, true}) {
    SCOPED_TRACE(inGroup ? "inside a grouped page" : "over the page");
    PagedWindow paged;
    const auto& window = paged.window;
    const auto& page = paged.page;
    auto tile = box({10, 10, 80, 60}, *Color::fromHex("#FF3B30"));
    page->addSubview(tile);
    page->addSubview(box({100, 150, 80, 80}, *Color::fromHex("#34C759")));
    auto material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial, false, 10.0});
    material->setFrame({0, 0, 200, 90});
    if (inGroup) {
      page->drawingGroup = true;
      page->addSubview(material);
    } else {
      window->addSubview(material);
    }
    auto ring = box({150, 30, 12, 12}, *Color::fromHex("#007AFF"));
    window->addSubview(ring);
    window->layoutIfNeeded();
    const std::vector<const View*> windows{window.get()};
    const RenderOptions options = optionsFor(*window);
    const PixelRect pixels = pixelsOf(*window, options.scale);
    DamageTracker tracker;
    auto kept = frameFor(*window, options);
    drawDamaged(windows, *kept, options, tracker, tracker.update(windows, options, pixels).rects, true);
    const Color tileColours[] = {*Color::fromHex("#5856D6"), *Color::fromHex("#FF9500"), *Color::fromHex("#FF3B30")};
    for (int step = 0; step < 6; ++step) {
      SCOPED_TRACE(step);
      const bool tileFrame = step % 2 == 0;
      if (tileFrame) {
        tile->setBackgroundColor(tileColours[step / 2]);
      } else {
        ring->setAlpha(ring->alpha() > 0.9 ? 0.5 : 1.0);
      }
      window->layoutIfNeeded();
      const auto damage = tracker.update(windows, options, pixels);
      ASSERT_FALSE(damage.isEmpty());
      // Over the page, a frame of the ring alone damages only where the
      // ring is, whether the page's sketch was taken as it was or made
      // again the frame before (the material's input is the same).
      if (!tileFrame && !inGroup) {
        const PixelRect ringArea = PixelRect::around({296, 56, 32, 32});
        for (const PixelRect& r : damage.rects) EXPECT_EQ(ringArea.unionWith(r), ringArea) << "a ring frame damaged past the ring";
      }
      const std::uint64_t blurred = gaussianBlurredPixels();
      drawDamaged(windows, *kept, options, tracker, damage.rects, damage.full);
      if (tileFrame) {
        EXPECT_GT(gaussianBlurredPixels(), blurred) << "the tile under the material changed";
      } else {
        EXPECT_EQ(gaussianBlurredPixels(), blurred) << "the material blurred again for the ring over it";
      }
      auto whole = wholeFrame(windows, *window, options);
      ASSERT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
    }
  }
}

TEST(DamageTrackerTest, NothingChangedIsNoDamage) {
  Scene scene;
  const RenderOptions options = optionsFor(*scene.window);
  DamageTracker tracker;
  EXPECT_TRUE(tracker.update(scene.windows(), options, pixelsOf(*scene.window, 2)).full);
  // A change and its undoing within one frame is no change either.
  scene.left->setAlpha(0.5);
  scene.left->setAlpha(1);
  scene.window->layoutIfNeeded();
  EXPECT_TRUE(tracker.update(scene.windows(), options, pixelsOf(*scene.window, 2)).isEmpty());
}

// Whether an update now would find nothing is told without sketching, and
// is false whenever something a sketch reads may have changed since the
// last update, told or not.
TEST(DamageTrackerTest, FindsNothingOnlyWhileNothingASketchReadsCouldHaveChanged) {
  static const struct {
    const char* what;
    std::function<void(Scene&)> before;  // ahead of the last update
    std::function<void(Scene&)> after;   // since it
    double scale;
    bool findsNothing;
  } cases[] = {
      {"nothing changed", {}, {}, 2, true},
      {"a change undone", {}, [](Scene& s) { s.left->setAlpha(0.5), s.left->setAlpha(1); }, 2, false},
      {"a view's colour", {}, [](Scene& s) { s.left->setBackgroundColor(Color::black()); }, 2, false},
      {"a layout asked for", {}, [](Scene& s) { s.left->setNeedsLayout(); }, 2, false},
      {"an alert shown", {}, [](Scene& s) { s.window->system().alerts.push_back({.title = "Shown"}); }, 2, false},
      {"another frame", {}, {}, 3, false},
      // A canvas draws what it reads without telling: every update sketches it.
      {"a canvas shown",
       [](Scene& s) {
         auto canvas = std::make_shared<CanvasView>();
         canvas->setFrame({0, 0, 20, 20});
         s.window->addSubview(canvas);
       },
       {}, 2, false},
  };
  for (const auto& c : cases) {
    Scene scene;
    if (c.before) c.before(scene);
    scene.window->layoutIfNeeded();
    const RenderOptions options = optionsFor(*scene.window);
    DamageTracker tracker;
    EXPECT_FALSE(tracker.findsNothing(scene.windows(), options, pixelsOf(*scene.window, 2))) << "before any update";
    tracker.update(scene.windows(), options, pixelsOf(*scene.window, 2));
    if (c.after) c.after(scene);
    RenderOptions now = options;
    now.scale = c.scale;
    EXPECT_EQ(tracker.findsNothing(scene.windows(), now, pixelsOf(*scene.window, c.scale)), c.findsNothing) << c.what;
  }
}

TEST(DamageTrackerTest, AChangeDamagesWhereTheViewWasAndIsAndWhatItsBlurReaches) {
  Scene scene;
  const RenderOptions options = optionsFor(*scene.window);
  DamageTracker tracker;
  tracker.update(scene.windows(), options, pixelsOf(*scene.window, 2));
  scene.left->setFrame({20, 10, 60, 60});
  auto moved = tracker.update(scene.windows(), options, pixelsOf(*scene.window, 2));
  ASSERT_EQ(moved.rects.size(), 1u);
  // Its old and new frames (at scale 2, with a pixel or two for smoothing),
  // nothing far from them: above what the material's blur reads.
  const PixelRect r = moved.rects[0];
  EXPECT_LE(r.x0, 20);
  EXPECT_LE(r.y0, 20);
  EXPECT_GE(r.x1, 160);
  EXPECT_GE(r.y1, 140);
  EXPECT_LT(r.x1, 170) << "reaches too far right";
  EXPECT_LT(r.y1, 148) << "reaches into what the material reads";

  // Under the material: all the material reads is drawn again.
  scene.under->setText("other");
  auto under = tracker.update(scene.windows(), options, pixelsOf(*scene.window, 2));
  ASSERT_FALSE(under.rects.empty());
  PixelRect reach;
  for (const PixelRect& d : under.rects) reach = reach.unionWith(d);
  EXPECT_LE(reach.x0, 20);
  EXPECT_LE(reach.y0, 180);
  EXPECT_GE(reach.x1, 380);
  EXPECT_GE(reach.y1, 300);
}

// A view faded by a gradient mask over a label, a picture and boxes, with
// a box beside it: a masked drawing is kept as a bitmap and, once it
// changes, drawn again only where the frame is.
struct MaskedScene {
  MaskedScene() {
    window = Window::make({200, 300}, {}, timeline);
    window->setTextMeasurer(fonts());
    window->setBackgroundColor(Color::white());
    faded = std::make_shared<View>(Rect{10, 10, 150, 200});
    auto mask = std::make_shared<GradientView>();
    mask->setFrame({0, 0, 150, 200});
    mask->stops = GradientView::evenStops({Color::black(), Color::black().opacity(0.2)});
    faded->layer().mask = mask;
    back = box({0, 0, 150, 200}, *Color::fromHex("#5AC8FA"));
    faded->addSubview(back);
    label = std::make_shared<Label>(Rect{10, 10, 130, 30});
    label->setText("kept and faded");
    faded->addSubview(label);
    picture = std::make_shared<ImageView>(pictureOf(*Color::fromHex("#FF2D55")));
    picture->setFrame({10, 60, 40, 40});
    faded->addSubview(picture);
    front = box({30, 120, 80, 50}, *Color::fromHex("#FFCC00"));
    faded->addSubview(front);
    canvas = std::make_shared<CanvasView>();
    canvas->setFrame({100, 60, 40, 40});
    canvas->draw = [this](GraphicsContext& g, Size size) { g.fillRect({0, 0, size.width, size.height}, canvasColor); };
    faded->addSubview(canvas);
    window->addSubview(faded);
    beside = box({165, 10, 30, 30}, *Color::fromHex("#34C759"));
    window->addSubview(beside);
    window->layoutIfNeeded();
  }

  static Image pictureOf(Color c) {
    PixelBuffer px(8, 8);
    for (std::size_t i = 0; i < px.rgba.size(); i += 4) {
      px.rgba[i] = static_cast<std::uint8_t>(c.red() * 255);
      px.rgba[i + 1] = static_cast<std::uint8_t>(c.green() * 255);
      px.rgba[i + 2] = static_cast<std::uint8_t>(c.blue() * 255);
      px.rgba[i + 3] = 255;
    }
    return Image::fromPixels(std::move(px));
  }

  std::vector<const View*> windows() const { return {window.get()}; }

  runtime::MainLoop loop;
  MainLoopTimeline timeline{loop};
  std::shared_ptr<Window> window;
  std::shared_ptr<View> faded, back, front, beside;
  std::shared_ptr<Label> label;
  std::shared_ptr<ImageView> picture;
  // Draws this colour without telling of its changes: the sketch finds
  // them only by sketching it again.
  std::shared_ptr<CanvasView> canvas;
  Color canvasColor = *Color::fromHex("#5856D6");
};

TEST(DamageTrackerTest, AMaskedViewDrawnAgainWhereItChangedFrameAfterFrameEqualsAWholeFrame) {
  static const struct {
    const char* name;
    std::function<void(MaskedScene&)> change;
  } steps[] = {
      {"a view beside it changed", [](MaskedScene& s) { s.beside->setBackgroundColor(Color::black()); }},
      {"its label's text changed", [](MaskedScene& s) { s.label->setText("another text"); }},
      {"its picture changed", [](MaskedScene& s) { s.picture->setImage(MaskedScene::pictureOf(Color::black())); }},
      {"a colour under it changed", [](MaskedScene& s) { s.front->setBackgroundColor(*Color::fromHex("#AF52DE")); }},
      {"a canvas in it that does not tell of its changes changed", [](MaskedScene& s) {
         s.canvasColor = *Color::fromHex("#FF3B30");
       }},
      {"its subviews' order changed", [](MaskedScene& s) { s.faded->sendSubviewToBack(s.front.get()); }},
      {"a subview hidden", [](MaskedScene& s) { s.label->setHidden(true); }},
      {"it moved half off the window", [](MaskedScene& s) { s.faded->setFrame({-80, 10, 150, 200}); }},
      {"what lay off the window changed with what lay on it", [](MaskedScene& s) {
         s.picture->setImage(MaskedScene::pictureOf(Color::white()));
         s.front->setBackgroundColor(*Color::fromHex("#FF9500"));
       }},
      {"it moved back", [](MaskedScene& s) { s.faded->setFrame({10, 10, 150, 200}); }},
      {"its mask changed", [](MaskedScene& s) {
         static_cast<GradientView&>(*s.faded->layer().mask).stops = GradientView::evenStops({Color::black(), Color::clear()});
       }},
  };
  // Each run draws the first `n` steps frame after frame, as a window does,
  // and compares the last with a frame drawn whole.
  for (std::size_t n = 1; n <= std::size(steps); ++n) {
    SCOPED_TRACE(steps[n - 1].name);
    MaskedScene scene;
    const RenderOptions options = optionsFor(*scene.window);
    const PixelRect pixels = pixelsOf(*scene.window, options.scale);
    DamageTracker tracker;
    auto kept = frameFor(*scene.window, options);
    drawDamaged(scene.windows(), *kept, options, tracker, tracker.update(scene.windows(), options, pixels).rects, true);
    for (std::size_t i = 0; i < n; ++i) {
      steps[i].change(scene);
      scene.window->layoutIfNeeded();
      const auto damage = tracker.update(scene.windows(), options, pixels);
      ASSERT_FALSE(damage.full) << steps[i].name;
      drawDamaged(scene.windows(), *kept, options, tracker, damage.rects, false);
    }
    auto whole = wholeFrame(scene.windows(), *scene.window, options);
    EXPECT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
  }
}

// A still screen beside what changes, each frame sketched in place over
// the sketch before: a clipped column of labelled rows with a material over
// its last rows, a card with rounded corners, a border and a shadow over a
// box, a panel of a gradient (which does not report its changes), a
// modifier and a progress bar (whose settings do), and a dot.
struct StillScene {
  explicit StillScene(int rowCount = 8) {
    window = Window::make({200, 300}, {}, timeline);
    window->setTextMeasurer(fonts());
    window->setBackgroundColor(Color::white());
    column = std::make_shared<View>(Rect{0, 40, 200, 200});
    column->setClipsToBounds(true);
    for (int i = 0; i < rowCount; ++i) {
      auto row = std::make_shared<View>(Rect{0, (i % 8) * 24.0, 200, 24});
      auto label = std::make_shared<Label>(Rect{8, 2, 150, 20});
      label->setText("Row " + std::to_string(i));
      row->addSubview(label);
      // A template image takes the tint of the views around it.
      auto icon = std::make_shared<ImageView>(Image::systemNamed("star.fill", 14));
      icon->setFrame({160, 4, 16, 16});
      row->addSubview(icon);
      auto mark = std::make_shared<ShapeView>();
      mark->setShape({.kind = ShapeKind::circle});
      mark->fillColor = *Color::fromHex("#34C759");
      mark->setFrame({182, 8, 8, 8});
      row->addSubview(mark);
      icons.push_back(icon);
      marks.push_back(mark);
      column->addSubview(row);
      rows.push_back(row);
      labels.push_back(label);
    }
    window->addSubview(column);
    // Text under the material: a text view, whose settings are assigned
    // without its knowing (it is polled).
    note = std::make_shared<TextView>(Rect{10, 184, 120, 32});
    note->setText("A note");
    window->addSubview(note);
    material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial, false, 8.0});
    material->setFrame({0, 180, 200, 40});
    window->addSubview(material);
    panel = std::make_shared<View>(Rect{130, 250, 60, 40});
    gradient = std::make_shared<GradientView>();
    gradient->setFrame({0, 0, 30, 20});
    gradient->stops = GradientView::evenStops({Color::black(), Color::white()});
    panel->addSubview(gradient);
    node = std::make_shared<NodeView>("Modifier");
    node->setFrame({35, 4, 16, 16});
    node->setBackgroundColor(*Color::fromHex("#AF52DE"));
    panel->addSubview(node);
    bar = std::make_shared<NodeView>("ProgressView");
    bar->setFrame({0, 28, 60, 8});
    bar->progress = 0.2;
    panel->addSubview(bar);
    toggle = std::make_shared<NodeControl>("Toggle");
    toggle->setFrame({0, -40, 60, 36});
    panel->addSubview(toggle);
    // A spinner, whose colour is assigned without its knowing (it is polled).
    spinner = std::make_shared<ActivityIndicatorView>();
    spinner->setFrame({40, 20, 20, 20});
    spinner->startAnimating();
    panel->addSubview(spinner);
    window->addSubview(panel);
    card = box({20, 250, 100, 40}, Color::system(SystemColor::secondarySystemBackground));
    card->layer().cornerRadius = 8;
    card->layer().borderWidth = 2;
    card->layer().borderColor = *Color::fromHex("#007AFF");
    card->layer().shadowOpacity = 0.4;
    inner = box({10, 10, 20, 20}, Color::system(SystemColor::label));
    card->addSubview(inner);
    window->addSubview(card);
    dot = box({170, 10, 16, 16}, *Color::fromHex("#FF3B30"));
    dot->layer().cornerRadius = 8;
    window->addSubview(dot);
    // A controller's view, drawn in the appearance the controller asks for.
    controller = std::make_shared<ViewController>();
    controller->view()->setFrame({140, 10, 20, 20});
    controller->view()->setBackgroundColor(Color::system(SystemColor::label));
    window->addSubview(controller->view()->sharedSelf());
    rich = std::make_shared<AttributedTextView>(Rect{4, 2, 130, 36});
    rich->setAttributedText(AttributedString("Rich text"));
    window->addSubview(rich);
    window->layoutIfNeeded();
  }

  std::vector<const View*> windows() const { return {window.get()}; }

  runtime::MainLoop loop;
  MainLoopTimeline timeline{loop};
  std::shared_ptr<Window> window;
  std::shared_ptr<View> column, panel, card, inner, dot;
  std::vector<std::shared_ptr<View>> rows;
  std::vector<std::shared_ptr<Label>> labels;
  std::vector<std::shared_ptr<ImageView>> icons;
  std::vector<std::shared_ptr<ShapeView>> marks;
  std::shared_ptr<NodeControl> toggle;
  std::shared_ptr<ActivityIndicatorView> spinner;
  std::shared_ptr<VisualEffectView> material;
  std::shared_ptr<GradientView> gradient;
  std::shared_ptr<NodeView> node, bar;
  std::shared_ptr<TextView> note;
  std::shared_ptr<AttributedTextView> rich;
  std::shared_ptr<ViewController> controller;
};

// Every kind of change of what a view's sketch reads, one after another,
// frame after frame over the sketch kept from the frame before: each is
// damage, the frame drawn where it is equals a whole frame, and the frame
// after it, with nothing changed, is no damage.
TEST(DamageTrackerTest, EachChangeOfAStillTreeIsDamageFrameAfterFrame) {
  static const struct {
    const char* name;
    std::function<void(StillScene&)> change;
  } steps[] = {
      {"the dot's alpha stepped", [](StillScene& s) { s.dot->setAlpha(0.5); }},
      {"a label's text changed", [](StillScene& s) { s.labels[3]->setText("Another row"); }},
      {"a label's colour changed", [](StillScene& s) { s.labels[3]->textColor = *Color::fromHex("#FF3B30"); }},
      {"a label's alignment changed", [](StillScene& s) { s.labels[3]->textAlignment = TextAlignment::right; }},
      {"a label's font changed", [](StillScene& s) { s.labels[2]->setFont(Font::boldSystemFont(19)); }},
      {"a row's colour changed", [](StillScene& s) { s.rows[0]->setBackgroundColor(*Color::fromHex("#FFCC00")); }},
      {"a row's corners rounded", [](StillScene& s) { s.rows[0]->layer().cornerRadius = 10; }},
      {"a label under the material changed", [](StillScene& s) { s.labels[6]->setText("Under the blur"); }},
      {"a row under the material coloured", [](StillScene& s) {
         s.rows[7]->setBackgroundColor(*Color::fromHex("#5AC8FA"));
       }},
      {"a row's border drawn", [](StillScene& s) { s.rows[2]->layer().borderWidth = 3; }},
      {"a row moved", [](StillScene& s) { s.rows[1]->setFrame({6, 26, 190, 24}); }},
      {"a row turned", [](StillScene& s) { s.rows[4]->setTransform(AffineTransform::rotation(0.2)); }},
      {"a row's anchor point moved", [](StillScene& s) { s.rows[4]->setAnchorPoint({0, 0}); }},
      {"the column scrolled", [](StillScene& s) { s.column->setBounds({0, 12, 200, 200}); }},
      {"a row hidden", [](StillScene& s) { s.rows[5]->setHidden(true); }},
      {"the row shown again", [](StillScene& s) { s.rows[5]->setHidden(false); }},
      {"a row removed", [](StillScene& s) { s.rows[6]->removeFromSuperview(); }},
      {"a row added", [](StillScene& s) {
         s.column->insertSubview(box({30, 60, 100, 30}, *Color::fromHex("#34C759")), 2);
       }},
      {"a row brought to the front", [](StillScene& s) { s.column->bringSubviewToFront(s.rows[0].get()); }},
      {"a row sent to the back", [](StillScene& s) { s.column->sendSubviewToBack(s.rows[3].get()); }},
      {"a row raised by its z position", [](StillScene& s) { s.rows[7]->layer().zPosition = 1; }},
      {"a row moved to another superview", [](StillScene& s) { s.card->addSubview(s.rows[2]); }},
      {"the column faded", [](StillScene& s) { s.column->setAlpha(0.6); }},
      {"the column moved", [](StillScene& s) { s.column->setFrame({10, 50, 190, 200}); }},
      {"the column stopped clipping", [](StillScene& s) { s.column->setClipsToBounds(false); }},
      {"the card's shadow spread", [](StillScene& s) { s.card->layer().shadowRadius = 8; }},
      {"the card's picture shrank", [](StillScene& s) {
         s.card->layer().drawingTransform = AffineTransform::scale(0.9, 0.9);
       }},
      {"a view deep in the card changed", [](StillScene& s) { s.inner->setBackgroundColor(*Color::fromHex("#5856D6")); }},
      {"the card took the dark look", [](StillScene& s) {
         s.card->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
       }},
      {"the gradient changed its stops", [](StillScene& s) {
         s.gradient->stops = GradientView::evenStops({*Color::fromHex("#FF2D55"), Color::white()});
       }},
      {"the modifier blurred", [](StillScene& s) { s.node->blurRadius = 3; }},
      {"the modifier's hue turned", [](StillScene& s) { s.node->hueRotation = 1.5; }},
      {"the progress bar filled", [](StillScene& s) { s.bar->progress = 0.7; }},
      {"the progress bar's colour changed", [](StillScene& s) { s.bar->progressColor = *Color::fromHex("#FF9500"); }},
      {"the material moved", [](StillScene& s) { s.material->setFrame({0, 150, 200, 40}); }},
      {"a row masked", [](StillScene& s) { s.rows[3]->layer().mask = box({0, 0, 100, 24}, Color::black()); }},
      {"the masked row's label changed", [](StillScene& s) { s.labels[3]->setText("Masked"); }},
      {"a row's tint changed the template image in it", [](StillScene& s) {
         s.rows[1]->setTintColor(*Color::fromHex("#FF9500"));
       }},
      {"the column's tint reached the rows without their own", [](StillScene& s) {
         s.column->setTintColor(*Color::fromHex("#5856D6"));
       }},
      {"an icon moved under a view of another tint", [](StillScene& s) { s.rows[1]->addSubview(s.icons[4]); }},
      {"an icon's picture changed", [](StillScene& s) { s.icons[0]->setImage(Image::systemNamed("xmark", 14)); }},
      {"an icon's content mode changed", [](StillScene& s) { s.icons[0]->setContentMode(ContentMode::topLeft); }},
      {"a shape's fill changed", [](StillScene& s) { s.marks[0]->fillColor = *Color::fromHex("#FF3B30"); }},
      {"a shape's outline changed", [](StillScene& s) {
         s.marks[0]->setShape({.kind = ShapeKind::roundedRectangle, .cornerRadius = 2});
       }},
      {"a shape stroked", [](StillScene& s) {
         s.marks[5]->strokeColor = Color::black();
         s.marks[5]->lineWidth = 2;
       }},
      {"a dimming view over the window", [](StillScene& s) { s.window->addSubview(box({0, 0, 200, 300}, Color::gray(0, 0.4))); }},
      {"a shape under the dimming changed", [](StillScene& s) { s.marks[0]->fillColor = *Color::fromHex("#5856D6"); }},
      {"a shape under the dimming grew", [](StillScene& s) { s.marks[0]->setTransform(AffineTransform::scale(1.8, 1.8)); }},
      {"a shape under the dimming faded", [](StillScene& s) { s.marks[0]->setAlpha(0.3); }},
      {"a toggle turned on", [](StillScene& s) { s.toggle->isOn = true; }},
      {"the toggle's colour changed", [](StillScene& s) { s.toggle->onColor = *Color::fromHex("#007AFF"); }},
      {"the spinner's colour assigned", [](StillScene& s) { s.spinner->color = *Color::fromHex("#FF2D55"); }},
      {"the spinner stopped", [](StillScene& s) { s.spinner->stopAnimating(); }},
      {"the mask's colour changed", [](StillScene& s) { s.rows[3]->layer().mask->setBackgroundColor(Color::gray(0, 0.3)); }},
      {"the material's strength changed", [](StillScene& s) { s.material->effectFraction = 0.4; }},
      {"the material's effect changed", [](StillScene& s) { s.material->effect = VisualEffect{BlurStyle::dark}; }},
      {"the text view's colour assigned", [](StillScene& s) { s.note->textColor = *Color::fromHex("#FF3B30"); }},
      {"the text view's text changed", [](StillScene& s) { s.note->setText("Another note"); }},
      {"the text view's inset assigned", [](StillScene& s) { s.note->textContainerInset = {2, 0, 2, 0}; }},
      {"the text view's placeholder shown", [](StillScene& s) {
         s.note->placeholder = "Write here";
         s.note->setText("");
       }},
      {"the rich text's colour assigned", [](StillScene& s) { s.rich->textColor = *Color::fromHex("#34C759"); }},
      {"the rich text edited", [](StillScene& s) {
         s.rich->editText([](AttributedString& t) { t.append(AttributedString(" and more")); });
       }},
      {"the rich text selected", [](StillScene& s) { s.rich->setSelectedRange({0, 4}); }},
      {"the controller took the dark look", [](StillScene& s) {
         s.controller->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
       }},
  };
  StillScene scene;
  const RenderOptions options = optionsFor(*scene.window);
  const PixelRect pixels = pixelsOf(*scene.window, options.scale);
  DamageTracker tracker;
  auto kept = frameFor(*scene.window, options);
  drawDamaged(scene.windows(), *kept, options, tracker, tracker.update(scene.windows(), options, pixels).rects, true);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(scene);
    scene.window->layoutIfNeeded();
    const auto damage = tracker.update(scene.windows(), options, pixels);
    ASSERT_FALSE(damage.isEmpty()) << "a change found no damage";
    EXPECT_FALSE(damage.full);
    drawDamaged(scene.windows(), *kept, options, tracker, damage.rects, false);
    auto whole = wholeFrame(scene.windows(), *scene.window, options);
    ASSERT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
    EXPECT_TRUE(tracker.update(scene.windows(), options, pixels).isEmpty()) << "damage with nothing changed";
  }
}

// A frame in which only the dot changed sketches the dot and the views
// it lies in, however many rows hold still beside it (and whatever draws
// beside them: a material, a gradient, a text view, a spinner, a
// controller's view),
// and damages only where the dot is.
TEST(DamageTrackerTest, AStillSubtreeIsTakenFromTheSketchBefore) {
  std::size_t sketched[2] = {};
  for (int i = 0; i < 2; ++i) {
    StillScene scene(i == 0 ? 8 : 80);
    const RenderOptions options = optionsFor(*scene.window);
    const PixelRect pixels = pixelsOf(*scene.window, options.scale);
    DamageTracker tracker;
    const auto first = tracker.update(scene.windows(), options, pixels);
    EXPECT_GT(first.viewsSketched, static_cast<std::size_t>(2 * (i == 0 ? 8 : 80)));
    scene.dot->setAlpha(0.5);
    const auto damage = tracker.update(scene.windows(), options, pixels);
    sketched[i] = damage.viewsSketched;
    ASSERT_EQ(damage.rects.size(), 1u);
    EXPECT_TRUE(PixelRect::around({336, 16, 40, 40}).unionWith(damage.rects[0]) == PixelRect::around({336, 16, 40, 40}))
        << "the damage reaches past the dot";
  }
  EXPECT_EQ(sketched[0], sketched[1]) << "the rows that hold still were sketched";
  // The window, the dot and the window's system overlays: the material,
  // the gradient, the text view, the spinner and the controller's view beside them are
  // taken as they were too.
  EXPECT_LE(sketched[1], 3u);
}

// A declarative pulse beside rows of pictures, shapes and text that hold
// still: each step of the pulse (a scale about its centre and a fade, the
// way a badge's ring pulses) sketches only the pulse's own branch, as
// many views for twenty-four rows as for three.
TEST(DamageTrackerTest, ADeclarativePulseSketchesItsBranchAloneBesideStillRows) {
  std::size_t sketched[2] = {};
  for (int i = 0; i < 2; ++i) {
    const int rows = i == 0 ? 3 : 24;
    runtime::VirtualClock clock;
    runtime::MainLoop loop(clock);
    MainLoopTimeline timeline{loop};
    auto window = Window::make({200, 1000}, {}, timeline);
    window->setTextMeasurer(fonts());
    window->setBackgroundColor(Color::white());
    auto step = std::make_shared<State<int>>();
    auto host = std::make_shared<HostingView>(nodes::Component([rows, step](BuildContext& ctx) {
      *step = ctx.state(0);
      const double t = step->get() / 10.0;
      std::vector<Node> column;
      column.push_back(nodes::Circle()
                           .fill(*Color::fromHex("#0040FF"))
                           .frame(8, 8)
                           .scaleEffect(1 + t)
                           .opacity(1 - t / 2));
      for (int r = 0; r < rows; ++r) {
        column.push_back(nodes::HStack({nodes::ImageNode(Image::systemNamed("star.fill", 12)),
                                            nodes::Circle().fill(*Color::fromHex("#34C759")).frame(6, 6),
                                            nodes::Text("Row " + std::to_string(r))}));
      }
      return nodes::VStack(std::move(column));
    }));
    host->setFrame(window->bounds());
    window->addSubview(host);
    window->layoutIfNeeded();
    const RenderOptions options = optionsFor(*window);
    const PixelRect pixels = pixelsOf(*window, options.scale);
    DamageTracker tracker;
    tracker.update({window.get()}, options, pixels);
    for (int n = 1; n <= 3; ++n) {
      step->set(n);
      loop.runUntilIdle();
      window->layoutIfNeeded();
      const auto damage = tracker.update({window.get()}, options, pixels);
      ASSERT_FALSE(damage.isEmpty());
      sketched[i] = damage.viewsSketched;
    }
  }
  EXPECT_EQ(sketched[0], sketched[1]) << "views of the rows that hold still were sketched";
  EXPECT_LE(sketched[1], 12u);
}

// A ring deep in views that draw nothing themselves (a declarative tree's
// wrappers: they place, fade, turn, scroll and clip it), under a material
// that blurs where it pulses, beside a box that fills: each frame steps the
// ring, and some change a wrapper, or what a wrapper holds, with it. A step
// of the ring alone sketches the window, the ring and the window's system
// overlays, however deep the ring lies (and a wrapper above it only while
// it draws or sets the look, keeping the list of its subviews); every
// frame drawn where it changed equals one drawn whole.
struct NestedPulseScene {
  NestedPulseScene() {
    window = Window::make({200, 200}, {}, timeline);
    window->setTextMeasurer(fonts());
    window->setBackgroundColor(Color::white());
    window->addSubview(box({0, 0, 200, 40}, *Color::fromHex("#FFCC00")));
    View* outer = window.get();
    for (int i = 0; i < 12; ++i) {
      auto wrapper = std::make_shared<View>(Rect{i == 0 ? 20.0 : 1.0, i == 0 ? 20.0 : 1.0, 140, 140});
      outer->addSubview(wrapper);
      wrappers.push_back(wrapper);
      outer = wrapper.get();
    }
    ring = box({40, 40, 20, 20}, Color::system(SystemColor::systemBlue));
    ring->layer().cornerRadius = 10;
    outer->addSubview(ring);
    material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial, false, 6.0});
    material->setFrame({70, 60, 80, 40});
    window->addSubview(material);
    window->layoutIfNeeded();
  }

  std::vector<const View*> windows() const { return {window.get()}; }

  // The ring's next frame: it grows and fades, as a badge's ring pulses.
  void stepRing() {
    ++steps;
    const double t = static_cast<double>(steps % 8) / 8;
    ring->setTransform(AffineTransform::scale(1 + t, 1 + t));
    ring->setAlpha(1 - 0.8 * t);
  }

  runtime::MainLoop loop;
  MainLoopTimeline timeline{loop};
  std::shared_ptr<Window> window;
  std::vector<std::shared_ptr<View>> wrappers;
  std::shared_ptr<View> ring;
  std::shared_ptr<VisualEffectView> material;
  int steps = 0;
};

TEST(DamageTrackerTest, APulseDeepInViewsThatDrawNothingSketchesTheRingAloneAndEqualsAWholeFrame) {
  // Views sketched by a frame that steps the ring alone: the window, the
  // ring and the window's system overlays, and a wrapper that draws itself.
  constexpr std::size_t kRingAlone = 3;
  static const struct {
    const char* name;
    std::function<void(NestedPulseScene&)> change;
    std::size_t sketched = 0;  // none: not counted
  } frames[] = {
      {"the ring alone", [](NestedPulseScene&) {}, kRingAlone},
      {"the ring alone again", [](NestedPulseScene&) {}, kRingAlone},
      {"a wrapper faded", [](NestedPulseScene& s) { s.wrappers[4]->setAlpha(0.5); }},
      {"a wrapper moved", [](NestedPulseScene& s) { s.wrappers[6]->setFrame({12, 4, 140, 140}); }},
      {"a wrapper turned", [](NestedPulseScene& s) { s.wrappers[8]->setTransform(AffineTransform::rotation(0.3)); }},
      {"a wrapper turned about its corner", [](NestedPulseScene& s) {
         s.wrappers[7]->layer().anchorPoint = {0, 0};
         s.wrappers[7]->setTransform(AffineTransform::rotation(-0.2));
       }},
      {"a wrapper faded, the ring alone under it", [](NestedPulseScene& s) { s.wrappers[1]->setAlpha(0.7); }},
      {"the ring alone under the faded wrapper", [](NestedPulseScene&) {}, kRingAlone},
      {"a wrapper scrolled", [](NestedPulseScene& s) { s.wrappers[9]->setBounds({6, -8, 140, 140}); }},
      {"a wrapper clips", [](NestedPulseScene& s) {
         s.wrappers[10]->setBounds({0, 0, 60, 55});
         s.wrappers[10]->setClipsToBounds(true);
       }},
      {"a wrapper rounds its clip", [](NestedPulseScene& s) { s.wrappers[10]->layer().cornerRadius = 20; }},
      {"a view added beside the ring", [](NestedPulseScene& s) {
         s.wrappers[11]->insertSubview(box({20, 30, 30, 30}, *Color::fromHex("#34C759")), 0);
       }},
      {"the view beside the ring removed", [](NestedPulseScene& s) { s.wrappers[11]->subviews()[0]->removeFromSuperview(); }},
      {"a wrapper filled", [](NestedPulseScene& s) { s.wrappers[3]->setBackgroundColor(*Color::fromHex("#5AC8FA")); }},
      {"the ring alone over the filled wrapper", [](NestedPulseScene&) {}, kRingAlone + 1},
      {"the wrapper's fill taken away", [](NestedPulseScene& s) { s.wrappers[3]->setBackgroundColor(std::nullopt); }},
      {"the ring alone without the fill", [](NestedPulseScene&) {}, kRingAlone},
      {"a wrapper took the dark look", [](NestedPulseScene& s) {
         s.wrappers[2]->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
       }},
      {"the ring alone in the dark look", [](NestedPulseScene&) {}, kRingAlone + 1},
      {"the wrapper's look given back", [](NestedPulseScene& s) {
         s.wrappers[2]->setOverrideUserInterfaceStyle(UserInterfaceStyle::unspecified);
       }},
      {"a wrapper hidden and shown", [](NestedPulseScene& s) {
         s.wrappers[5]->setHidden(true);
         s.wrappers[5]->setHidden(false);
       }},
      {"the ring alone at last", [](NestedPulseScene&) {}, kRingAlone},
  };
  NestedPulseScene scene;
  const RenderOptions options = optionsFor(*scene.window);
  const PixelRect pixels = pixelsOf(*scene.window, options.scale);
  DamageTracker tracker;
  auto kept = frameFor(*scene.window, options);
  drawDamaged(scene.windows(), *kept, options, tracker, tracker.update(scene.windows(), options, pixels).rects, true);
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.name);
    scene.stepRing();
    frame.change(scene);
    scene.window->layoutIfNeeded();
    // The lists of subviews of the views above the ring, whose subviews
    // stay: a step keeps them as they are, making none anew.
    std::vector<const View*> above{scene.window.get()};
    for (const auto& w : scene.wrappers) above.push_back(w.get());
    std::vector<const void* const*> lists;
    for (const View* v : above) lists.push_back(tracker.last().views.at(v).children.data());
    const auto damage = tracker.update(scene.windows(), options, pixels);
    ASSERT_FALSE(damage.isEmpty()) << "a step found no damage";
    EXPECT_FALSE(damage.full);
    if (frame.sketched) {
      EXPECT_EQ(damage.viewsSketched, frame.sketched) << "views above the ring were sketched";
      for (std::size_t i = 0; i < above.size(); ++i) {
        EXPECT_EQ(tracker.last().views.at(above[i]).children.data(), lists[i]) << "the subviews of view " << i
                                                                              << " were listed anew";
      }
    }
    drawDamaged(scene.windows(), *kept, options, tracker, damage.rects, false);
    auto whole = wholeFrame(scene.windows(), *scene.window, options);
    ASSERT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
  }
}


// A top bar over a page: a translucent bar under which a material blurs
// the page, a segment faded as one group with its label, and at its
// corner a badge whose ring pulses under its dot, the next segment's
// label reaching over the ring.
struct BadgeScene {
  // Where a material blurring from inside a group drawn as one bitmap (a
  // fade at the top of a page) stands: nowhere, under the bar, or over it.
  enum class GroupBlur { none, underTheBar, overTheBar };

  // `look`: the views from the bar's second wrapper down drawn in a look of
  // their own (a dark page).
  explicit BadgeScene(std::optional<UserInterfaceStyle> look = std::nullopt, GroupBlur groupBlur = GroupBlur::none) {
    window = Window::make({200, 200}, {}, timeline);
    window->setTextMeasurer(fonts());
    window->setBackgroundColor(Color::white());
    page = box({0, 0, 200, 200}, *Color::fromHex("#F2F2F7"));
    under = box({30, 20, 40, 30}, *Color::fromHex("#FF3B30"));
    page->addSubview(under);
    window->addSubview(page);
    material = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemUltraThinMaterial, false, 6.0});
    material->setFrame({0, 0, 200, 60});
    window->addSubview(material);
    auto group = std::make_shared<NodeView>("Modifier");
    group->setFrame({60, 0, 80, 40});
    group->drawingGroup = true;
    group->setAlpha(0.8);
    auto blur = std::make_shared<VisualEffectView>(VisualEffect{BlurStyle::systemThinMaterial, false, 4.0});
    blur->setFrame({0, 0, 80, 40});
    group->addSubview(blur);
    if (groupBlur == GroupBlur::underTheBar) window->addSubview(group);
    bar = box({0, 0, 200, 60}, Color::white().withAlphaComponent(0.5));
    window->addSubview(bar);
    // Drawn under the ring, as part of the bar.
    beneath = std::make_shared<CanvasView>();
    beneath->setFrame({80, 0, 40, 40});
    beneath->draw = [this](GraphicsContext& g, Size s) {
      if (dynamic_cast<CairoContext*>(&g)) ++beneathDrawn;
      g.fillRect({0, 0, s.width, s.height}, Color::system(SystemColor::systemGreen).withAlphaComponent(0.3));
    };
    bar->addSubview(beneath);
    View* at = bar.get();
    for (int i = 0; i < 4; ++i) {
      auto wrapper = std::make_shared<View>(Rect{i == 0 ? 20.0 : 0.0, i == 0 ? 10.0 : 0.0, 160, 40});
      if (i == 1 && look) wrapper->setOverrideUserInterfaceStyle(*look);
      at->addSubview(wrapper);
      at = wrapper.get();
    }
    segment = std::make_shared<NodeView>("Modifier");
    segment->setFrame({0, 0, 80, 40});
    segment->drawingGroup = true;
    segment->setAlpha(0.6);
    label = std::make_shared<Label>(Rect{8, 8, 64, 24});
    label->setText("Lumora");
    segment->addSubview(label);
    at->addSubview(segment);
    badge = std::make_shared<View>(Rect{72, 2, 8, 8});
    ring = box({0, 0, 8, 8}, Color::system(SystemColor::systemBlue).withAlphaComponent(0.6));
    ring->layer().cornerRadius = 4;
    badge->addSubview(ring);
    dot = box({0, 0, 8, 8}, Color::system(SystemColor::systemBlue));
    dot->layer().cornerRadius = 4;
    badge->addSubview(dot);
    at->addSubview(badge);
    next = std::make_shared<Label>(Rect{74, 4, 80, 24});
    next->setText("Companions");
    at->addSubview(next);
    if (groupBlur == GroupBlur::overTheBar) window->addSubview(group);
    window->layoutIfNeeded();
  }

  std::vector<const View*> windows() const { return {window.get()}; }

  // The ring's next frame: it grows to twice its size and fades.
  void stepRing() {
    ++steps;
    const double t = static_cast<double>(steps % 10) / 10;
    ring->setTransform(AffineTransform::scale(1 + 1.2 * t, 1 + 1.2 * t));
    ring->setAlpha(1 - t);
  }

  runtime::MainLoop loop;
  MainLoopTimeline timeline{loop};
  std::shared_ptr<Window> window;
  std::shared_ptr<View> page, under, bar, badge, ring, dot;
  std::shared_ptr<VisualEffectView> material;
  std::shared_ptr<NodeView> segment;
  std::shared_ptr<Label> label, next;
  std::shared_ptr<CanvasView> beneath;
  int steps = 0;
  int beneathDrawn = 0;
};

// Frames that step the ring alone are drawn over the pixels kept under
// it; each change of what lies there, or of where the ring stands, must
// give them up. Every frame equals a whole one.
TEST(DamageTrackerTest, AnAnimatedRingDrawnOverWhatLiesUnderItEqualsAWholeFrame) {
  static const struct {
    const char* name;
    std::function<void(BadgeScene&)> change;
  } frames[] = {
      {"the ring alone", [](BadgeScene&) {}},
      {"the ring alone again", [](BadgeScene&) {}},
      {"the ring alone, grown", [](BadgeScene&) {}},
      {"the bar under the ring changed its colour",
       [](BadgeScene& s) { s.bar->setBackgroundColor(Color::system(SystemColor::systemYellow)); }},
      {"the ring alone over the new colour", [](BadgeScene&) {}},
      {"the faded segment's label changed", [](BadgeScene& s) { s.label->setText("Feed"); }},
      {"the ring alone over the new label", [](BadgeScene&) {}},
      {"the segment faded further", [](BadgeScene& s) { s.segment->setAlpha(0.3); }},
      {"the ring alone over the fainter segment", [](BadgeScene&) {}},
      {"the dot over the ring changed", [](BadgeScene& s) { s.dot->setBackgroundColor(Color::black()); }},
      {"the label drawn over the ring changed", [](BadgeScene& s) { s.next->setText("Friends"); }},
      {"the ring alone under the new label", [](BadgeScene&) {}},
      {"what the material under the bar blurs moved", [](BadgeScene& s) { s.under->setFrame({60, 10, 40, 30}); }},
      {"the ring alone over the new blur", [](BadgeScene&) {}},
      {"the ring faded out", [](BadgeScene& s) { s.ring->setAlpha(0); }},
      {"the ring back", [](BadgeScene&) {}},
      {"a view put under the ring", [](BadgeScene& s) {
         s.badge->insertSubview(box({-2, -2, 6, 6}, *Color::fromHex("#34C759")), 0);
       }},
      {"the ring alone over the new view", [](BadgeScene&) {}},
      {"the ring drawn before the dot's sibling moved", [](BadgeScene& s) { s.badge->bringSubviewToFront(s.ring.get()); }},
      {"the ring alone in front", [](BadgeScene&) {}},
      {"the badge moved", [](BadgeScene& s) { s.badge->setFrame({70, 4, 8, 8}); }},
      {"the ring alone where the badge went", [](BadgeScene&) {}},
      {"the ring removed", [](BadgeScene& s) { s.ring->removeFromSuperview(); }},
      {"a ring put back under the dot", [](BadgeScene& s) {
         s.ring = box({0, 0, 8, 8}, Color::system(SystemColor::systemRed));
         s.ring->layer().cornerRadius = 4;
         s.badge->insertSubview(s.ring, 0);
       }},
      {"the new ring alone", [](BadgeScene&) {}},
      {"the new ring alone again", [](BadgeScene&) {}},
  };
  BadgeScene scene;
  const RenderOptions options = optionsFor(*scene.window);
  const PixelRect pixels = pixelsOf(*scene.window, options.scale);
  DamageTracker tracker;
  auto kept = frameFor(*scene.window, options);
  drawDamaged(scene.windows(), *kept, options, tracker, tracker.update(scene.windows(), options, pixels).rects, true);
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.name);
    scene.stepRing();
    frame.change(scene);
    scene.window->layoutIfNeeded();
    const auto damage = tracker.update(scene.windows(), options, pixels);
    ASSERT_FALSE(damage.isEmpty()) << "a step found no damage";
    EXPECT_FALSE(damage.full);
    drawDamaged(scene.windows(), *kept, options, tracker, damage.rects, false);
    auto whole = wholeFrame(scene.windows(), *scene.window, options);
    ASSERT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
  }
}

// A ring in a page drawn in a look of its own (a dark companion page), or
// over a material blurring the page from inside a bitmap, is drawn over
// the pixels kept under it as in any other: frames of the ring alone draw
// nothing under it again. Under such a material, which blurs the ring, it
// is not. Every frame equals a whole one.
TEST(DamageTrackerTest, ARingInAPageOfItsOwnLookOrOverABlurInABitmapIsDrawnOverWhatLiesUnderIt) {
  using GroupBlur = BadgeScene::GroupBlur;
  static const struct {
    const char* name;
    std::optional<UserInterfaceStyle> look;
    GroupBlur groupBlur;
    bool drawnOverWhatLiesUnder;
  } scenes[] = {
      {"the window's look", std::nullopt, GroupBlur::none, true},
      {"a page in the dark look", UserInterfaceStyle::dark, GroupBlur::none, true},
      {"a page in the light look, the window's own", UserInterfaceStyle::light, GroupBlur::none, true},
      {"a blur in a bitmap under the bar", std::nullopt, GroupBlur::underTheBar, true},
      {"a dark page over a blur in a bitmap", UserInterfaceStyle::dark, GroupBlur::underTheBar, true},
      {"a blur in a bitmap over the bar", std::nullopt, GroupBlur::overTheBar, false},
  };
  for (const auto& kind : scenes) {
    SCOPED_TRACE(kind.name);
    BadgeScene scene(kind.look, kind.groupBlur);
    const RenderOptions options = optionsFor(*scene.window);
    const PixelRect pixels = pixelsOf(*scene.window, options.scale);
    DamageTracker tracker;
    auto kept = frameFor(*scene.window, options);
    drawDamaged(scene.windows(), *kept, options, tracker, tracker.update(scene.windows(), options, pixels).rects, true);
    // A whole pulse first: the pixels kept then lie under the ring at its
    // largest. Then the ring alone, the label over it changing, the ring
    // alone again.
    for (int step = 0; step < 16; ++step) {
      SCOPED_TRACE(step);
      const int drawnBefore = scene.beneathDrawn;
      scene.stepRing();
      if (step == 14) scene.next->setText("Friends");
      scene.window->layoutIfNeeded();
      const auto damage = tracker.update(scene.windows(), options, pixels);
      ASSERT_FALSE(damage.isEmpty());
      drawDamaged(scene.windows(), *kept, options, tracker, damage.rects, false);
      if (step >= 10 && step < 14) {
        if (kind.drawnOverWhatLiesUnder) {
          EXPECT_EQ(scene.beneathDrawn, drawnBefore) << "what lies under the ring was drawn again";
        } else {
          EXPECT_GT(scene.beneathDrawn, drawnBefore) << "the ring under a blur was drawn over old pixels";
        }
      }
      auto whole = wholeFrame(scene.windows(), *scene.window, options);
      ASSERT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
    }
  }
}

// A badge scene without its canvas (a canvas's drawing is its own to know:
// while one is drawn, every frame is sketched), drawn whole once into the
// frame its tracker's damage is drawn into.
struct TrackedBadge {
  TrackedBadge() {
    scene.beneath->removeFromSuperview();
    options = optionsFor(*scene.window);
    pixels = pixelsOf(*scene.window, options.scale);
    kept = frameFor(*scene.window, options);
    drawDamaged(scene.windows(), *kept, options, tracker, tracker.update(scene.windows(), options, pixels).rects, true);
  }
  BadgeScene scene;
  RenderOptions options;
  PixelRect pixels;
  DamageTracker tracker;
  std::unique_ptr<CairoContext> kept;
};

// A ring pulsing through the same poses again and again: once a pulse has
// been drawn over the pixels kept under it, a frame whose only change is
// the ring, back in a pose drawn before, shows that frame's pixels again
// without sketching. Any other change, a change of the ring's own look, or
// one made between the update and the drawing, is sketched and drawn,
// also where the frames shown last differ from the sketch's. Every frame
// equals a whole one.
TEST(DamageTrackerTest, ARingBackInAPoseDrawnBeforeIsShownFromThatFrame) {
  static const struct {
    const char* name;
    std::function<void(BadgeScene&)> change;
    // Whether anything changes, and whether after the update found the
    // frame, before it is drawn.
    bool changes;
    bool beforeDrawing;
    // Whether the pulse after the change is shown from kept frames again.
    bool shownAgainAfter;
  } changes[] = {
      {"nothing", [](BadgeScene&) {}, false, false, true},
      {"a view far from the ring came",
       [](BadgeScene& s) { s.page->addSubview(box({10, 150, 20, 20}, *Color::fromHex("#34C759"))); }, true, false,
       true},
      {"the label over the ring changed", [](BadgeScene& s) { s.next->setText("Friends"); }, true, false, false},
      {"the ring's colour changed",
       [](BadgeScene& s) { s.ring->setBackgroundColor(Color::system(SystemColor::systemRed)); }, true, false,
       false},
      {"the ring moved", [](BadgeScene& s) { s.ring->setCenter({2, 6}); }, true, false, false},
      {"the dot changed before the frame was drawn",
       [](BadgeScene& s) { s.dot->setBackgroundColor(Color::black()); }, true, true, false},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    TrackedBadge tracked;
    BadgeScene& scene = tracked.scene;
    const RenderOptions& options = tracked.options;
    const PixelRect& pixels = tracked.pixels;
    DamageTracker& tracker = tracked.tracker;
    CairoContext* kept = tracked.kept.get();
    // Pulses of ten frames. The first grows the pixels kept under the ring
    // to its largest; the second, drawn over them, is kept; the third is
    // shown from it, but for a view that comes far from the ring while it
    // is small. The change comes as the ring starts again, the frame
    // before having shown it at its largest, which the last sketch did not.
    constexpr int kShownFrom = 19;
    constexpr int kSketchedAt = 21;
    constexpr int kChangeAt = 29;
    for (int step = 0; step < 45; ++step) {
      SCOPED_TRACE(step);
      scene.stepRing();
      if (step == kSketchedAt) scene.page->addSubview(box({150, 150, 10, 10}, *Color::fromHex("#FF9500")));
      if (step == kChangeAt && !change.beforeDrawing) change.change(scene);
      scene.window->layoutIfNeeded();
      const auto damage = tracker.update(scene.windows(), options, pixels);
      ASSERT_FALSE(damage.isEmpty());
      if (step == kChangeAt && change.beforeDrawing) change.change(scene);
      drawDamaged(scene.windows(), *kept, options, tracker, damage.rects, false);
      const bool shown = damage.viewsSketched == 0;
      if (step < kShownFrom || step == kSketchedAt) {
        EXPECT_FALSE(shown) << "a pose not drawn before, or a frame with another change, was shown from a kept frame";
      } else if (step < kChangeAt) {
        EXPECT_TRUE(shown) << "a pose drawn before was sketched again";
      } else if (step == kChangeAt) {
        // A change after the update is the drawing's to meet.
        EXPECT_EQ(shown, change.beforeDrawing || !change.changes) << "what the update found is not what changed";
      } else if (change.shownAgainAfter && step > kChangeAt + 1) {
        EXPECT_TRUE(shown) << "the poses kept were dropped for a change that does not reach them";
      } else if (!change.shownAgainAfter && step < kChangeAt + 10) {
        EXPECT_FALSE(shown) << "a pose kept before the change was shown after it";
      }
      auto whole = wholeFrame(scene.windows(), *scene.window, options);
      ASSERT_EQ(firstDifference(*kept, *whole), "") << "the damaged frame differs from a whole one there";
    }
  }
}

// A ring whose look changed more times than the frames kept of its poses
// hold (each look a pulse of poses of its own) is still shown from kept
// frames once it pulses in one look again: those kept of the looks before
// make room.
TEST(DamageTrackerTest, ARingOfANewLookAfterManyIsShownFromItsKeptFramesAgain) {
  TrackedBadge t;
  auto pulse = [&] {
    int shown = 0;
    for (int step = 0; step < 10; ++step) {
      t.scene.stepRing();
      t.scene.window->layoutIfNeeded();
      const auto damage = t.tracker.update(t.scene.windows(), t.options, t.pixels);
      drawDamaged(t.scene.windows(), *t.kept, t.options, t.tracker, damage.rects, false);
      if (!damage.isEmpty() && damage.viewsSketched == 0) ++shown;
    }
    return shown;
  };
  // Twelve looks, three pulses each: 120 poses in all.
  for (int look = 0; look < 12; ++look) {
    t.scene.ring->setBackgroundColor(Color(0.5, look / 12.0, 1 - look / 12.0, 1));
    for (int i = 0; i < 3; ++i) pulse();
  }
  EXPECT_GE(pulse(), 9) << "the last look's poses were not kept";
  auto whole = wholeFrame(t.scene.windows(), *t.scene.window, t.options);
  EXPECT_EQ(firstDifference(*t.kept, *whole), "") << "the damaged frame differs from a whole one there";
}

}  // namespace damage_tracker_test
}  // namespace zorb::ui

#include "platform/window/window_host.h"

#include <cairo.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <optional>

#include "platform/runtime/cancellable.h"
#include "platform/ui/core/color.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/render/damage_tracker.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/render/pointer_router.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/window/glib_loop_pump.h"
#include "platform/window/key_press.h"
#include "platform/window/x11_window.h"

namespace zorb::window {

namespace {

using namespace std::chrono_literals;

// The finger of the pointer's button and the one the wheel drags.
constexpr int kPointerFinger = 1;
constexpr int kWheelFinger = 11;
// A wheel's notch drags the finger this far; a touchpad's deltas are in
// notches too.
constexpr double kPointsPerNotch = 48;
// The wheel's finger moves at most this far a frame (about 750 points a
// second), so the scroll view sees a finger's speed when it lets go.
constexpr double kWheelStep = 12;
// A finger dragged this far lets go and comes down again under the pointer,
// so a long run of the wheel stays in the window.
constexpr double kWheelReach = 320;
// The two fingers of a pinch, and how far each stands from their middle
// when it starts.
constexpr int kPinchFingers[2] = {21, 22};
constexpr double kPinchReach = 50;
// A Control-wheel notch zooms by this much; a run of notches is one pinch,
// whose fingers lift this long after the last.
constexpr double kZoomPerNotch = 1.1;
constexpr auto kWheelPinchRest = 250ms;
// A turn of the loop draws what it changed at its end when the last frame
// is at least this old (a display's frame less a little, for timers of an
// animation at the display's rate that come a hair early), else a turn at
// that time draws it.
constexpr auto kFrameSpacing = std::chrono::microseconds(16667) - 2ms;

double clampMagnitude(double v, double limit) { return std::clamp(v, -limit, limit); }

}  // namespace

struct WindowHost::Impl {
  Impl(runtime::MainLoop& l, GlibLoopPump& p, ui::WindowStack& w, WindowHostOptions o)
      : loop(l), pump(p), windows(w), options(std::move(o)) {}

  runtime::MainLoop& loop;
  GlibLoopPump& pump;
  ui::WindowStack& windows;
  WindowHostOptions options;
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  GtkWidget* area = nullptr;
  GdkFrameClock* clock = nullptr;  // the window's, once shown
  std::function<void()> beforePaint;
  // The frame kept between frames, drawn again where the damage says, and
  // `lastFrame`, its pixels as the widgets over the drawing area read them.
  std::unique_ptr<ui::CairoContext> frame;
  cairo_surface_t* lastFrame = nullptr;
  ui::DamageTracker damage;
  // Damage found after a turn of the loop and not drawn yet.
  std::vector<ui::PixelRect> damaged;
  bool damagedWhole = false;
  // The tracker's last sketch is of the views as they are (no turn of
  // the loop ran since it was made).
  bool sketched = false;
  // A turn of the loop ran since the last sketch: the next frame's update
  // phase sketches the views.
  bool sketchWanted = false;
  // When the last frame was sketched (the loop's clock), and the turn that
  // draws what changed sooner than a frame after it.
  std::optional<runtime::Clock::TimePoint> lastFrameAt;
  runtime::Cancellable frameTurn;
  // The widgets over the drawing area are to follow the views in the next
  // update phase.
  bool placeWanted = false;
  std::uint64_t sketches = 0;
  std::uint64_t viewsSketched = 0;
  ui::PixelRect lastDamage;
  ui::Rect lastPainted;  // the box GTK last asked the drawing area to paint, in points
  GtkIMContext* im = nullptr;
  std::uint64_t frames = 0;
  bool pending = false;  // a frame asked for and not drawn yet
  // The damage the update phase's sketch just found, not yet asked of GDK:
  // that phase puts it on the screen itself when it can, else asks GDK.
  bool damageUnqueued = false;
  // Puts a frame's damage straight on the X window.
  X11Presenter presenter;
  bool frameSync = false;  // as followFrameSync last left it
  ui::Size told;  // the size last told to `resized`
  bool buttonDown = false;
  // The pointer's presses, to the views or to an alert or menu the system
  // shows over them.
  ui::PointerRouter router{windows, kPointerFinger};
  // The text field of the shown alert that keys go to.
  struct AlertField {
    const ui::Window* window = nullptr;
    std::size_t alert = 0;
    std::size_t field = 0;
  } alertField;
  ui::Point pointer;

  struct Wheel {
    bool down = false;
    ui::Point at;
    ui::Point pending;  // still to drag
    double travelled = 0;
    runtime::Cancellable ticks;
  } wheel;

  struct Pinch {
    std::weak_ptr<ui::View> window;  // where its fingers are down; empty when none
    ui::Point centre;
    double scale = 1;
    bool byWheel = false;
    runtime::Cancellable rest;  // a Control-wheel pinch's lift
  } pinch;

  // The windows told to `windowAdded`, held until told gone; met from the
  // first show on.
  std::vector<std::shared_ptr<ui::Window>> met;
  bool meeting = false;

  guint signalSources[2] = {0, 0};

  // The window's state as the desktop last told it, and what the app was
  // last told: it starts on the screen, and nothing is told before the
  // window first came on it.
  bool mapped = false;
  bool minimised = false;
  bool cameOnScreen = false;
  bool toldOnScreen = true;
  // Whether the drawing area is realized, kept from its signals: asked
  // after every turn of the loop, where GTK's own check would cost more.
  bool areaRealized = false;

  ~Impl() {
    for (guint source : signalSources) {
      if (source) g_source_remove(source);
    }
    pump.setAfterTurn(nullptr);
    if (clock) {
      g_signal_handlers_disconnect_by_data(clock, this);
      g_object_unref(clock);
    }
    // The X window's graphics context goes before the X window.
    presenter.forget();
    // The window first: going, it takes the focus from the input method.
    // Its unmapping as it goes is the program ending, not the app leaving
    // the screen.
    if (window) {
      g_signal_handlers_disconnect_by_data(window, this);
      gtk_widget_destroy(window);
    }
    if (im) g_object_unref(im);
    if (lastFrame) cairo_surface_destroy(lastFrame);
    frame.reset();
  }

  // Every window laid out, and told that the keyboard is a hardware one.
  void layoutAll() {
    meetWindows();
    for (ui::Window* w : windows.windows()) {
      w->defaultKeyboardHeight = 0;
      w->layoutIfNeeded();
    }
  }

  // Tells the owner of the windows that left the stack and of those new in it.
  void meetWindows() {
    if (!meeting) return;
    const auto all = windows.windows();
    for (auto it = met.begin(); it != met.end();) {
      if (std::find(all.begin(), all.end(), it->get()) != all.end()) {
        ++it;
        continue;
      }
      std::shared_ptr<ui::Window> gone = std::move(*it);
      it = met.erase(it);
      if (options.windowRemoved) options.windowRemoved(*gone);
    }
    for (ui::Window* w : all) {
      if (std::any_of(met.begin(), met.end(), [w](const auto& m) { return m.get() == w; })) continue;
      auto held = std::static_pointer_cast<ui::Window>(w->sharedSelf());
      met.push_back(held);
      if (options.windowAdded) options.windowAdded(held);
    }
  }

  // The window keys go to: the frontmost one holding a first responder,
  // else the frontmost shown one.
  ui::Window* keyWindow() const {
    auto all = windows.windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if ((*it)->firstResponder() && !(*it)->isHidden()) return *it;
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (!(*it)->isHidden()) return *it;
    }
    return nullptr;
  }

  // Asks for a frame that draws everything again.
  void redraw() {
    damagedWhole = true;
    requestFrame();
  }

  void requestFrame() {
    if (area) {
      gtk_widget_queue_draw(area);
      pending = true;
    }
    // The frame's update phase lays the app out before it is painted.
    placeWanted = true;
    if (clock && beforePaint) gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_UPDATE);
  }

  struct Surface {
    int width, height, scale;
    ui::PixelRect pixels() const { return {0, 0, width * scale, height * scale}; }
  };
  // The drawing area's size and scale, asked of GTK when they change (its
  // allocation, its scale factor) rather than several times a frame.
  Surface areaSurface{1, 1, 1};
  Surface surface() const { return areaSurface; }
  void noteSurface() {
    areaSurface = {std::max(1, gtk_widget_get_allocated_width(area)),
                   std::max(1, gtk_widget_get_allocated_height(area)), gtk_widget_get_scale_factor(area)};
  }

  ui::RenderOptions renderOptions(const std::vector<const ui::View*>& shown, int scale) const {
    ui::RenderOptions o{.scale = static_cast<double>(scale), .fonts = options.fonts};
    o.traits = shown.empty() ? ui::TraitCollection{} : shown.front()->traitCollection();
    return o;
  }

  std::vector<const ui::View*> shownWindows() const {
    auto shown = windows.visibleWindows();
    return {shown.begin(), shown.end()};
  }

  // Asks GDK to paint the points holding device pixels `r` in the next
  // frame: straight to the drawing area's own GDK window, which is all a
  // redraw of part of it needs (the widgets over it are windows of their
  // own, and the window under it draws nothing there).
  void queueArea(const ui::PixelRect& r, int scale) {
    GdkWindow* painted = gtk_widget_get_window(area);
    if (!painted || !gtk_widget_get_mapped(area)) return;
    const GdkRectangle points{r.x0 / scale, r.y0 / scale, (r.x1 + scale - 1) / scale - r.x0 / scale,
                              (r.y1 + scale - 1) / scale - r.y0 / scale};
    gdk_window_invalidate_rect(painted, &points, FALSE);
  }

  // After a turn of the loop: what it changed on screen, if anything, is
  // found and drawn in the next frame. However many turns run between two
  // frames (an animation's step, the redraw it posts, a poll), the views
  // are sketched once a frame; a turn that changed no view (a timer that
  // draws nothing) asks for no frame.
  void noticeChanges() {
    if (!area || !areaRealized || !toldOnScreen) return;
    if (!sketchWanted && !damagedWhole && changedNothing()) return;
    sketched = false;
    if (!clock) {
      findDamage(false);
      return;
    }
    if (sketchWanted) return;
    sketchWanted = true;
    if (!drawsInTurns()) {
      gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_UPDATE);
      return;
    }
    const runtime::Clock::TimePoint now = loop.clock().now();
    if (!lastFrameAt || now - *lastFrameAt >= kFrameSpacing) {
      update();
      return;
    }
    frameTurn = loop.scheduleTimer(*lastFrameAt + kFrameSpacing - now, false, [this] {
      if (!sketchWanted) return;
      // Off the screen nothing is drawn; coming back draws everything.
      if (!toldOnScreen) {
        sketchWanted = false;
        return;
      }
      update();
    });
  }

  // Whether what a turn changed is drawn by the loop, at the end of the
  // turn (or of a turn a frame after the last), rather than in the update
  // phase of GDK's frame clock: while no compositor paces the frames (it
  // would wait for the one before to be drawn) and GTK is not to paint
  // anyway (an expose, input, a whole frame), whose frame draws it. The
  // frame clock's frame would cost the turn a source added to GLib's
  // context, dispatched and taken off, and GDK's passes over the phases of
  // a frame around the update phase, each frame of an animation.
  bool drawsInTurns() const { return !frameSync && !pending && !damagedWhole; }

  // Whether a sketch of the windows now would find what the last one did:
  // told without laying out or sketching (damage_tracker.h).
  bool changedNothing() {
    // A window to meet, or one that left, is told in the next layout.
    const auto all = windows.windows();
    if (meeting && all.size() != met.size()) return false;
    for (ui::Window* w : all) {
      if (w->defaultKeyboardHeight != 0) return false;
      if (meeting && std::none_of(met.begin(), met.end(), [w](const auto& m) { return m.get() == w; })) return false;
    }
    const auto shown = shownWindows();
    // A window drawn anew since the last sketch (each frame of an
    // animation) tells it before the frame's size and look are asked of GTK.
    if (!damage.windowsAsSketched(shown)) return false;
    const Surface s = surface();
    return damage.findsNothing(shown, renderOptions(shown, s.scale), s.pixels());
  }

  // Sketches the shown windows and asks for the pixels that differ from the
  // last sketch; a sketch that is the same asks for nothing. `holdBack`:
  // what differs is kept, not asked of GDK yet (`damageUnqueued`).
  void findDamage(bool holdBack) {
    // With a frame on its way, that frame finds what changed.
    if (pending) return;
    layoutAll();
    const Surface s = surface();
    const auto shown = shownWindows();
    ui::DamageTracker::Damage d = damage.update(shown, renderOptions(shown, s.scale), s.pixels());
    ++sketches;
    viewsSketched += d.viewsSketched;
    sketched = true;
    // The widgets over the drawing area follow the views in the update
    // phase, also when no pixel changed.
    if (d.placesChanged) placeWanted = true;
    if (d.isEmpty()) return;
    if (d.full) damagedWhole = true;
    damaged.insert(damaged.end(), d.rects.begin(), d.rects.end());
    if (holdBack) {
      damageUnqueued = true;
    } else {
      for (const ui::PixelRect& r : d.rects) queueArea(r, s.scale);
    }
    pending = true;
    placeWanted = true;
  }

  void update() {
    lastFrameAt = loop.clock().now();
    frameTurn = {};
    if (sketchWanted) {
      sketchWanted = false;
      findDamage(true);
    }
    if (beforePaint && (placeWanted || pending)) {
      placeWanted = false;
      // The sketch just made laid the windows out as they are.
      if (!sketched) layoutAll();
      beforePaint();
    }
    if (!damageUnqueued) return;
    damageUnqueued = false;
    if (presentStraight()) return;
    const int scale = surface().scale;
    for (const ui::PixelRect& r : damaged) queueArea(r, scale);
  }

  // The drawing area's place in the X window GDK paints it on, in that
  // window's points, when nothing else of GDK's shows in that X window
  // (the widgets over the area, a popover), so that pixels copied there
  // cover nothing but the area, and when the window is not being resized.
  struct Place {
    GdkWindow* native = nullptr;
    int x = 0, y = 0;
  };
  std::optional<Place> placeOnX() const {
    GdkWindow* own = gtk_widget_get_window(area);
    if (!own || !gtk_widget_get_mapped(area) || !gdk_window_is_viewable(own)) return std::nullopt;
    // A widget placed over the area, shown (even while it has no window yet).
    struct Look {
      GtkWidget* area;
      bool covered;
    } look{area, false};
    gtk_container_forall(
        GTK_CONTAINER(overlay),
        [](GtkWidget* child, gpointer data) {
          auto* l = static_cast<Look*>(data);
          if (child != l->area && gtk_widget_get_visible(child)) l->covered = true;
        },
        &look);
    if (look.covered) return std::nullopt;
    GdkWindow* top = gtk_widget_get_window(window);
    if (!top || gdk_window_get_width(top) != gtk_widget_get_allocated_width(window) ||
        gdk_window_get_height(top) != gtk_widget_get_allocated_height(window) || showsOthers(top, own)) {
      return std::nullopt;
    }
    // A client-side window is drawn on the X window of the first native
    // one it lies in, at its place there.
    Place p;
    if (!gtk_widget_get_has_window(area)) {
      GtkAllocation a;
      gtk_widget_get_allocation(area, &a);
      p.x = a.x;
      p.y = a.y;
    }
    GdkWindow* w = own;
    while (!gdk_window_has_native(w)) {
      int x = 0;
      int y = 0;
      gdk_window_get_position(w, &x, &y);
      p.x += x;
      p.y += y;
      w = gdk_window_get_parent(w);
      if (!w) return std::nullopt;
    }
    p.native = w;
    return p;
  }

  // Whether a window inside `w` that draws shows, other than `own` and
  // those it lies in.
  static bool showsOthers(GdkWindow* w, GdkWindow* own) {
    for (GList* l = gdk_window_peek_children(w); l; l = l->next) {
      auto* child = static_cast<GdkWindow*>(l->data);
      bool holdsOwn = false;
      for (GdkWindow* a = own; a && !holdsOwn; a = gdk_window_get_parent(a)) holdsOwn = a == child;
      if (holdsOwn ? showsOthers(child, own)
                   : gdk_window_is_visible(child) && !gdk_window_is_input_only(child)) {
        return true;
      }
    }
    return false;
  }

  // Draws the frame's damage into the kept frame and copies just those
  // pixels to the X window, in the frame clock's update phase, without
  // GDK's paint cycle: when the damage is not all of the frame, the area shares
  // its pixels with nothing else of GDK's, and its size stands. Else GDK
  // is asked to paint the damage. GDK painting the area later (an expose)
  // paints it from the kept frame, which holds these pixels.
  bool presentStraight() {
    if (damagedWhole || !frame || !lastFrame) return false;
    const Surface s = surface();
    cairo_surface_t* kept = cairo_get_target(frame->native());
    if (cairo_image_surface_get_width(kept) != s.pixels().x1 || cairo_image_surface_get_height(kept) != s.pixels().y1) {
      return false;
    }
    const std::optional<Place> place = placeOnX();
    if (!place) return false;
    pending = false;
    const Drawn drawn = drawKept();
    if (drawn.rects.empty()) return true;
    if (drawn.whole ||
        !presenter.present(place->native, kept, place->x * s.scale, place->y * s.scale, drawn.rects)) {
      for (const ui::PixelRect& r : drawn.rects) queueArea(r, s.scale);
      pending = true;
    } else {
      const ui::PixelRect& r = lastDamage;
      const double scale = s.scale;
      lastPainted = {r.x0 / scale, r.y0 / scale, (r.x1 - r.x0) / scale, (r.y1 - r.y0) / scale};
    }
    if (options.drawn) options.drawn();
    return true;
  }

  // What a frame drew into the kept frame: the device pixels drawn again,
  // and of those, what its own sketch found changed (all of them when
  // `whole`), which GTK may not have been asked to paint.
  struct Drawn {
    std::vector<ui::PixelRect> rects;
    std::vector<ui::PixelRect> found;
    bool whole = false;
  };

  // Draws the damaged parts of the kept frame again (all of it when its
  // size, scale or look changed).
  Drawn drawKept() {
    // With no turn of the loop since the last sketch, the windows are as it
    // laid them out: another pass would find nothing to do (and tell each
    // observer of layout passes, a display link waiting to be seen, again).
    if (!sketched) layoutAll();
    const Surface s = surface();
    const auto shown = shownWindows();
    const ui::RenderOptions render = renderOptions(shown, s.scale);
    // The last turn's sketch is the frame's when nothing ran since.
    ui::DamageTracker::Damage d;
    if (!sketched) {
      d = damage.update(shown, render, s.pixels());
      ++sketches;
      viewsSketched += d.viewsSketched;
    }
    sketched = false;
    Drawn drawn;
    drawn.rects = std::move(damaged);
    damaged.clear();
    drawn.whole = d.full || damagedWhole;
    damagedWhole = false;
    const ui::PixelRect pixels = s.pixels();
    if (!frame || cairo_image_surface_get_width(cairo_get_target(frame->native())) != pixels.x1 ||
        cairo_image_surface_get_height(cairo_get_target(frame->native())) != pixels.y1) {
      if (lastFrame) cairo_surface_destroy(lastFrame);
      lastFrame = nullptr;
      frame = std::make_unique<ui::CairoContext>(s.width, s.height, s.scale, options.fonts, *render.traits, true);
      drawn.whole = true;
    }
    drawn.rects.insert(drawn.rects.end(), d.rects.begin(), d.rects.end());
    if (drawn.whole) drawn.rects = {pixels};
    drawn.found = drawn.whole ? std::vector<ui::PixelRect>{pixels} : std::move(d.rects);
    if (!drawn.rects.empty()) {
      ui::drawDamaged(shown, *frame, render, damage, drawn.rects, drawn.whole);
      ++frames;
      lastDamage = {};
      for (const ui::PixelRect& r : drawn.rects) lastDamage = lastDamage.unionWith(r);
    }
    cairo_surface_t* pixelsSurface = cairo_get_target(frame->native());
    if (!lastFrame) {
      // The same pixels, seen in points.
      lastFrame = cairo_image_surface_create_for_data(
          cairo_image_surface_get_data(pixelsSurface), cairo_image_surface_get_format(pixelsSurface),
          cairo_image_surface_get_width(pixelsSurface), cairo_image_surface_get_height(pixelsSurface),
          cairo_image_surface_get_stride(pixelsSurface));
      cairo_surface_set_device_scale(lastFrame, s.scale, s.scale);
    }
    cairo_surface_mark_dirty(lastFrame);
    return drawn;
  }

  // Draws the damaged parts of the kept frame again, then puts the frame on
  // the screen where GTK asks for it.
  void draw(cairo_t* cr) {
    pending = false;
    lastFrameAt = loop.clock().now();
    double px0, py0, px1, py1;
    cairo_clip_extents(cr, &px0, &py0, &px1, &py1);
    lastPainted = {px0, py0, px1 - px0, py1 - py0};
    const Drawn drawn = drawKept();
    const double scale = surface().scale;
    cairo_save(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(cr, cairo_get_target(frame->native()), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    // What this frame found changed beyond what GTK asked it to put on the
    // screen goes there in the next one.
    if (!drawn.found.empty()) {
      cairo_rectangle_list_t* shown = cairo_copy_clip_rectangle_list(cr);
      for (const ui::PixelRect& r : drawn.found) {
        bool inside = false;
        for (int i = 0; shown->status == CAIRO_STATUS_SUCCESS && i < shown->num_rectangles && !inside; ++i) {
          const cairo_rectangle_t& c = shown->rectangles[i];
          inside = c.x * scale <= r.x0 && c.y * scale <= r.y0 && (c.x + c.width) * scale >= r.x1 &&
                   (c.y + c.height) * scale >= r.y1;
        }
        if (!inside) queueArea(r, static_cast<int>(scale));
      }
      cairo_rectangle_list_destroy(shown);
    }
    if (!drawn.rects.empty() && options.drawn) options.drawn();
  }

  void resizedTo(int width, int height) {
    const ui::Size size{static_cast<double>(width), static_cast<double>(height)};
    if (size.width <= 0 || size.height <= 0 || size == told) return;
    told = size;
    if (options.resized) options.resized(size);
    redraw();
  }

  // --- The pointer ----------------------------------------------------------------

  // While the system shows an alert or a menu, a press goes to it, never
  // to the views under it (the router keeps where the press went).
  bool modal() const { return ui::PointerRouter::modal(windows); }

  void press(ui::Point p) {
    liftWheel();
    endPinch();
    layoutAll();
    buttonDown = true;
    if (ui::Window* w = ui::PointerRouter::windowWithAlert(windows)) {
      followShownAlert(*w);
      for (const ui::OverlayField& field : ui::shownAlertFields(*w)) {
        if (!field.frame.contains(p)) continue;
        alertField.field = field.field;
        w->system().alerts[field.alert].editingField = field.field;
        w->system().alerts[field.alert].editingTextSelected = false;
      }
    }
    router.down(p);
    requestFrame();
  }

  void move(ui::Point p) {
    pointer = p;
    if (buttonDown) {
      router.move(p);
    } else if (ui::Window* w = windows.windowAt(p)) {
      w->pointerMove(p);
    }
    requestFrame();
  }

  void release(ui::Point p) {
    if (!buttonDown) return;
    buttonDown = false;
    router.up(p);
    requestFrame();
  }

  void leave() {
    if (buttonDown) return;  // the drag goes on outside; its release still comes
    for (ui::Window* w : windows.windows()) w->pointerExit();
    requestFrame();
  }

  // --- The wheel --------------------------------------------------------------------

  void scrolled(double notchesX, double notchesY) {
    if (buttonDown || pinching() || modal()) return;
    // The content follows the finger: scrolling down drags it up.
    wheel.pending.x -= notchesX * kPointsPerNotch;
    wheel.pending.y -= notchesY * kPointsPerNotch;
    if (wheel.down) return;
    layoutAll();
    wheel.down = true;
    wheel.at = pointer;
    wheel.travelled = 0;
    windows.touchDown(kWheelFinger, wheel.at, ui::TouchSource::wheel);
    wheel.ticks = loop.scheduleTimer(16ms, true, [this] { stepWheel(); });
  }

  void stepWheel() {
    const ui::Point step{clampMagnitude(wheel.pending.x, kWheelStep), clampMagnitude(wheel.pending.y, kWheelStep)};
    if (std::abs(step.x) < 0.5 && std::abs(step.y) < 0.5) {
      // Let go while moving: the scroll view decelerates from the finger's speed.
      liftWheel();
      return;
    }
    wheel.pending = {wheel.pending.x - step.x, wheel.pending.y - step.y};
    wheel.at = {wheel.at.x + step.x, wheel.at.y + step.y};
    wheel.travelled += std::hypot(step.x, step.y);
    windows.touchMove(kWheelFinger, wheel.at);
    if (wheel.travelled >= kWheelReach) {
      windows.touchUp(kWheelFinger, wheel.at);
      wheel.at = pointer;
      wheel.travelled = 0;
      windows.touchDown(kWheelFinger, wheel.at, ui::TouchSource::wheel);
    }
    requestFrame();
  }

  void liftWheel() {
    if (!wheel.down) return;
    wheel.down = false;
    wheel.pending = {};
    wheel.ticks = {};
    windows.touchUp(kWheelFinger, wheel.at);
    requestFrame();
  }

  // --- Pinching ----------------------------------------------------------------------

  bool pinching() const { return !pinch.window.expired(); }

  // Where finger `i` of the pinch stands at its scale: the first one starts
  // at the pointer, so that the view under it takes both.
  ui::Point pinchFinger(int i) const {
    const double half = kPinchReach * pinch.scale;
    return {pinch.centre.x + (i == 0 ? -half : half), pinch.centre.y};
  }

  // Whether a pinch recogniser of `hit` or of an ancestor would hear the
  // fingers: elsewhere a pinch puts none down (a button under it is not
  // pressed).
  static bool pinchable(ui::View* hit) {
    for (ui::View* v = hit; v; v = v->superview()) {
      for (const auto& g : v->gestureRecognizers()) {
        if (g->isEnabled && dynamic_cast<const ui::PinchGestureRecognizer*>(g.get())) return true;
      }
    }
    return false;
  }

  void beginPinch(ui::Point at, bool byWheel) {
    endPinch();
    if (buttonDown || modal()) return;
    liftWheel();
    layoutAll();
    ui::Window* w = windows.windowAt(at);
    if (!w || !pinchable(w->hitTest(at))) return;
    pinch.window = w->sharedSelf();
    pinch.centre = {at.x + kPinchReach, at.y};
    pinch.scale = 1;
    pinch.byWheel = byWheel;
    for (int i = 0; i < 2; ++i) w->touchDown(kPinchFingers[i], pinchFinger(i));
    requestFrame();
  }

  // `scale`: the fingers' spread over the one they started at.
  void pinchTo(double scale) {
    auto w = std::static_pointer_cast<ui::Window>(pinch.window.lock());
    if (!w) return;
    pinch.scale = std::clamp(scale, 0.05, 20.0);
    for (int i = 0; i < 2; ++i) w->touchMove(kPinchFingers[i], pinchFinger(i));
    requestFrame();
  }

  void endPinch() {
    auto w = std::static_pointer_cast<ui::Window>(pinch.window.lock());
    pinch.window.reset();
    pinch.rest = {};
    if (!w) return;
    for (int i = 0; i < 2; ++i) w->touchUp(kPinchFingers[i], pinchFinger(i));
    requestFrame();
  }

  // The wheel with Control held: towards the person (up) spreads the fingers.
  void wheelPinch(double notches) {
    if (!pinching() || !pinch.byWheel) beginPinch(pointer, true);
    if (!pinching()) return;
    pinchTo(pinch.scale * std::pow(kZoomPerNotch, -notches));
    pinch.rest = loop.scheduleTimer(kWheelPinchRest, false, [this] { endPinch(); });
  }

  void touchpadPinch(const GdkEventTouchpadPinch& e) {
    switch (e.phase) {
      case GDK_TOUCHPAD_GESTURE_PHASE_BEGIN:
        pointer = {e.x, e.y};
        beginPinch(pointer, false);
        break;
      case GDK_TOUCHPAD_GESTURE_PHASE_UPDATE:
        if (pinching() && !pinch.byWheel) pinchTo(e.scale);
        break;
      case GDK_TOUCHPAD_GESTURE_PHASE_END:
      case GDK_TOUCHPAD_GESTURE_PHASE_CANCEL:
        if (!pinch.byWheel) endPinch();
        break;
    }
  }

  // --- The keyboard ---------------------------------------------------------------

  bool key(GdkEventKey* event) {
    if (gtk_im_context_filter_keypress(im, event)) return true;
    if (event->type != GDK_KEY_PRESS) return false;
    auto key = keyPressFor(event->keyval, event->state);
    if (key && typeIntoAlert(*key)) return true;
    if (key && isEscape(*key) && dismissWithEscape(windows)) {
      requestFrame();
      return true;
    }
    ui::Window* target = keyWindow();
    if (!key || !target) return false;
    const bool taken = deliverKey(*target, *key);
    requestFrame();
    return taken;
  }

  void typed(const char* text) {
    if (typeIntoAlert(KeyPress::typed(text))) return;
    if (ui::Window* target = keyWindow()) deliverKey(*target, KeyPress::typed(text));
    requestFrame();
  }

  // While the system shows an alert, keys go to it, never to the views
  // under it: to the text field last pressed (the first when the alert is
  // new). False when no alert shows.
  bool typeIntoAlert(const KeyPress& key) {
    ui::Window* w = ui::PointerRouter::windowWithAlert(windows);
    if (!w) return false;
    followShownAlert(*w);
    deliverKeyToAlert(*w, key, alertField.field);
    requestFrame();
    return true;
  }

  // The field keys go to starts at the first of each alert shown.
  void followShownAlert(ui::Window& w) {
    const std::vector<ui::OverlayButton> buttons = ui::shownAlertButtons(w);
    const std::size_t alert = buttons.empty() ? 0 : buttons.front().alert;
    if (alertField.window == &w && alertField.alert == alert) return;
    alertField = {&w, alert, 0};
  }

  // --- GTK's signals --------------------------------------------------------------

  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<Impl*>(self)->draw(cr);
    return TRUE;
  }
  static void onSizeAllocate(GtkWidget*, GdkRectangle* a, gpointer self) {
    static_cast<Impl*>(self)->noteSurface();
    static_cast<Impl*>(self)->resizedTo(a->width, a->height);
  }
  static void onScaleFactor(GObject*, GParamSpec*, gpointer self) {
    static_cast<Impl*>(self)->noteSurface();
    static_cast<Impl*>(self)->redraw();
  }
  static gboolean onButtonPress(GtkWidget* w, GdkEventButton* e, gpointer self) {
    gtk_widget_grab_focus(w);
    // A double click also comes as a press of its own: the second press is
    // already a touch, the recognisers count the taps.
    if (e->button == 1 && e->type == GDK_BUTTON_PRESS) static_cast<Impl*>(self)->press({e->x, e->y});
    return TRUE;
  }
  static gboolean onButtonRelease(GtkWidget*, GdkEventButton* e, gpointer self) {
    if (e->button == 1) static_cast<Impl*>(self)->release({e->x, e->y});
    return TRUE;
  }
  static gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
    static_cast<Impl*>(self)->move({e->x, e->y});
    return TRUE;
  }
  static gboolean onLeave(GtkWidget*, GdkEventCrossing*, gpointer self) {
    static_cast<Impl*>(self)->leave();
    return FALSE;
  }
  static gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    impl->pointer = {e->x, e->y};
    double dx = 0;
    double dy = 0;
    switch (e->direction) {
      case GDK_SCROLL_UP: dy = -1; break;
      case GDK_SCROLL_DOWN: dy = 1; break;
      case GDK_SCROLL_LEFT: dx = -1; break;
      case GDK_SCROLL_RIGHT: dx = 1; break;
      case GDK_SCROLL_SMOOTH: gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(e), &dx, &dy); break;
    }
    if ((e->state & GDK_CONTROL_MASK) != 0) {
      if (dy != 0) impl->wheelPinch(dy);
    } else if (dx != 0 || dy != 0) {
      impl->scrolled(dx, dy);
    }
    return TRUE;
  }
  static gboolean onEvent(GtkWidget*, GdkEvent* e, gpointer self) {
    if (e->type != GDK_TOUCHPAD_PINCH) return FALSE;
    static_cast<Impl*>(self)->touchpadPinch(e->touchpad_pinch);
    return TRUE;
  }
  // A wheel event a widget over the drawing area let go, in its own
  // window's coordinates: the same scroll at the pointer's place in the
  // drawing area.
  static gboolean onOverlayScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    GdkWindow* area = gtk_widget_get_window(impl->area);
    if (!area) return FALSE;
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(area, &originX, &originY);
    GdkEventScroll moved = *e;
    moved.x = e->x_root - originX;
    moved.y = e->y_root - originY;
    return onScroll(impl->area, &moved, self);
  }
  static void onUpdate(GdkFrameClock*, gpointer self) { static_cast<Impl*>(self)->update(); }
  static gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer self) { return static_cast<Impl*>(self)->key(e); }
  static gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    gtk_im_context_focus_in(static_cast<Impl*>(self)->im);
    return FALSE;
  }
  static gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer self) {
    gtk_im_context_focus_out(static_cast<Impl*>(self)->im);
    return FALSE;
  }
  bool onScreen() const { return mapped && !minimised; }

  // Tells the app when the window left the screen or came back to it.
  void followScreen() {
    const bool now = onScreen();
    if (!cameOnScreen) {
      cameOnScreen = now;
      return;
    }
    if (now == toldOnScreen) return;
    toldOnScreen = now;
    // What changed while nothing was sketched is drawn with the rest.
    if (now) redraw();
    if (!options.lifecycle) return;
    if (!now) {
      options.lifecycle->post(foundation::kApplicationWillResignActive);
      options.lifecycle->post(foundation::kApplicationDidEnterBackground);
      return;
    }
    options.lifecycle->post(foundation::kApplicationWillEnterForeground);
    options.lifecycle->post(foundation::kApplicationDidBecomeActive);
  }

  static gboolean onMapChange(GtkWidget*, GdkEvent* e, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    impl->mapped = e->type == GDK_MAP;
    impl->followScreen();
    return FALSE;
  }
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* e, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    impl->minimised = (e->new_window_state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) != 0;
    impl->followScreen();
    return FALSE;
  }
  static void onRealize(GtkWidget* w, gpointer self) {
    static_cast<Impl*>(self)->areaRealized = true;
    gtk_im_context_set_client_window(static_cast<Impl*>(self)->im, gtk_widget_get_window(w));
  }
  static void onUnrealize(GtkWidget*, gpointer self) { static_cast<Impl*>(self)->areaRealized = false; }
  static void onCommit(GtkIMContext*, const gchar* text, gpointer self) { static_cast<Impl*>(self)->typed(text); }
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->options.closed) impl->options.closed();
    return TRUE;  // the owner closes it by destroying the host
  }
  static gboolean onSignal(gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    if (impl->options.closed) impl->options.closed();
    return G_SOURCE_CONTINUE;
  }
};

Result<std::unique_ptr<WindowHost>> WindowHost::open(runtime::MainLoop& loop, GlibLoopPump& pump,
                                                     ui::WindowStack& windows, WindowHostOptions options) {
  loop.assertCurrent();
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return Error("window", "cannot open the display (is DISPLAY set?)");
  auto impl = std::make_unique<Impl>(loop, pump, windows, std::move(options));
  Impl* self = impl.get();
  self->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(self->window), self->options.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(self->window), static_cast<int>(self->options.size.width),
                              static_cast<int>(self->options.size.height));
  self->told = self->options.size;
  // The drawing area covers the window: its background is never seen, and
  // is not painted under each frame.
  gtk_widget_set_app_paintable(self->window, TRUE);
  self->area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(self->area, TRUE);
  gtk_widget_add_events(self->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                        GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_TOUCHPAD_GESTURE_MASK |
                                        GDK_KEY_PRESS_MASK |
                                        GDK_KEY_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK);
  self->overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(self->overlay), self->area);
  gtk_container_add(GTK_CONTAINER(self->window), self->overlay);
  self->im = gtk_im_multicontext_new();
  g_signal_connect(self->im, "commit", G_CALLBACK(Impl::onCommit), self);
  g_signal_connect(self->area, "draw", G_CALLBACK(Impl::onDraw), self);
  g_signal_connect(self->area, "size-allocate", G_CALLBACK(Impl::onSizeAllocate), self);
  g_signal_connect(self->area, "notify::scale-factor", G_CALLBACK(Impl::onScaleFactor), self);
  self->noteSurface();
  g_signal_connect(self->area, "button-press-event", G_CALLBACK(Impl::onButtonPress), self);
  g_signal_connect(self->area, "button-release-event", G_CALLBACK(Impl::onButtonRelease), self);
  g_signal_connect(self->area, "motion-notify-event", G_CALLBACK(Impl::onMotion), self);
  g_signal_connect(self->area, "leave-notify-event", G_CALLBACK(Impl::onLeave), self);
  g_signal_connect(self->area, "scroll-event", G_CALLBACK(Impl::onScroll), self);
  g_signal_connect(self->area, "event", G_CALLBACK(Impl::onEvent), self);
  g_signal_connect(self->overlay, "scroll-event", G_CALLBACK(Impl::onOverlayScroll), self);
  g_signal_connect(self->area, "key-press-event", G_CALLBACK(Impl::onKey), self);
  g_signal_connect(self->area, "key-release-event", G_CALLBACK(Impl::onKey), self);
  g_signal_connect(self->area, "focus-in-event", G_CALLBACK(Impl::onFocusIn), self);
  g_signal_connect(self->area, "focus-out-event", G_CALLBACK(Impl::onFocusOut), self);
  g_signal_connect(self->area, "realize", G_CALLBACK(Impl::onRealize), self);
  g_signal_connect(self->area, "unrealize", G_CALLBACK(Impl::onUnrealize), self);
  self->areaRealized = gtk_widget_get_realized(self->area);
  g_signal_connect(self->window, "delete-event", G_CALLBACK(Impl::onDelete), self);
  g_signal_connect(self->window, "map-event", G_CALLBACK(Impl::onMapChange), self);
  g_signal_connect(self->window, "unmap-event", G_CALLBACK(Impl::onMapChange), self);
  g_signal_connect(self->window, "window-state-event", G_CALLBACK(Impl::onWindowState), self);
  self->signalSources[0] = g_unix_signal_add(SIGINT, Impl::onSignal, self);
  self->signalSources[1] = g_unix_signal_add(SIGTERM, Impl::onSignal, self);
  // What a turn of the loop changed is drawn in the next frame.
  pump.setAfterTurn([self] { self->noticeChanges(); });
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WindowHost::~WindowHost() = default;

void WindowHost::show() {
  // The overlay's other children show when their owners place them.
  gtk_widget_show(impl_->area);
  gtk_widget_show(impl_->overlay);
  gtk_widget_show(impl_->window);
  impl_->frameSync = followFrameSync(gtk_widget_get_window(impl_->window));
  gtk_widget_grab_focus(impl_->area);
  impl_->meeting = true;
  impl_->meetWindows();
  if (!impl_->clock) {
    impl_->clock = gtk_widget_get_frame_clock(impl_->window);
    if (impl_->clock) {
      g_object_ref(impl_->clock);
      g_signal_connect(impl_->clock, "update", G_CALLBACK(Impl::onUpdate), impl_.get());
    }
  }
}

void WindowHost::setBeforePaint(std::function<void()> fn) {
  impl_->beforePaint = std::move(fn);
  impl_->redraw();
}

cairo_surface_t* WindowHost::lastFrame() const { return impl_->lastFrame; }

GtkOverlay* WindowHost::overlay() const { return GTK_OVERLAY(impl_->overlay); }

void WindowHost::redraw() { impl_->redraw(); }

std::uint64_t WindowHost::framesDrawn() const { return impl_->frames; }

std::uint64_t WindowHost::sketchesMade() const { return impl_->sketches; }

std::uint64_t WindowHost::viewsSketched() const { return impl_->viewsSketched; }

ui::Rect WindowHost::lastDamage() const {
  const ui::PixelRect& r = impl_->lastDamage;
  return {static_cast<double>(r.x0), static_cast<double>(r.y0), static_cast<double>(r.x1 - r.x0),
          static_cast<double>(r.y1 - r.y0)};
}

ui::Rect WindowHost::lastPainted() const { return impl_->lastPainted; }

bool WindowHost::redrawPending() const { return impl_->pending; }

bool WindowHost::isOnScreen() const { return impl_->onScreen(); }

unsigned long WindowHost::xWindow() const {
  GdkWindow* w = gtk_widget_get_window(impl_->window);
  return x11WindowOf(w);
}

bool WindowHost::syncsFramesWithCompositor() const { return impl_->frameSync; }

GtkWindow* WindowHost::gtkWindow() const { return GTK_WINDOW(impl_->window); }

int WindowHost::scaleFactor() const { return gtk_widget_get_scale_factor(impl_->window); }

}  // namespace zorb::window

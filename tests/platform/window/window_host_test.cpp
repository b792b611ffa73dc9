#include "platform/window/window_host.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/render/system_overlays.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/canvas_view.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/view_controller.h"
#include "platform/window/glib_loop_pump.h"
#include "tests/platform/window/shared_display.h"

namespace zorb::window {
namespace {

using namespace std::chrono_literals;

const std::string& display() { return testing::sharedDisplay(); }

// Places a black dot `x` points from its left side as it lays out.
struct PlacingView : ui::View {
  PlacingView() : dot(std::make_shared<ui::View>()) {
    dot->setBackgroundColor(ui::Color(0, 0, 0));
    addSubview(dot);
  }
  void layoutSubviews() override { dot->setFrame({x, 0, 10, 10}); }
  double x = 20;
  std::shared_ptr<ui::View> dot;
};

struct WindowHostTest : ::testing::Test {
  void SetUp() override {
    ASSERT_FALSE(display().empty()) << "no virtual display";
    setenv("DISPLAY", display().c_str(), 1);
    window = ui::Window::make({200, 300}, {}, timeline);
    window->setTextMeasurer(fonts->get());
    button = std::make_shared<ui::Button>(ui::Rect{20, 40, 160, 60});
    button->setTitle("Press");
    window->addSubview(button);
    label = std::make_shared<ui::Label>(ui::Rect{20, 200, 160, 30});
    label->setText("still");
    window->addSubview(label);
    stack.add(window);
  }

  // Runs the loop until `done` holds, asked every 20 ms, or ten seconds pass.
  bool runUntil(std::function<bool()> done) {
    bool met = false;
    auto started = std::chrono::steady_clock::now();
    auto check = loop.scheduleTimer(20ms, true, [&] {
      if (done()) {
        met = true;
        loop.stop();
      } else if (std::chrono::steady_clock::now() - started > 10s) {
        loop.stop();
      }
    });
    loop.run();
    return met;
  }

  void xdotool(const std::string& args) {
    const std::string command = "DISPLAY=" + display() + " xdotool " + args;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  runtime::MainLoop loop;
  ui::MainLoopTimeline timeline{loop};
  Result<std::unique_ptr<ui::FreeTypeTextMeasurer>> fonts = ui::FreeTypeTextMeasurer::create();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::Label> label;
  ui::WindowStack stack;
};

TEST_F(WindowHostTest, DrawsAfterAChangeAndNotWhileNothingHappens) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  // Idle: once the window has settled, 300 ms of turns of the loop that
  // change nothing on screen (a timer's, as an engine ticking beside the
  // views) draw no frame, nor sketch the views to find that out.
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  std::uint64_t sketchesBefore = 0;
  std::uint64_t sketchesAfter = 0;
  int turns = 0;
  auto ticking = loop.scheduleTimer(10ms, true, [&] { ++turns; });
  loop.asyncAfter(300ms, [&] {
    before = (*host)->framesDrawn();
    sketchesBefore = (*host)->sketchesMade();
  });
  loop.asyncAfter(600ms, [&] {
    after = (*host)->framesDrawn();
    sketchesAfter = (*host)->sketchesMade();
    loop.stop();
  });
  loop.run();
  ticking = {};
  EXPECT_GT(turns, 10);
  EXPECT_EQ(after, before) << "frames drawn while nothing changed";
  EXPECT_EQ(sketchesAfter, sketchesBefore) << "sketches made while nothing changed";
  // A change on the loop is drawn, and only it: the label's pixels change,
  // the button's stay.
  auto pixelAt = [&](int x, int y) {
    cairo_surface_t* frame = (*host)->lastFrame();
    cairo_surface_flush(frame);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(frame) +
                                                  y * cairo_image_surface_get_stride(frame))[x] & 0xFFFFFF;
  };
  std::vector<std::uint32_t> labelWas, buttonWas;
  for (int x = 20; x < 180; ++x) {
    labelWas.push_back(pixelAt(x, 215));
    buttonWas.push_back(pixelAt(x, 70));
  }
  loop.post([&] { label->setText("changed"); });
  const auto changedAt = (*host)->framesDrawn();
  EXPECT_TRUE(runUntil([&] { return (*host)->framesDrawn() > changedAt; }));
  std::vector<std::uint32_t> labelIs, buttonIs;
  for (int x = 20; x < 180; ++x) {
    labelIs.push_back(pixelAt(x, 215));
    buttonIs.push_back(pixelAt(x, 70));
  }
  EXPECT_NE(labelIs, labelWas) << "the label's new text is not drawn";
  EXPECT_EQ(buttonIs, buttonWas);
  EXPECT_EQ((*host)->scaleFactor(), 1);
}

// A turn of the loop is sketched when a view might have changed without
// its drawing generation telling: one that does not report its changes (a
// canvas drawing what it reads), a layout to make, an alert shown. Each
// such change made by a timer is drawn.
TEST_F(WindowHostTest, ATurnThatChangedWhatNoGenerationTellsOfIsStillDrawn) {
  auto canvas = std::make_shared<ui::CanvasView>();
  canvas->setFrame({20, 120, 40, 40});
  ui::Color ink = ui::Color(1, 0, 0);
  canvas->draw = [&](ui::GraphicsContext& g, ui::Size s) { g.fillRect({0, 0, s.width, s.height}, ink); };
  window->addSubview(canvas);
  auto placing = std::make_shared<PlacingView>();
  placing->setFrame({100, 120, 100, 40});
  window->addSubview(placing);
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  auto pixelAt = [&](int x, int y) {
    cairo_surface_t* frame = (*host)->lastFrame();
    cairo_surface_flush(frame);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(frame) +
                                                  y * cairo_image_surface_get_stride(frame))[x] & 0xFFFFFF;
  };
  ASSERT_EQ(pixelAt(40, 140), 0xFF0000u);
  // Let the window settle, then change what the canvas reads in a timer.
  ASSERT_TRUE(runUntil([&] { return !(*host)->redrawPending(); }));
  auto later = loop.scheduleTimer(50ms, false, [&] { ink = ui::Color(0, 0, 1); });
  EXPECT_TRUE(runUntil([&] { return pixelAt(40, 140) == 0x0000FFu; })) << "the canvas's new colour is not drawn";
  // A layout asked for, which moves the dot its view places.
  later = loop.scheduleTimer(50ms, false, [&] {
    placing->x = 60;
    placing->setNeedsLayout();
  });
  EXPECT_TRUE(runUntil([&] { return pixelAt(165, 125) == 0u; })) << "the dot's new place is not drawn";
  // An alert the system shows.
  const std::uint64_t framesBefore = (*host)->framesDrawn();
  later = loop.scheduleTimer(50ms, false, [&] {
    window->system().alerts.push_back({.title = "Shown", .message = "over the views"});
  });
  EXPECT_TRUE(runUntil([&] { return (*host)->framesDrawn() > framesBefore; })) << "the alert is not drawn";
  EXPECT_NE(pixelAt(100, 10), 0xFFFFFFu);
}

// An animation whose steps come in several turns of the loop a frame (a
// timer's step, the redraw it posts): the windows are sketched once a
// frame, not once a turn, and what the last turn left is what is drawn.
TEST_F(WindowHostTest, ManyTurnsBetweenTwoFramesAreSketchedOnce) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  const std::uint64_t framesBefore = (*host)->framesDrawn();
  const std::uint64_t sketchesBefore = (*host)->sketchesMade();
  int turns = 0;
  // A change every 2 ms, each in a turn of its own: several a frame.
  auto stepping = loop.scheduleTimer(2ms, true, [&] { label->setText("step " + std::to_string(++turns)); });
  loop.asyncAfter(500ms, [&] { loop.stop(); });
  loop.run();
  stepping = {};
  ASSERT_TRUE(runUntil([&] { return !(*host)->redrawPending(); }));
  const std::uint64_t frames = (*host)->framesDrawn() - framesBefore;
  const std::uint64_t sketches = (*host)->sketchesMade() - sketchesBefore;
  ASSERT_GT(turns, 100);
  EXPECT_GT(frames, 0u);
  // A frame's sketch, and one more for a turn that came after the last frame.
  EXPECT_LE(sketches, frames + 2) << turns << " turns, " << frames << " frames";
  // The last step is on the screen: the frame kept is the one a whole frame
  // of the label's last text draws.
  const std::string last = label->text();
  cairo_surface_t* kept = (*host)->lastFrame();
  cairo_surface_flush(kept);
  (*host)->redraw();
  const std::uint64_t shownAt = (*host)->framesDrawn();
  std::vector<std::uint32_t> before(cairo_image_surface_get_height(kept) * cairo_image_surface_get_stride(kept) / 4);
  std::memcpy(before.data(), cairo_image_surface_get_data(kept), before.size() * 4);
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > shownAt; }));
  cairo_surface_t* whole = (*host)->lastFrame();
  cairo_surface_flush(whole);
  EXPECT_EQ(std::memcmp(before.data(), cairo_image_surface_get_data(whole), before.size() * 4), 0)
      << "the frame kept differs from a whole frame of \"" << last << "\"";
}

// A badge's ring, 16 points wide, near the top right of a 200-point wide
// window.
std::shared_ptr<ui::View> addRing(ui::View& window) {
  auto ring = std::make_shared<ui::View>(ui::Rect{170, 10, 16, 16});
  ring->setBackgroundColor(ui::Color(1, 0.23, 0.19));
  ring->layer().cornerRadius = 8;
  window.addSubview(ring);
  return ring;
}

// A view that pulses for ever beside a column of rows that hold still:
// each frame sketches the pulsing view and the views it lies in, none of
// the rows, and draws again only where the pulse reaches.
TEST_F(WindowHostTest, APulsingViewsFramesDrawItAloneAndSketchNoneOfTheStillRows) {
  auto column = std::make_shared<ui::View>(ui::Rect{0, 100, 200, 100});
  column->setClipsToBounds(true);
  for (int i = 0; i < 50; ++i) {
    auto row = std::make_shared<ui::View>(ui::Rect{0, (i % 5) * 20.0, 200, 20});
    auto text = std::make_shared<ui::Label>(ui::Rect{4, 2, 150, 16});
    text->setText("Row " + std::to_string(i));
    row->addSubview(text);
    column->addSubview(row);
  }
  window->addSubview(column);
  std::shared_ptr<ui::View> dot = addRing(*window);
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  const std::uint64_t framesBefore = (*host)->framesDrawn();
  const std::uint64_t sketchesBefore = (*host)->sketchesMade();
  const std::uint64_t viewsBefore = (*host)->viewsSketched();
  int layoutPasses = 0;
  const ui::ObserverToken passes = window->observeLayoutPasses([&] { ++layoutPasses; });
  // A ring's pulse: it grows to twice its size and fades, again and again.
  int step = 0;
  auto pulsing = loop.scheduleTimer(16ms, true, [&] {
    const double t = (++step % 30) / 30.0;
    dot->setAlpha(1 - 0.7 * t);
    dot->setTransform(ui::AffineTransform::scale(1 + t, 1 + t));
  });
  loop.asyncAfter(500ms, [&] { loop.stop(); });
  loop.run();
  pulsing = {};
  const std::uint64_t frames = (*host)->framesDrawn() - framesBefore;
  const std::uint64_t sketches = (*host)->sketchesMade() - sketchesBefore;
  const std::uint64_t views = (*host)->viewsSketched() - viewsBefore;
  ASSERT_GT(frames, 5u);
  // The window, the dot, the button and its parts, what the system shows
  // over the window: never the column's hundred and one views.
  EXPECT_LE(views, sketches * 8) << views << " views in " << sketches << " sketches";
  // A frame lays the windows out once, for its sketch: its drawing finds
  // them as the sketch left them.
  EXPECT_LE(layoutPasses, static_cast<int>(sketches) + 2) << layoutPasses << " layout passes in " << frames << " frames";
  // At twice its size about its centre (178, 18), and a pixel or two for
  // smoothing.
  const ui::Rect damage = (*host)->lastDamage();
  EXPECT_FALSE(damage.isNull());
  EXPECT_GE(damage.minX(), 156);
  EXPECT_GE(damage.minY(), 0);
  EXPECT_LE(damage.maxX(), 200);
  EXPECT_LE(damage.maxY(), 40);
  // GTK was asked to paint that box alone (the scale factor is 1 here).
  const ui::Rect painted = (*host)->lastPainted();
  EXPECT_GE(painted.minX(), damage.minX() - 1);
  EXPECT_GE(painted.minY(), damage.minY() - 1);
  EXPECT_LE(painted.maxX(), damage.maxX() + 1);
  EXPECT_LE(painted.maxY(), damage.maxY() + 1);
}

// The X window's pixels as the X server holds them, 0xRRGGBB.
std::vector<std::uint32_t> xPixels(WindowHost& host) {
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(host.gtkWindow()));
  const int width = gdk_window_get_width(w);
  const int height = gdk_window_get_height(w);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, 0, 0, width, height);
  std::vector<std::uint32_t> pixels;
  if (!shot) return pixels;
  const guchar* data = gdk_pixbuf_read_pixels(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guchar* p = data + y * gdk_pixbuf_get_rowstride(shot) + x * channels;
      pixels.push_back(static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
    }
  }
  g_object_unref(shot);
  return pixels;
}

// Counts the times GTK paints `widget` (whatever its handlers return).
struct PaintCount {
  explicit PaintCount(GtkWidget* w) : widget(w) {
    signal = g_signal_lookup("draw", GTK_TYPE_WIDGET);
    hook = g_signal_add_emission_hook(signal, 0, &PaintCount::seen, this, nullptr);
  }
  ~PaintCount() { g_signal_remove_emission_hook(signal, hook); }
  static gboolean seen(GSignalInvocationHint*, guint, const GValue* params, gpointer self) {
    auto* count = static_cast<PaintCount*>(self);
    if (g_value_get_object(&params[0]) == count->widget) ++count->paints;
    return TRUE;
  }
  GtkWidget* widget;
  guint signal = 0;
  gulong hook = 0;
  int paints = 0;
};

// Steps `ring` as a badge's ring pulses (it grows and fades), a step every
// 16 ms, for 300 ms of the loop.
void pulseFor300ms(runtime::MainLoop& loop, ui::View& ring) {
  int step = 0;
  auto pulsing = loop.scheduleTimer(16ms, true, [&] {
    const double t = (++step % 30) / 30.0;
    ring.setAlpha(1 - 0.7 * t);
    ring.setTransform(ui::AffineTransform::scale(1 + t, 1 + t));
  });
  loop.asyncAfter(300ms, [&] { loop.stop(); });
  loop.run();
}

// A ring that pulses and a dot that moves, each frame a small damage: the
// frames put it on the X window themselves, without GTK painting the
// drawing area, and leave there the pixels a whole frame of the views
// draws.
TEST_F(WindowHostTest, SmallFramesGoStraightToTheXWindowAndLeaveWhatAWholeFrameDraws) {
  std::shared_ptr<ui::View> ring = addRing(*window);
  auto mover = std::make_shared<ui::View>(ui::Rect{20, 120, 12, 12});
  mover->setBackgroundColor(ui::Color(0.1, 0.3, 0.9));
  window->addSubview(mover);
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0 && !(*host)->redrawPending(); }));
  PaintCount painted(gtk_bin_get_child(GTK_BIN((*host)->overlay())));
  const std::uint64_t framesBefore = (*host)->framesDrawn();
  pulseFor300ms(loop, *ring);
  // Then the dot moves, a step a frame, while the ring holds still.
  auto moving = loop.scheduleTimer(16ms, true, [&] { mover->setFrame(mover->frame().offsetBy(3, 1)); });
  loop.asyncAfter(300ms, [&] { loop.stop(); });
  loop.run();
  moving = {};
  ASSERT_TRUE(runUntil([&] { return !(*host)->redrawPending(); }));
  EXPECT_GT((*host)->framesDrawn() - framesBefore, 10u);
  EXPECT_EQ(painted.paints, 0) << "GTK painted the drawing area for a small damage";
  EXPECT_GT(mover->frame().minX(), 40);
  const std::vector<std::uint32_t> shown = xPixels(**host);
  ASSERT_EQ(shown.size(), 200u * 300u);
  // A whole frame, through GTK.
  const std::uint64_t wholeAt = (*host)->framesDrawn();
  (*host)->redraw();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > wholeAt && !(*host)->redrawPending(); }));
  EXPECT_GT(painted.paints, 0);
  const std::vector<std::uint32_t> whole = xPixels(**host);
  int differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != whole[i];
  EXPECT_EQ(differing, 0) << "pixels on the X window differ from a whole frame's";
}

// With no compositor pacing the frames, an animation's frames are drawn
// by the loop at the end of its turns, not by GDK's frame clock, and no
// more often than a display's frames, however often the views change.
TEST_F(WindowHostTest, WithNoCompositorAnAnimationIsDrawnByTheLoopAtMostADisplaysFrameApart) {
  std::shared_ptr<ui::View> ring = addRing(*window);
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0 && !(*host)->redrawPending(); }));
  ASSERT_FALSE((*host)->syncsFramesWithCompositor());
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET((*host)->gtkWindow()));
  ASSERT_NE(clock, nullptr);
  const gint64 clockFramesBefore = gdk_frame_clock_get_frame_counter(clock);
  std::uint64_t framesBefore = (*host)->framesDrawn();
  pulseFor300ms(loop, *ring);
  EXPECT_GT((*host)->framesDrawn() - framesBefore, 10u);
  EXPECT_LE(gdk_frame_clock_get_frame_counter(clock) - clockFramesBefore, 1) << "GDK's frame clock drew the frames";
  // A change every 2 ms: a frame at most every 14.7 ms, the last change
  // drawn too.
  framesBefore = (*host)->framesDrawn();
  int step = 0;
  const auto started = std::chrono::steady_clock::now();
  auto stepping = loop.scheduleTimer(2ms, true, [&] {
    const double t = (++step % 30) / 30.0;
    ring->setTransform(ui::AffineTransform::scale(1 + t, 1 + t));
  });
  loop.asyncAfter(300ms, [&] { loop.stop(); });
  loop.run();
  stepping = {};
  const auto span = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(runUntil([&] { return !(*host)->redrawPending(); }));
  const std::uint64_t frames = (*host)->framesDrawn() - framesBefore;
  EXPECT_GT(step, 100);
  EXPECT_GT(frames, 5u);
  EXPECT_LE(frames, static_cast<std::uint64_t>(span / 14ms) + 2) << step << " steps";
}

// A widget over the drawing area (a web page) over half of a pulsing
// ring: the frames go through GTK, which paints the area beside the
// widget, never over it.
TEST_F(WindowHostTest, AWidgetOverTheDrawingAreaIsNotDrawnOver) {
  std::shared_ptr<ui::View> ring = addRing(*window);
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  GtkWidget* page = gtk_drawing_area_new();
  g_signal_connect(page, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) {
                     cairo_set_source_rgb(cr, 0, 1, 0);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  gtk_widget_set_halign(page, GTK_ALIGN_START);
  gtk_widget_set_valign(page, GTK_ALIGN_START);
  gtk_widget_set_margin_start(page, 178);
  gtk_widget_set_size_request(page, 22, 50);
  gtk_overlay_add_overlay((*host)->overlay(), page);
  gtk_widget_show(page);
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0 && !(*host)->redrawPending(); }));
  PaintCount painted(gtk_bin_get_child(GTK_BIN((*host)->overlay())));
  const std::uint64_t framesBefore = (*host)->framesDrawn();
  pulseFor300ms(loop, *ring);
  ASSERT_TRUE(runUntil([&] { return !(*host)->redrawPending(); }));
  EXPECT_GT((*host)->framesDrawn() - framesBefore, 5u);
  EXPECT_GT(painted.paints, 0);
  const std::vector<std::uint32_t> shown = xPixels(**host);
  ASSERT_EQ(shown.size(), 200u * 300u);
  cairo_surface_t* kept = (*host)->lastFrame();
  cairo_surface_flush(kept);
  int drawnOver = 0;
  int notShown = 0;
  for (int y = 0; y < 50; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(kept) +
                                                             y * cairo_image_surface_get_stride(kept));
    for (int x = 150; x < 200; ++x) {
      if (x >= 178) {
        drawnOver += shown[y * 200 + x] != 0x00FF00u;
      } else {
        notShown += shown[y * 200 + x] != (row[x] & 0xFFFFFF);
      }
    }
  }
  EXPECT_EQ(drawnOver, 0) << "the frames drew over the widget";
  EXPECT_EQ(notShown, 0) << "beside the widget, the screen differs from the last frame";
}

// The test display runs no window manager: nothing would draw a frame
// GDK waited for, so GDK waits for none and asks the X server nothing at
// the end of each frame.
TEST_F(WindowHostTest, WithNoWindowManagerTakingPartFramesWaitForNoCompositor) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  EXPECT_FALSE((*host)->syncsFramesWithCompositor());
  // Frames still come on GDK's clock.
  const std::uint64_t before = (*host)->framesDrawn();
  label->setText("changed");
  EXPECT_TRUE(runUntil([&] { return (*host)->framesDrawn() > before; }));
}

// Hidden (as a minimised window is unmapped) the window tells the app it
// left the screen and draws nothing of what changes meanwhile; shown again
// it tells the app it is back and draws what changed.
TEST_F(WindowHostTest, HidingTheWindowTellsTheAppItLeftTheScreenAndShowingItThatItCameBack) {
  foundation::NotificationCenter center;
  std::vector<std::string> told;
  for (std::string_view name : {foundation::kApplicationWillResignActive, foundation::kApplicationDidEnterBackground,
                                foundation::kApplicationWillEnterForeground, foundation::kApplicationDidBecomeActive}) {
    center.addObserver(name, [&told, name] { told.emplace_back(name); });
  }
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get(), .lifecycle = &center});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0 && (*host)->isOnScreen(); }));
  EXPECT_TRUE(told.empty()) << "the first showing is no return";
  const std::string id = std::to_string((*host)->xWindow());

  xdotool("windowunmap --sync " + id);
  ASSERT_TRUE(runUntil([&] { return told.size() >= 2; }));
  EXPECT_FALSE((*host)->isOnScreen());
  const std::uint64_t frames = (*host)->framesDrawn();
  const std::uint64_t sketches = (*host)->sketchesMade();
  loop.post([&] { label->setText("changed while hidden"); });
  loop.asyncAfter(200ms, [&] { loop.stop(); });
  loop.run();
  EXPECT_EQ((*host)->framesDrawn(), frames);
  EXPECT_EQ((*host)->sketchesMade(), sketches);

  xdotool("windowmap --sync " + id);
  ASSERT_TRUE(runUntil([&] { return told.size() >= 4 && (*host)->framesDrawn() > frames; }));
  EXPECT_TRUE((*host)->isOnScreen());
  EXPECT_EQ(told, (std::vector<std::string>{std::string(foundation::kApplicationWillResignActive),
                                            std::string(foundation::kApplicationDidEnterBackground),
                                            std::string(foundation::kApplicationWillEnterForeground),
                                            std::string(foundation::kApplicationDidBecomeActive)}));
}

TEST_F(WindowHostTest, AClickIsATouchOfTheViewUnderThePointer) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  int taps = 0;
  button->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++taps; });
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  const std::string id = std::to_string((*host)->xWindow());
  // Outside the button first: nothing; then on it.
  std::thread hands([&] {
    xdotool("mousemove --sync --window " + id + " 100 250 click 1");
    xdotool("mousemove --sync --window " + id + " 100 70 click 1");
  });
  EXPECT_TRUE(runUntil([&] { return taps > 0; }));
  hands.join();
  EXPECT_EQ(taps, 1);
}

TEST_F(WindowHostTest, TheSystemsAlertAndMenuTakeTheClicksOnThem) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  std::vector<std::string> chosen;
  int taps = 0;
  button->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++taps; });
  window->system().showMenu(ui::Menu::make("", {ui::MenuAction::make("One", [&] { chosen.push_back("one"); }),
                                               ui::MenuAction::make("Two", [&] { chosen.push_back("two"); })}));
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  const auto rows = ui::shownMenuRows(*window);
  ASSERT_EQ(rows.size(), 2u);
  const std::string id = std::to_string((*host)->xWindow());
  auto clickAt = [&](ui::Point p) {
    xdotool("mousemove --sync --window " + id + " " + std::to_string(static_cast<int>(p.x)) + " " +
            std::to_string(static_cast<int>(p.y)) + " click 1");
  };
  // The second row chooses its action and closes the menu; the button under
  // the menu never hears of it.
  std::thread second([&] { clickAt({rows[1].frame.midX(), rows[1].frame.midY()}); });
  EXPECT_TRUE(runUntil([&] { return !chosen.empty(); }));
  second.join();
  EXPECT_EQ(chosen, std::vector<std::string>{"two"});
  EXPECT_FALSE(window->system().menuOpen);

  // An alert: a click beside its buttons does nothing, one on a button answers it.
  bool cancelled = false;
  window->system().alerts.push_back(
      {.title = "Sure?", .actions = {{"Cancel", ui::AlertActionStyle::cancel, [&] { cancelled = true; }},
                                     {"OK", ui::AlertActionStyle::defaultStyle, {}}}});
  const auto buttons = ui::shownAlertButtons(*window);
  ASSERT_EQ(buttons.size(), 2u);
  std::thread answer([&] {
    clickAt({100, 70});  // the button under the alert's dimming
    clickAt({buttons[0].frame.midX(), buttons[0].frame.midY()});
  });
  EXPECT_TRUE(runUntil([&] { return cancelled; }));
  answer.join();
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(ui::shownAlertButtons(*window).empty());
}

// Keys typed while the system shows an alert go to the alert's text
// fields, never to the field focused under it: to the first field, to the
// next after Tab, to the one clicked, replacing its text after select all;
// once the alert is answered they reach the views again.
TEST_F(WindowHostTest, KeysTypedUnderAnAlertGoToItsTextFields) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  auto under = std::make_shared<ui::TextField>(ui::Rect{20, 120, 160, 40});
  window->addSubview(under);
  ASSERT_TRUE(under->becomeFirstResponder());
  std::vector<std::string> heard;
  bool answered = false;
  ui::AlertRecord alert{.title = "Create a PIN",
                        .actions = {{"Cancel", ui::AlertActionStyle::cancel, {}},
                                    {"Next", ui::AlertActionStyle::defaultStyle, [&] { answered = true; }}},
                        .textFieldPlaceholders = {"Name", "PIN"},
                        .textFieldTexts = {"", ""},
                        .textFieldSecure = {false, true}};
  alert.textFieldChanged = {[&](const std::string& t) { heard.push_back("name " + t); },
                            [&](const std::string& t) { heard.push_back("pin " + t); }};
  window->system().alerts.push_back(std::move(alert));
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  const auto fields = ui::shownAlertFields(*window);
  ASSERT_EQ(fields.size(), 2u);
  const auto& texts = window->system().alerts[0].textFieldTexts;
  const std::string id = std::to_string((*host)->xWindow());

  std::thread typing([&] { xdotool("type --delay 20 ab"); });
  EXPECT_TRUE(runUntil([&] { return texts[0] == "ab"; })) << texts[0];
  typing.join();
  std::thread pin([&] { xdotool("key --delay 20 Tab 1 2 3 BackSpace"); });
  EXPECT_TRUE(runUntil([&] { return heard.size() == 6; }));
  pin.join();
  EXPECT_EQ(texts[1], "12");
  EXPECT_EQ(window->system().alerts[0].shownFieldText(1), "\u2022\u2022");
  std::thread back([&] {
    xdotool("mousemove --sync --window " + id + " " + std::to_string(static_cast<int>(fields[0].frame.midX())) + " " +
            std::to_string(static_cast<int>(fields[0].frame.midY())) + " click 1");
    xdotool("type --delay 20 c");
  });
  EXPECT_TRUE(runUntil([&] { return texts[0] == "abc"; })) << texts[0];
  back.join();
  EXPECT_EQ(under->text(), "") << "a key reached the field under the alert";
  EXPECT_EQ(window->system().alerts[0].editingField, 0u) << "the field clicked is the one typed into";
  // Select all: what is typed next replaces the whole name.
  std::thread replace([&] { xdotool("key --delay 20 ctrl+a type --delay 20 x"); });
  EXPECT_TRUE(runUntil([&] { return texts[0] == "x"; })) << texts[0];
  replace.join();

  const auto buttons = ui::shownAlertButtons(*window);
  ASSERT_EQ(buttons.size(), 2u);
  std::thread answer([&] {
    xdotool("mousemove --sync --window " + id + " " + std::to_string(static_cast<int>(buttons[1].frame.midX())) + " " +
            std::to_string(static_cast<int>(buttons[1].frame.midY())) + " click 1");
  });
  EXPECT_TRUE(runUntil([&] { return answered; }));
  answer.join();
  std::thread after([&] { xdotool("type --delay 20 z"); });
  EXPECT_TRUE(runUntil([&] { return under->text() == "z"; })) << under->text();
  after.join();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"name a", "name ab", "pin 1", "pin 12", "pin 123", "pin 12", "name abc", "name x"}));
}

// Escape closes what a click beside it closes, the topmost first: the
// system's menu, then a popover. A sheet and an alert stay for their own
// answers; the keys after Escape still reach their fields.
TEST_F(WindowHostTest, EscapeClosesTheMenuAndThePopoverButNeitherASheetNorAnAlert) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  auto root = std::make_shared<ui::ViewController>();
  window->setRootViewController(root);
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  auto keys = [&](const std::string& args, std::function<bool()> done) {
    std::thread pressing([&] { xdotool("key --delay 20 " + args); });
    const bool met = runUntil(std::move(done));
    pressing.join();
    return met;
  };

  auto popover = std::make_shared<ui::ViewController>();
  popover->modalPresentationStyle = ui::ModalPresentationStyle::popover;
  popover->popoverPresentationController().sourceView = button.get();
  popover->popoverPresentationController().sourceRect = button->bounds();
  popover->popoverPresentationController().preventAdaptation = true;
  root->present(popover, false);
  bool menuEnded = false;
  window->system().showMenu(ui::Menu::make("", {ui::MenuAction::make("One", {})}), [&] { menuEnded = true; });
  EXPECT_TRUE(keys("Escape", [&] { return menuEnded; })) << "Escape left the menu open";
  EXPECT_FALSE(window->system().menuOpen);
  EXPECT_EQ(root->presentedViewController(), popover.get()) << "one Escape closed the popover under the menu too";
  EXPECT_TRUE(keys("Escape", [&] { return root->presentedViewController() == nullptr; })) << "the popover stayed";

  auto sheet = std::make_shared<ui::ViewController>();
  auto field = std::make_shared<ui::TextField>(ui::Rect{20, 20, 160, 40});
  sheet->view()->addSubview(field);
  root->present(sheet, false);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(keys("Escape z", [&] { return field->text() == "z"; })) << field->text();
  EXPECT_EQ(root->presentedViewController(), sheet.get()) << "Escape closed a sheet";

  window->system().alerts.push_back({.title = "Name it",
                                     .actions = {{"Cancel", ui::AlertActionStyle::cancel, {}}},
                                     .textFieldPlaceholders = {"Name"},
                                     .textFieldTexts = {""}});
  const auto& alert = window->system().alerts.back();
  EXPECT_TRUE(keys("Escape q", [&] { return alert.textFieldTexts[0] == "q"; })) << alert.textFieldTexts[0];
  EXPECT_FALSE(alert.dismissed) << "Escape answered the alert";
}

// Return answers an alert with its one action of the default style, which
// hears what was typed before it; where two actions could be meant, or only
// Cancel and a destructive one are offered, it chooses nothing.
TEST_F(WindowHostTest, ReturnUnderAnAlertChoosesItsOneDefaultAction) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  using Style = ui::AlertActionStyle;
  struct Case {
    std::vector<std::pair<std::string, Style>> actions;
    std::string chosen;
  };
  const std::vector<Case> cases = {{{{"Cancel", Style::cancel}, {"Ok", Style::defaultStyle}}, "Ok"},
                                   {{{"Don't Allow", Style::defaultStyle}, {"Allow", Style::defaultStyle}}, ""},
                                   {{{"Cancel", Style::cancel}, {"Delete", Style::destructive}}, ""}};
  for (const Case& c : cases) {
    std::string chosen;
    std::string heard;
    ui::AlertRecord record{.title = "Rename", .textFieldPlaceholders = {"Name"}, .textFieldTexts = {""}};
    for (const auto& [title, style] : c.actions) {
      const std::string named = title;
      record.actions.push_back({title, style, [&chosen, &heard, &record = window->system().alerts, named] {
                                  chosen = named;
                                  heard = record.back().textFieldTexts[0];
                                }});
    }
    window->system().alerts.push_back(std::move(record));
    const auto& alert = window->system().alerts.back();
    // After an answering Return no key follows: it would reach the next case.
    std::thread pressing([&] { xdotool(c.chosen.empty() ? "key --delay 20 a Return b" : "key --delay 20 a Return"); });
    const bool typed = runUntil([&] { return !c.chosen.empty() ? !chosen.empty() : alert.textFieldTexts[0] == "ab"; });
    pressing.join();
    EXPECT_TRUE(typed) << c.actions[1].first << ": " << alert.textFieldTexts[0];
    EXPECT_EQ(chosen, c.chosen) << c.actions[1].first;
    if (!c.chosen.empty()) {
      EXPECT_EQ(heard, "a") << "the action did not hear the text typed before Return";
    } else {
      EXPECT_FALSE(alert.dismissed) << c.actions[1].first;
      window->system().chooseAlertAction(window->system().alerts.size() - 1, c.actions[0].first);
    }
  }
}

TEST_F(WindowHostTest, ResizingTheWindowIsToldInPoints) {
  GlibLoopPump pump(loop);
  std::optional<ui::Size> told;
  auto host = WindowHost::open(loop, pump, stack,
                               {.size = {200, 300}, .fonts = fonts->get(), .resized = [&](ui::Size s) { told = s; }});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  std::thread hands([&] { xdotool("windowsize " + std::to_string((*host)->xWindow()) + " 320 480"); });
  EXPECT_TRUE(runUntil([&] { return told == ui::Size{320, 480}; }));
  hands.join();
}


TEST_F(WindowHostTest, AControlWheelAndATouchpadPinchPinchTheViewUnderThePointer) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  auto zoomable = ui::View::make({20, 110, 160, 80});
  window->addSubview(zoomable);
  auto pinch = std::make_shared<ui::PinchGestureRecognizer>();
  std::vector<ui::GestureState> states;
  double scale = 0;
  pinch->addAction([&](ui::GestureRecognizer& g) {
    states.push_back(g.state());
    scale = static_cast<ui::PinchGestureRecognizer&>(g).scale();
  });
  zoomable->addGestureRecognizer(pinch);
  int taps = 0;
  button->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++taps; });
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  auto ended = [&] { return !states.empty() && states.back() == ui::GestureState::ended; };

  // Three notches towards the person with Control held: one pinch, spread
  // by a tenth a notch.
  const std::string id = std::to_string((*host)->xWindow());
  std::thread hands([&] {
    xdotool("mousemove --sync --window " + id + " 100 150 keydown ctrl click --repeat 3 --delay 30 4 keyup ctrl");
  });
  EXPECT_TRUE(runUntil(ended));
  hands.join();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), ui::GestureState::began);
  EXPECT_EQ(std::count(states.begin(), states.end(), ui::GestureState::ended), 1);
  EXPECT_NEAR(scale, 1.1 * 1.1 * 1.1, 0.01);

  // A touchpad's pinch closing to half. XTest makes no touchpad gestures:
  // GDK's own event, as the X server's would arrive.
  states.clear();
  GdkWindow* area = gtk_widget_get_window(gtk_bin_get_child(GTK_BIN((*host)->overlay())));
  auto pinchEvent = [&](GdkTouchpadGesturePhase phase, double s) {
    GdkEvent* e = gdk_event_new(GDK_TOUCHPAD_PINCH);
    e->touchpad_pinch.window = GDK_WINDOW(g_object_ref(area));
    e->touchpad_pinch.phase = static_cast<gint8>(phase);
    e->touchpad_pinch.n_fingers = 2;
    e->touchpad_pinch.x = 100;
    e->touchpad_pinch.y = 150;
    e->touchpad_pinch.scale = s;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(area))));
    gdk_event_put(e);
    gdk_event_free(e);
  };
  pinchEvent(GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, 1);
  pinchEvent(GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 0.8);
  pinchEvent(GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 0.5);
  pinchEvent(GDK_TOUCHPAD_GESTURE_PHASE_END, 0.5);
  EXPECT_TRUE(runUntil(ended));
  EXPECT_NEAR(scale, 0.5, 0.01);

  // Over the button, which does not pinch: nothing, not even a press of
  // it (the click after the notches is its one tap).
  states.clear();
  std::thread beside([&] {
    xdotool("mousemove --sync --window " + id + " 100 70 keydown ctrl click --repeat 2 --delay 30 5 keyup ctrl");
    xdotool("click 1");
  });
  EXPECT_TRUE(runUntil([&] { return taps > 0; }));
  beside.join();
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(states.empty());
}

// The wheel drags the content under the pointer as a finger would (a
// wheel of dates turns under it), but a gesture that picks rather than
// scrolls (a chart's scrubbing) leaves the wheel to the scroll view holding
// it.
TEST_F(WindowHostTest, AGestureThatDoesNotFollowTheWheelLeavesItToTheScrollViewAroundIt) {
  GlibLoopPump pump(loop);
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 200, 300});
  scroll->setContentSize({200, 3000});
  window->addSubview(scroll);
  auto picking = ui::View::make({20, 100, 160, 100});
  scroll->addSubview(picking);
  // A finger's drag of no distance would begin at once and hold the touch.
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  pan->hysteresis = 0;
  pan->followsWheel = false;
  int panned = 0;
  pan->addAction([&](ui::GestureRecognizer&) { ++panned; });
  picking->addGestureRecognizer(pan);
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  const std::string id = std::to_string((*host)->xWindow());
  std::thread hands([&] { xdotool("mousemove --sync --window " + id + " 100 150 click --repeat 2 --delay 30 5"); });
  // Until the wheel's finger has lifted and the content is at rest.
  EXPECT_TRUE(runUntil(
      [&] { return scroll->contentOffset().y > 40 && !scroll->isTracking() && !scroll->isDecelerating(); }));
  hands.join();
  EXPECT_EQ(panned, 0) << "the wheel scrolled past the gesture";
}

TEST_F(WindowHostTest, AWindowAddedLaterTakesClicksAndKeysAndIsToldToTheOwner) {
  GlibLoopPump pump(loop);
  std::vector<ui::Window*> added;
  std::vector<ui::Window*> removed;
  auto host = WindowHost::open(loop, pump, stack,
                               {.size = {200, 300},
                                .fonts = fonts->get(),
                                .windowAdded = [&](const std::shared_ptr<ui::Window>& w) { added.push_back(w.get()); },
                                .windowRemoved = [&](ui::Window& w) { removed.push_back(&w); }});
  ASSERT_TRUE(host) << host.error().describe();
  (*host)->show();
  ASSERT_TRUE(runUntil([&] { return (*host)->framesDrawn() > 0; }));
  EXPECT_EQ(added, std::vector<ui::Window*>{window.get()});

  // A panel the app shows in front, with a button and a field of its own.
  auto panel = ui::Window::make({200, 300}, {}, timeline);
  panel->setTextMeasurer(fonts->get());
  auto panelButton = std::make_shared<ui::Button>(ui::Rect{20, 120, 160, 40});
  panelButton->setTitle("Panel");
  panel->addSubview(panelButton);
  auto field = std::make_shared<ui::TextField>(ui::Rect{20, 180, 160, 40});
  panel->addSubview(field);
  int taps = 0;
  panelButton->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { ++taps; });
  loop.post([&] { stack.add(panel, 10); });
  ASSERT_TRUE(runUntil([&] { return added.size() == 2; }));
  EXPECT_EQ(added[1], panel.get());

  const std::string id = std::to_string((*host)->xWindow());
  std::thread hands([&] {
    xdotool("mousemove --sync --window " + id + " 100 140 click 1");
    xdotool("mousemove --sync --window " + id + " 100 200 click 1");
  });
  EXPECT_TRUE(runUntil([&] { return taps == 1 && panel->firstResponder() == field.get(); }));
  hands.join();
  std::thread typing([&] { xdotool("type --delay 20 ok"); });
  EXPECT_TRUE(runUntil([&] { return field->text() == "ok"; })) << field->text();
  typing.join();

  // Gone from the stack: told while it still lives, once.
  loop.post([&] { stack.remove(panel.get()); });
  EXPECT_TRUE(runUntil([&] { return !removed.empty(); }));
  EXPECT_EQ(removed, std::vector<ui::Window*>{panel.get()});
  EXPECT_EQ(added.size(), 2u);
}

}  // namespace
}  // namespace zorb::window

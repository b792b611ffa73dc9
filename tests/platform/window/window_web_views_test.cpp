/*
 * Shows web pages in a GTK window on a virtual X display and checks, from pixels read back and
 * wheel input sent in, that a page keeps to its view's place, visibility, corners and drawing
 * order. The fixture builds the view tree on one main loop. Each test then sets the engine
 * factory, opens a host, attaches the pages to it and has them placed before each paint, and only
 * then makes a WebView and loads it. Loading, painting and input go on while runUntil turns the
 * loop, so the tests poll for a result instead of expecting it at once.
 */
#include "platform/window/window_web_views.h"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/web_view.h"
#include "platform/window/glib_loop_pump.h"
#include "platform/window/window_host.h"
#include "tests/platform/runtime/run_until.h"
#include "tests/platform/window/shared_display.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::window {
namespace {

using namespace std::chrono_literals;

// Counts rather than flags, so a test waits for count > 0 and does not care whether more
// navigations finish later.
struct Finished : ui::WebNavigationDelegate {
  int count = 0;
  void didFinishNavigation(ui::WebView&) override { ++count; }
};

// A 200 x 300 window scrolling a page of 160 x 100 points at (20, 40).
struct WindowWebViewsTest : ::testing::Test {
  // A failed ASSERT returns from here at once, leaving the views unbuilt. The last argument of
  // setenv replaces a DISPLAY already in the environment, so the windows opened later go to the
  // shared display.
  void SetUp() override {
    ASSERT_FALSE(testing::sharedDisplay().empty()) << "no virtual display";
    setenv("DISPLAY", testing::sharedDisplay().c_str(), 1);
    window = ui::Window::make({200, 300}, {}, timeline);
    window->setTextMeasurer(fonts->get());
    scroll = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 200, 300});
    // 1000 points of content in a 300 point view leave 700 to scroll, far more than the tests use.
    scroll->setContentSize({200, 1000});
    window->addSubview(scroll);
    // With the offset at 0 the holder covers x 20 to 180 and y 40 to 140 of the window. The pixel
    // positions in the tests are worked out from this.
    holder = ui::View::make({20, 40, 160, 100});
    scroll->addSubview(holder);
    stack.add(window);
  }
  // The factory is set on the class, not on one web view, so it would outlast the test whose pages
  // it came from.
  void TearDown() override { ui::WebView::setEngineFactory(nullptr); }

  bool runUntil(const std::function<bool()>& done) { return runtime::testing::runUntil(loop, done, 30s); }

  // The colour the X server shows at (x, y) of the window.
  std::uint32_t pixel(WindowHost& host, int x, int y) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(GTK_WIDGET(host.gtkWindow())), x, y, 1, 1);
    // A failed grab reads as black, so a wait for kMagenta simply polls again.
    if (!shot) return 0;
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    // Packed as 0xRRGGBB: red 255, green 0, blue 200 gives 0xff00c8.
    const std::uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
    g_object_unref(shot);
    return rgb;
  }

  // How many pixels of the window's `x`, `y`, `w` x `h` the X server shows
  // dark (the letters of a black label).
  int darkPixels(WindowHost& host, int x, int y, int w, int h) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(GTK_WIDGET(host.gtkWindow())), x, y, w, h);
    if (!shot) return 0;
    // Rows may be padded, so a row starts at row * stride, not at row * w * channels.
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    int dark = 0;
    for (int row = 0; row < h; ++row) {
      for (int column = 0; column < w; ++column) {
        const guchar* p = pixels + row * stride + column * channels;
        // The comparison adds 0 or 1. All three channels must be under 90, so the magenta page,
        // with red at 255, adds nothing.
        dark += p[0] < 90 && p[1] < 90 && p[2] < 90;
      }
    }
    g_object_unref(shot);
    return dark;
  }

  // Blocks until the command ends. The tests call it from a second thread, because the window's
  // loop has to keep running to take the input.
  void xdotool(const std::string& args) {
    const std::string command = "DISPLAY=" + testing::sharedDisplay() + " xdotool " + args;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Order matters: the timeline is built on the loop, and the window holds a raw pointer to the
  // measurer in `fonts`. Members are destroyed in reverse, so the window's reference goes before
  // these.
  runtime::MainLoop loop;
  ui::MainLoopTimeline timeline{loop};
  Result<std::unique_ptr<ui::FreeTypeTextMeasurer>> fonts = ui::FreeTypeTextMeasurer::create();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ScrollView> scroll;
  std::shared_ptr<ui::View> holder;
  ui::WindowStack stack;
};

// The pages' CSS background, rgb(255,0,200); the two must change together.
constexpr std::uint32_t kMagenta = 0xff00c8;

TEST_F(WindowWebViewsTest, APageShowsAtItsViewsFrameFollowsItAndTheWheelScrollsItsScrollView) {
  GlibLoopPump pump(loop);
  auto pages = WindowWebViews::create(loop);
  ASSERT_TRUE(pages) << pages.error().describe();
  // Set before the WebView below is made, which is expected to have its engine straight away.
  ui::WebView::setEngineFactory((*pages)->engineFactory());
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*pages)->attachTo(**host);
  (*host)->setBeforePaint([&] { (*pages)->place(stack); });
  (*host)->show();

  ui::WebView web;
  ASSERT_TRUE(web.hasEngine());
  web.setHostView(holder.get());
  Finished finished;
  web.navigationDelegate = &finished;
  devbackend::DevWebServer server;
  server.route("/page", [](const auto&) {
    return devbackend::DevWebServer::Response{200, "text/html",
                                              "<html><body style='margin:0;background:rgb(255,0,200)'></body></html>"};
  });
  ASSERT_TRUE(server.start());
  web.load({server.baseURL() + "/page"});
  // A finished navigation does not mean the page is on the screen yet, hence the separate wait for
  // its colour.
  ASSERT_TRUE(runUntil([&] { return finished.count > 0; }));
  // Inside the view's frame the page; beside it the window's own drawing.
  EXPECT_TRUE(runUntil([&] { return pixel(**host, 100, 90) == kMagenta; })) << std::hex << pixel(**host, 100, 90);
  // x 10 is left of the holder's edge at 20, and y 150 is below its bottom at 140.
  EXPECT_NE(pixel(**host, 10, 90), kMagenta);
  EXPECT_NE(pixel(**host, 100, 150), kMagenta);

  // Scrolled by 30 points: the page goes with its view.
  loop.post([&] { scroll->setContentOffset({0, 30}); });
  // At offset 30 the holder covers y 10 to 110: 125 has left the page and 15 has come into it.
  // Testing both tells a moved page from a stretched one.
  EXPECT_TRUE(runUntil([&] { return pixel(**host, 100, 125) != kMagenta && pixel(**host, 100, 15) == kMagenta; }));

  // Hidden with its view, and back.
  loop.post([&] { holder->setHidden(true); });
  EXPECT_TRUE(runUntil([&] { return pixel(**host, 100, 60) != kMagenta; }));
  loop.post([&] { holder->setHidden(false); });
  EXPECT_TRUE(runUntil([&] { return pixel(**host, 100, 60) == kMagenta; }));

  // The wheel over the page scrolls the scroll view it lies in.
  const std::string id = std::to_string((*host)->xWindow());
  // Button 5 is a wheel step down in X. The pointer is put at (100, 60), inside the page's present
  // y 10 to 110.
  std::thread hands([&] { xdotool("mousemove --sync --window " + id + " 100 60 click --repeat 3 --delay 30 5"); });
  // The offset starts at 30 here, so the wheel has to add more than 30.
  EXPECT_TRUE(runUntil([&] { return scroll->contentOffset().y > 60; })) << scroll->contentOffset().y;
  hands.join();
  // So does a touchpad's smooth scroll (XTest has none: GDK's own events,
  // as the X server's would arrive, on the page's window).
  const double before = scroll->contentOffset().y;
  // The page covers y 60 only while the offset is below 80 (140 - 80 = 60), so this also checks
  // that the wheel has not carried it away.
  ASSERT_TRUE(runUntil([&] { return pixel(**host, 100, 60) == kMagenta; }));
  GdkWindow* pageWindow = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER((*host)->overlay()));
  for (GList* c = children; c; c = c->next) {
    // Compared by type name, which needs no WebKit header. The window found is borrowed from the
    // widget; only the list itself is freed.
    if (std::string(G_OBJECT_TYPE_NAME(c->data)) == "WebKitWebView") pageWindow = gtk_widget_get_window(GTK_WIDGET(c->data));
  }
  g_list_free(children);
  ASSERT_TRUE(pageWindow);
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(pageWindow, &originX, &originY);
  for (int i = 0; i < 4; ++i) {
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    // gdk_event_free drops a reference to the event's window, so the event must own one.
    e->scroll.window = GDK_WINDOW(g_object_ref(pageWindow));
    e->scroll.direction = GDK_SCROLL_SMOOTH;
    // Four events of 0.5 make two wheel steps in all, which must move the view by more than 40
    // points.
    e->scroll.delta_y = 0.5;
    e->scroll.x = 80;
    e->scroll.y = 10;
    e->scroll.x_root = originX + 80;
    e->scroll.y_root = originY + 10;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(pageWindow))));
    // gdk_event_put queues a copy, so this event is still ours to free.
    gdk_event_put(e);
    gdk_event_free(e);
  }
  EXPECT_TRUE(runUntil([&] { return scroll->contentOffset().y > before + 40; })) << scroll->contentOffset().y;
  // Ends the pages while the host is still there. Left to the end of the scope, the host would go
  // first, as it is declared later.
  pages->reset();
}

TEST_F(WindowWebViewsTest, APageOutsideAnyScrollViewTakesTheWheelItself) {
  GlibLoopPump pump(loop);
  auto pages = WindowWebViews::create(loop);
  ASSERT_TRUE(pages) << pages.error().describe();
  ui::WebView::setEngineFactory((*pages)->engineFactory());
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*pages)->attachTo(**host);
  (*host)->setBeforePaint([&] { (*pages)->place(stack); });
  (*host)->show();
  // The browser's page: straight in the window, taller than its view.
  auto browser = ui::View::make({0, 0, 200, 300});
  // Added after the scroll view and as large as the window, so it lies over it. The 3000px body
  // gives the page its own room to scroll.
  window->addSubview(browser);
  ui::WebView web;
  web.setHostView(browser.get());
  Finished finished;
  web.navigationDelegate = &finished;
  web.loadHTMLString("<html><body style='margin:0;height:3000px;background:rgb(255,0,200)'></body></html>");
  ASSERT_TRUE(runUntil([&] { return finished.count > 0; }));
  ASSERT_TRUE(runUntil([&] { return pixel(**host, 100, 150) == kMagenta; }));
  const std::string id = std::to_string((*host)->xWindow());
  std::thread hands([&] { xdotool("mousemove --sync --window " + id + " 100 150 click --repeat 3 --delay 30 5"); });
  double scrolled = 0;
  bool asked = false;
  // The script's answer comes through a callback, so `asked` keeps one question open at a time.
  // Each answer clears it, and the next poll asks again until scrollY is above 0.
  EXPECT_TRUE(runUntil([&] {
    if (!asked) {
      asked = true;
      web.evaluateJavaScript("window.scrollY", [&](std::optional<ui::WebView::ScriptValue> v) {
        if (v && std::holds_alternative<double>(*v)) scrolled = std::get<double>(*v);
        asked = false;
      });
    }
    return scrolled > 0;
  }));
  hands.join();
  // The scroll view underneath must not have taken any of the wheel.
  EXPECT_EQ(scroll->contentOffset().y, 0);
  pages->reset();
}


TEST_F(WindowWebViewsTest, ARoundedPageIsClippedAtItsCornersAndALabelOverItShows) {
  GlibLoopPump pump(loop);
  auto pages = WindowWebViews::create(loop);
  ASSERT_TRUE(pages) << pages.error().describe();
  ui::WebView::setEngineFactory((*pages)->engineFactory());
  auto host = WindowHost::open(loop, pump, stack, {.size = {200, 300}, .fonts = fonts->get()});
  ASSERT_TRUE(host) << host.error().describe();
  (*pages)->attachTo(**host);
  (*host)->setBeforePaint([&] { (*pages)->place(stack); });
  (*host)->show();
  holder->layer().cornerRadius = 24;
  // Later in the scroll view than the page's view: drawn over the page.
  auto label = std::make_shared<ui::Label>(ui::Rect{30, 60, 140, 40});
  label->setFont(ui::Font::boldSystemFont(28));
  label->textColor = ui::Color::black();
  label->setText("HHHH");
  scroll->addSubview(label);

  ui::WebView web;
  web.setHostView(holder.get());
  Finished finished;
  web.navigationDelegate = &finished;
  web.loadHTMLString("<html><body style='margin:0;background:rgb(255,0,200)'></body></html>");
  ASSERT_TRUE(runUntil([&] { return finished.count > 0; }));
  // y 125 is below the label, which ends at 100, so only the page can colour this pixel.
  ASSERT_TRUE(runUntil([&] { return pixel(**host, 100, 125) == kMagenta; })) << std::hex << pixel(**host, 100, 125);
  // The corners are the window's drawing; the edges between them the page.
  EXPECT_NE(pixel(**host, 21, 41), kMagenta);
  // With radius 24 this corner's arc is centred at (156, 64). The pixel is about 32 away from it,
  // so it is outside the arc though inside the frame.
  EXPECT_NE(pixel(**host, 178, 41), kMagenta);
  // Halfway along the top edge, clear of both arcs, so the clip must not take off the whole row.
  EXPECT_EQ(pixel(**host, 100, 41), kMagenta);
  EXPECT_EQ(pixel(**host, 21, 90), kMagenta);
  // The label's letters show over the page.
  EXPECT_GT(darkPixels(**host, 30, 60, 140, 40), 50);
  pages->reset();
}

}  // namespace
}  // namespace zorb::window

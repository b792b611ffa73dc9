#include "platform/window/window_web_views.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runtime/check.h"
#include "platform/webkit/webkit_page.h"
#include "platform/window/web_view_placement.h"
#include "platform/window/window_host.h"

namespace zorb::window {

struct WindowWebViews::Stage final : webkit::WebKitPageStage {
  struct Entry {
    std::weak_ptr<webkit::WebKitPage> page;
    GtkWidget* widget = nullptr;
    GtkAllocation allocation{0, 0, 1, 1};
    bool shown = false;
    bool inScrollView = false;
    double alpha = 1;
    cairo_region_t* shape = nullptr;  // what shows, in the widget's coordinates
    cairo_region_t* holes = nullptr;  // the rest of its allocation
    Stage* stage = nullptr;
  };

  GtkOverlay* overlay = nullptr;  // null until attached and once closed
  WindowHost* host = nullptr;
  bool closed = false;
  std::shared_ptr<webkit::PageThreads> threads = std::make_shared<webkit::PageThreads>();
  bool sandboxed = false;
  gulong positionHandler = 0;
  std::vector<std::unique_ptr<Entry>> entries;

  // Every page holds the stage: it goes after the last of them.
  ~Stage() override {
    if (threads->webContext) g_object_unref(threads->webContext);
  }

  Entry* entryOf(GtkWidget* widget) {
    for (auto& e : entries) {
      if (e->widget == widget) return e.get();
    }
    return nullptr;
  }

  void attach(webkit::WebKitPage& page) override {
    if (closed) return;  // the page stays out of sight
    auto entry = std::make_unique<Entry>();
    entry->page = page.weak_from_this();
    entry->widget = GTK_WIDGET(page.view);
    entry->stage = this;
    // Drawn by cairo into the window's frame, so that the page's clip (its
    // rounded corners, the views over it) holds: GL's blit would ignore it.
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(page.view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(entry->widget, "scroll-event", G_CALLBACK(onScroll), entry.get());
    g_signal_connect_after(entry->widget, "draw", G_CALLBACK(onDrawn), entry.get());
    if (overlay) add(*entry);
    entries.push_back(std::move(entry));
  }

  void add(Entry& e) {
    gtk_overlay_add_overlay(overlay, e.widget);
    gtk_widget_hide(e.widget);  // until placed
  }

  void attachTo(WindowHost& into) {
    if (closed || overlay) return;
    host = &into;
    overlay = GTK_OVERLAY(g_object_ref(into.overlay()));
    positionHandler = g_signal_connect(overlay, "get-child-position", G_CALLBACK(onChildPosition), this);
    for (auto& e : entries) add(*e);
  }

  void detach(webkit::WebKitPage& page) override {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e->widget == GTK_WIDGET(page.view); });
    if (it == entries.end()) return;
    g_signal_handlers_disconnect_by_data((*it)->widget, it->get());
    if ((*it)->shape) cairo_region_destroy((*it)->shape);
    if ((*it)->holes) cairo_region_destroy((*it)->holes);
    entries.erase(it);
  }

  // The page's size follows its view's frame, not the size asked.
  void resize(webkit::WebKitPage&, int, int) override {}

  void place(const ui::WindowStack& windows) {
    if (!overlay) return;
    for (auto& e : entries) {
      auto page = e->page.lock();
      if (!page || !page->view) continue;
      placeEntry(*e, placeWebView(page->hostView, windows));
    }
  }

  void placeEntry(Entry& e, const WebViewPlacement& placement) {
    e.inScrollView = placement.inScrollView;
    if (!placement.shown) {
      if (e.shown) gtk_widget_hide(e.widget);
      e.shown = false;
      return;
    }
    // Whole points, the edges rounded as the renderer's pixels fall.
    const int x = static_cast<int>(std::lround(placement.frame.minX()));
    const int y = static_cast<int>(std::lround(placement.frame.minY()));
    const GtkAllocation allocation{x, y, std::max(1, static_cast<int>(std::lround(placement.frame.maxX())) - x),
                                   std::max(1, static_cast<int>(std::lround(placement.frame.maxY())) - y)};
    cairo_region_t* shape = regionOf(placement, x, y);
    const bool moved = allocation.x != e.allocation.x || allocation.y != e.allocation.y ||
                       allocation.width != e.allocation.width || allocation.height != e.allocation.height;
    if (moved) {
      e.allocation = allocation;
      gtk_widget_queue_resize(e.widget);
    }
    if (!e.shape || !cairo_region_equal(shape, e.shape)) {
      // The pointer over a hole goes to the window's views.
      gtk_widget_input_shape_combine_region(e.widget, shape);
      if (e.shape) cairo_region_destroy(e.shape);
      e.shape = cairo_region_reference(shape);
      const cairo_rectangle_int_t whole{0, 0, allocation.width, allocation.height};
      if (e.holes) cairo_region_destroy(e.holes);
      e.holes = cairo_region_create_rectangle(&whole);
      cairo_region_subtract(e.holes, shape);
      gtk_widget_queue_draw(e.widget);
    }
    cairo_region_destroy(shape);
    if (placement.alpha != e.alpha) {
      e.alpha = placement.alpha;
      gtk_widget_set_opacity(e.widget, std::min(1.0, placement.alpha));
    }
    if (!e.shown) gtk_widget_show(e.widget);
    e.shown = true;
  }

  // What shows of the page, in the page's own coordinates: the visible
  // part less the rounded corners and what is drawn over it.
  static cairo_region_t* regionOf(const WebViewPlacement& placement, int x, int y) {
    auto whole = [x, y](const ui::Rect& r) {
      const ui::Rect i = r.integral();
      return cairo_rectangle_int_t{static_cast<int>(i.minX()) - x, static_cast<int>(i.minY()) - y,
                                   static_cast<int>(i.width()), static_cast<int>(i.height())};
    };
    const cairo_rectangle_int_t visible = whole(placement.visible);
    cairo_region_t* region = cairo_region_create_rectangle(&visible);
    for (const auto* hidden : {&placement.cut, &placement.covered}) {
      if (hidden->empty()) continue;
      std::vector<cairo_rectangle_int_t> rects;
      rects.reserve(hidden->size());
      for (const ui::Rect& r : *hidden) rects.push_back(whole(r));
      cairo_region_t* gone = cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
      cairo_region_subtract(region, gone);
      cairo_region_destroy(gone);
    }
    return region;
  }

  static gboolean onChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
    Entry* e = static_cast<Stage*>(self)->entryOf(widget);
    if (!e) return FALSE;
    *allocation = e->allocation;
    return TRUE;
  }

  // The page draws only inside its shape (a child window's shape does not
  // clip what GTK paints into it): the clip holds for WebKit's own drawing,
  // which runs after this in the same emission.
  // Over what WebKit drew, the window's frame where the page does not
  // show: its rounded corners and the app's views over it. (A clip set
  // before WebKit draws does not hold: its GL blit ignores it.)
  static gboolean onDrawn(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* e = static_cast<Entry*>(data);
    cairo_surface_t* frame = e->stage->host ? e->stage->host->lastFrame() : nullptr;
    if (!e->holes || cairo_region_is_empty(e->holes) || !frame) return FALSE;
    cairo_save(cr);
    gdk_cairo_region(cr, e->holes);
    cairo_clip(cr);
    cairo_set_source_surface(cr, frame, -e->allocation.x, -e->allocation.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
  }

  // The wheel over a page inside a scroll view goes on to the window's
  // overlay, which scrolls the view under the pointer; elsewhere the page
  // scrolls.
  static gboolean onScroll(GtkWidget* widget, GdkEventScroll*, gpointer data) {
    if (!static_cast<Entry*>(data)->inScrollView) return FALSE;
    g_signal_stop_emission_by_name(widget, "scroll-event");
    return FALSE;
  }

  // Every page out of the window; their web views stay, without a page.
  void close() {
    if (closed) return;
    closed = true;
    std::vector<std::shared_ptr<webkit::WebKitPage>> open;
    for (auto& e : entries) {
      if (auto page = e->page.lock()) open.push_back(std::move(page));
    }
    for (auto& page : open) page->destroy();
    for (auto& e : entries) {
      if (e->shape) cairo_region_destroy(e->shape);
      if (e->holes) cairo_region_destroy(e->holes);
    }
    entries.clear();
    if (overlay) {
      g_signal_handler_disconnect(overlay, positionHandler);
      g_object_unref(overlay);
      overlay = nullptr;
    }
    host = nullptr;
  }
};

Result<std::unique_ptr<WindowWebViews>> WindowWebViews::create(runtime::MainLoop& loop) {
  loop.assertCurrent();
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) return Error("window", "cannot open the display (is DISPLAY set?)");
  auto stage = std::make_shared<Stage>();
  stage->threads->context = g_main_context_default();
  stage->threads->webContext = webkit::newPageWebContext(&stage->sandboxed);
  return std::unique_ptr<WindowWebViews>(new WindowWebViews(loop, std::move(stage)));
}

void WindowWebViews::attachTo(WindowHost& host) {
  loop_.assertCurrent();
  stage_->attachTo(host);
}

WindowWebViews::WindowWebViews(runtime::MainLoop& loop, std::shared_ptr<Stage> stage)
    : loop_(loop), stage_(std::move(stage)) {}

WindowWebViews::~WindowWebViews() {
  loop_.assertCurrent();
  stage_->close();
}

void WindowWebViews::close() {
  loop_.assertCurrent();
  stage_->close();
}

ui::WebViewEngineFactory WindowWebViews::engineFactory() {
  return [stage = stage_, loop = &loop_](std::weak_ptr<ui::WebViewEngineClient> client) -> std::unique_ptr<ui::WebViewEngine> {
    if (stage->closed) return nullptr;
    return std::make_unique<webkit::WebKitPageEngine>(stage->threads, stage, *loop, std::move(client));
  };
}

void WindowWebViews::place(const ui::WindowStack& windows) {
  loop_.assertCurrent();
  stage_->place(windows);
}

bool WindowWebViews::sandboxed() const { return stage_->sandboxed; }

}  // namespace zorb::window

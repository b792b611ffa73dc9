// WindowWebViews: the app's web pages inside the desktop window. Each web
// view made through `engineFactory()` gets a WebKitGTK page (the engine all
// pages of this build share, platform/webkit/webkit_page.h) whose widget
// is a child of the window, over its drawing area, at the frame of the view
// showing it (ui::WebView::setHostView): it follows that frame, its hidden
// state and opacity, and is clipped as the renderer clips the view (by the
// window, by scrolling ancestors, by the rounded corners of the view and of
// its clipping ancestors, and around what the app draws over it, to the
// pixel; web_view_placement.h): where the page does not show, the host's
// last frame is painted over what WebKit drew (the renderer's picture
// there: the view's snapshot of the page, the views in front of it), and
// the pointer goes through to the window's views. A page whose view leaves
// the window is hidden until it comes back.
//
// Input over a page goes to the page (clicks, keys, selection), except the
// wheel over a page inside a scroll view, which scrolls that view as it
// does elsewhere in the window (the page's parent, the window's overlay,
// hears it).
//
// The window's frames are drawn by the app's renderer, and pages by WebKit
// in their own widgets over it: a frame of the renderer alone (a PNG of
// the view tree) shows at a page's frame what the app's view draws there,
// the snapshot its owner takes after each navigation, not the live page.
//
// Lives on the window's thread, the main loop's, which serves GLib's
// default context (GlibLoopPump). Made before the window if need be (web
// views made meanwhile get pages that show once it is given one), gone
// before the window host: going, it closes every page (web views keep
// their engines, which then load nothing and answer scripts and snapshots
// with an error).
//
//   auto pages = WindowWebViews::create(loop);
//   ui::WebView::setEngineFactory((*pages)->engineFactory());
//   (*pages)->attachTo(*host);
//   host->setBeforePaint([&] { (*pages)->place(app.windows()); });
#pragma once

#include <memory>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/ui/views/web_view_engine.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::window {

class WindowHost;

class WindowWebViews {
 public:
  // Starts GTK on the display of $DISPLAY (as the window does); an error
  // when there is none.
  static Result<std::unique_ptr<WindowWebViews>> create(runtime::MainLoop& loop);
  ~WindowWebViews();
  WindowWebViews(const WindowWebViews&) = delete;
  WindowWebViews& operator=(const WindowWebViews&) = delete;

  ui::WebViewEngineFactory engineFactory();
  // Pages go into the host's overlay, over its frames; the host must
  // outlive this or `close` first. Once only.
  void attachTo(WindowHost& host);
  // Moves every page to where its view is now in `windows`, laid out.
  void place(const ui::WindowStack& windows);
  // Closes every page, as going does (for an owner that outlives the
  // window). A second call does nothing.
  void close();
  // Whether WebKit's web-process sandbox is on.
  bool sandboxed() const;

  struct Stage;

 private:
  WindowWebViews(runtime::MainLoop& loop, std::shared_ptr<Stage> stage);
  runtime::MainLoop& loop_;
  std::shared_ptr<Stage> stage_;
};

}  // namespace zorb::window

// WindowHost: a GTK 3 window on the desktop that shows the windows of one
// window scene (a ui::WindowStack) as the phone's screen shows them, and
// turns the desktop's input into the platform's:
//  - drawing: the shown windows, back to front, through the cairo renderer
//    at the display's scale factor (GDK's), on GTK's frame clock. After
//    each turn of the main loop (animations step on its timers) and after
//    input the windows are sketched (damage_tracker.h): a turn that changed
//    nothing on screen draws nothing (one that changed no view is not even
//    sketched), and a change draws again only the
//    pixels it damaged, over the frame kept from before. The windows are
//    sketched once a frame, however many turns ran: at the end of the turn
//    when the last frame is a display's frame old, else in a turn at that
//    time, without GDK's frame clock, while no compositor paces the frames
//    and GTK is to paint nothing (else in the update phase of GDK's next
//    frame). A frame that draws part of the window again (an animation's)
//    copies those pixels straight to the X window, without GTK's
//    painting, unless a widget of the host's shows over the drawing area;
//    an expose after it paints from the kept frame;
//  - the pointer: a press, drag and release of the first button are one
//    finger's touch (taps, double taps, long presses, pans, swipes and the
//    pager's drags all come from the gesture recognisers); moving without a
//    button is the pointer's hover;
//  - the wheel and the touchpad: a finger dragged over the view under the
//    pointer, so that its scroll view scrolls, decelerates and bounces as
//    under a finger;
//  - pinching: a touchpad's pinch, and the wheel with Control held (each
//    notch towards the person zooms in by a tenth), are two fingers
//    spreading or closing about the pointer, for the pinch recognisers of
//    the view under it and its ancestors (an image's zoom); over a view
//    none of which pinches, nothing. A run of Control-wheel notches is one
//    pinch, ended a quarter second after the last;
//  - the keyboard: a hardware keyboard. Keys go through the input method
//    (GtkIMContext, for composed characters) and then to the responder
//    chain of the window holding the first responder (key_press.h). As the
//    platform does while a hardware keyboard is attached, the on-screen
//    keyboard does not come up: a text input becoming first responder tells
//    the keyboard observers of a keyboard of no height at the bottom, so the
//    composer stays where it is, above the bottom safe area;
//  - the window's size: a resize is told to `resized` with the new size in
//    points, which changes the app's windows (a rotation, or a size-class
//    change across the tablet width);
//  - widgets of its own over the drawing area (web pages): children of
//    `overlay()`, placed in window points. A wheel event one of them lets
//    go on to the overlay scrolls (or, with Control, pinches) the view
//    under the pointer, as over the drawing area;
//  - every window of the stack, whenever the app adds it (a panel, an
//    extension's window): all of the above reach it as they reach the
//    first, and `windowAdded` lets the program wire its desktop pieces to
//    it;
//  - the window leaving the screen: unmapped (hidden) or minimised, it is
//    the app leaving the screen as a phone's home gesture makes it leave,
//    so the host posts the application's life-cycle notifications (will
//    resign active, did enter background) on `lifecycle`, and draws and
//    sketches nothing until it is shown again, when it posts will enter
//    foreground and did become active and draws everything again. The
//    first showing posts nothing: the app starts active.
//
// Lives on the main loop's thread, which must serve GLib's context (a
// GlibLoopPump). Borrows the stack and the pump, which must outlive it.
//
//   GlibLoopPump pump(loop);
//   auto host = WindowHost::open(loop, pump, app.windows(), {.size = {390, 844}, .fonts = fonts});
//   (*host)->show();
//   loop.run();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"
#include "platform/ui/views/window_stack.h"

extern "C" {
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkOverlay GtkOverlay;
typedef struct _cairo_surface cairo_surface_t;
}

namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::window {

class GlibLoopPump;

struct WindowHostOptions {
  std::string title = "Zorb";
  // The window's first size in points.
  ui::Size size{390, 844};
  // Faces for text (required to see any).
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
  // The person changed the window's size (points).
  std::function<void(ui::Size)> resized;
  // The person closed the window, or the program was told to end (SIGINT,
  // SIGTERM, while the host is open).
  std::function<void()> closed;
  // After each frame drawn.
  std::function<void()> drawn;
  // Each window of the stack, once, as the host first meets it: those in
  // the stack when shown, then any the app adds, before its first frame.
  // The host holds a window it has met until it is told `windowRemoved`,
  // so that what was wired to it can be taken off while it lives.
  std::function<void(const std::shared_ptr<ui::Window>&)> windowAdded;
  // A window told to `windowAdded` has left the stack (not told for the
  // windows still there when the host goes).
  std::function<void(ui::Window&)> windowRemoved;
  // Where the window leaving the screen and coming back is told, on the
  // main loop (the process's center, which the app follows, unless a test
  // gives its own).
  foundation::NotificationCenter* lifecycle = &foundation::NotificationCenter::defaultCenter();
};

class WindowHost {
 public:
  // Opens GTK on the display of $DISPLAY; an error when there is none.
  static Result<std::unique_ptr<WindowHost>> open(runtime::MainLoop& loop, GlibLoopPump& pump,
                                                  ui::WindowStack& windows, WindowHostOptions options);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void show();
  // Asks for a frame that draws everything again (coalesced to the
  // display's next one).
  void redraw();
  // Frames drawn so far (those that drew some pixels again; a frame that
  // only puts the kept one on the screen is none): once the app has come
  // to rest it stays the same while nothing changes (a test counts the
  // frames of a second of rest).
  std::uint64_t framesDrawn() const;
  // The sketch passes made so far (each walks the shown views to find what
  // changed): at most one a frame however many turns the loop runs between
  // two frames, and none while no turn runs or the turns change no view
  // (DamageTracker::findsNothing).
  std::uint64_t sketchesMade() const;
  // The views sketched so far, all passes together: a pass sketches the
  // views that changed and those they lie in (a subtree nothing in which
  // changed is taken from the pass before, and counts none).
  std::uint64_t viewsSketched() const;
  // The device pixels the last frame drew again, as one box; empty before
  // the first.
  ui::Rect lastDamage() const;
  // The box last put on the screen, in points: the one GTK asked the
  // drawing area to paint, or the damage a frame copied to the X window
  // itself. Of a frame that drew only damage, no more than the damage.
  ui::Rect lastPainted() const;
  // Whether a frame was asked for and not drawn yet.
  bool redrawPending() const;
  // Whether the window is on the screen: shown, mapped and not minimised.
  bool isOnScreen() const;
  // The X window's id, once shown.
  unsigned long xWindow() const;
  // Whether GDK ends each frame by waiting for the compositor to draw it:
  // only while the window manager takes part (under a display with none,
  // a frame asks the X server nothing, x11_window.h).
  bool syncsFramesWithCompositor() const;
  // GDK's scale factor of the display the window is on.
  int scaleFactor() const;
  // The GTK window, parent of the dialogs the desktop pieces show over it.
  GtkWindow* gtkWindow() const;
  // The window's content: the drawing area, and over it the overlay's
  // other children, each at the allocation its "get-child-position" gives.
  GtkOverlay* overlay() const;
  // The last frame drawn, in device pixels with the scale factor as its
  // device scale; null before the first. Held until the next frame (the
  // host's widgets over the drawing area paint parts of it over themselves).
  cairo_surface_t* lastFrame() const;
  // Calls `fn` in each frame after the app's windows are laid out and
  // before anything is painted (widgets over the drawing area follow the
  // views they stand for). One at a time; null removes it.
  void setBeforePaint(std::function<void()> fn);

  struct Impl;

 private:
  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::window

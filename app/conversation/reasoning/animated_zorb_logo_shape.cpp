/*
 * Draws a two-stroke mark and wipes it out and back by sliding a triangular mask over each stroke.
 * The outlines and triangles are computed afresh from the frame's size, and one boolean state
 * picks the aligned or displaced position of both masks. LogoLoop flips that state inside
 * animations and schedules its own next step on the window's timeline. The component starts a loop
 * when its task begins and stops it when the task ends.
 */
#include "app/conversation/reasoning/animated_zorb_logo_shape.h"

#include <memory>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

using namespace ui::nodes;

namespace zorb_logo {

namespace {

// A point of the 100 by 100 design box inside `frame`.
struct Box {
  // A reference, so a Box must not outlive the rectangle it was made from; here both live within
  // one call.
  const ui::Rect& frame;
  ui::Point operator()(double x, double y) const {
    // Scales each axis on its own, so a frame that is not square stretches the stroke. In a 22 by
    // 22 frame at the origin, (50, 100) becomes (11, 22).
    return {frame.minX() + x * frame.width() / 100, frame.minY() + y * frame.height() / 100};
  }
};

}  // namespace

ui::Path topLeft(const ui::Rect& frame) {
  Box p{frame};
  ui::Path path;
  path.moveTo(p(0, 98.43));
  path.addLineTo(p(11, 98.43));
  path.addCurveTo(p(73.19, 31), p(32, 74), p(55, 50));
  path.addLineTo(p(73.19, 20.26));
  path.addCurveTo(p(0, 87), p(50, 38), p(24, 62));
  path.closeSubpath();
  return path;
}

ui::Path topRight(const ui::Rect& frame) {
  Box p{frame};
  ui::Path path;
  path.moveTo(p(29.64, 81.51));
  path.addLineTo(p(40, 81.51));
  path.addCurveTo(p(100, 13), p(60, 58), p(80, 34));
  path.addLineTo(p(100, 2));
  path.addCurveTo(p(29.64, 71), p(76, 26), p(52, 48));
  path.closeSubpath();
  return path;
}

// Reaches one frame width above and to the right of the frame. For a 22 by 22 frame at the origin
// the corners are (0, -22), (0, 22) and (44, 22), so the long side passes exactly through the
// frame's top-trailing corner (22, 0) and the square is just covered.
ui::Path bottomLeftTriangle(const ui::Rect& r) {
  ui::Path path;
  path.moveTo({r.minX(), r.minY() - r.width()});
  path.addLineTo({r.minX(), r.maxY()});
  path.addLineTo({r.maxX() + r.width(), r.maxY()});
  path.addLineTo({r.minX(), r.minY() - r.width()});
  path.closeSubpath();
  return path;
}

// The other triangle turned by half a circle: for the same 22 by 22 frame its corners are (-22,
// 0), (22, 0) and (22, 44), with the long side through (0, 22).
ui::Path topRightTriangle(const ui::Rect& r) {
  ui::Path path;
  path.moveTo({r.minX() - r.width(), r.minY()});
  path.addLineTo({r.maxX(), r.minY()});
  path.addLineTo({r.maxX(), r.maxY() + r.width()});
  path.addLineTo({r.minX() - r.width(), r.minY()});
  path.closeSubpath();
  return path;
}

// Hidden, the triangle's top-trailing corner lies on the frame's
// bottom-leading corner.
ui::Point bottomLeftTriangleOffset(const ui::Size& size, bool show) {
  return show ? ui::Point{0, 0} : ui::Point{-size.width, size.height};
}

// Hidden, the triangle's bottom-leading corner lies on the frame's
// top-trailing corner.
ui::Point topRightTriangleOffset(const ui::Size& size, bool show) {
  return show ? ui::Point{0, 0} : ui::Point{size.width, -size.height};
}

}  // namespace zorb_logo

namespace {

using PathMaker = ui::Path (*)(const ui::Rect&);

// One stroke under its sliding mask, drawn in the current foreground colour.
ui::Node maskedStroke(PathMaker stroke, PathMaker triangle, ui::Point (*offset)(const ui::Size&, bool), bool show,
                      const char* maskID) {
  return GeometryReader([=](const ui::GeometryProxy& proxy) {
    const ui::Rect frame{0, 0, proxy.size.width, proxy.size.height};
    const ui::Point at = offset(proxy.size, show);
    // The clear base gives the mask the frame's size, and the black triangle over it decides what
    // shows. Only the offset depends on `show`, so animating that state slides the triangle
    // instead of reshaping it.
    ui::Node mask = ColorNode(ui::Color::clear())
                        .overlay(PathShape(std::make_shared<ui::Path>(triangle(frame)))
                                     .fill(ui::Color::black())
                                     .accessibilityIdentifier(maskID)
                                     .offset(at.x, at.y));
    return PathShape(std::make_shared<ui::Path>(stroke(frame)))
        .fill(ui::Color::system(ui::SystemColor::label))
        .mask(std::move(mask));
  });
}

// The wipe loop. Stopping it cancels the step it waits for, so a logo that
// went away leaves no timer behind.
struct LogoLoop : std::enable_shared_from_this<LogoLoop> {
  ui::State<bool> show;
  ui::Window* window = nullptr;
  bool cancelled = false;
  ui::TimerHandle next;

  // Sets the flag as well as cancelling the timer, so a step that still gets to run returns
  // without scheduling another.
  void stop() {
    cancelled = true;
    next.cancel();
  }

  // One round: hide now, show after 1.5 s, start again 1.2 s after that. The wipe takes 1.2 s,
  // which leaves the mark hidden for about 0.3 s. Without a window there is no timeline, so
  // nothing starts.
  void cycle() {
    if (cancelled || !window) return;
    ui::withAnimation(ui::Animation::easeIn(1.2), [&] { show.set(false); });
    // The timeline's closures hold the loop weakly, so a pending timer does not keep it alive.
    // shared_from_this also requires the loop to be owned by a shared_ptr before cycle runs.
    std::weak_ptr<LogoLoop> weak = shared_from_this();
    next = window->timeline().schedule(1.5, [weak] {
      auto self = weak.lock();
      if (!self || self->cancelled) return;
      ui::withAnimation(ui::Animation::spring(1.2, 1), [&] { self->show.set(true); });
      self->next = self->window->timeline().schedule(1.2, [weak] {
        if (auto again = weak.lock()) again->cycle();
      });
    });
  }
};

}  // namespace

ui::Node AnimatedZorbLogoShape(bool initiallyShown) {
  return Component([initiallyShown](ui::BuildContext& ctx) -> ui::Node {
    // The first cycle hides the mark at once, so starting with true opens with a visible wipe, and
    // starting with false opens with the 1.5 s wait.
    auto show = ctx.state<bool>(initiallyShown);
    auto loop = ctx.state<std::shared_ptr<LogoLoop>>(nullptr);
    ui::Window* window = ctx.window();
    return ZStack({maskedStroke(zorb_logo::topLeft, zorb_logo::bottomLeftTriangle,
                                zorb_logo::bottomLeftTriangleOffset, show.get(), "LogoFirstMask"),
                   maskedStroke(zorb_logo::topRight, zorb_logo::topRightTriangle, zorb_logo::topRightTriangleOffset,
                                show.get(), "LogoSecondMask")})
        .task(
            [show, loop, window] {
              // A task that starts again would otherwise leave two loops flipping the same state.
              if (loop.get()) loop.get()->stop();
              auto running = std::make_shared<LogoLoop>();
              running->show = show;
              running->window = window;
              // Stored before it runs, so the ending handler below can find and stop it.
              loop.set(running);
              running->cycle();
            },
            [loop] {
              if (loop.get()) loop.get()->stop();
            });
  });
}

}  // namespace zorb::conversation

// PhoneFrame: a phone-sized window (390 by 844 points) with the frame the
// desktop window keeps of it, at twice its points, and the damage tracker
// that draws that frame again where it changed. The benches here build a
// screen in `window`, draw it whole once, then step views in it and time
// the damaged frames that follow.
//
//   struct Screen : PhoneFrame {
//     Screen() { window->addSubview(...); drawWhole(); }
//   };
#pragma once

#include <memory>

#include "platform/runtime/main_loop.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/damage_tracker.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

// The fonts the benches measure and draw text with, made once.
inline const FreeTypeTextMeasurer* benchFonts() {
  static const auto made = FreeTypeTextMeasurer::create();
  return made.ok() ? made.value().get() : nullptr;
}

struct PhoneFrame {
  PhoneFrame() : window(Window::make({390, 844}, {}, timeline)) { window->setTextMeasurer(benchFonts()); }

  // Lays the window out and draws its first frame whole.
  void drawWhole() {
    window->layoutIfNeeded();
    options.scale = 2;
    options.fonts = benchFonts();
    options.traits = window->traitCollection();
    frame = std::make_unique<CairoContext>(390, 844, options.scale, benchFonts(), *options.traits, true);
    pixels = {0, 0, 780, 1688};
    drawDamaged({window.get()}, *frame, options, tracker, tracker.update({window.get()}, options, pixels).rects, true);
  }

  runtime::MainLoop loop;
  MainLoopTimeline timeline{loop};
  std::shared_ptr<Window> window;
  RenderOptions options;
  DamageTracker tracker;
  std::unique_ptr<CairoContext> frame;
  PixelRect pixels;
};

}  // namespace zorb::ui

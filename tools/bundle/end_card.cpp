// zorb_end_card: makes the end card appended to shared videos, an MPEG-4
// clip of a second and a half: the app's mark and name fading in on a dark
// ground, with a soft two-note chime. Run by the build; the app ships the
// file as "ZorbEndCard.mp4".
//
//   zorb_end_card OUT.mp4
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "tools/cli/program_options.h"
#include "tools/bundle/drawn_clip.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kFrameRate = 30;
constexpr int kFrames = 45;
constexpr int kSampleRate = 44100;

void drawFrame(cairo_t* cr, double appear) {
  cairo_set_source_rgb(cr, 0.06, 0.06, 0.09);
  cairo_paint(cr);
  const double cx = kWidth / 2.0;
  const double cy = kHeight / 2.0 - 60;
  cairo_pattern_t* ring = cairo_pattern_create_linear(cx - 90, cy - 90, cx + 90, cy + 90);
  cairo_pattern_add_color_stop_rgba(ring, 0, 0.45, 0.35, 1.0, appear);
  cairo_pattern_add_color_stop_rgba(ring, 1, 0.2, 0.8, 0.95, appear);
  cairo_set_source(cr, ring);
  cairo_set_line_width(cr, 22);
  cairo_arc(cr, cx, cy, 80, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
  cairo_pattern_destroy(ring);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 72);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "Zorb", &extents);
  cairo_set_source_rgba(cr, 1, 1, 1, appear);
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy + 200);
  cairo_show_text(cr, "Zorb");
}

}  // namespace

int main(int argc, char** argv) {
  zorb::cli::ProgramOptions cli("zorb_end_card",
                                "Makes the end card appended to shared videos (run by the build).",
                                "zorb_end_card OUT.mp4");
  std::string out;
  cli.positional("OUT", out, "The clip written (MP4).", true);
  if (auto status = cli.parse(argc, argv)) return *status;
  // Two notes a fifth apart, each fading out.
  std::vector<float> chime(static_cast<std::size_t>(kSampleRate * kFrames / kFrameRate));
  for (std::size_t i = 0; i < chime.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const double first = std::sin(2 * std::numbers::pi * 660 * t) * std::exp(-4 * t);
    const double second = t > 0.25 ? std::sin(2 * std::numbers::pi * 990 * t) * std::exp(-4 * (t - 0.25)) : 0;
    chime[i] = static_cast<float>(0.25 * (first + second));
  }
  return zorb::bundle::writeDrawnClip(
      "zorb_end_card",
      {.path = out, .width = kWidth, .height = kHeight, .frameRate = kFrameRate, .audioSampleRate = kSampleRate},
      kFrames, chime, [](cairo_t* cr, int frame) { drawFrame(cr, std::min(1.0, frame / 15.0)); });
}

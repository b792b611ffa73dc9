// lumora_demo_clips: makes the nine short demo clips the image page's
// camera-roll card stands over: each a square MPEG-4 clip of two seconds, a
// ground of its own hue with a bright disc drifting across it. Run by the
// build; the app ships the files under the names the wall looks up.
//
//   lumora_demo_clips OUTDIR
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "tools/cli/program_options.h"
#include "app/imagegen/feed/demo_video_wall.h"
#include "platform/media/mp4_writer.h"

namespace {

constexpr int kSide = 240;
constexpr int kFrameRate = 30;
constexpr int kFrames = 60;

// Hue (0...1) to RGB at full saturation and value.
void hueColour(double hue, double& r, double& g, double& b) {
  const double h = std::fmod(hue, 1.0) * 6;
  const double x = 1 - std::abs(std::fmod(h, 2.0) - 1);
  r = g = b = 0;
  if (h < 1) { r = 1; g = x; }
  else if (h < 2) { r = x; g = 1; }
  else if (h < 3) { g = 1; b = x; }
  else if (h < 4) { g = x; b = 1; }
  else if (h < 5) { r = x; b = 1; }
  else { r = 1; b = x; }
}

void drawFrame(cairo_t* cr, int clip, int frame) {
  double r, g, b;
  hueColour(clip / 9.0, r, g, b);
  cairo_set_source_rgb(cr, 0.25 * r + 0.05, 0.25 * g + 0.05, 0.25 * b + 0.05);
  cairo_paint(cr);
  const double t = static_cast<double>(frame) / kFrames;
  const double x = kSide * (0.2 + 0.6 * t);
  const double y = kSide * (0.5 + 0.25 * std::sin(2 * std::numbers::pi * (t + clip / 9.0)));
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 4, x, y, 70);
  cairo_pattern_add_color_stop_rgba(glow, 0, r, g, b, 1);
  cairo_pattern_add_color_stop_rgba(glow, 1, r, g, b, 0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, x, y, 70, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

int writeClip(const std::filesystem::path& path, int clip) {
  auto writer = zorb::media::Mp4Writer::create({.path = path, .width = kSide, .height = kSide, .frameRate = kFrameRate});
  if (!writer) {
    std::fprintf(stderr, "lumora_demo_clips: %s\n", writer.error().message().c_str());
    return 1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  int status = 0;
  for (int i = 0; i < kFrames && status == 0; ++i) {
    drawFrame(cr, clip, i);
    cairo_surface_flush(surface);
    if (auto wrote = (*writer)->writeFrame(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), i);
        !wrote) {
      std::fprintf(stderr, "lumora_demo_clips: %s\n", wrote.error().message().c_str());
      status = 1;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (status != 0) {
    (*writer)->cancel();
    return status;
  }
  if (auto finished = (*writer)->finish(); !finished) {
    std::fprintf(stderr, "lumora_demo_clips: %s\n", finished.error().message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zorb::cli::ProgramOptions cli("lumora_demo_clips",
                                "Makes the image page's nine demo clips in OUTDIR (run by the build).",
                                "lumora_demo_clips OUTDIR");
  std::string outDirectory;
  cli.positional("OUTDIR", outDirectory, "Where the clips go.", true);
  if (auto status = cli.parse(argc, argv)) return *status;
  const std::filesystem::path folder = outDirectory;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (int clip = 0; clip < static_cast<int>(zorb::imagegen::kDemoVideoNames.size()); ++clip) {
    if (int status = writeClip(folder / zorb::imagegen::kDemoVideoNames[static_cast<std::size_t>(clip)], clip);
        status != 0) {
      return status;
    }
  }
  return 0;
}

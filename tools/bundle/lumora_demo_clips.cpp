// lumora_demo_clips: makes the nine short demo clips the image page's
// camera-roll card stands over: each a square MPEG-4 clip of two seconds of
// a photo coming to life, a scene drawn as the development backend draws its
// pictures that the camera slowly pushes into and pans across. Run by the
// build; the app ships the files under the names the wall looks up.
//
//   lumora_demo_clips OUTDIR
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "tools/cli/program_options.h"
#include "app/imagegen/feed/demo_video_wall.h"
#include "tools/bundle/drawn_clip.h"
#include "tools/devbackend/scene_picture.h"

namespace {

constexpr int kSide = 240;
constexpr int kFrameRate = 30;
constexpr int kFrames = 60;

// What each clip shows.
constexpr const char* kScenes[] = {"a red fox in the snow at dawn",      "a sailing boat on the sea at sunset",
                                   "hot air balloons over green hills",  "a white cat at home",
                                   "a lighthouse by the sea at dusk",    "a castle on a mountain",
                                   "a purple flower garden",             "a cabin in the woods at night",
                                   "birds over the ocean at sunset"};

// The clip's scene, drawn once at a quarter more than the frame so the
// camera has room to move.
cairo_surface_t* drawStill(int clip) {
  const int side = kSide * 5 / 4;
  cairo_surface_t* still = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(still);
  zorb::devbackend::drawScene(cr, side, side, kScenes[clip % std::size(kScenes)], clip);
  cairo_destroy(cr);
  return still;
}

// Frame `frame` of the clip: a window of the still that narrows from the
// frame's side to five sixths of it (a push in), panning one way or the
// other by the clip.
void drawFrame(cairo_t* cr, cairo_surface_t* still, int clip, int frame) {
  const double t = static_cast<double>(frame) / kFrames;
  const double eased = t * t * (3 - 2 * t);
  const double stillSide = cairo_image_surface_get_width(still);
  const double window = kSide / (1.0 + 0.2 * eased);
  const double pan = clip % 2 == 0 ? eased : 1 - eased;
  const double x = (stillSide - window) * (0.25 + 0.5 * pan);
  const double y = (stillSide - window) * 0.5;
  cairo_save(cr);
  cairo_scale(cr, kSide / window, kSide / window);
  cairo_set_source_surface(cr, still, -x, -y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

int writeClip(const std::filesystem::path& path, int clip) {
  cairo_surface_t* still = drawStill(clip);
  const int status = zorb::bundle::writeDrawnClip(
      "lumora_demo_clips", {.path = path, .width = kSide, .height = kSide, .frameRate = kFrameRate}, kFrames, {},
      [&](cairo_t* cr, int frame) { drawFrame(cr, still, clip, frame); });
  cairo_surface_destroy(still);
  return status;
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

/*
 * Opens the writer, sends it the whole audio first, then draws each frame in turn on one shared
 * surface, stopping at the first failed write, and ends by cancelling or finishing the clip.
 */
#include "tools/bundle/drawn_clip.h"

#include <cstdio>

namespace zorb::bundle {

int writeDrawnClip(const char* program, const media::Mp4Writer::Options& options, int frames,
                   std::span<const float> audio, const std::function<void(cairo_t* cr, int frame)>& draw) {
  auto writer = media::Mp4Writer::create(options);
  if (!writer) {
    std::fprintf(stderr, "%s: %s\n", program, writer.error().message().c_str());
    return 1;
  }
  if (!audio.empty()) {
    if (auto wrote = (*writer)->writeAudio(audio); !wrote) {
      std::fprintf(stderr, "%s: %s\n", program, wrote.error().message().c_str());
      return 1;
    }
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, options.width, options.height);
  cairo_t* cr = cairo_create(surface);
  int status = 0;
  for (int i = 0; i < frames && status == 0; ++i) {
    // Surface and context carry over between frames, so pixels, transform or source that `draw`
    // leaves behind are still there at its next call.
    draw(cr, i);
    // Cairo may hold drawing back; the flush completes it before the pixels are read directly.
    cairo_surface_flush(surface);
    if (auto wrote = (*writer)->writeFrame(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), i);
        !wrote) {
      std::fprintf(stderr, "%s: %s\n", program, wrote.error().message().c_str());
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
    std::fprintf(stderr, "%s: %s\n", program, finished.error().message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace zorb::bundle

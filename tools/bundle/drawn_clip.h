// An MPEG-4 clip whose frames cairo draws, as the build's bundled clips are
// made: each frame painted on one image surface of the clip's size and
// handed to the writer, any error reported on standard error under the
// program's name.
#pragma once

#include <cairo.h>

#include <functional>
#include <span>

#include "platform/media/mp4_writer.h"

namespace zorb::bundle {

// Writes `frames` frames, each drawn by `draw(cr, frame)`, after the
// `audio` samples when there are any (the options then name their rate).
// 0 once the clip is written; 1 on an error, told as "<program>: <error>",
// with a clip whose frames failed deleted.
int writeDrawnClip(const char* program, const media::Mp4Writer::Options& options, int frames,
                   std::span<const float> audio, const std::function<void(cairo_t* cr, int frame)>& draw);

}  // namespace zorb::bundle

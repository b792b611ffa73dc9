// The viewer side of the app program's image job: after `zorb imagine` made
// its pictures (and, with --video, the first picture's video),
//   --open N --png-viewer DIR  opens the Nth finished picture (from 1) in
//                              the full-screen viewer and draws it into DIR,
//                              phone and tablet, light and dark: at rest,
//                              zoomed, making a video, with the upload
//                              overlay and the error box, with its video
//                              (tracks selected) and the speech editor when
//                              a video came, with the edit conversation when
//                              an edit ran, a tile's nested lightbox, the
//                              unfavourite sheet and the share sheet, and on
//                              a tablet with the narrow content; "wrote:
//                              FILE" for each and one "viewer: ..." line with
//                              the frames drawn.
//   --save-to-photos           then saves the shown media (the video merged
//                              with its selected track when one is on) into
//                              the photo library folder under the app home
//                              and prints "saved: FILE" and its probe.
//
// Runs on the program's main loop inside the image job.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/chat/store_events.h"
#include "app/imagegen/model/lumora_image.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::imagegen {
class ImageGenerationManager;
}

namespace zorb::tools {

// Draws the viewer as `options` ask; answers the exit status.
// `home` is the app home, whose "PhotoLibrary" folder takes the saves.
runtime::Task<int> runImagineViewer(runtime::MainLoop* loop, imagegen::ImageGenerationManager* manager,
                                    std::vector<imagegen::LumoraImage> finished,
                                    std::vector<chat::VideoStreamed> videos, ImagineViewerOptions options,
                                    std::string home);

}  // namespace zorb::tools

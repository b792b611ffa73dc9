// The viewer side of the app program's image job: after `zorb imagine` made
// its pictures (and, with --video, the first picture's video),
//   --open N --png-viewer DIR  taps the Nth finished picture (from 1) in the
//                              app's feed, which opens its full-screen
//                              viewer, and draws the app's window into DIR,
//                              phone and tablet, light and dark (tablets with
//                              the narrow content): at rest, zoomed, making a
//                              video, with the upload overlay and the error
//                              box, with its video (tracks selected) and the
//                              speech editor when a video came, a tile's
//                              nested viewer, the unfavourite sheet, after a
//                              tap on share (the system's share sheet, its
//                              items printed), and with the edit conversation
//                              when an edit ran; "wrote: FILE" for each and a
//                              "viewer: LOOK media ..." line with the frames.
//   --save-to-photos           then taps the viewer's save button, which puts
//                              the shown media (the video merged with its
//                              selected track when one is on) into the
//                              device's photo library, and prints "saved:
//                              FILE" and its probe.
//
// Runs on the program's main loop inside the image job.
#pragma once

#include <vector>

#include "app/root/driver.h"
#include "platform/runtime/task.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::tools {

struct AppRun;

// Draws the viewer as `options` ask, with the job's finished pictures and
// the store's videos; answers the exit status.
runtime::Task<int> runImagineViewer(AppRun& run, std::vector<root::ShownPicture> finished,
                                    std::vector<root::StreamedVideo> videos, ImagineViewerOptions options);

}  // namespace zorb::tools

// The library side of the app program's image job: after `zorb imagine`
// made (and, with --save, saved) pictures,
//   --png-library DIR  taps the input bar's library button and draws the
//                      app's saved-media library (phone and tablet; it is
//                      always dark), then, closed again, the feed scrolled
//                      to the prompt's tiles (phone and tablet, light and
//                      dark) into DIR, printing "wrote: FILE" for each;
//   --share DEST       shares the first picture to DEST (vane, instagram,
//                      tiktok, copy or more) through its viewer's share
//                      button and the app's media share sheet, on a phone
//                      with the social apps installed, and prints what the
//                      system recorded: the deep links opened ("opened:
//                      URL"), the pasteboard
//                      ("pasteboard: ..."), the share sheet's items ("share
//                      items: ..."), the short-video kit's request
//                      ("short-video request: ...") and the share events the
//                      app recorded ("event: NAME key=value ..."). The sheet
//                      offers TikTok for videos only.
//
// Runs on the program's main loop inside the image job.
#pragma once

#include <vector>

#include "app/root/driver.h"
#include "platform/runtime/task.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::tools {

struct AppRun;

// Draws and shares as `options` ask, with the job's finished pictures;
// answers the exit status.
runtime::Task<int> runImagineLibrary(AppRun& run, std::vector<root::ShownPicture> finished,
                                     ImagineLibraryOptions options);

}  // namespace zorb::tools

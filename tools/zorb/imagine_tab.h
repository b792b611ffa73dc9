// The image tab of `zorb imagine`: the pictures the job draws of the app's
// window on its image tab (the feed over the app's engine, the toolbar's
// input bar), reached and changed by taps and typing:
//   --png-feed DIR   the feed once its initial page is in and again once the
//                    prompt's pictures are in, then with the camera popover
//                    open, then with the first picture opened in the viewer
//                    over it ("wrote: DIR/feed-prompt-phone-dark.png", ...)
//   --photos DIR     the photo library the camera-roll strip shows (its
//                    folder, as the library keeps it)
//   --png-input DIR  the input bar connected, with the field focused, and
//                    with a typed prompt and its counter
// each in four looks of the one app (phone and tablet, light and dark;
// phones at two pixels a point, tablets at one); and the picker and camera
// flows of the feed with real uploads to the backend (these still on a feed
// page of their own over the app's engine, with the picker and the camera
// handing back the given pictures):
//   --pick PICTURE...  the photo picker hands back these pictures
//   --camera PICTURE   the camera (access granted) takes this picture
// printing what they start:
//   overlay: Uploading...
//   item: http://127.0.0.1:.../files/...
//   video: http://127.0.0.1:.../files/... (zorb_ios_camera)
//   upload error: Image upload failed
//
// Runs on the program's main loop; the tab borrows the app run and the
// engine, which outlive it.
//
//   auto tab = startImagineTab(run, manager, options.tab, ...);   // before the prompt
//   int status = co_await finishImagineTab(tab);               // after the pictures
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "api/backend/call_outcome.h"
#include "platform/runtime/task.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}
namespace zorb::imagegen {
class ImageGenerationManager;
}
namespace zorb::runtime {
class MainLoop;
}

namespace zorb::tools {

struct AppRun;
struct ImagineTab;

// Readies the tab's pictures of `run`'s app (nothing when no option asks
// for them), and for the picker and camera flows a feed page over
// `manager`, which follows the engine from now on. Uploads go through `backend`;
// their addresses start with `assetsServer` (ending in a slash). The strip
// shows the photo library in `photoLibrary`.
std::shared_ptr<ImagineTab> startImagineTab(
    AppRun& run, imagegen::ImageGenerationManager& manager, const ImagineTabOptions& options,
    std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend, std::string assetsServer,
    std::filesystem::path photoLibrary);
// Draws the feed's first state once its initial page is in (before the
// prompt goes); 0, or 1 with the reason on standard error.
runtime::Task<int> drawImagineTabStart(std::shared_ptr<ImagineTab> tab);
// Draws what the options ask for after the pictures came, then runs the
// picker and camera flows; 0, or 1 with the reason on standard error (or an
// upload that did not start its video).
runtime::Task<int> finishImagineTab(std::shared_ptr<ImagineTab> tab);

}  // namespace zorb::tools

// The image tab of `zorb imagine`: the chat screen's image page
// (imagine_tab_page.h) over the real engine, the toolbar's image controls
// with the input bar, and the pictures the job draws of them:
//   --png-feed DIR   the feed once its initial page is in and again once the
//                    prompt's pictures are in, then with the camera popover
//                    open, then with the first picture opened in the viewer
//                    over it ("wrote: DIR/feed-prompt-phone-dark.png", ...)
//   --photos DIR     the photo library the camera-roll strip shows (its
//                    folder, as the library keeps it)
//   --png-input DIR  the input bar connected, with a typed prompt and its
//                    counter, and with the field focused
// each in four looks (phone and tablet, light and dark; phones at two pixels
// a point, tablets at one); and the picker and
// camera flows of the feed with real uploads to the backend:
//   --pick PICTURE...  the photo picker hands back these pictures
//   --camera PICTURE   the camera (access granted) takes this picture
// printing what they start:
//   overlay: Uploading...
//   item: http://127.0.0.1:.../files/...
//   video: http://127.0.0.1:.../files/... (zorb_ios_camera)
//   upload error: Image upload failed
//
// Runs on the program's main loop; the tab borrows the engine, which
// outlives it.
//
//   auto tab = startImagineTab(loop, manager, options.tab);   // before the prompt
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

struct ImagineTab;

// Builds the tab's screens over `manager` (nothing when no option asks for
// them); they follow the engine from now on. Uploads go through `backend`;
// their addresses start with `assetsServer` (ending in a slash). The strip
// shows the photo library in `photoLibrary`.
std::shared_ptr<ImagineTab> startImagineTab(
    runtime::MainLoop& loop, imagegen::ImageGenerationManager& manager, const ImagineTabOptions& options,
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

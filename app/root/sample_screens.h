// The app's review samples for a render review (the app program's
// gallery): every folder's samples (ui::SampleScreen) in one list, the
// shared controls first, and the companion puppet drawn by the build's
// engine plug-in. Part of the app's door for the programs that drive it
// (driver.h): a program draws these by name without knowing the folders
// that own them.
//
// Built and drawn on the UI thread.
//
//   for (const ui::SampleScreen& sample : root::appSampleScreens(pictures)) draw(sample.name, sample.content());
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/size.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::companions {
struct PuppetEngine;
}

namespace zorb::root {

// The sample pictures of a prompt's `index`-th image at a size, as an image
// feed would show them; none: the samples draw placeholders.
using SamplePictures = std::function<std::optional<ui::Image>(const std::string& prompt, int index, int width, int height)>;

// Every folder's samples, in the review's order; the image feed's and the
// library's over `pictures`. The companions' pictures come from the
// build's bundle (useBundledCompanionPictures) once one is drawn.
std::vector<ui::SampleScreen> appSampleScreens(const SamplePictures& pictures);

// The companion engine plug-in and character resources the build made,
// unless ZORB_COMPANION_ENGINE and ZORB_COMPANION_RESOURCES name others:
// what the puppet sample is drawn with.
companions::PuppetEngine builtPuppetEngine();

// The sign-in screen's atmospheric sky as its renderer draws it on the GPU
// stand-in, 2.5 s into its animation: one frame for each look (a size,
// light or dark), each handed to `each` with its index as it is drawn; the
// renderer's lines go to `log`. An error when the renderer cannot be made
// or draws nothing, or what `each` answers. On `loop`'s thread.
struct SkyLook {
  ui::Size size;
  bool dark = false;
};
Result<void> drawAtmosphericSkies(runtime::MainLoop& loop, const std::vector<SkyLook>& looks,
                                  const std::function<Result<void>(std::size_t index, const ui::Image& sky)>& each,
                                  const std::function<void(const std::string& line)>& log);

}  // namespace zorb::root

// The image tab of `zorb imagine`: the pictures the job draws of the app's
// window on its image tab, reached and changed by taps and typing:
//   --png-feed DIR   the feed once its initial page is in and again once the
//                    prompt's pictures are in, then with the camera popover
//                    open, then with the first picture opened in the viewer
//                    over it ("wrote: DIR/feed-prompt-phone-dark.png", ...)
//   --png-input DIR  the input bar connected, with the field focused, and
//                    with a typed prompt and its counter
// each in four looks of the one app (phone and tablet, light and dark;
// phones at two pixels a point, tablets at one); and the camera popover's
// ways to upload, with real uploads to the backend:
//   --pick PICTURE...  the pictures are in the device's photo library
//                      (--photos DIR: its folder) and the person picks
//                      them in the photo picker
//   --camera PICTURE   the camera (access granted) takes this picture
// printing what they start:
//   picked: 2
//   overlay: Uploading...
//   item: http://127.0.0.1:.../files/...
//   video: http://127.0.0.1:.../files/... (zorb_ios_camera)
//   upload error: Image upload failed
//
// Runs on the program's main loop; the tab borrows the app run, which
// outlives it.
//
//   int status = co_await drawImagineTabStart(run, options.tab);   // before the prompt
//   status = co_await finishImagineTab(run, options.tab);          // after the pictures
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/root/driver.h"
#include "platform/runtime/task.h"
#include "platform/ui/core/point.h"
#include "tools/zorb/imagine_options.h"

namespace zorb::tools {

struct AppRun;

// Says `what` on standard error as the image job's failure ("zorb:
// imagine: WHAT"); answers its exit status, 1.
int failImagine(const std::string& what);

// The first picture tile under `under` (null: in the window) showing a
// picture `which` takes (null when the tile shows none) that a person sees
// whole on the screen (`whole`) and can touch (`touchable`; else sees), or
// null.
ui::View* tileShown(AppRun& run, const ui::View* under, const std::function<bool(const root::ShownPicture*)>& which,
                    bool whole, bool touchable);
// The first picture tile of the feed a person sees whole (the tile of
// `item`, when given), or null.
ui::View* wholeTile(AppRun& run, const root::ShownPicture* item = nullptr);

// The viewer the feed presents over everything else, as it shows; none
// while no viewer shows.
std::optional<root::ShownViewer> shownViewer(AppRun& run);
// How many viewers show, each over the one before.
std::size_t viewersShown(AppRun& run);

runtime::Task<bool> dragUntilFor(AppRun& run, ui::Point from, ui::Point by, int tries, std::function<bool()> reached,
                                 std::chrono::milliseconds pause);
// Drags from `from` off the middle of the screen by `by` as a person
// scrolls, at most `tries` times, until `reached` holds (looked at again
// for `pause` after each drag); whether it holds. The condition becomes the
// waiting coroutine's own here, as in AppRun::waitUntil.
template <class Reached>
runtime::Task<bool> dragUntil(AppRun& run, ui::Point from, ui::Point by, int tries, Reached reached,
                              std::chrono::milliseconds pause = std::chrono::milliseconds(300)) {
  return dragUntilFor(run, from, by, tries, std::function<bool()>(std::move(reached)), pause);
}

// Scrolls the feed until the tile of one of `items` (none: of any picture)
// shows whole and taps it (the first of them shown), as a person opens a
// picture; whether its viewer shows on top with its picture loaded (the
// reason on standard error when not).
runtime::Task<bool> openViewerOf(AppRun& run, std::vector<root::ShownPicture> items);

// Taps the share button of the viewer shown on top, as a person does;
// whether the feature's own share sheet (the run's gates give it) came up
// within `limit`, its pictures settled.
runtime::Task<bool> openViewerShareSheet(AppRun& run, std::chrono::milliseconds limit);

// Taps the back button of every open viewer, top first, until the feed
// shows alone; whether it does.
runtime::Task<bool> closeViewers(AppRun& run);

// The pictures at `paths`, put into the device's photo library (full
// access granted) and picked in the photo picker that the input bar's
// camera popover opens: one is the single upload in its viewer, more the
// bulk upload. 0, or 1 with the reason on standard error.
runtime::Task<int> pickPicturesAsAPersonWould(AppRun& run, std::vector<std::string> paths);

// Draws the feed's first state once its initial page is in (before the
// prompt goes); 0, or 1 with the reason on standard error.
runtime::Task<int> drawImagineTabStart(AppRun& run, ImagineTabOptions options);
// Draws what the options ask for after the pictures came, then picks and
// takes the given pictures; 0, or 1 with the reason on standard error (or
// an upload that did not start its video).
runtime::Task<int> finishImagineTab(AppRun& run, ImagineTabOptions options);

// Writes the app's windows in the four looks into `folder`, each look
// settled first, as the file `name(look)` ("phone-dark", "tablet-light"...;
// empty: that look is not drawn); phones at two pixels a point, tablets at
// `tabletScale`. `prepare(look)` runs once the look is settled, just before
// its picture. The window goes back to the phone's dark look.
runtime::Task<int> drawImagineLooks(AppRun& run, std::string folder, std::function<std::string(std::string look)> name,
                                    double tabletScale = 1, std::function<void(const std::string& look)> prepare = {});

}  // namespace zorb::tools

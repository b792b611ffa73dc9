// Draws screens by name, whichever kind they are: a gallery screen drawn
// from its content, or a state a scene reaches (scene.h). Serves
// `zorb screens --png FILE --screen NAME` and `zorb gallery DIR`.
//
// Both run on the program's main loop and call `done` once, on it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/result.h"
#include "tools/zorb/backend_origin.h"
#include "tools/zorb/scene.h"

namespace zorb::tools {

// The screen asked for (--screen NAME, --dark, --size) and what the
// command line gives its scene.
struct ScreenRequest : SceneInput {
  std::string name = "start";
  ScreenLook look;
};

// Writes screen `request.name` to `file`; an unknown name is a usage error
// listing every name there is.
void drawScreen(runtime::MainLoop& loop, const std::vector<ScreenScene>& scenes, ScreenRequest request,
                std::filesystem::path file, std::function<void(Result<void>)> done);

// Draws every gallery screen and every scene's states, in the four looks,
// into `directory` with index.html, showing how far it has got on standard
// error when that is a terminal (GalleryProgress). A scene that fails is reported on
// standard error and the others still run; the answer is then that error,
// after the index is written. Answers the number of pictures written.
void drawGallery(runtime::MainLoop& loop, const std::vector<ScreenScene>& scenes, ScreenRequest request,
                 std::filesystem::path directory, std::function<void(Result<std::size_t>)> done);

// One worker's share of the gallery: every `count`-th gallery screen and
// scene from the `index`-th on (0 <= index < count).
struct GalleryPart {
  int index = 0;
  int count = 1;
};

// Draws the part's screens and scenes' states, in the four looks, into
// `directory`, and instead of index.html writes its listing there
// (galleryPartListingName) for the whole gallery's index. A scene that
// fails is reported as drawGallery does. Answers the pictures written.
void drawGalleryPart(runtime::MainLoop& loop, const std::vector<ScreenScene>& scenes, ScreenRequest request,
                     std::filesystem::path directory, GalleryPart part,
                     std::function<void(Result<std::size_t>)> done);

// The listing's file name inside the gallery's folder.
std::string galleryPartListingName(GalleryPart part);

// The environment variable naming the pipe a part writes a byte to for
// each screen it has done (drawGalleryWithWorkers sets it when its
// progress shows on a terminal).
inline constexpr const char* kGalleryProgressFd = "ZORB_GALLERY_PROGRESS_FD";

// The first field of a listing's line that holds a finding of the entry
// above it; then its look, kind, view and detail (GalleryFinding).
inline constexpr const char* kListedFinding = "finding";

// Draws the states of `scene` alone, in the four looks, into `directory`
// with an index.html of them. Answers the number of pictures written.
void drawSceneGallery(runtime::MainLoop& loop, const ScreenScene& scene, ScreenRequest request,
                      std::filesystem::path directory, std::function<void(Result<std::size_t>)> done);

// What a scene's pictures are written with: the state drawn, the index of
// its look and the shown windows, the first at the back.
using SceneWrite = std::function<Result<void>(const std::string& state, std::size_t lookIndex,
                                              const std::vector<const ui::View*>& views)>;

// A run of a scene with `input` in `looks`, drawing the states `wants`
// takes through `write` (SceneRun::draw gives it the one window); states
// not wanted are not written.
SceneRun sceneRun(const SceneInput& input, std::vector<ScreenLook> looks,
                  std::function<bool(const std::string& state)> wants, SceneWrite write);

// The four looks of the gallery (galleryLooks), in their order.
std::vector<ScreenLook> galleryLookList();

// Every screen name: gallery screens, then each scene's states.
std::vector<std::string> screenNames(const std::vector<ScreenScene>& scenes);

}  // namespace zorb::tools

// The app program's render review: the screens it can draw by name
// (`zorb --png FILE --screen NAME`) and the sheet of all of them
// (`zorb --png-gallery DIR`: every screen light and dark, at phone and
// tablet size, with an index.html listing the pictures by name), so a person
// can look at every screen and control in one place.
//
// Screens: the start screen, the shared controls, the control-menu rows,
// the attachment tiles, the animated background, the banners, every
// symbol, every named-asset placeholder, text in several scripts,
// directions and alignments, and the input bar with failed uploads' chips
// and with its add menu, terms line and microphone sheet.
//
// Runs on the thread it is called on, which it binds as the UI thread.
//
//   auto fonts = ui::FreeTypeTextMeasurer::create();
//   Result<std::vector<std::string>> files = writeGallery("/tmp/gallery", **fonts);
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/ui/core/size.h"
#include "platform/ui/declarative/node.h"
#include "tools/zorb/scene.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

struct GalleryScreen {
  std::string name;  // as --screen takes it
  std::function<ui::Node()> content;
};

// Every screen, the start screen first.
const std::vector<GalleryScreen>& galleryScreens();

// Draws the screen called `name` to a PNG at `file` (scale 2); an unknown
// name is an error listing the names there are.
Result<void> writeScreen(const std::string& name, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const std::filesystem::path& file);

// Draws a screen given with its content, as `writeScreen` does one by name.
Result<void> writeScreen(const GalleryScreen& screen, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const std::filesystem::path& file);

// Pictures already in the gallery's folder, drawn by a scene (scene.h).
struct GalleryEntry {
  std::string name;
  std::vector<std::string> files;  // names inside the folder
};

// The four looks of the gallery and the suffix of their file names
// ("phone-light", ...).
struct GalleryLook {
  const char* suffix;
  ScreenLook look;
};
const std::vector<GalleryLook>& galleryLooks();

// Draws `screens` in both looks at both sizes into `directory` (made when
// missing); answers an entry per screen, its files in the looks' order.
Result<std::vector<GalleryEntry>> drawGalleryScreens(const std::filesystem::path& directory,
                                                     const ui::FreeTypeTextMeasurer& fonts,
                                                     const std::vector<GalleryScreen>& screens);

// Writes `directory`/index.html listing `entries` in their order.
Result<void> writeGalleryIndex(const std::filesystem::path& directory, const std::vector<GalleryEntry>& entries);

// Draws `screens` (every screen unless told) in both looks at both sizes
// into `directory` (made when missing) with index.html, which also lists
// `drawn` after them; answers the PNG file names written.
Result<std::vector<std::string>> writeGallery(const std::filesystem::path& directory,
                                              const ui::FreeTypeTextMeasurer& fonts,
                                              const std::vector<GalleryEntry>& drawn = {},
                                              const std::vector<GalleryScreen>& screens = galleryScreens());

}  // namespace zorb::tools

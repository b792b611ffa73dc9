// The app program's render review: the screens it can draw by name
// (`zorb screens --png FILE --screen NAME`) and the sheet of all of them
// (`zorb gallery DIR`: every screen light and dark, at phone and
// tablet size, with an index.html listing the pictures by name), so a person
// can look at every screen and control in one place. Each screen drawn for
// the sheet is also gone over by the layout audit
// (platform/ui/testing/layout_audit.h); index.html shows its findings under
// the screen's pictures and layout-audit.tsv lists them all.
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
#include "platform/ui/testing/sample_screen.h"
#include "tools/zorb/scene.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
class View;
}

namespace zorb::tools {

// A screen drawn from its content: its name as --screen takes it, and why
// the assembled app cannot reach the state (a sample of the gallery's
// table; empty for a screen drawn otherwise).
using GalleryScreen = ui::SampleScreen;

// The gallery's samples, each with its reason, the start screen first; the
// other screens are drawn from the app by the scenes (scenes.h).
const std::vector<GalleryScreen>& galleryScreens();

// Draws the screen called `name` to a PNG at `file` (scale 2); an unknown
// name is an error listing the names there are.
Result<void> writeScreen(const std::string& name, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const std::filesystem::path& file);

// Draws a screen given with its content, as `writeScreen` does one by name.
Result<void> writeScreen(const GalleryScreen& screen, const ScreenLook& look, const ui::FreeTypeTextMeasurer& fonts,
                         const std::filesystem::path& file);

// What the layout audit found on a screen drawn in one look; no field
// holds a tab or a line break.
struct GalleryFinding {
  std::string look;    // the look's suffix ("phone-light", ...)
  std::string kind;    // "text-cut", ... (ui::layoutFindingKindName)
  std::string view;    // the view's identifier (ui::LayoutFinding::view)
  std::string detail;  // the finding described, frames included
  bool operator==(const GalleryFinding&) const = default;
};

// The audit's findings in `windows` (drawn over each other, the first at
// the back; each audited on its own) in look `look`.
std::vector<GalleryFinding> auditScreen(const std::vector<const ui::View*>& windows, const std::string& look);

// Replaces the findings of `look` in `findings` with `found`: a state drawn
// again in a look is listed once, as it was last drawn.
void replaceFindings(std::vector<GalleryFinding>& findings, const std::string& look,
                     std::vector<GalleryFinding> found);

// Pictures already in the gallery's folder, drawn by a scene (scene.h).
struct GalleryEntry {
  std::string name;
  std::vector<std::string> files;  // names inside the folder
  std::vector<GalleryFinding> findings;
};

// The gallery folder's list of every finding: a line per finding of the
// screen's name, the look, the kind, the view and the detail, separated by
// tabs, in the index's order.
inline constexpr const char* kLayoutAuditFile = "layout-audit.tsv";

// The four looks of the gallery and the suffix of their file names
// ("phone-light", ...).
struct GalleryLook {
  const char* suffix;
  ScreenLook look;
};
const std::vector<GalleryLook>& galleryLooks();

// Draws `screens` in both looks at both sizes into `directory` (made when
// missing); answers an entry per screen, its files in the looks' order.
// `drawnOne` (when set) is called after each screen.
Result<std::vector<GalleryEntry>> drawGalleryScreens(const std::filesystem::path& directory,
                                                     const ui::FreeTypeTextMeasurer& fonts,
                                                     const std::vector<GalleryScreen>& screens,
                                                     const std::function<void()>& drawnOne = {});

// Writes `directory`/index.html listing `entries` in their order, each
// with its findings, and `directory`/layout-audit.tsv.
Result<void> writeGalleryIndex(const std::filesystem::path& directory, const std::vector<GalleryEntry>& entries);

// Draws `screens` (every screen unless told) in both looks at both sizes
// into `directory` (made when missing) with index.html, which also lists
// `drawn` after them; answers the PNG file names written. `drawnOne` as
// drawGalleryScreens takes it.
Result<std::vector<std::string>> writeGallery(const std::filesystem::path& directory,
                                              const ui::FreeTypeTextMeasurer& fonts,
                                              const std::vector<GalleryEntry>& drawn = {},
                                              const std::vector<GalleryScreen>& screens = galleryScreens(),
                                              const std::function<void()>& drawnOne = {});

}  // namespace zorb::tools

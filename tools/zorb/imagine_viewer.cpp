#include "tools/zorb/imagine_viewer.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "app/root/driver.h"
#include "platform/media/media_reader.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/imagine_tab.h"

namespace zorb::tools {

namespace fs = std::filesystem;
using root::ViewerButton;
using namespace std::chrono_literals;

namespace {

// The files under the photo library folder (pictures and videos).
std::set<fs::path> savedFiles(const fs::path& folder) {
  std::set<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".mp4" || ext == ".mov")) files.insert(it->path());
  }
  return files;
}

std::string frameText(const ui::Rect& r) {
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  return n(r.minX()) + "," + n(r.minY()) + " " + n(r.width()) + "x" + n(r.height());
}

}  // namespace

runtime::Task<int> runImagineViewer(AppRun& run, std::vector<root::ShownPicture> finished, std::vector<root::StreamedVideo> videos,
                                    ImagineViewerOptions options) {
  const std::size_t index = static_cast<std::size_t>(options.open.value_or(1)) - 1;
  if (index >= finished.size()) {
    co_return failImagine("there is no picture " + std::to_string(index + 1) + " (" +
                          std::to_string(finished.size()) + " came)");
  }
  const root::ShownPicture item = finished[index];
  std::optional<root::StreamedVideo> video;
  for (const auto& v : videos) {
    if (item.imageURL && v.pictureURL == *item.imageURL) video = v;
  }
  const std::string dir = *options.pngDirectory;
  auto draw = [&run, dir](std::string state, std::function<void(const std::string&)> prepare = {}) {
    return drawImagineLooks(
        run, dir, [state](const std::string& look) { return "viewer-" + state + "-" + look + ".png"; }, 2,
        std::move(prepare));
  };
  root::ZorbApp& app = *run.app;
  auto top = [&run] { return shownViewer(run); };
  auto tap = [&](ViewerButton button) {
    if (ui::View* view = root::viewerButton(app, button)) run.hands->tap(*view);
  };

  // The picture's tile in the feed, tapped as a person does.
  std::vector<root::ShownPicture> opened{item};
  if (!co_await openViewerOf(run, std::move(opened))) co_return 1;
  // A picture with a video opens on the video once it has loaded: the
  // toggle's picture side shows the still.
  if (video) co_await run.waitUntil([&] { return top() && top()->videoLoaded; }, 30s);
  auto showing = [&](bool video) -> runtime::Task<bool> {
    auto onSide = [&top, video] { return top() && top()->showingVideo == video; };
    if (onSide()) co_return true;
    if (!co_await tapWhenShown(run, ui::byId(video ? "video" : "image"), 5s)) co_return false;
    co_return co_await run.waitUntil(onSide, 5s);
  };
  if (!co_await showing(false)) co_return failImagine("the viewer does not show the still picture");

  if (co_await draw("picture", [&](const std::string& look) {
        const auto layout = root::viewerLayout(app);
        if (!layout) return;
        sayLine("viewer: " + look + " media " + frameText(layout->media) + ", bar " + frameText(layout->actionBar) +
                (layout->prompt ? ", prompt " + frameText(*layout->prompt) : std::string()));
      }) != 0) {
    co_return 1;
  }
  // A double tap's zoom: the development pictures are small, their fit is
  // already above the viewer's largest zoom, so the zoom allows twice the
  // fit.
  if (co_await draw("zoomed", [&](const std::string& look) {
        if (const auto zoom = root::zoomViewerIn(app)) {
          sayLine("viewer: " + look + " zoom " + std::to_string(zoom->zoom) + " (fit " + std::to_string(zoom->fit) +
                  ")");
        }
      }) != 0) {
    co_return 1;
  }
  root::zoomViewerToFit(app);

  // The states of a generation and an upload the viewer shows (a video's
  // progress, the upload overlay, its error box), held still for their
  // pictures.
  if (!video) {
    root::showViewerVideoProgress(app, 40);
    if (co_await draw("generating") != 0) co_return 1;
    root::showViewerVideoProgress(app, 0);
  }
  root::showViewerOverlay(app, "Uploading...");
  if (co_await draw("uploading") != 0) co_return 1;
  root::showViewerUploadError(app, "Image upload failed");
  if (co_await draw("error") != 0) co_return 1;
  root::showViewerUploadError(app, std::nullopt);
  root::showViewerOverlay(app, std::nullopt);

  if (video) {
    // The toggle's video side plays the picture's video.
    if (!co_await showing(true)) co_return failImagine("the viewer does not show the picture's video");
    co_await run.waitUntil([&] { return top() && top()->videoLoaded; }, 30s);
    co_await run.waitUntil([&] { return top() && top()->trackSelected; }, 10s);
    if (!top() || !top()->videoLoaded) co_return failImagine("the viewer's video did not load");
    if (co_await draw("video") != 0) co_return 1;
    tap(ViewerButton::speech);
    if (co_await draw("speech") != 0) co_return 1;
    tap(ViewerButton::speech);
  }

  if (options.saveToPhotos) {
    // The save button puts the shown media into the device's library.
    const fs::path library = root::devicePhotoLibrary(app).folder();
    const auto before = savedFiles(library);
    tap(ViewerButton::save);
    if (!co_await run.waitUntil([&] { return savedFiles(library).size() > before.size(); }, 60s)) {
      co_return failImagine("the viewer's media was not saved");
    }
    for (const auto& file : savedFiles(library)) {
      if (before.count(file)) continue;
      sayLine("saved: " + file.string());
      auto reader = media::MediaReader::open(file);
      sayLine("probe: " + (reader ? describe((*reader)->info()) : "unreadable: " + reader.error().describe()));
    }
  }

  // Another picture of the prompt: the person scrolls the viewer to the
  // prompt's tiles under the picture and taps one, which opens its viewer
  // over this one, then goes back.
  if (finished.size() > 1) {
    const std::size_t depth = viewersShown(run);
    ui::View* page = root::viewerView(app);
    auto otherTile = [&] {
      auto which = [&](const root::ShownPicture* shown) { return shown && shown->imageURL != item.imageURL; };
      return tileShown(run, page, which, /*whole=*/true, /*touchable=*/true);
    };
    co_await dragUntil(run, {0, 100}, {0, -250}, 6, [&] { return otherTile() != nullptr; }, 500ms);
    ui::View* tile = otherTile();
    bool nested = false;
    for (int attempt = 0; attempt < 3 && tile && !nested; ++attempt) {
      run.hands->tap(*tile);
      nested = co_await run.waitUntil([&] { return viewersShown(run) > depth; }, 2s);
      tile = otherTile();
    }
    if (!nested) co_return failImagine("the viewer's tiles open no viewer");
    co_await run.waitUntil([&] { return top() && top()->pictureLoaded; }, 10s);
    if (co_await draw("nested") != 0) co_return 1;
    tap(ViewerButton::back);
    if (!co_await run.waitUntil([&] { return viewersShown(run) == depth; }, 5s)) {
      co_return failImagine("the nested viewer does not close");
    }
    // Back up to the picture.
    co_await dragUntil(run, {0, -100}, {0, 250}, 6, [&] {
      const auto layout = root::viewerLayout(app);
      return layout && layout->scrolledDown <= 0;
    });
  }
  root::presentUnfavoriteSheet(app);
  if (co_await draw("unfavorite") != 0) co_return 1;
  root::dismissOverViewer(app);

  // The share button opens the feature's share sheet for the shown media,
  // as the render review's viewer shows it; dragged down to close.
  const bool sharing = co_await openViewerShareSheet(run, 60s);
  if (!sharing) co_return failImagine("the share button opened no share sheet");
  if (co_await draw("share-sheet") != 0) co_return 1;
  if (!root::dragAwayOverViewer(app)) co_return failImagine("the share sheet cannot be dragged away");
  if (!co_await showsWithin(run, ui::byId("share-sheet"), 10s, false)) co_return failImagine("the share sheet does not close");

  // The uploaded picture's edit conversation, as the engine holds it.
  if (const auto edited = root::editedPictures(app); !edited.empty()) {
    if (!root::openEditConversation(app, edited.front())) co_return failImagine("the edit conversation did not open");
    co_await run.waitUntil([&] { return root::editCanvasShown(app); }, 10s);
    if (co_await draw("edit-conversation", [&](const std::string& look) {
          root::scrollToEditConversation(app);
          const auto layout = root::viewerLayout(app);
          if (layout && layout->editConversation) {
            sayLine("viewer: " + look + " edit conversation " + frameText(*layout->editConversation));
          }
        }) != 0) {
      co_return 1;
    }
    root::closeTopViewer(app);
  }
  co_return co_await closeViewers(run) ? 0 : failImagine("the viewer does not close");
}

}  // namespace zorb::tools

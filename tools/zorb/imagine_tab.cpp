#include "tools/zorb/imagine_tab.h"

#include <chrono>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "app/root/driver.h"
#include "platform/foundation/file_utils.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/views/image_picker_controller.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/file_store.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// How long the initial feed and the redraws after the pictures may take.
constexpr auto kInitialFeedWait = 20s;
constexpr auto kSettle = 300ms;
// How long the picked and taken pictures may take to upload and start.
constexpr auto kUploadWait = 30s;
// The largest picture the job hands the photo library or the camera.
constexpr std::size_t kLargestPicture = 64u << 20;
// A typed prompt long enough for the character counter (350 at most).
constexpr const char* kTypedPrompt =
    "a lighthouse on a black basalt cliff at dusk, waves breaking white below, the lamp just lit, gulls "
    "circling in the last orange light, a narrow stair cut into the rock, oil painting with thick brush "
    "strokes, warm and cold colours side by side, in the style of a nineteenth-century seascape";

// The video turns the backend received for uploaded pictures: the
// picture's address and the source the app named, oldest first. Only the
// development backend the job started tells them.
std::vector<std::pair<std::string, std::string>> videoTurns(AppRun& run) {
  std::vector<std::pair<std::string, std::string>> turns;
  if (!run.localBackend) return turns;
  for (const auto& turn : run.localBackend->receivedVideoTurns()) {
    if (!turn.source.starts_with("zorb_ios_")) continue;
    // An uploaded picture is named by its upload's id: its address is where
    // the backend's web server serves the upload.
    std::string picture = turn.picture;
    if (!picture.empty() && !picture.starts_with("http") && run.localWeb) {
      picture = run.localWeb->baseURL() + "/" + devbackend::FileStore::keyOf(picture);
    }
    turns.emplace_back(std::move(picture), turn.source);
  }
  return turns;
}

std::optional<std::string> readPictureFile(const std::string& path) {
  auto bytes = foundation::readRegularFile(path, kLargestPicture);
  if (!bytes) {
    failImagine("cannot read " + path + ": " + bytes.error().message());
    return std::nullopt;
  }
  return std::move(*bytes);
}

}  // namespace

int failImagine(const std::string& what) { return failJob("imagine", what); }

runtime::Task<int> pickPicturesAsAPersonWould(AppRun& run, std::vector<std::string> paths) {
  photos::PhotoLibrary& library = root::devicePhotoLibrary(*run.app);
  library.setAuthorizationStatus(photos::PhotoAccessLevel::readWrite, photos::PhotoAuthorizationStatus::authorized);
  std::vector<std::string> ids;
  for (const auto& path : paths) {
    auto bytes = readPictureFile(path);
    if (!bytes) co_return 1;
    auto added = library.addImageData(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!added) co_return failImagine("cannot put " + path + " into the photo library: " + added.error().message());
    ids.push_back(added->localIdentifier);
  }
  // The input bar's camera button, then the popover's "Photo Library".
  if (!co_await tapWhenShown(run, ui::byId("imageInput.camera"), 5s) ||
      !co_await tapWhenShown(run, ui::byId("cameraPopover.zorb-image"), 5s)) {
    co_return failImagine("the popover has no photo library");
  }
  if (!co_await run.waitUntil([&] { return root::photoPickerShown(*run.app); }, 5s)) {
    co_return failImagine("no photo picker opened");
  }
  // More than one photo: the picker's "Select" first.
  if (ids.size() > 1) {
    ui::View* select = nullptr;
    if (!co_await run.waitUntil(
            [&] { return (select = root::photoPickerSelectButton(*run.app)) && run.hands->isHittable(*select); }, 5s)) {
      co_return failImagine("the picker has no Select");
    }
    run.hands->tap(*select);
  }
  root::pickPhotos(*run.app, ids);
  co_return 0;
}

namespace {

// The camera the popover opens takes the picture at `path`; the upload's
// viewer shows its overlay, then the uploaded item.
runtime::Task<int> takePicture(AppRun& run, std::string path) {
  auto bytes = readPictureFile(path);
  if (!bytes) co_return 1;
  auto picture = ui::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!picture) co_return failImagine("cannot read " + path + ": " + picture.error().message());
  if (!co_await tapWhenShown(run, ui::byId("imageInput.camera"), 5s) ||
      !co_await tapWhenShown(run, ui::byId("cameraPopover.zorb-camera"), 5s)) {
    co_return failImagine("the popover has no camera");
  }
  ui::ImagePickerController* camera = nullptr;
  if (!co_await run.waitUntil([&] { return (camera = root::shownCamera(*run.app)); }, 5s)) {
    co_return failImagine("no camera opened");
  }
  // The development backend holds the upload's answer until the viewer
  // shows it on its way (a loopback upload can end while the camera still
  // closes, before any viewer shows).
  devbackend::UploadFaults* uploads = run.localBackend ? &run.localBackend->uploadFaults() : nullptr;
  if (uploads) uploads->holdNext(1);
  camera->takePicture(*picture);
  if (co_await run.waitUntil([&] { return run.hands->findVisible(ui::byText("Uploading...")) != nullptr; }, kUploadWait)) {
    sayLine("overlay: Uploading...");
  }
  if (uploads) uploads->release();
  std::string item;
  co_await run.waitUntil(
      [&] {
        const auto viewers = root::shownViewers(*run.app);
        const auto url = viewers.empty() ? std::nullopt : viewers.front().picture.imageURL;
        if (url && url->starts_with("http")) item = *url;
        return !item.empty() || run.hands->findVisible(ui::byText("Image upload failed"));
      },
      kUploadWait);
  if (!item.empty()) sayLine("item: " + item);
  co_return 0;
}

runtime::Task<int> drawTab(AppRun& run, std::string folder, std::string state) {
  return drawImagineLooks(run, std::move(folder), [state](const std::string& look) { return state + "-" + look + ".png"; });
}

}  // namespace

ui::View* tileShown(AppRun& run, const ui::View* under, const std::function<bool(const root::ShownPicture*)>& which,
                    bool whole, bool touchable) {
  const ui::Rect screen = run.app->window().bounds();
  for (ui::View* view : run.hands->findAll(ui::byType("LumoraImageView"), under)) {
    const auto shown = root::tilePicture(*view);
    if (!which(shown ? &*shown : nullptr)) continue;
    const ui::Rect frame = run.hands->frameInWindow(*view);
    if (whole && !(frame.width() > 0 && screen.contains(frame))) continue;
    if (touchable ? run.hands->isHittable(*view) : run.hands->isVisible(*view)) return view;
  }
  return nullptr;
}

ui::View* wholeTile(AppRun& run, const root::ShownPicture* item) {
  auto which = [item](const root::ShownPicture* shown) {
    return !item || (shown && shown->imageURL == item->imageURL);
  };
  return tileShown(run, nullptr, which, /*whole=*/true, /*touchable=*/false);
}

std::optional<root::ShownViewer> shownViewer(AppRun& run) {
  auto viewers = root::shownViewers(*run.app);
  if (viewers.empty()) return std::nullopt;
  return std::move(viewers.back());
}

std::size_t viewersShown(AppRun& run) { return root::shownViewers(*run.app).size(); }

runtime::Task<bool> openViewerShareSheet(AppRun& run, std::chrono::milliseconds limit) {
  ui::View* share = root::viewerButton(*run.app, root::ViewerButton::share);
  if (!share) co_return false;
  run.hands->tap(*share);
  if (!co_await showsWithin(run, ui::byId("share-sheet"), limit)) co_return false;
  run.settle(1);
  co_return true;
}

runtime::Task<bool> openViewerOf(AppRun& run, std::vector<root::ShownPicture> items) {
  if (!co_await closeViewers(run)) {
    failImagine("the viewer does not close");
    co_return false;
  }
  // The tile of the first item the feed shows whole.
  auto firstShown = [&]() -> ui::View* {
    if (items.empty()) return wholeTile(run);
    for (const auto& item : items) {
      if (ui::View* tile = wholeTile(run, &item)) return tile;
    }
    return nullptr;
  };
  // The person scrolls towards the top of the feed first, then down.
  ui::View* tile = nullptr;
  auto found = [&] { return (tile = firstShown()) != nullptr; };
  if (!co_await run.waitUntil(found, 2s) && !co_await dragUntil(run, {0, 0}, {0, 300}, 8, found)) {
    co_await dragUntil(run, {0, 0}, {0, -300}, 16, found);
  }
  if (!tile) {
    failImagine("the feed shows no tile of " + (items.empty() ? std::string("a picture") : items.front().imageURL.value_or("the picture")));
    co_return false;
  }
  // A tap the feed takes for the end of its scroll opens nothing: the
  // person taps again.
  bool opened = false;
  for (int tap = 0; tap < 3 && !opened; ++tap) {
    if ((tile = firstShown())) run.hands->tap(*tile);
    opened = co_await run.waitUntil([&] { return viewersShown(run) > 0; }, 2s);
  }
  if (!opened || !co_await run.waitUntil([&] {
        auto viewer = shownViewer(run);
        return viewer && viewer->pictureLoaded;
      }, 10s)) {
    failImagine("the viewer's picture did not load");
    co_return false;
  }
  co_return true;
}

runtime::Task<bool> dragUntilFor(AppRun& run, ui::Point from, ui::Point by, int tries, std::function<bool()> reached,
                                 std::chrono::milliseconds pause) {
  for (int drag = 0; drag < tries && !reached(); ++drag) {
    const ui::Rect screen = run.app->window().bounds();
    run.hands->drag({screen.midX() + from.x, screen.midY() + from.y}, by);
    co_await run.waitUntil(reached, pause);
  }
  co_return reached();
}

runtime::Task<bool> closeViewers(AppRun& run) {
  for (int open = 0; open < 8; ++open) {
    const std::size_t shown = viewersShown(run);
    if (shown == 0) co_return true;
    root::dismissOverViewer(*run.app);
    if (ui::View* back = root::viewerButton(*run.app, root::ViewerButton::back)) run.hands->tap(*back);
    co_await run.waitUntil([&] { return viewersShown(run) < shown; }, 5s);
  }
  co_return viewersShown(run) == 0;
}

runtime::Task<int> drawImagineLooks(AppRun& run, std::string folder, std::function<std::string(std::string look)> name,
                                    double tabletScale, std::function<void(const std::string& look)> prepare) {
  if (auto made = foundation::createFolder(folder); !made) co_return failImagine(made.error().message());
  root::ZorbApp& app = *run.app;
  for (const ScreenLook look : {ScreenLook{false, kPhoneSize}, ScreenLook{true, kPhoneSize},
                                ScreenLook{false, kTabletSize}, ScreenLook{true, kTabletSize}}) {
    const bool tablet = look.size.width >= 600;
    const std::string lookName = std::string(tablet ? "tablet" : "phone") + (look.dark ? "-dark" : "-light");
    const std::string file = name(lookName);
    if (file.empty()) continue;
    setLook(run, look);
    co_await run.waitUntil([] { return false; }, kSettle);
    run.settle(1);
    if (prepare) prepare(lookName);
    const fs::path path = fs::path(folder) / file;
    ui::RenderOptions options;
    options.scale = tablet ? tabletScale : 2;
    options.fonts = run.fonts;
    if (auto wrote = ui::writeLayeredPng(app.windows().visibleWindows(), path, options); !wrote) {
      co_return failImagine("cannot write " + path.string() + ": " + wrote.error().message());
    }
    sayLine("wrote: " + path.string());
  }
  setLook(run, {true, kPhoneSize});
  co_await run.waitUntil([] { return false; }, kSettle);
  run.settle(1);
  co_return 0;
}

runtime::Task<int> drawImagineTabStart(AppRun& run, ImagineTabOptions options) {
  if (!options.pngFeed) co_return 0;
  // The feed's initial page is in once its tiles show.
  if (!co_await run.waitUntil([&run] { return wholeTile(run) != nullptr; }, kInitialFeedWait)) {
    co_return failImagine("the initial feed did not load");
  }
  co_return co_await drawTab(run, *options.pngFeed, "feed-initial");
}

runtime::Task<int> finishImagineTab(AppRun& run, ImagineTabOptions options) {
  if (const auto& folder = options.pngFeed) {
    if (int status = co_await drawTab(run, *folder, "feed-prompt"); status != 0) co_return status;
    // The input bar's camera button opens the camera popover over the feed.
    if (!co_await tapWhenShown(run, ui::byId("imageInput.camera"), 5s)) co_return failImagine("the input bar has no camera button");
    if (int status = co_await drawTab(run, *folder, "feed-camera-popover"); status != 0) co_return status;
    // The prompt's first picture opened in the viewer, as a tap on its
    // tile opens it (a tap beside the popover closes it; the next opens
    // the tile), then the way back to the feed.
    std::vector<root::ShownPicture> anyPicture;
    if (!co_await openViewerOf(run, std::move(anyPicture))) co_return 1;
    if (int drawn = co_await drawTab(run, *folder, "feed-lightbox"); drawn != 0) co_return drawn;
    if (!co_await closeViewers(run)) co_return failImagine("the viewer does not close");
  }
  if (const auto& folder = options.pngInput) {
    if (int status = co_await drawTab(run, *folder, "input-connected"); status != 0) co_return status;
    if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 5s)) co_return failImagine("the input bar has no field");
    if (int status = co_await drawTab(run, *folder, "input-focused"); status != 0) co_return status;
    run.hands->type(kTypedPrompt);
    if (int status = co_await drawTab(run, *folder, "input-typed"); status != 0) co_return status;
  }
  if (options.pick.empty() && !options.camera) co_return 0;

  // Each upload starts a video of its picture: the backend's video turns
  // of the photo library's and the camera's pictures.
  std::size_t printed = videoTurns(run).size();
  auto started = [&](std::size_t count) -> runtime::Task<bool> {
    const bool came = co_await run.waitUntil(
        [&] { return videoTurns(run).size() >= count || run.hands->findVisible(ui::byText("Image upload failed")); },
        kUploadWait);
    const auto turns = videoTurns(run);
    for (; printed < turns.size(); ++printed) sayLine("video: " + turns[printed].first + " (" + turns[printed].second + ")");
    if (run.hands->findVisible(ui::byText("Image upload failed"))) sayLine("upload error: Image upload failed");
    co_return came && turns.size() >= count;
  };
  std::size_t expected = printed;
  if (!options.pick.empty()) {
    if (int status = co_await pickPicturesAsAPersonWould(run, options.pick); status != 0) co_return status;
    sayLine("picked: " + std::to_string(options.pick.size()));
    expected += options.pick.size();
    if (!co_await started(expected)) co_return failImagine("not every upload started its video");
  }
  if (options.camera) {
    if (int status = co_await takePicture(run, *options.camera); status != 0) co_return status;
    if (!co_await started(++expected)) co_return failImagine("not every upload started its video");
  }
  co_return 0;
}

}  // namespace zorb::tools

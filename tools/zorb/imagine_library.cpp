#include "tools/zorb/imagine_library.h"

#include <chrono>

#include "app/root/driver.h"
#include "platform/shortvideo/short_video_share_sdk.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/imagine_tab.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using root::ShownPicture;

// How long a share may take.
constexpr auto kShareWait = 30s;

// The saved-media library through the input bar's library button (shown
// once a picture is saved), drawn in the dark looks (the library is always
// dark), then closed; the feed scrolled down to the prompt's tiles in
// every look.
runtime::Task<int> drawLibrary(AppRun& run, const std::vector<ShownPicture>& finished, std::string dir) {
  if (!co_await closeViewers(run)) co_return failImagine("the viewer does not close");
  if (!co_await tapWhenShown(run, ui::byId("imageInput.library"), 10s)) {
    co_return failImagine("the input bar has no library button");
  }
  if (!co_await run.waitUntil([&] { return run.hands->findVisible(ui::byType("LumoraLibraryView")) != nullptr; }, 10s)) {
    co_return failImagine("the library did not open");
  }
  if (co_await drawImagineLooks(
          run, dir, [](const std::string& look) { return look.ends_with("-dark") ? "library-" + look.substr(0, look.find('-')) + ".png" : std::string(); },
          2) != 0) {
    co_return 1;
  }
  // The library's close button.
  if (ui::View* close = run.hands->findVisible(ui::byId("library-close"))) run.hands->tap(*close);
  if (!co_await run.waitUntil([&] { return run.hands->findVisible(ui::byType("LumoraLibraryView")) == nullptr; }, 10s)) {
    co_return failImagine("the library did not close");
  }
  // The person scrolls the feed down to the saved picture's tile.
  auto tileShown = [&] { return wholeTile(run, &finished.front()) != nullptr; };
  if (!co_await dragUntil(run, {0, 150}, {0, -300}, 12, tileShown, 200ms)) {
    co_return failImagine("the feed does not show the saved picture");
  }
  co_return co_await drawImagineLooks(
      run, dir, [](const std::string& look) { return "tiles-" + look + ".png"; }, 2);
}

std::string joinedText(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

// The sheet's control for `destination`.
ui::ViewQuery destinationControl(const std::string& destination) {
  return ui::byId(destination == "copy" ? "share-copy-link" : "share-" + destination);
}

// The viewer a person shares `item` from: a saved picture's from the
// saved-media library (its entry names the post the share links to), any
// other from the feed; whether it opened.
runtime::Task<bool> viewerToShare(AppRun& run, ShownPicture item) {
  if (!root::savedPostID(*run.app, item.imageURL)) {
    std::vector<ShownPicture> items{item};
    co_return co_await openViewerOf(run, std::move(items));
  }
  if (!co_await closeViewers(run) || !co_await tapWhenShown(run, ui::byId("imageInput.library"), 10s)) co_return false;
  auto libraryTile = [&]() -> ui::View* {
    ui::View* library = run.hands->findVisible(ui::byType("LumoraLibraryView"));
    auto which = [&](const ShownPicture* shown) { return shown && shown->imageURL == item.imageURL; };
    return library ? tileShown(run, library, which, /*whole=*/false, /*touchable=*/true) : nullptr;
  };
  ui::View* tile = nullptr;
  if (!co_await run.waitUntil([&] { return (tile = libraryTile()) != nullptr; }, 10s)) co_return false;
  run.hands->tap(*tile);
  co_await run.waitUntil([&] { return shownViewer(run) && shownViewer(run)->pictureLoaded; }, 10s);
  co_return viewersShown(run) > 0;
}

// One share of the first picture to `destination` as a person makes it on
// a phone with the social apps installed: the viewer's share button opens
// the app's media share sheet, the person taps the destination; then what
// the system was asked and the share events the app recorded.
runtime::Task<int> share(AppRun& run, ShownPicture item, std::string destination) {
  ui::SystemRecorder& system = run.app->window().system();
  system.canOpenURL = [](const std::string& url) {
    return url.starts_with("quillet://") || url.starts_with("instagram") || url.starts_with("tiktok://");
  };
  std::vector<root::RecordedEvent> events;
  auto recording = run.app->recordedEvents().sink([&events](const root::RecordedEvent& e) {
    if (e.name.starts_with("image_feed_media_share")) events.push_back(e);
  });
  shortvideo::ShortVideoShareSdk& sdk = root::shortVideoKit(*run.app);
  const std::size_t opened = system.openedURLs.size(), shares = system.shares.size(), sent = sdk.sent().size();

  const bool viewing = co_await viewerToShare(run, item);
  ui::View* shareButton = viewing ? root::viewerButton(*run.app, root::ViewerButton::share) : nullptr;
  if (!shareButton) co_return failImagine("the picture to share does not open in a viewer");
  run.hands->tap(*shareButton);
  if (!co_await run.waitUntil([&] { return run.hands->findVisible(ui::byId("share-sheet")) != nullptr; }, kShareWait)) {
    co_return failImagine("the share button opened no media share sheet");
  }
  sayLine("share: " + destination);
  if (!co_await tapWhenShown(run, destinationControl(destination), 5s)) {
    co_return failImagine("the share sheet offers no " + destination + " for a picture");
  }
  auto sheetShown = [&] { return run.hands->findVisible(ui::byId("share-sheet")) != nullptr; };
  const bool ended = co_await run.waitUntil(
      [&] { return !sheetShown() || system.shares.size() > shares || sdk.sent().size() > sent; }, kShareWait);
  if (!ended) co_return failImagine("the share to " + destination + " did not finish");
  // The short-video app answers the request as a finished share.
  if (sdk.sent().size() > sent) sdk.respond(sent, {});

  for (std::size_t i = opened; i < system.openedURLs.size(); ++i) sayLine("opened: " + system.openedURLs[i]);
  if (auto text = system.pasteboard.string()) {
    sayLine("pasteboard: " + *text);
  } else {
    for (const auto& pasteboardItem : system.pasteboard.items()) {
      std::vector<std::string> types;
      for (const auto& [type, bytes] : pasteboardItem) types.push_back(type + " (" + std::to_string(bytes.size()) + " bytes)");
      sayLine("pasteboard: " + joinedText(types, ", "));
    }
  }
  for (std::size_t i = shares; i < system.shares.size(); ++i) {
    sayLine("share items: " + joinedText(system.shares[i].items, ", "));
  }
  for (std::size_t i = sent; i < sdk.sent().size(); ++i) {
    const auto& request = sdk.sent()[i].request;
    sayLine("short-video request: " + joinedText(request.localIdentifiers, ",") + " " +
               (request.mediaType == shortvideo::ShortVideoMediaType::image ? "image" : "video") + " " +
               request.redirectURI);
  }
  for (const root::RecordedEvent& e : events) {
    std::string line = "event: " + e.name;
    for (const auto& [key, value] : e.properties.items()) {
      line += " " + key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
    }
    sayLine(line);
  }
  if (!sheetShown()) sayLine("sheet: dismissed");
  co_return 0;
}

}  // namespace

runtime::Task<int> runImagineLibrary(AppRun& run, std::vector<ShownPicture> finished, ImagineLibraryOptions options) {
  if (finished.empty()) co_return 0;
  if (options.pngDirectory) {
    if (int status = co_await drawLibrary(run, finished, *options.pngDirectory); status != 0) co_return status;
  }
  if (options.shareDestination) co_return co_await share(run, finished.front(), *options.shareDestination);
  co_return 0;
}

}  // namespace zorb::tools

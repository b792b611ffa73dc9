#include "tools/zorb/imagine_library.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "app/imagegen/library/lumora_image_view.h"
#include "app/imagegen/library/lumora_library_view.h"
#include "app/root/image_engine.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "app/imagegen/share/instagram_hand_off.h"
#include "app/imagegen/share/media_share_actions.h"
#include "platform/photos/photo_media_saver.h"
#include "platform/runtime/completion.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/imagine_tab.h"
#include "tools/zorb/terminal_text.h"
#include "zorb_api/media.pb.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using imagegen::ImageGenerationManager;
using imagegen::LumoraImage;
namespace fs = std::filesystem;

// The application identifier the Instagram hand-off is made with here.
constexpr const char* kInstagramApplicationID = "1234567890123456";
// How long a share may take, and the quiet after it that lets late steps land.
constexpr auto kShareWait = 30s;
constexpr auto kShareSettle = 300ms;

// The saved-media library through the input bar's library button (shown
// once a picture is saved), drawn in the dark looks (the library is always
// dark), then closed; the feed scrolled down to the prompt's tiles in
// every look.
runtime::Task<int> drawLibrary(AppRun& run, const std::vector<LumoraImage>& finished, std::string dir) {
  auto fail = [](const std::string& what) {
    TerminalText(personMessages()).print("zorb: imagine: " + what + "\n");
    return 1;
  };
  if (!co_await closeViewers(run)) co_return fail("the viewer does not close");
  if (!co_await tapWhenShown(run, ui::byId("imageInput.library"), 10s)) co_return fail("the input bar has no library button");
  if (!co_await run.waitUntil([&] { return run.hands->findVisible(ui::byType("LumoraLibraryView")) != nullptr; }, 10s)) {
    co_return fail("the library did not open");
  }
  if (co_await drawImagineLooks(
          run, dir, [](const std::string& look) { return look.ends_with("-dark") ? "library-" + look.substr(0, look.find('-')) + ".png" : std::string(); },
          2) != 0) {
    co_return 1;
  }
  // The library's close button.
  if (auto* library = static_cast<imagegen::LumoraLibraryView*>(run.hands->findVisible(ui::byType("LumoraLibraryView")))) {
    run.hands->tap(*library->closeButton());
  }
  if (!co_await run.waitUntil([&] { return run.hands->findVisible(ui::byType("LumoraLibraryView")) == nullptr; }, 10s)) {
    co_return fail("the library did not close");
  }
  // The person scrolls the feed down to the saved picture's tile.
  auto tileShown = [&] { return wholeTile(run, &finished.front()) != nullptr; };
  for (int drag = 0; drag < 12 && !tileShown(); ++drag) {
    const ui::Rect screen = run.app->window().bounds();
    run.hands->drag({screen.midX(), screen.midY() + 150}, {0, -300});
    co_await run.waitUntil([] { return false; }, 200ms);
  }
  if (!tileShown()) co_return fail("the feed does not show the saved picture");
  co_return co_await drawImagineLooks(
      run, dir, [](const std::string& look) { return "tiles-" + look + ".png"; }, 2);
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

template <class Done>
runtime::Task<bool> waitForLibrary(Done done, runtime::Clock::Duration limit) {
  for (runtime::Clock::Duration waited{}; !done(); waited += 20ms) {
    if (waited > limit) co_return false;
    if (!co_await runtime::sleep(20ms)) co_return false;
  }
  co_return true;
}

// One share of `item` to `destination` through the media share sheet's
// actions over the app's engine and backend, recording what the system is
// asked. The app itself hands a viewer's share to the system's sheet and
// presents no media share sheet yet, so the actions and what they reach
// (the system's records, the photo library, the short-video kit, the
// Instagram hand-off) are made here.
runtime::Task<int> share(runtime::MainLoop* loop, ImageGenerationManager* manager,
                         std::shared_ptr<backend::ZorbBackendProtocol> api, LumoraImage item,
                         std::string destination, fs::path work) {
  const TerminalText out(stdout);
  auto fail = [](const std::string& what) {
    TerminalText(personMessages()).print("zorb: imagine: " + what + "\n");
    return 1;
  };
  const std::optional<ui::Image> picture = item.imageURL ? manager->urlToImage().find(*item.imageURL) : std::nullopt;
  if (!picture || !picture->pixels()) co_return fail("the picture to share is not at hand");
  std::error_code ec;
  fs::create_directories(work, ec);
  const fs::path file = work / "share.png";
  if (auto wrote = ui::writePngFile(*picture->pixels(), file); !wrote) co_return fail(wrote.error().message());

  // The saved post, when --save made one, is the post the share links to.
  std::optional<std::string> postID;
  for (const imagegen::LumoraPost& saved : manager->posts().savedPosts()) {
    if (saved.image.imageURL == item.imageURL && saved.post) postID = (*saved.post)->id();
  }

  ui::ManualTimeline clock;
  ui::SystemRecorder system;
  photos::PhotoLibrary library(work / "PhotoLibrary");
  library.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
  photos::PhotoMediaSaver saver(library);
  std::map<std::string, std::string> identifiers;
  shortvideo::ShortVideoShareSdk sdk;
  auto printLine = [out](const std::string& line) { out.print(line + "\n"); };
  imagegen::InstagramHandOff instagram(system, kInstagramApplicationID, printLine);
  int dismissed = 0;
  auto actions = std::make_shared<imagegen::MediaShareActions>(
      *loop,
      imagegen::MediaShareActions::Services{
          .system = &system,
          .timeline = &clock,
          .checkGate = [](std::string_view) { return false; },
          .lumoraParameters = [] { return featureflags::ParameterStore(); },
          .backend = [api] { return api; },
          .photos = &saver,
          .identifiers = &identifiers,
          .addEndCard = {},
          .shortVideo = &sdk,
          .instagram = &instagram,
          .logEvent =
              [out](const std::string& name, const imagegen::ShareEventProperties& properties) {
                std::string line = "event: " + name;
                for (const auto& [key, value] : properties) line += " " + key + "=" + value.value_or("null");
                out.print(line + "\n");
              },
          .console = printLine,
          .log = [](const std::string&) {},
          .dismiss = [&dismissed] { ++dismissed; }},
      imagegen::ShareableMedia::image(file.string(), *picture, postID, item.imageURL), item.prompt.prompt, item);

  out.print("share: " + destination + "\n");
  if (destination == "copy") {
    auto copied = co_await actions->copyPostLink();
    if (!copied) out.print("copy failed: " + copied.error().message() + "\n");
  } else {
    if (destination == "vane") actions->shareOnVane(postID);
    if (destination == "instagram") actions->shareToInstagram();
    if (destination == "tiktok") actions->shareToTikTok();
    if (destination == "more") actions->shareMore();
    const bool ended = co_await waitForLibrary(
        [&] { return dismissed > 0 || !system.shares.empty() || !sdk.sent().empty() || !system.openedURLs.empty(); },
        kShareWait);
    if (!ended) co_return fail("the share to " + destination + " did not finish");
    // The short-video app answers the request as a finished share.
    if (!sdk.sent().empty()) sdk.respond(0, {});
    auto settled = co_await runtime::sleep(kShareSettle);
    (void)settled;
  }
  clock.advance(2);

  for (const std::string& url : system.openedURLs) out.print("opened: " + url + "\n");
  if (auto text = system.pasteboard.string()) {
    out.print("pasteboard: " + *text + "\n");
  } else {
    for (const auto& pasteboardItem : system.pasteboard.items()) {
      std::vector<std::string> types;
      for (const auto& [type, bytes] : pasteboardItem) types.push_back(type + " (" + std::to_string(bytes.size()) + " bytes)");
      out.print("pasteboard: " + joined(types, ", ") + "\n");
    }
  }
  for (const ui::ShareRecord& record : system.shares) out.print("share items: " + joined(record.items, ", ") + "\n");
  for (const auto& sent : sdk.sent()) {
    out.print("short-video request: " + joined(sent.request.localIdentifiers, ",") + " " +
              (sent.request.mediaType == shortvideo::ShortVideoMediaType::image ? "image" : "video") + " " +
              sent.request.redirectURI + "\n");
  }
  if (dismissed) out.print("sheet: dismissed\n");
  co_return 0;
}

}  // namespace

runtime::Task<int> runImagineLibrary(AppRun& run, std::vector<LumoraImage> finished, ImagineLibraryOptions options,
                                     std::string workDirectory) {
  if (finished.empty()) co_return 0;
  if (options.pngDirectory) {
    if (int status = co_await drawLibrary(run, finished, *options.pngDirectory); status != 0) co_return status;
  }
  if (options.shareDestination) {
    co_return co_await share(&run.app->loop(), &run.app->imageEngine().manager(), run.app->session().backend(),
                             finished.front(), *options.shareDestination, fs::path(workDirectory) / "share");
  }
  co_return 0;
}

std::string savedPostID(const imagegen::LumoraPost& saved) { return (*saved.post)->id(); }

}  // namespace zorb::tools

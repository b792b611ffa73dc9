#include "tools/zorb/scenes.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/root/driver.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/imagine_library.h"
#include "tools/zorb/imagine_tab.h"
#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using root::ShownPicture;
using root::ViewerButton;

constexpr const char* kViewerAccount = "lumora.viewer@example.com";
constexpr const char* kFoxPrompt = "a fox in the snow";
// Pictures and videos take their time on a small machine.
constexpr auto kMediaWait = 60s;

// The viewer's make-video button, the feature's own share sheet for videos
// (the device here has every app, Vane among them) and the tablet's narrow
// viewer, as `zorb imagine --png-viewer` draws it.
constexpr const char* kViewerFlags =
    R"({"feature_gates": {"ios_show_delvar_button": true, "ios_lumora_tab_new_video_share_enabled": true,
                          "ios_lumora_ipad_narrow_content_enabled": true}})";

Error viewerFailure(const std::string& what) { return Error("zorb", what); }

// A finished picture of the prompt in the feed, or none.
std::optional<ShownPicture> finishedPicture(AppRun& run) {
  for (ui::View* view : run.hands->findAll(ui::byType("LumoraImageView"))) {
    const auto shown = root::tilePicture(*view);
    if (shown && shown->imageURL && shown->progress >= 100 && shown->prompt == kFoxPrompt) return shown;
  }
  return std::nullopt;
}

// The image tab opened from the top bar (its introduction read on), the
// prompt typed into its input bar and generated; then the first finished
// picture of it opened in the viewer.
runtime::Task<Result<void>> openPictureOfPrompt(AppRun& run) {
  if (!co_await tapButtonTitled(run, "Lumora", 10s)) co_return viewerFailure("the top bar has no Lumora tab");
  co_await tapButtonTitled(run, "Continue", 3s);
  const bool connected = co_await run.waitUntil([&] { return root::imageFeedConnected(*run.app); }, kMediaWait);
  if (!connected) co_return viewerFailure("the image feed did not connect");
  if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 10s) || !run.hands->type(kFoxPrompt) ||
      !co_await tapWhenShown(run, ui::byId("imageInput.send"), 5s)) {
    co_return viewerFailure("the image tab's input bar takes no prompt");
  }
  std::optional<ShownPicture> picture;
  if (!co_await run.waitUntil([&] { return (picture = finishedPicture(run)).has_value(); }, kMediaWait)) {
    co_return viewerFailure("no picture of \"" + std::string(kFoxPrompt) + "\" came");
  }
  std::vector<ShownPicture> opened{*picture};
  if (!co_await openViewerOf(run, std::move(opened))) co_return viewerFailure("the picture does not open in the viewer");
  co_return Result<void>();
}

// The viewer's make-video button tapped; the video shown once it came and
// loaded, with its sound tracks' files in.
runtime::Task<Result<void>> makeVideoOfPicture(AppRun& run) {
  ui::View* makeVideo = root::viewerButton(*run.app, ViewerButton::makeVideo);
  if (!makeVideo) co_return viewerFailure("no viewer shows");
  run.hands->tap(*makeVideo);
  if (!co_await run.waitUntil([&] { return shownViewer(run) && shownViewer(run)->videoLoaded; }, kMediaWait)) {
    co_return viewerFailure("the viewer's video did not come");
  }
  const bool onVideo = shownViewer(run)->showingVideo;
  if (!onVideo && !co_await tapWhenShown(run, ui::byId("video"), 5s)) {
    co_return viewerFailure("the viewer has no video side");
  }
  // The first track chosen once its file came; a video with a sound of its
  // own plays that.
  auto tracksIn = [&] {
    const auto viewer = shownViewer(run);
    return viewer && (viewer->trackSelected || viewer->videoHasSound);
  };
  if (!co_await run.waitUntil(tracksIn, kMediaWait)) co_return viewerFailure("the video's sound tracks did not load");
  run.settle(1);
  co_return Result<void>();
}

// The shown video saved as a media post: the app likes a video it made by
// itself; else the person taps the viewer's like button.
runtime::Task<Result<void>> likeShownMedia(AppRun& run) {
  const auto viewer = shownViewer(run);
  if (!viewer) co_return viewerFailure("no viewer shows");
  const ShownPicture item = viewer->picture;
  auto saved = [&] { return root::savedPostID(*run.app, item.imageURL).has_value(); };
  (void)co_await run.waitUntil(saved, 3s);
  if (!saved()) run.hands->tap(*root::viewerButton(*run.app, ViewerButton::like));
  if (!co_await run.waitUntil(saved, kMediaWait)) {
    co_return viewerFailure("the video was not saved");
  }
  co_return Result<void>();
}

// The viewer's share button: the feature's share sheet comes up.
runtime::Task<Result<void>> openShareSheet(AppRun& run) {
  const bool opened = co_await openViewerShareSheet(run, kMediaWait);
  if (!opened) co_return viewerFailure("the share button opened no share sheet");
  co_return Result<void>();
}

// The viewers closed, the input bar's library opened and the heart of the
// saved video's tile tapped, which asks to confirm its removal.
runtime::Task<Result<void>> unlikeFromLibrary(AppRun& run) {
  if (!co_await closeViewers(run)) co_return viewerFailure("the viewer does not close");
  if (!co_await tapWhenShown(run, ui::byId("imageInput.library"), 10s)) co_return viewerFailure("the input bar has no library button");
  ui::View* heart = nullptr;
  auto heartShown = [&] {
    ui::View* library = run.hands->findVisible(ui::byType("LumoraLibraryView"));
    heart = nullptr;
    for (ui::View* view : library ? run.hands->findAll(ui::byType("LumoraImageView"), library) : std::vector<ui::View*>()) {
      ui::View* button = root::tileHeart(*view);
      if (button && button->alpha() > 0 && run.hands->isHittable(*button)) heart = button;
    }
    return heart != nullptr;
  };
  if (!co_await run.waitUntil(heartShown, 10s)) co_return viewerFailure("the library shows no saved video's heart");
  run.hands->tap(*heart);
  if (!co_await showsWithin(run, ui::byText("Remove from favorites"), 10s)) co_return viewerFailure("no unfavourite sheet came");
  run.settle(1);
  co_return Result<void>();
}

SceneStep step(runtime::Task<Result<void>> (*action)(AppRun&)) {
  return act([action](AppRun& run, const SceneRun&) { return action(run); });
}

}  // namespace

ScreenScene viewerScene() {
  return stepScene("viewer", {.flagValues = kViewerFlags},
                   {
                       {signInWithGoogle(kViewerAccount), step(openPictureOfPrompt), step(makeVideoOfPicture),
                        draw("viewer-video-tracks"), step(likeShownMedia), step(openShareSheet),
                        draw("viewer-share-sheet"), dragSheetAway(ui::byId("share-sheet"), "the share sheet"),
                        step(unlikeFromLibrary), draw("viewer-unfavorite-sheet")},
                       // The development backend gives the video a sound of its own.
                       {signInWithGoogle(kViewerAccount), step(openPictureOfPrompt), markNextTurn("[video:sound]"),
                        step(makeVideoOfPicture), draw("viewer-video-speaker")},
                   });
}

}  // namespace zorb::tools

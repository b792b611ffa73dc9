#include "tools/zorb/companion_call_screens.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>

#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/companion_call.h"
#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/caption_gallery.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/companions/screens/clip_export_sheet_model.h"
#include "app/companions/screens/companion_container_gallery.h"
#include "app/root/companion_calls.h"
#include "app/root/companion_share_sheet.h"
#include "app/root/zorb_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/companion_call_run.h"
#include "tools/zorb/companion_screens.h"
#include "tools/zorb/gallery.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The still companion screens over the call's configuration, by gallery
// name: the grid and the companions page from the configured characters
// the user may see, the editor over the called companion's catalogue and
// look. The download progress of a tile and of the page keep sample values
// (a call's resources are on the device).
std::vector<GalleryScreen> configurationScreens(companions::AvatarViewModel& avatar) {
  std::vector<GalleryScreen> out;
  auto tiles = companions::companionTiles(avatar.visibleCharacters());
  if (tiles.empty()) return out;
  companions::AvatarCharacter companion;
  for (const auto& c : avatar.characters) {
    if (c.id == avatar.selectedCompanionId()) companion = c;
  }
  out.push_back({"companion-grid", [tiles] { return companions::companionGridScreen(tiles, {}); }});
  out.push_back({"companion-tile-downloading",
                 [tile = tiles.front()] { return companions::companionTileDownloadingScreen(tile, 0.4); }});
  auto grid = [tiles] { return companions::companionGridScreen(tiles, {}); };
  using State = companions::CompanionsPageState;
  out.push_back({"companions-page-grid", [=] { return companions::companionsPageScreen(State::grid, companion, grid, 0); }});
  out.push_back({"companions-page-downloading",
                 [=] { return companions::companionsPageScreen(State::downloading, companion, grid, 0.64); }});
  out.push_back({"companions-page-conversation",
                 [=] { return companions::companionsPageScreen(State::conversation, companion, grid, 0); }});
  if (avatar.appearanceController) {
    const auto catalogue = avatar.appearanceController->collection();
    const auto current = avatar.appearanceController->activeAppearance();
    using Tab = companions::OutfitTab;
    for (auto [name, tab, busy] : {std::tuple{"companion-editor-outfit", Tab::outfit, false},
                                   std::tuple{"companion-editor-hair", Tab::hair, false},
                                   std::tuple{"companion-editor-stage", Tab::stage, false},
                                   std::tuple{"companion-editor-busy", Tab::outfit, true}}) {
      out.push_back({name, [=] { return companions::appearanceEditorScreen(catalogue, current, tab, busy, companion.imageName); }});
    }
  }
  return out;
}

// The call's screens, drawn from the app's window in the order their states
// come: the clip share sheet reviewing the call with captions on (also the
// recognised captions burned into frames), while its Save renders, the
// export sheet once the clip is saved and paused by a tap on it. The export
// sheet's "saving" (which passes as it shows) and "denied" (the photo
// library is not refused here) are drawn over the saved clip and its preview.
class CallScreens {
 public:
  using Draw = std::function<Result<void>(const GalleryScreen&)>;
  using DrawWindow = std::function<runtime::Task<Result<void>>(const std::string& name, bool loopRuns)>;
  CallScreens(AppRun& run, Draw draw, DrawWindow window) : run_(run), draw_(std::move(draw)), window_(std::move(window)) {}

  runtime::Task<Result<void>> drawAll() {
    root::AppCompanionCalls& calls = *run_.app->companionCalls();
    for (const GalleryScreen& screen : configurationScreens(calls.call()->avatarViewModel())) {
      if (auto r = draw_(screen); !r) co_return r.error();
    }
    companions::CharacterShareSheetModel& sheet = *calls.shareSheet()->model();
    companions::CaptionController& captions = *calls.shareSheet()->captions();
    if (!co_await run_.waitUntil([&] { return sheet.isAudioReady(); }, 10s)) {
      co_return Error("companion_screens", "the share sheet's audio did not start");
    }
    // The captions switch (see tapOrDo).
    tapOrDo(run_, ui::byId("captionsSwitch"), [&sheet] { sheet.captionsToggled(); },
            [&captions] { return captions.areCaptionsEnabled() || captions.isCaptionsAlertVisible(); });
    if (!co_await run_.waitUntil([&] { return !captions.isWaitingForPermission() && !captions.isGenerating(); }, 60s)) {
      co_return Error("companion_screens", "speech recognition did not finish");
    }
    std::fprintf(stderr, "companion screens: %zu captions recognised\n",
                 captions.captions() ? captions.captions()->captions().size() : 0);
    if (auto r = co_await window_("companion-clip-share-review", true); !r) co_return r.error();
    // The recognised captions burned into frames, at the middle of the first two.
    if (const auto& map = captions.captions(); map && !map->captions().empty()) {
      std::vector<double> seconds;
      for (std::size_t i = 0; i < map->captions().size() && i < 2; ++i) {
        seconds.push_back((map->captions()[i].time.lower + map->captions()[i].time.upper) / 2);
      }
      GalleryScreen burned{"companion-clip-captions", [map = *map, seconds] { return companions::clipCaptionsScreen(map, seconds); }};
      if (auto r = draw_(burned); !r) co_return r.error();
    }

    // Save: the sheet while it renders, drawn without letting the render on.
    if (!co_await tapWhenShown(run_, ui::byId("saveClipButton"), 10s)) co_return Error("companion_screens", "no Save button");
    (void)co_await run_.waitUntil([&] { return sheet.preparedVideo() || sheet.exportProgress().value_or(0) > 0.2; }, 60s);
    if (auto r = co_await window_("companion-clip-share-exporting", false); !r) co_return r.error();

    if (!co_await run_.waitUntil([&] { return sheet.localVideoIdentifier && shownInApp(run_, ui::byId("clip")); }, 180s)) {
      co_return Error("companion_screens", "the clip could not be exported and saved");
    }
    const auto prepared = *sheet.preparedVideo();
    const ui::Image preview = prepared.preview;
    const std::filesystem::path clip = prepared.url;
    using Sheet = companions::ClipExportSheetModel;
    if (auto r = draw_({"companion-clip-export-saving",
                        [=] { return companions::clipExportSheetScreen(preview, clip, std::nullopt, "", true); }});
        !r) {
      co_return r.error();
    }
    if (auto r = co_await window_("companion-clip-export-saved", true); !r) co_return r.error();
    if (auto r = draw_({"companion-clip-export-denied",
                        [=] { return companions::clipExportSheetScreen(preview, clip, std::nullopt, Sheet::kDeniedMessage, true); }});
        !r) {
      co_return r.error();
    }
    // The message goes after its seconds; a tap on the clip pauses it.
    (void)co_await run_.waitUntil([&] { return !shownInApp(run_, ui::byId("message-bubble")); }, 10s);
    if (!co_await tapWhenShown(run_, ui::byId("clip"), 5s)) co_return Error("companion_screens", "the clip does not show");
    (void)co_await run_.waitUntil([&] { return shownInApp(run_, ui::byId("play-badge")) != nullptr; }, 5s);
    co_return co_await window_("companion-clip-export-paused", true);
  }

 private:
  AppRun& run_;
  Draw draw_;
  DrawWindow window_;
};

}  // namespace

Result<std::vector<std::string>> writeCompanionScreens(const std::filesystem::path& directory,
                                                       const ui::FreeTypeTextMeasurer& fonts) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return Error("companion_screens", "cannot make " + directory.string() + ": " + ec.message());
  useBundledCompanionPictures();
  std::map<std::string, std::vector<std::string>> drawn;
  auto draw = [&](const GalleryScreen& screen) -> Result<void> {
    for (const auto& look : galleryLooks()) {
      const std::string file = screen.name + "-" + look.suffix + ".png";
      if (auto written = writeScreen(screen, look.look, fonts, directory / file); !written) return written.error();
      drawn[screen.name].push_back(file);
    }
    return {};
  };
  // A real call with Mirel in the app: the user greets her, she answers
  // over the realtime socket, the call's capture opens its share sheet. Its
  // engine is gone before the gallery's own pictures load the engine again.
  auto greeting = devbackend::synthesizeSpeech("hello mirel how are you today", 24000, 140);
  if (!greeting) return greeting.error();
  CompanionCallOptions options;
  options.companionId = "mirel";
  options.userSpeech = std::move(greeting->samples);
  options.tail = std::chrono::milliseconds(1500);
  Result<void> called = runOnOwnLoop([&](runtime::MainLoop& loop) -> runtime::Task<Result<void>> {
    auto app = startCompanionCallApp(loop, options, galleryLooks().front().look);
    if (!app) co_return app.error();
    AppRun& run = *(*app)->run;
    auto call = co_await holdCompanionCall(run, options);
    if (!call) co_return call.error();
    std::fprintf(stderr, "companion call: heard \"%s\", replied \"%s\"\n", call->heard.c_str(), call->reply.c_str());
    // The app's windows in each look; `loopRuns`: the loop runs while the
    // look settles, else only the views' clock moves (a render in progress
    // stays so).
    auto window = [&](const std::string& name, bool loopRuns) -> runtime::Task<Result<void>> {
      for (const auto& look : galleryLooks()) {
        if (loopRuns) {
          co_await showLook(run, look.look);
        } else {
          root::ZorbAppOptions looks;
          applyLook(look.look, looks);
          run.app->setLook(looks.screen, looks.safeArea, looks.traits);
          for (int step = 0; step < 12; ++step) run.settle(0.25);
        }
        const std::string file = name + "-" + look.suffix + ".png";
        if (auto written = drawWindows(run, directory / file); !written) co_return written.error();
        drawn[name].push_back(file);
      }
      co_return Result<void>();
    };
    CallScreens screens(run, draw, window);
    co_return co_await screens.drawAll();
  });
  if (!called) return called.error();

  // The rest from the gallery's sample data; every file in gallery order.
  std::vector<std::string> files;
  for (const auto& screen : galleryScreens()) {
    if (!screen.name.starts_with("companion")) continue;
    if (!drawn.count(screen.name)) {
      if (auto r = draw(screen); !r) return r.error();
    }
    for (const std::string& file : drawn[screen.name]) files.push_back(file);
  }
  return files;
}

}  // namespace zorb::tools

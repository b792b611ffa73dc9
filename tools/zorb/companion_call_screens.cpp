#include "tools/zorb/companion_call_screens.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

#include "app/root/driver.h"
#include "platform/ui/testing/screen_reach.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/companion_call_run.h"
#include "tools/zorb/gallery.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The call's screens, drawn from the app's windows in the order their
// states come: the companions grid on the Companions tab; the call once the
// companion has answered, then its appearance editor through the
// character's Outfit control (each tab, and a change applying); the clip
// share sheet reviewing the call with captions on (also the recognised
// captions burned into frames), while its Save renders, the export sheet
// once the clip is saved and paused by a tap on it. The export sheet's
// "saving" (which passes as it shows) and "denied" (the photo library is
// not refused here) are drawn over the saved clip and its preview.
class CallScreens {
 public:
  using Draw = std::function<Result<void>(const GalleryScreen&)>;
  using DrawWindow = std::function<runtime::Task<Result<void>>(const std::string& name, bool loopRuns)>;
  CallScreens(AppRun& run, Draw draw, DrawWindow window) : run_(run), draw_(std::move(draw)), window_(std::move(window)) {}

  // The screens at a moment of the call ("grid", "call").
  // The call goes on in the first look.
  runtime::Task<Result<void>> atMoment(std::string moment) {
    Result<void> drawn;
    if (moment == "grid") {
      drawn = co_await window_("companion-grid", true);
      if (drawn) drawn = co_await window_("companions-page-grid", true);
    } else {
      drawn = co_await window_("companions-page-conversation", true);
      // The editor opens on a phone (its sheet keeps the height it opened at).
      co_await showLook(run_, galleryLooks().front().look);
      if (drawn) drawn = co_await drawEditor();
    }
    co_await showLook(run_, galleryLooks().front().look);
    co_return drawn;
  }

  // The appearance editor the character's Outfit control opens, on each
  // tab, then while a tapped outfit applies (drawn without letting the
  // apply on); "Done" closes it.
  runtime::Task<Result<void>> drawEditor() {
    auto fail = [](const std::string& what) { return Error("companion_screens", what); };
    if (!co_await tapWhenShown(run_, ui::byId("toolbar.toggle"), 10s)) co_return fail("the call shows no controls");
    if (!co_await tapWhenShown(run_, ui::byId("control.outfit"), 5s)) co_return fail("the call has no Outfit control");
    for (const auto& [tab, name] : {std::pair{"tab-Outfit", "companion-editor-outfit"},
                                    std::pair{"tab-Hair", "companion-editor-hair"},
                                    std::pair{"tab-Stage", "companion-editor-stage"}}) {
      if (!co_await tapWhenShown(run_, ui::byId(tab), 10s)) co_return fail(std::string("the editor has no ") + tab);
      if (auto r = co_await window_(name, true); !r) co_return r.error();
    }
    const root::CompanionOutfits outfits = root::companionOutfits(*run_.app).value_or(root::CompanionOutfits());
    std::string other;
    for (const std::string& offered : outfits.offered) {
      if (offered != outfits.worn) other = offered;
    }
    if (!co_await tapWhenShown(run_, ui::byId("tab-Outfit"), 5s) || other.empty() ||
        !co_await tapWhenShown(run_, ui::byId("tile-" + other), 5s)) {
      co_return fail("the editor offers no other outfit");
    }
    auto wearsOther = [&] {
      const std::optional<root::CompanionOutfits> now = root::companionOutfits(*run_.app);
      return now && now->worn == other;
    };
    if (!co_await run_.waitUntil(wearsOther, 30s)) {
      co_return fail("the tapped outfit was not applied");
    }
    // The person keeps the outfit with Done above the editor.
    if (!co_await tapWhenShown(run_, ui::byId("fittingDone"), 5s)) co_return fail("the editor shows no Done");
    if (!co_await run_.waitUntil([&] { return shownInApp(run_, ui::byId("tab-Outfit")) == nullptr; }, 10s)) {
      co_return fail("the editor does not close");
    }
    co_return Result<void>();
  }

  runtime::Task<Result<void>> drawAll() {
    root::ZorbApp& app = *run_.app;
    auto sheet = [&app] { return root::clipShareFacts(app).value_or(root::ClipShareFacts()); };
    if (!co_await run_.waitUntil([&] { return sheet().audioReady; }, 10s)) {
      co_return Error("companion_screens", "the share sheet's audio did not start");
    }
    // The captions switch.
    runtime::Task<Result<void>> captionsOn = tapToDo(run_, ui::byId("captionsSwitch"), "the share sheet's captions switch",
                                                     [&sheet] { return sheet().captionsOn || sheet().captionsAlert; });
    if (auto r = co_await std::move(captionsOn); !r) co_return r.error();
    if (!co_await run_.waitUntil([&] { return !sheet().recognising; }, 60s)) {
      co_return Error("companion_screens", "speech recognition did not finish");
    }
    std::fprintf(stderr, "zorb: companion screens: %zu captions recognised\n", sheet().captions.size());
    if (auto r = co_await window_("companion-clip-share-review", true); !r) co_return r.error();
    // The recognised captions burned into frames, at the middle of the first two.
    if (auto r = drawSample(app, "companion-clip-captions"); !r) co_return r.error();

    // Save: the sheet while it renders, drawn without letting the render on.
    if (!co_await tapWhenShown(run_, ui::byId("saveClipButton"), 10s)) co_return Error("companion_screens", "no Save button");
    (void)co_await run_.waitUntil([&] { return sheet().savedClip || sheet().exportProgress.value_or(0) > 0.2; }, 60s);
    if (auto r = co_await window_("companion-clip-share-exporting", false); !r) co_return r.error();

    if (!co_await run_.waitUntil([&] { return sheet().inLibrary && shownInApp(run_, ui::byId("clip")); }, 180s)) {
      co_return Error("companion_screens", "the clip could not be exported and saved");
    }
    // The export sheet over the saved clip, as it shows while it saves.
    if (auto r = drawSample(app, "companion-clip-export-saving", /*required=*/true); !r) co_return r.error();
    if (auto r = co_await window_("companion-clip-export-saved", true); !r) co_return r.error();
    if (auto r = drawSample(app, "companion-clip-export-denied", /*required=*/true); !r) co_return r.error();
    // The message goes after its seconds; a tap on the clip pauses it.
    (void)co_await run_.waitUntil([&] { return !shownInApp(run_, ui::byId("message-bubble")); }, 10s);
    if (!co_await tapWhenShown(run_, ui::byId("clip"), 5s)) co_return Error("companion_screens", "the clip does not show");
    (void)co_await run_.waitUntil([&] { return shownInApp(run_, ui::byId("play-badge")) != nullptr; }, 5s);
    co_return co_await window_("companion-clip-export-paused", true);
  }

 private:
  // Draws the share sheet's sample `name` as it is now; without one, fails
  // when `required`, else draws nothing.
  Result<void> drawSample(const root::ZorbApp& app, const std::string& name, bool required = false) {
    for (const GalleryScreen& sample : root::clipShareSamples(app)) {
      if (sample.name == name) return draw_(sample);
    }
    if (required) return Error("companion_screens", "the share sheet has no sample " + name);
    return {};
  }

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
  root::useBundledCompanionPictures();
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
  const ScreenLook first = galleryLooks().front().look;
  Result<void> called = runCompanionCallApp(options, first, [&](AppRun& run) -> runtime::Task<Result<void>> {
    // The app's windows in each look; `loopRuns`: the loop runs while the
    // look settles, else only the views' clock moves (a render in progress
    // stays so).
    auto window = [&](const std::string& name, bool loopRuns) -> runtime::Task<Result<void>> {
      for (const auto& look : galleryLooks()) {
        if (loopRuns) {
          co_await showLook(run, look.look);
        } else {
          setLook(run, look.look);
          for (int step = 0; step < 12; ++step) run.settle(0.25);
        }
        const std::string file = name + "-" + look.suffix + ".png";
        if (auto written = drawWindows(run, directory / file); !written) co_return written.error();
        drawn[name].push_back(file);
      }
      co_return Result<void>();
    };
    CallScreens screens(run, draw, window);
    options.pause = [&screens](std::string moment) { return screens.atMoment(std::move(moment)); };
    Result<void> call = co_await holdCompanionCall(run, options);
    if (!call) co_return call.error();
    co_return co_await screens.drawAll();
  });
  if (!called) return called.error();

  // The rest from the gallery's sample data (the downloading tile and page:
  // the development backend's resources are on the device before a person
  // could see them load); every file in gallery order.
  std::vector<std::string> files;
  for (const auto& screen : galleryScreens()) {
    if (!screen.name.starts_with("companion")) continue;
    if (!drawn.count(screen.name)) {
      if (auto r = draw(screen); !r) return r.error();
    }
    for (const std::string& file : drawn[screen.name]) files.push_back((directory / file).string());
  }
  return files;
}

}  // namespace zorb::tools

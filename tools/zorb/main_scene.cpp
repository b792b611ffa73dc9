#include "tools/zorb/scenes.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/root/driver.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/app_run.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The glass tabs' gate and the replies' speech button on for the whole run:
// the glass tabs show only on system 26, which the run turns on for the
// glass pictures alone.
constexpr const char* kMainFlagValues =
    R"({"feature_gates": {"ios_26_glass_navigation_bar_enabled": true, "ios_voice_text_to_speech_enabled": true}})";

// The start of the prompt typed for the typeahead suggestions, then the rest.
constexpr const char* kTypedStart = "weather in lis";
constexpr const char* kTypedRest = "bon today?";

// The scene's states in the order it reaches them.
const std::vector<std::string> kMainStates = {
    "main-anonymous",  "main-anonymous-temporary", "main-typeaheads",      "main-read-aloud",
    "main-panel",      "main-panel-voice",         "main-swipe",           "main-glass",
    "main-glass-swipe", "main-sidebar",            "main-companions-grid", "main-companion-chat",
    "main-companion-call", "voice-settings-companion", "main-fullscreen"};

// Whether `state` or a state reached after it is to be drawn: the scene
// ends once none is, so that a picture of its first states sends no turn
// and opens no page it does not show.
bool wantedFrom(const SceneRun& scene, const std::string& state) {
  auto at = std::find(kMainStates.begin(), kMainStates.end(), state);
  return std::any_of(at, kMainStates.end(), [&](const std::string& later) { return scene.wants(later); });
}

// Every shown window of the app as each of `states`, in each look.
Result<void> drawState(AppRun& app, const SceneRun& run, std::initializer_list<std::string> states) {
  return drawMoment(app, run, states, 0.6);
}

Result<void> drawState(AppRun& app, const SceneRun& run, const std::string& state) { return drawState(app, run, {state}); }

// The system the device runs: 26 shows the glass tabs the run's gate allows.
void setSystem26(AppRun& app, bool on) {
  root::useSystemVersion(*app.app, on ? std::optional(ui::SystemVersion{26, 0}) : std::nullopt);
}

// A finger dragged across the top of the window (over the top bar: the
// transcript's rows take sideways drags) by half the window's width towards the
// next page and drawn while it still rests there, each page showing its half;
// then lifted, and the Ask tab tapped (or a swipe back) to come back. Drawn
// after the finger lifts, the pages would already be snapping on towards the
// next one, leaving a tablet only the edge of the chat page's centred column.
runtime::Task<Result<void>> drawMidSwipe(AppRun& app, const SceneRun& run, std::string state) {
  if (!run.wants(state)) co_return Result<void>();
  for (std::size_t look = 0; look < run.looks.size(); ++look) {
    setLook(app, run.looks[look]);
    app.settle(0.6);
    ui::Window& window = app.app->window();
    const ui::Rect bounds = window.bounds();
    const ui::Point from{bounds.width() * 0.8, bounds.height() * 0.04};
    window.touchDown(1, from);
    for (int i = 1; i <= 18; ++i) {
      app.settle(0.3 / 18);
      window.touchMove(1, {from.x - bounds.width() / 2 * i / 18, from.y});
    }
    app.settle(0.05);
    if (auto drawn = run.drawLayers(state, look, app.app->windows().visibleWindows()); !drawn) co_return drawn.error();
    window.touchUp(1, {from.x - bounds.width() / 2, from.y});
    app.settle(1);
    if (!co_await tapTabAsAPersonWould(app, "Ask")) app.hands->drag({bounds.width() * 0.2, bounds.height() * 0.04}, {bounds.width() / 2, 0}, 0.3);
    app.settle(1);
  }
  co_return Result<void>();
}


// In the companion's call: the character's controls opened with their
// toggle and their Settings control tapped, the companion's voice settings
// drawn as the app presents them, then dragged down to close.
runtime::Task<Result<void>> drawCompanionVoiceSettings(AppRun& app, const SceneRun& scene) {
  if (!scene.wants("voice-settings-companion")) co_return Result<void>();
  if (!co_await tapWhenShown(app, ui::byId("toolbar.toggle"), 10s)) co_return Error("zorb", "the call has no controls' toggle");
  if (!co_await tapWhenShown(app, ui::byId("control.settings"), 10s)) co_return Error("zorb", "the call's controls have no Settings");
  // The sheet of whichever of the app's windows presents one.
  auto sheet = [&]() -> ui::ViewController* {
    for (ui::Window* window : app.app->windows().windows()) {
      if (ui::ViewController* shown = ui::topmostPresented(window->rootViewController())) return shown;
    }
    return nullptr;
  };
  if (!co_await app.waitUntil([&] { return sheet() != nullptr; }, 10s)) {
    co_return Error("zorb", "the companion's voice settings did not open");
  }
  app.settle(1);
  if (auto drawn = drawState(app, scene, "voice-settings-companion"); !drawn) co_return drawn.error();
  if (ui::ViewController* shown = sheet()) shown->interactiveDismiss();
  if (!co_await app.waitUntil([&] { return sheet() == nullptr; }, 10s)) {
    co_return Error("zorb", "the companion's voice settings did not close");
  }
  co_return Result<void>();
}

runtime::Task<Result<void>> drawMain(AppRun& app, const SceneRun& scene) {
  // An anonymous person first ("Skip" on the sign-in screen, as the scene
  // starts).
  // The model button names the built-in model until the development
  // backend's model configs have come; the screen is drawn once they have.
  const std::string builtIn = root::builtInModelTitle();
  if (!co_await app.waitUntil([&] { return shownInApp(app, ui::byId("modelButton")) && !shownInApp(app, ui::byText(builtIn)); }, 10s)) {
    co_return Error("zorb", "the model button kept the built-in model");
  }
  app.settle(1);
  if (auto drawn = drawState(app, scene, "main-anonymous"); !drawn) co_return drawn.error();
  if (!wantedFrom(scene, "main-anonymous-temporary")) co_return Result<void>();

  // Then signed in with Google from the top bar's "Sign in".
  auto signedIn = co_await signInWithGoogleAsAPersonWould(app, "ann@example.com", false);
  if (!signedIn) co_return signedIn.error();

  // The top bar's temporary-chat button, tapped again to leave it. The bar
  // of an anonymous account has no such button (new conversation and
  // "Sign in" only), so the temporary chat is the one the app offers: a
  // signed-in person's.
  if (scene.wants("main-anonymous-temporary")) {
    if (!co_await tapWhenShown(app, ui::byAccessibilityLabel("New temporary conversation"), 10s)) {
      co_return Error("zorb", "the top bar has no temporary-chat button");
    }
    app.settle(1);
    if (auto drawn = drawState(app, scene, "main-anonymous-temporary"); !drawn) co_return drawn.error();
    if (!co_await tapWhenShown(app, ui::byAccessibilityLabel("New temporary conversation"), 10s)) {
      co_return Error("zorb", "the temporary chat does not end");
    }
    app.settle(1);
  }

  // The start of a prompt typed: the backend's suggestions over the composer.
  if (!wantedFrom(scene, "main-typeaheads")) co_return Result<void>();
  if (!co_await showsWithin(app, ui::byId("textField"), 10s)) co_return Error("zorb", "the composer does not show");
  app.hands->tap(*app.hands->findVisible(ui::byId("textField")));
  const std::string start = scene.prompt.empty() ? kTypedStart : scene.prompt.substr(0, scene.prompt.size() / 2);
  const std::string rest = scene.prompt.empty() ? kTypedRest : scene.prompt.substr(scene.prompt.size() / 2);
  if (!app.hands->type(start)) co_return Error("zorb", "the composer takes no text");
  if (!co_await app.waitUntil([&] { return typeaheadsShown(app); }, 10s)) {
    co_return Error("zorb", "no typeahead suggestions came for \"" + start + "\"");
  }
  app.settle(1);
  if (auto drawn = drawState(app, scene, "main-typeaheads"); !drawn) co_return drawn.error();

  // The rest typed and sent; the reply read aloud from its speech button.
  if (!wantedFrom(scene, "main-read-aloud")) co_return Result<void>();
  if (!app.hands->type(rest)) co_return Error("zorb", "the composer takes no text");
  if (!co_await tapWhenShown(app, ui::byId("sendButton:send"), 5s)) co_return Error("zorb", "the composer's Send button does not show");
  if (auto reply = co_await waitForReply(app, 60s); !reply) co_return reply.error();
  if (!co_await tapWhenShown(app, ui::byAccessibilityLabel("Speech"), 10s, true)) {
    co_return Error("zorb", "the reply has no speech button");
  }
  (void)co_await app.waitUntil([] { return false; }, 1500ms);
  if (auto drawn = drawState(app, scene, "main-read-aloud"); !drawn) co_return drawn.error();

  // The toolbar's panel from its model button, closed again with it.
  if (scene.wants("main-panel")) {
    if (!co_await tapWhenShown(app, ui::byId("modelButton"), 10s)) co_return Error("zorb", "the toolbar has no model button");
    (void)co_await app.waitUntil([] { return false; }, 800ms);
    if (auto drawn = drawState(app, scene, "main-panel"); !drawn) co_return drawn.error();
    app.hands->tap(ui::Point{app.app->window().bounds().width() / 2, 120});
    app.settle(1);
  }

  // Voice mode from the composer's Speak button. Its bar has no model
  // button, so the toolbar's panel cannot be opened over it: the picture is
  // voice mode as it opens. Voice mode is stopped after.
  if (scene.wants("main-panel-voice")) {
    if (!co_await tapWhenShown(app, ui::byAccessibilityLabel("Speak"), 10s)) co_return Error("zorb", "the composer has no Speak button");
    (void)co_await app.waitUntil([] { return false; }, 1500ms);
    if (auto drawn = drawState(app, scene, "main-panel-voice"); !drawn) co_return drawn.error();
    (void)co_await tapWhenShown(app, ui::byAccessibilityLabel("Stop"), 5s);
    app.settle(1);
  }

  // A swipe between the conversation and the Lumora page, in its middle.
  if (auto drawn = co_await drawMidSwipe(app, scene, "main-swipe"); !drawn) co_return drawn.error();

  // The glass tabs at rest and mid-swipe, on system 26.
  if (scene.wants("main-glass") || scene.wants("main-glass-swipe")) {
    setSystem26(app, true);
    app.settle(1);
    if (auto drawn = drawState(app, scene, "main-glass"); !drawn) co_return drawn.error();
    if (auto drawn = co_await drawMidSwipe(app, scene, "main-glass-swipe"); !drawn) co_return drawn.error();
    setSystem26(app, false);
    app.settle(1);
  }

  // The conversation sidebar from the top bar's button, closed with a swipe.
  if (scene.wants("main-sidebar")) {
    if (auto opened = co_await openSidebarAsAPersonWould(app); !opened) co_return opened.error();
    (void)co_await app.waitUntil([] { return false; }, 1500ms);
    if (auto drawn = drawState(app, scene, "main-sidebar"); !drawn) co_return drawn.error();
    const ui::Rect bounds = app.app->window().bounds();
    app.hands->drag({bounds.width() - 20, bounds.height() / 2}, {-bounds.width() * 0.8, 0}, 0.2);
    app.settle(1);
  }

  // The companions tab: its grid, a companion picked from it, and a tap on
  // the character for the full screen.
  if (!wantedFrom(scene, "main-companions-grid")) co_return Result<void>();
  if (!co_await tapTabAsAPersonWould(app, "Companions")) co_return Error("zorb", "the top bar has no Companions tab");
  if (!co_await showsWithin(app, ui::byId("companionGrid"), 30s)) co_return Error("zorb", "the companions grid did not show");
  app.settle(1);
  if (auto drawn = drawState(app, scene, "main-companions-grid"); !drawn) co_return drawn.error();
  // A companion's chat from its tile's chat button.
  if (!wantedFrom(scene, "main-companion-chat")) co_return Result<void>();
  ui::View* tile = nullptr;
  if (!co_await app.waitUntil(
          [&] {
            tile = app.hands->findVisible([](const ui::View& v) { return v.accessibilityIdentifier().rfind("companion-", 0) == 0; });
            return tile != nullptr;
          },
          10s)) {
    co_return Error("zorb", "the companions grid shows no companion");
  }
  const std::string tileId = tile->accessibilityIdentifier();
  auto tileButton = [&](const char* id) -> runtime::Task<bool> {
    ui::View* shownTile = app.hands->findVisible(ui::byId(tileId));
    ui::View* button = shownTile ? app.hands->find(ui::byId(id), shownTile) : nullptr;
    if (!button || !app.hands->isHittable(*button)) co_return false;
    app.hands->tap(*button);
    co_return true;
  };
  if (!co_await tileButton("chat")) co_return Error("zorb", "the companion's tile has no chat button");
  (void)co_await app.waitUntil([] { return false; }, 2000ms);
  if (auto drawn = drawState(app, scene, "main-companion-chat"); !drawn) co_return drawn.error();

  // A call from the tile's call button, the grid opened again with the top
  // bar's companions button.
  if (!wantedFrom(scene, "main-companion-call")) co_return Result<void>();
  if (scene.wants("main-companion-call") || scene.wants("voice-settings-companion") || scene.wants("main-fullscreen")) {
    const bool gridAgain = co_await app.waitUntil(
        [&] {
          answerAppPrompts(app);
          if (app.hands->findVisible(ui::byId(tileId))) return true;
          // The top bar's trailing button on the companions page.
          ui::View* trailing = nullptr;
          for (ui::View* v : app.hands->findAll([](const ui::View& v) { return v.className() == "Button"; })) {
            const ui::Rect f = app.hands->frameInWindow(*v);
            if (f.maxY() < 140 && f.minX() > app.app->window().bounds().width() - 80 && app.hands->isHittable(*v)) trailing = v;
          }
          if (trailing) app.hands->tap(*trailing);
          return false;
        },
        10s);
    if (!gridAgain) co_return Error("zorb", "the companions grid does not open again");
    if (!co_await tileButton("call")) co_return Error("zorb", "the companion's tile has no call button");
    if (!co_await app.waitUntil(
            [&] {
              answerAppPrompts(app);
              return root::companionCharacterShown(*app.app);
            },
            30s)) {
      co_return Error("zorb", "the companion's character did not load");
    }
    (void)co_await app.waitUntil([] { return false; }, 2000ms);
    // The call: the character with the call's controls over it (voice
    // mode's companion call is this page).
    if (auto drawn = drawState(app, scene, "main-companion-call"); !drawn) co_return drawn.error();
  }
  if (auto drawn = co_await drawCompanionVoiceSettings(app, scene); !drawn) co_return drawn.error();
  // A person's tap where the character stands: the full screen.
  if (scene.wants("main-fullscreen")) {
    if (ui::View* character = app.hands->find(ui::byId("companionCharacter"))) {
      const ui::Rect frame = app.hands->frameInWindow(*character);
      app.hands->tap(ui::Point{frame.midX(), frame.midY()});
    }
    (void)co_await app.waitUntil([] { return false; }, 1000ms);
    if (auto drawn = drawState(app, scene, "main-fullscreen"); !drawn) co_return drawn.error();
  }

  co_return Result<void>();
}

}  // namespace

ScreenScene mainScene() {
  return {"main",
          {"main-typeaheads", "main-read-aloud", "main-panel", "main-panel-voice", "main-swipe", "main-glass", "main-glass-swipe", "main-sidebar",
           "main-companions-grid", "main-companion-chat", "main-companion-call",
           "voice-settings-companion", "main-fullscreen", "main-anonymous", "main-anonymous-temporary"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            runAppScene(loop, std::move(run), std::move(done), "main", {.flagValues = kMainFlagValues}, drawMain);
          }};
}

}  // namespace zorb::tools

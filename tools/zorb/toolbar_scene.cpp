#include "tools/zorb/toolbar_scene.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/root/driver.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/scene_picture.h"
#include "tools/devbackend/local_servers.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_scene.h"
#include "zorb_api/chat_responses.pb.h"

namespace zorb::tools {

// The scene's own steps, apart from the other scenes' built beside them.
namespace toolbar_steps {
namespace {

using namespace std::chrono_literals;

// The turn whose reply brings the follow-ups and the steering chip (the
// development backend decides on a low effort for it).
constexpr const char* kTurnPrompt = "Plan a weekend in Lisbon and suggest more";
constexpr const char* kTypedText = "weather in lis";
// Replies the development backend reads aloud no further than their start:
// it holds the speech back (the bar keeps loading), or fails after a moment
// (the reading's fault planned on the local backend, else a marker in the
// prompt for another one).
constexpr const char* kStalledSpeechPrompt = "Read this one slowly";
constexpr const char* kStalledSpeech = "stall@0";
constexpr const char* kFailingSpeechPrompt = "Read this one with a cold";
constexpr const char* kFailingSpeech = "status:13:the voice failed@3";

// `prompt`, its reply's reading planned to go wrong as `fault` says.
std::string withSpeechFault(AppRun& run, const std::string& prompt, const std::string& fault) {
  if (run.localBackend && run.localBackend->faultNextCalls("ReadResponse", 1, fault)) return prompt;
  return prompt + " [read-aloud:" + fault + "]";
}

// The older model popover and the add button's panel show only while the
// chat control menu's gate is off; the model menu only while it is on.
constexpr const char* kControlMenuGate = "ios_enable_chat_control_menu";

Error toolbarFailure(const std::string& what) { return Error("zorb", what); }

// Sends `prompt` as the next turn and waits for its reply to end.
runtime::Task<Result<void>> sendToolbarTurn(AppRun& run, std::string prompt) {
  const std::size_t before = root::shownMessages(*run.app).size();
  if (auto sent = co_await sendAsAPersonWould(run, prompt); !sent) co_return sent.error();
  auto done = [&] {
    answerAppPrompts(run);
    return replyFinished(run) && root::shownMessages(*run.app).size() >= before + 2;
  };
  if (!co_await run.waitUntil(done, 60s)) {
    co_return toolbarFailure("the reply to \"" + prompt + "\" did not finish");
  }
  co_return Result<void>();
}

// Closes the read-aloud bar with its close button, when it is open.
runtime::Task<Result<void>> closeReadAloud(AppRun& run) {
  ui::ViewQuery close = ui::byId("ttsClose");
  ui::View* shown = run.hands->findVisible(close);
  if (!shown) co_return Result<void>();
  run.hands->tap(*shown);
  if (!co_await showsWithin(run, close, 5s, /*shown=*/false)) co_return toolbarFailure("the read-aloud bar does not close");
  run.settle(1);
  co_return Result<void>();
}

// Closes the read-aloud bar and starts a new conversation from the top
// bar, then sends `prompt` there.
runtime::Task<Result<void>> sendInNewChat(AppRun& run, std::string prompt) {
  if (auto closed = co_await closeReadAloud(run); !closed) co_return closed;
  ui::ViewQuery newChat = ui::byAccessibilityLabel("New conversation");
  if (!co_await tapWhenShown(run, newChat, 10s)) co_return toolbarFailure("the top bar has no new-conversation button");
  auto started = [&] { return root::shownMessages(*run.app).empty(); };
  if (!co_await run.waitUntil(started, 5s)) {
    co_return toolbarFailure("no new conversation started");
  }
  run.settle(1);
  co_return co_await sendToolbarTurn(run, std::move(prompt));
}

// Taps the speech button of the last reply: the read-aloud bar opens over
// the bar for it.
runtime::Task<Result<void>> readLastReplyAloud(AppRun& run) {
  // The newest reply's button: the one below the last prompt.
  ui::ViewQuery speech = ui::byAccessibilityLabel("Speech");
  ui::ViewQuery prompt = ui::byType("UserMessageBubbleView");
  ui::View* button = nullptr;
  auto shownNow = [&] {
    button = nullptr;
    double below = 0;
    for (ui::View* v : run.hands->findAll(prompt)) {
      if (run.hands->isVisible(*v)) below = std::max(below, run.hands->frameInWindow(*v).maxY());
    }
    for (ui::View* v : run.hands->findAll(speech)) {
      if (run.hands->isHittable(*v) && run.hands->frameInWindow(*v).minY() > below) button = v;
    }
    return button != nullptr;
  };
  if (!co_await run.waitUntil(shownNow, 10s)) co_return toolbarFailure("the reply has no speech button");
  run.hands->tap(*button);
  if (!co_await showsWithin(run, ui::byId("textToSpeechBar"), 10s)) co_return toolbarFailure("the read-aloud bar did not open");
  co_return Result<void>();
}

// The chat with the control menu's gate on: presets, typeaheads, the
// follow-ups of a real turn, the model menu and the read-aloud bar.
runtime::Task<Result<void>> drawMenus(AppRun& run, const SceneRun& scene) {
  // A new chat: the presets over the bar.
  if (!co_await showsWithin(run, ui::byText("Talk to Nolu"), 10s)) co_return toolbarFailure("the new chat shows no presets");
  run.settle(1);
  if (auto drawn = co_await drawLooks(run, scene, "toolbar-presets"); !drawn) co_return drawn;

  // Typing with the keyboard up: the backend's suggestions; then the typed
  // text taken back a key at a time.
  if (scene.wants("toolbar-typeaheads")) {
    ui::View* field = nullptr;
    if (!co_await run.waitUntil([&] { return (field = run.hands->findVisible(ui::byId("textField"))) != nullptr; }, 10s)) {
      co_return toolbarFailure("the composer does not show");
    }
    run.hands->tap(*field);
    if (!run.hands->type(kTypedText)) co_return toolbarFailure("the composer takes no text");
    if (!co_await run.waitUntil([&] { return typeaheadsShown(run); }, 10s)) co_return toolbarFailure("no typeahead suggestions came for \"" + std::string(kTypedText) + "\"");
    run.settle(1);
    if (auto drawn = co_await drawLooks(run, scene, "toolbar-typeaheads"); !drawn) co_return drawn;
    auto* input = dynamic_cast<ui::TextInput*>(run.app->window().firstResponder());
    while (input && !input->text().empty() && input->deleteBackward()) {
    }
    run.settle(0.5);
  }

  // A real turn: the follow-up row led by the steering chip.
  const std::string prompt = scene.prompt.empty() ? std::string(kTurnPrompt) : scene.prompt;
  if (run.localBackend) run.localBackend->decideEffortOfNextTurns(zorb_api::UiLayout::LOW);
  if (auto sent = co_await sendToolbarTurn(run, prompt); !sent) co_return sent;
  if (!co_await showsWithin(run, ui::byText("Tell me more"), 10s)) co_return toolbarFailure("the reply brought no follow-ups");
  run.settle(1);
  if (auto drawn = co_await drawLooks(run, scene, "toolbar-follow-ups"); !drawn) co_return drawn;

  // The model menu from the composer's model button, closed with a tap
  // beside it.
  if (scene.wants("toolbar-model-menu")) {
    if (!co_await tapWhenShown(run, ui::byId("modelButton"), 10s)) co_return toolbarFailure("the toolbar has no model button");
    if (!co_await showsWithin(run, ui::byText("Chooses best mode"), 5s)) co_return toolbarFailure("the model menu did not open");
    run.settle(1);
    if (auto drawn = co_await drawLooks(run, scene, "toolbar-model-menu"); !drawn) co_return drawn;
    run.hands->tap(ui::Point{run.app->window().bounds().width() / 2, 120});
    run.settle(1);
  }

  co_return Result<void>();
}

// The read-aloud bar: the last reply read from its speech button, then
// paused from the bar; replies whose speech the backend holds back or fails.
runtime::Task<Result<void>> drawReadAloud(AppRun& run, const SceneRun& scene) {
  if (scene.wants("toolbar-read-aloud-playing") || scene.wants("toolbar-read-aloud-paused")) {
    if (auto opened = co_await readLastReplyAloud(run); !opened) co_return opened;
    if (!co_await showsWithin(run, ui::byId("ttsPause"), 10s)) co_return toolbarFailure("the reply is not read aloud");
    (void)co_await run.waitUntil([] { return false; }, 1500ms);
    if (auto drawn = co_await drawLooks(run, scene, "toolbar-read-aloud-playing"); !drawn) co_return drawn;
    if (!co_await tapWhenShown(run, ui::byId("ttsPause"), 5s)) co_return toolbarFailure("the read-aloud bar has no pause button");
    if (!co_await showsWithin(run, ui::byId("ttsPlay"), 5s)) co_return toolbarFailure("the reading did not pause");
    if (auto drawn = co_await drawLooks(run, scene, "toolbar-read-aloud-paused"); !drawn) co_return drawn;
  }
  // A reply whose speech the backend holds back: the bar keeps loading.
  if (scene.wants("toolbar-read-aloud-loading")) {
    if (auto sent = co_await sendInNewChat(run, withSpeechFault(run, kStalledSpeechPrompt, kStalledSpeech)); !sent) co_return sent;
    if (auto opened = co_await readLastReplyAloud(run); !opened) co_return opened;
    run.settle(3);
    if (!co_await showsWithin(run, ui::byId("ttsLoading"), 5s)) co_return toolbarFailure("the read-aloud bar does not load");
    if (auto drawn = co_await drawLooks(run, scene, "toolbar-read-aloud-loading"); !drawn) co_return drawn;
  }
  // A reply whose speech fails after its start: the bar's warning.
  if (scene.wants("toolbar-read-aloud-failed")) {
    if (auto sent = co_await sendInNewChat(run, withSpeechFault(run, kFailingSpeechPrompt, kFailingSpeech)); !sent) co_return sent;
    if (auto opened = co_await readLastReplyAloud(run); !opened) co_return opened;
    if (!co_await showsWithin(run, ui::byId("ttsError"), 10s)) co_return toolbarFailure("the failed reading shows no warning");
    // Every look at the same moment, the loop standing still: the failed
    // reading's bar does not stay for long, and a look drawn a few seconds
    // later could find it gone.
    if (auto drawn = drawMoment(run, scene, {"toolbar-read-aloud-failed"}, 3); !drawn) co_return drawn;
    if (scene.looks.size() > 1) co_await showLook(run, scene.looks.front());
  }
  co_return Result<void>();
}

// The chat with the control menu's gate off, after a real turn: the older
// model popover and the add button's panel in its own window.
runtime::Task<Result<void>> drawClassicControls(AppRun& run, const SceneRun& scene) {
  run.settle(1);
  ui::ViewQuery modelButton = ui::byId("modelButton");
  if (scene.wants("toolbar-model-popover")) {
    // The button marks itself open and the empty conversation's header
    // shows the popover from the button over its dimming layer, whose tap
    // closes it.
    const ui::ViewQuery dimmingLayer = ui::byId("wordmark.modelSelectorDimming");
    if (!co_await tapWhenShown(run, modelButton, 10s)) co_return toolbarFailure("the toolbar has no model button");
    if (!co_await run.waitUntil([&] { return run.hands->findVisible(dimmingLayer) != nullptr; }, 5s)) {
      co_return toolbarFailure("the model button did not open its popover");
    }
    run.settle(1);
    if (auto drawn = co_await drawLooks(run, scene, "toolbar-model-popover"); !drawn) co_return drawn;
    // The popover grows out of the model button at the layer's bottom: the
    // tap goes high above it.
    ui::View* dimming = run.hands->findVisible(dimmingLayer);
    if (!dimming) co_return toolbarFailure("the model popover shows no dimming layer to close it");
    const ui::Rect layer = run.hands->frameInWindow(*dimming);
    run.hands->tap(ui::Point{layer.midX(), layer.minY() + layer.height() / 5});
    if (!co_await run.waitUntil([&] { return run.hands->findVisible(dimmingLayer) == nullptr; }, 5s)) {
      co_return toolbarFailure("a tap beside the model popover does not close it");
    }
    run.settle(1);
  }
  if (scene.wants("toolbar-supplementary") || scene.wants("toolbar-supplementary-photos")) {
    // The device's library holds a few pictures for "Recent photos": scenes
    // a person takes for photos, each of its own subject.
    static const char* const kPhotos[] = {"a red fox in the snow",     "a boat on the sea at sunset",
                                          "a house in the forest",     "a city at night",
                                          "a balloon over green hills", "a lighthouse at dawn"};
    for (int i = 0; i < 6; ++i) {
      const std::string png = devbackend::drawScenePng(kPhotos[i], i, 384, 512);
      auto added = root::devicePhotoLibrary(*run.app).addImageData(
          std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
      if (!added) co_return added.error();
    }
    if (!co_await tapWhenShown(run, ui::byId("addButton"), 10s)) co_return toolbarFailure("the toolbar has no add button");
    // The panel comes in a window of its own, its Recent photos header at
    // the top.
    if (!co_await run.waitUntil([&] { return shownInApp(run, ui::byId("recentPhotosHeader")) != nullptr; }, 5s)) {
      co_return toolbarFailure("the add button's panel did not open");
    }
    // The blur springs in.
    run.settle(1.5);
    if (auto drawn = co_await drawLooks(run, scene, "toolbar-supplementary"); !drawn) co_return drawn;
    // "Recent photos" opened on the library's pictures.
    if (scene.wants("toolbar-supplementary-photos")) {
      if (!co_await tapWhenShown(run, ui::byId("recentPhotosHeader"), 5s)) {
        co_return toolbarFailure("the panel has no Recent photos header");
      }
      if (!co_await run.waitUntil([&] { return shownInApp(run, ui::byId("recentPhotos")) != nullptr; }, 5s)) {
        co_return toolbarFailure("Recent photos shows no photos");
      }
      run.settle(1);
      if (auto drawn = co_await drawLooks(run, scene, "toolbar-supplementary-photos"); !drawn) co_return drawn;
    }
  }
  co_return Result<void>();
}

// Turns the chat control menu's gate off in the development flag values
// the app reads (as the flag service hands a person new values); the app
// takes them at its next flag load, a new anonymous session's.
Result<void> turnControlMenuOff(AppRun& run) {
  return devbackend::patchFlagValues(run.app->home().root() / "development-flags.json",
                                     std::string(R"({"feature_gates": {")") + kControlMenuGate + R"(": false}})");
}

bool wantsAny(const SceneRun& scene, std::initializer_list<const char*> states) {
  for (const char* s : states) {
    if (scene.wants(s)) return true;
  }
  return false;
}

runtime::Task<Result<void>> drawToolbar(AppRun& run, const SceneRun& scene) {
  // Presets are for signed-in people: the person signs in with Google from
  // the top bar.
  auto signedIn = co_await signInWithGoogleAsAPersonWould(run, "ann@example.com", false);
  if (!signedIn) co_return signedIn.error();
  if (signedIn->rejected) co_return toolbarFailure("the server rejected the new session");
  if (auto drawn = co_await drawMenus(run, scene); !drawn) co_return drawn;
  if (auto drawn = co_await drawReadAloud(run, scene); !drawn) co_return drawn;

  // Then, with the control menu's gate off, signed out and back as an
  // anonymous person (whose session loads the flag values again).
  if (wantsAny(scene, {"toolbar-model-popover", "toolbar-supplementary", "toolbar-supplementary-photos"})) {
    if (auto off = turnControlMenuOff(run); !off) co_return off;
    if (auto out = co_await signOutAsAPersonWould(run); !out) co_return out;
    auto anonymous = co_await signInAsAPersonWould(run, false);
    if (!anonymous) co_return anonymous.error();
    // Signed in again from the top bar, for the add button: the values
    // stay the ones the anonymous session loaded.
    auto again = co_await signInWithGoogleAsAPersonWould(run, "ann@example.com", false);
    if (!again) co_return again.error();
    if (auto drawn = co_await drawClassicControls(run, scene); !drawn) co_return drawn;
  }
  co_return Result<void>();
}

// The toolbar's run: the app with the current chat screen, whose empty
// conversation's header shows the logo and hosts the older model popover.
void runToolbar(runtime::MainLoop& loop, SceneRun run, SceneDone done) {
  runAppScene(loop, std::move(run), std::move(done), "toolbar",
              {.flagValues = R"({"feature_gates":{"uikit_chat_enabled":true}})"}, drawToolbar);
}

}  // namespace
}  // namespace toolbar_steps

ScreenScene toolbarScene() {
  return {"toolbar",
          {"toolbar-presets", "toolbar-typeaheads", "toolbar-follow-ups", "toolbar-model-menu", "toolbar-model-popover",
           "toolbar-supplementary", "toolbar-supplementary-photos", "toolbar-read-aloud-loading", "toolbar-read-aloud-playing",
           "toolbar-read-aloud-paused", "toolbar-read-aloud-failed"},
          [](runtime::MainLoop& loop, SceneRun run, SceneDone done) {
            toolbar_steps::runToolbar(loop, std::move(run), std::move(done));
          }};
}

}  // namespace zorb::tools

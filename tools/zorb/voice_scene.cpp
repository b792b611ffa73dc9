#include "tools/zorb/voice_scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>

#include "app/root/driver.h"
#include "platform/camera/capture_session.h"
#include "platform/foundation/app_home.h"
#include "platform/permissions/permission_store.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/layered_png.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "tools/devbackend/scene_picture.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/app_scene.h"
#include "tools/zorb/gallery.h"
#include "tools/zorb/scene_runner.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

// Whether the switch of the row `row` shows on, as it reads to a person
// (the switch's accessibility value); none when no window holds the row.
std::optional<bool> switchShowsOn(AppRun& run, const ui::ViewQuery& row) {
  for (ui::Window* window : run.app->windows().windows()) {
    ui::WindowDriver hands(*window);
    ui::View* found = hands.find(row);
    if (!found) continue;
    auto isSwitch = [](const ui::View& v) { return v.accessibilityValue() == "1" || v.accessibilityValue() == "0"; };
    if (isSwitch(*found)) return found->accessibilityValue() == "1";
    if (ui::View* control = hands.find(isSwitch, found)) return control->accessibilityValue() == "1";
  }
  return std::nullopt;
}

// Drags the list holding `row` a screenful up at its leading margin, as a
// person scrolls a sheet whose middle takes drags of its own (the voice
// settings' speed selector), when the row lies below the list's visible
// part; the windows' clock moves through the drag.
void dragListByItsMargin(AppRun& run, const ui::ViewQuery& row) {
  for (ui::Window* window : run.app->windows().windows()) {
    ui::WindowDriver hands(*window, [&run](double seconds) { run.settle(seconds); });
    ui::View* found = hands.find(row);
    if (!found) continue;
    for (ui::View* up = found->superview(); up; up = up->superview()) {
      if (!dynamic_cast<ui::ScrollView*>(up)) continue;
      const ui::Rect list = hands.frameInWindow(*up);
      const ui::Rect shown = hands.frameInWindow(*found);
      const double visibleBottom = std::min(list.maxY(), window->bounds().size.height);
      if (shown.maxY() <= visibleBottom) return;
      hands.drag(ui::Point{list.origin.x + 4, list.midY()}, ui::Point{0, -std::min(list.size.height * 0.6, 400.0)}, 0.3);
      run.settle(1);
      return;
    }
  }
}

using namespace std::chrono_literals;
using permissions::Permission;
using permissions::PermissionStatus;

const std::vector<std::string> kStates = {
    "voice-connecting",        "voice-ready",           "voice-presets",
    "voice-reply-playing",     "voice-follow-ups",      "voice-poor-connection",
    "voice-camera-bubble",     "voice-object-box",      "voice-controls-muted",
    "voice-controls-deafened", "voice-text-focused",    "voice-settings-assistant",
    "voice-settings-assistant-medium",
    "voice-busy",              "voice-rate-limited",    "voice-bar-text-chat",
    "voice-bar-controls-on"};

// The account the scene signs in with.
constexpr const char* kVoiceSceneAccount = "voice.scene@example.com";

Result<void> voiceSceneFailure(const std::string& what) { return Error("voice scene", what); }

// What the device's cameras film: one still 4:3 frame of a fox among pine trees
// at night, as a person might point a phone at, so every picture of the
// camera shows the same view whenever it is drawn (the moving test pattern
// is at another place in each run) and the white texts laid over it stay
// readable on its dark tones.
constexpr const char* kCameraView = "a red fox in the forest at night";

Result<std::shared_ptr<const camera::FrameFeed>> stillCameraFeed(const std::filesystem::path& folder) {
  const std::string png = devbackend::drawScenePng(kCameraView, 0, 960, 720);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error("voice scene", "cannot make " + folder.string() + ": " + ec.message());
  std::ofstream out(folder / "frame.png", std::ios::binary);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) return Error("voice scene", "cannot write the camera's frame in " + folder.string());
  Result<camera::FrameFeed> feed = camera::FrameFeed::parse(folder.string());
  if (!feed) return feed.error();
  return std::make_shared<const camera::FrameFeed>(std::move(*feed));
}

struct VoiceScene {
  const SceneRun& run;
  AppRun* app;

  root::ZorbApp& zorb() { return *app->app; }
  // The sheet open over the app's window; null when none.
  ui::ViewController* sheet() { return ui::topmostPresented(zorb().window().rootViewController()); }
  // Voice mode's session as its screen shows it (the app has voice mode once play() has started).
  root::VoiceFacts voice() { return *root::voiceFacts(zorb(), root::VoiceSession::voiceMode); }
  devbackend::RealtimeVoicePeer& peer() { return *app->localVoice; }

  // Draws the app's windows in every look as each of `names`, then goes
  // back to the first look. The loop does not run meanwhile, so every look shows one moment.
  Result<void> draw(std::initializer_list<std::string> names) {
    bool wanted = false;
    for (const std::string& name : names) wanted = wanted || run.wants(name);
    if (!wanted) return {};
    auto drawn = drawMoment(*app, run, names, 2);
    look(run.looks.front());
    return drawn;
  }

  void look(const ScreenLook& look) {
    setLook(*app, look);
    app->settle(1);
    app->settle(1);
  }

  // Lets what the models did reach the screen. Unless `poorConnection`, it
  // then waits out a poor connection that a ping held up while the loop
  // stood still for the previous pictures made the session see (such a
  // ping is read in the first moment; the next regular ping, at most one
  // interval later, clears the verdict), so the picture drawn right after
  // shows the connection as it is.
  runtime::Task<void> catchUp(bool poorConnection = false) {
    (void)co_await app->waitUntil([] { return false; }, 150ms);
    if (!poorConnection) {
      const auto interval = peer().options().pingInterval;
      (void)co_await app->waitUntil([this] { return !voice().poorConnection; }, interval * 2);
    }
  }

  // Taps the voice bar's field, types `text` and taps its send button, as
  // a person would; draws the field holding the keyboard as `focused`.
  runtime::Task<Result<void>> type(std::string text, const char* focused) {
    if (!co_await tapWhenShown(*app, ui::byId("voiceBar.field"), 10s)) co_return voiceSceneFailure("the voice bar has no field");
    co_await catchUp();
    if (focused) {
      if (auto r = draw({focused}); !r) co_return r;
    }
    if (!app->hands->type(text)) co_return voiceSceneFailure("the voice bar's field took no text");
    co_await catchUp();
    if (!co_await tapWhenShown(*app, ui::byId("voiceText.send"), 5s)) co_return voiceSceneFailure("the voice bar has no send button");
    co_return Result<void>();
  }

  // Stops voice mode with the toggle and starts it again on a peer with
  // `faults`.
  runtime::Task<bool> restart(devbackend::RealtimeVoicePeer::Faults faults) {
    if (!co_await tapWhenShown(*app, ui::byId("voiceToggle"), 10s)) co_return false;
    if (!co_await app->waitUntil([this] { return !voice().connected; }, 10s)) co_return false;
    co_await catchUp();
    peer().setFaults(faults);
    co_return co_await tapWhenShown(*app, ui::byId("voiceToggle"), 10s);
  }
};


runtime::Task<Result<void>> play(AppRun& run, const SceneRun& scene) {
  VoiceScene state{scene, &run};
  VoiceScene* s = &state;
  Result<SignedIn> signedIn = co_await signInWithGoogleAsAPersonWould(run, kVoiceSceneAccount, /*say=*/false);
  if (!signedIn) co_return signedIn.error();
  if (signedIn->rejected || !root::voiceFacts(s->zorb(), root::VoiceSession::voiceMode)) {
    co_return voiceSceneFailure("the app has no voice mode");
  }
  auto tap = [&](std::string id, std::chrono::milliseconds limit = 10s) { return tapWhenShown(run, ui::byId(std::move(id)), limit); };
  auto until = [&](std::function<bool()> done, std::chrono::milliseconds limit) { return run.waitUntil(std::move(done), limit); };

  // Text chat: the composer with voice mode's toggle.
  if (!co_await showsWithin(run, ui::byId("voiceToggle"), 20s)) co_return voiceSceneFailure("the composer has no voice toggle");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-bar-text-chat"}); !r) co_return r;

  // Voice mode from the toggle: drawn at once, before the session begins.
  const bool toggled = co_await tap("voiceToggle");
  if (!toggled) co_return voiceSceneFailure("the voice toggle did not take the tap");
  if (auto r = s->draw({"voice-connecting"}); !r) co_return r;
  const bool connected = co_await until([s] { return s->voice().connected; }, 20s);
  if (!connected) co_return voiceSceneFailure("the session did not connect");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-ready"}); !r) co_return r;

  // The settings sheet opens at its medium height; dragged up, full height.
  const bool opened = co_await tap("voiceControls.settings");
  if (!opened) co_return voiceSceneFailure("voice mode has no settings button");
  const bool sheet = co_await until([&] { return s->sheet() != nullptr; }, 10s);
  if (!sheet) co_return voiceSceneFailure("the settings sheet did not open");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-settings-assistant-medium"}); !r) co_return r;
  s->sheet()->selectDetent("1.000000");
  run.settle(1);
  co_await s->catchUp();
  if (auto r = s->draw({"voice-settings-assistant"}); !r) co_return r;
  // The calm personality, which has presets, and object highlighting.
  // A tablet's sheet is a card of one height: the rows below it are
  // scrolled to.
  const bool calm = co_await scrollToAndTap(run, ui::byId("personality.calm"), 10s) &&
                    co_await until([s] { return s->voice().personality == "calm"; }, 5s);
  if (!calm) co_return voiceSceneFailure("the settings sheet did not take the Calm personality");
  const bool highlighting = co_await scrollToAndTap(run, ui::byId("voiceSettingsToggle.Highlight Objects"), 10s) &&
                            co_await until([&] { return switchShowsOn(run, ui::byId("voiceSettingsToggle.Highlight Objects")) == true; }, 5s);
  if (!highlighting) co_return voiceSceneFailure("the settings sheet's Highlight Objects switch did not turn on");
  // Autoplay would send a reply's first follow-up five seconds of real time
  // after it showed, and again after every reply, wherever the scene then
  // stands: the person switches the sheet's Autoplay Suggestions off, so
  // each state holds the turns the scene made. On a phone its row lies
  // below the screen: the person drags the list up by its margin first.
  const ui::ViewQuery autoplay = ui::byId("voiceSettingsToggle.Autoplay Suggestions");
  dragListByItsMargin(run, autoplay);
  if (switchShowsOn(run, autoplay) != false) {
    const bool off = co_await scrollToAndTap(run, autoplay, 10s) &&
                     co_await until([&] { return switchShowsOn(run, autoplay) == false; }, 5s);
    if (!off) co_return voiceSceneFailure("the settings sheet's Autoplay Suggestions switch did not turn off");
  }
  // Dragged down, the sheet closes.
  s->sheet()->interactiveDismiss();
  const bool closed = co_await until([&] { return s->sheet() == nullptr; }, 10s);
  if (!closed) co_return voiceSceneFailure("the settings sheet did not close");
  if (!co_await showsWithin(run, ui::byId("voicePresets"), 10s)) co_return voiceSceneFailure("the calm personality shows no presets");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-presets"}); !r) co_return r;

  // A typed turn: a tap on the field's background gives it the keyboard;
  // the reply plays, then its follow-ups show.
  if (auto r = co_await s->type("What is a fox?", "voice-text-focused"); !r) co_return r;
  auto playing = [s] { return !s->voice().playbackDone && s->voice().lastMessageIsReply; };
  if (!co_await until(playing, 30s)) co_return voiceSceneFailure("no reply came");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-reply-playing"}); !r) co_return r;
  if (!co_await showsWithin(run, ui::byId("voiceFollowUps"), 60s)) co_return voiceSceneFailure("the reply did not end with follow-ups");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-follow-ups"}); !r) co_return r;

  // A ping the peer sent late: the connection is poor until the next one.
  // The regular pings wait meanwhile, so no fresh one clears the verdict
  // before the screen shows it, however slowly the loop runs.
  s->peer().holdPings(true);
  s->peer().sendStalePing(5s);
  if (!co_await until([s] { return s->voice().poorConnection; }, 10s))
    co_return voiceSceneFailure("the stale ping left the connection good");
  if (!co_await showsWithin(run, ui::byId("voice.poorConnection"), 10s)) co_return voiceSceneFailure("no poor connection shown");
  co_await s->catchUp(/*poorConnection=*/true);
  if (auto r = s->draw({"voice-poor-connection"}); !r) co_return r;
  s->peer().holdPings(false);
  (void)co_await until([s] { return !s->voice().poorConnection; }, 12s);

  // The camera films its still frame; the sentence sent shows in the
  // bubble, drawn before the reply's first words clear it.
  if (!co_await tap("voiceControls.camera")) co_return voiceSceneFailure("voice mode has no camera button");
  if (!co_await until([s] { return s->voice().cameraOn; }, 10s))
    co_return voiceSceneFailure("the camera did not start");
  if (!co_await until([s] { return s->voice().objectHighlighting; }, 10s)) {
    co_return voiceSceneFailure("the camera did not turn object highlighting on");
  }
  // The first frames reach the canvas.
  (void)co_await until([] { return false; }, 1500ms);
  if (auto r = co_await s->type("What do you see?", nullptr); !r) co_return r;
  if (!co_await showsWithin(run, ui::byId("voice.bubble"), 10s)) co_return voiceSceneFailure("the camera shows no bubble");
  if (auto r = s->draw({"voice-camera-bubble"}); !r) co_return r;
  // The reply ends with its follow-ups before the boxes come, so each look
  // shows the whole of it.
  if (!co_await until([s] { return s->voice().playbackDone; }, 60s)) co_return voiceSceneFailure("the camera's reply did not end");
  if (!co_await showsWithin(run, ui::byId("voiceFollowUps"), 10s)) co_return voiceSceneFailure("the camera's reply has no follow-ups");
  // The peer's box around the fox, which the highlighting switch asked
  // for; it fades after two seconds, so each look gets a box of its own.
  if (s->run.wants("voice-object-box")) {
    for (std::size_t i = 0; i < s->run.looks.size(); ++i) {
      s->look(s->run.looks[i]);
      s->peer().sendBoundingBox("BBoxFunctionCall(entity=fox, bounding_box=[24, 55, 97, 82])");
      if (!co_await showsWithin(run, ui::byId("detectedObject.box"), 10s)) co_return voiceSceneFailure("the box did not come");
      run.settle(0.5);
      if (auto r = s->run.draw("voice-object-box", i, s->zorb().window()); !r) co_return r;
      (void)co_await showsWithin(run, ui::byId("detectedObject.box"), 5s, /*shown=*/false);
    }
    s->look(s->run.looks.front());
  }

  // The controls: the camera still on, the microphone off, then the
  // loudspeaker too.
  if (!co_await tap("voiceControls.mic")) co_return voiceSceneFailure("voice mode has no microphone button");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-bar-controls-on"}); !r) co_return r;
  if (!co_await tap("voiceControls.camera")) co_return voiceSceneFailure("the camera button went");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-controls-muted"}); !r) co_return r;
  if (!co_await tap("voiceControls.mic")) co_return voiceSceneFailure("the microphone button went");
  if (!co_await tap("voiceControls.speaker")) co_return voiceSceneFailure("voice mode has no loudspeaker button");
  co_await s->catchUp();
  if (auto r = s->draw({"voice-controls-deafened"}); !r) co_return r;
  if (!co_await tap("voiceControls.speaker")) co_return voiceSceneFailure("the loudspeaker button went");

  // The servers are full: the peer closes each connection with 1008.
  if (!co_await s->restart({.closePolicyAfterConnect = true})) co_return voiceSceneFailure("voice mode did not start again");
  if (!co_await until([s] { return s->voice().serversAtCapacity; }, 20s))
    co_return voiceSceneFailure("never busy");
  run.settle(1.5);
  co_await s->catchUp();
  if (auto r = s->draw({"voice-busy"}); !r) co_return r;
  // Too many sessions: the peer refuses the upgrade with 429.
  if (!co_await s->restart({.refuseRateLimited = true})) co_return voiceSceneFailure("voice mode did not start again");
  if (!co_await until([s] { return s->voice().rateLimited; }, 20s))
    co_return voiceSceneFailure("never rate-limited");
  if (!co_await showsWithin(run, ui::byId("voiceStatus.limit"), 10s)) co_return voiceSceneFailure("the limit is not shown");
  run.settle(1.5);
  co_await s->catchUp();
  if (auto r = s->draw({"voice-rate-limited"}); !r) co_return r;
  s->peer().setFaults({});
  co_return Result<void>();
}

void runScene(runtime::MainLoop& loop, SceneRun run, SceneDone done) {
  AppRunOptions options;
  if (run.home) {
    Result<std::shared_ptr<const camera::FrameFeed>> feed = stillCameraFeed(run.home->temporary() / "voice-scene-camera");
    if (!feed) return done(feed.error());
    options.cameraFeed = std::move(*feed);
  }
  runAppScene(loop, std::move(run), std::move(done), "voice", std::move(options), play);
}

}  // namespace

ScreenScene voiceScene() { return {"voice", kStates, runScene}; }

void startVoicePngJob(runtime::MainLoop& loop, const foundation::AppHome& home, const ui::FreeTypeTextMeasurer& fonts,
                      std::filesystem::path directory, std::function<void(int status)> done) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    TerminalText(personMessages()).print("zorb: voice: cannot make " + directory.string() + ": " + ec.message() + "\n");
    return done(1);
  }
  auto write = [directory, fonts = &fonts](const std::string& state, std::size_t look,
                                          const std::vector<const ui::View*>& views) -> Result<void> {
    const std::filesystem::path file = directory / (state + "-" + galleryLooks()[look].suffix + ".png");
    if (auto written = ui::writeLayeredPng(views, file, {.fonts = fonts}); !written) return written.error();
    TerminalText(stdout).print(file.string() + "\n");
    std::fflush(stdout);
    return {};
  };
  // The object box is drawn from the app's window alone, as it fades.
  SceneRun run = sceneRun({.home = &home, .fonts = &fonts}, galleryLookList(), [](const std::string&) { return true; },
                          std::move(write));
  runScene(loop, std::move(run), [done](Result<void> result) {
    if (!result) {
      TerminalText(personMessages()).print("zorb: " + result.error().describe() + "\n");
      return done(1);
    }
    done(0);
  });
}

int runVoiceScreens(const foundation::AppHome& home, const std::filesystem::path& directory) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) {
    TerminalText(personMessages()).print("zorb: " + fonts.error().describe() + "\n");
    return 1;
  }
  runtime::MainLoop loop;
  ui::UiThread::bindToCurrentThread();
  int status = 0;
  loop.async([&] {
    startVoicePngJob(loop, home, **fonts, directory, [&](int s) {
      status = s;
      loop.stop();
    });
  });
  loop.run();
  return status;
}

}  // namespace zorb::tools

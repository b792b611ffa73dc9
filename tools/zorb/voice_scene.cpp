#include "tools/zorb/voice_scene.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "app/voice/camera/camera_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "app/root/voice_mode.h"
#include "app/root/companion_call_support.h"
#include "tools/zorb/gallery.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace ui::nodes;
using namespace std::chrono_literals;

const std::vector<std::string> kStates = {
    "voice-connecting",        "voice-ready",           "voice-presets",
    "voice-reply-playing",     "voice-follow-ups",      "voice-poor-connection",
    "voice-camera-bubble",     "voice-object-box",      "voice-controls-muted",
    "voice-controls-deafened", "voice-text-focused",    "voice-settings-assistant",
    "voice-settings-assistant-medium", "voice-settings-companion", "voice-companion-call",
    "voice-busy",              "voice-rate-limited"};

// Voices and personalities of the scene's configuration; its realtime
// address is the peer's.
foundation::Json voiceConfig(const std::string& url) {
  foundation::Json config = foundation::parseJsonOrDiscarded(R"({
    "voices": [{"id": "1", "name": "Ember", "description": "Warm and bright"},
               {"id": "2", "name": "Flint", "description": "Calm and low"},
               {"id": "3", "name": "Sol", "description": "Clear"}],
    "personalities": [
      {"id": "calm", "title": "Calm", "prompt": "Be calm", "icon": "moon",
       "presets": [{"systemIcon": "sparkles", "title": "Surprise me", "prompt": "Tell me something surprising"},
                   {"systemIcon": "globe", "title": "Practise Spanish", "prompt": "Help me practise Spanish"},
                   {"title": "Plan my day", "prompt": "Help me plan my day"}]},
      {"id": "storyteller", "title": "Storyteller", "prompt": "Tell stories", "icon": "book.closed"},
      {"id": "coach", "title": "Coach", "prompt": "Push me", "icon": "star"}],
    "allowCustomPrompt": true,
    "enableVoiceMode": true
  })");
  config["voiceUrl"] = url;
  return config;
}

struct VoiceLook {
  std::unique_ptr<ui::TestApp> app;
  std::unique_ptr<root::AppVoiceMode::Layer> layer;
};

struct VoiceScene {
  runtime::MainLoop* loop = nullptr;
  SceneRun run;
  std::unique_ptr<devbackend::DevBackend> backend;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::shared_ptr<shell::UserManager> users;
  std::set<std::string> gates;
  std::optional<std::string> companion;
  runtime::CurrentValueSubject<bool> presented{true}, characterPresented{false}, settingsPresented{false};
  std::shared_ptr<root::AppVoiceMode> mode;
  std::vector<VoiceLook> looks;

  ~VoiceScene() {
    looks.clear();
    mode.reset();
    web.reset();
    peer.reset();
    backend.reset();
  }

  voice::VoiceManager& voice() { return mode->voice(); }

  void each(const std::function<void(VoiceLook&)>& f) {
    for (auto& l : looks) f(l);
  }

  // The screens read the gates as they are drawn: a changed gate shows
  // once they are drawn again.
  void redraw() {
    each([](VoiceLook& l) {
      l.app->setRoot(ZStack({ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea(), l.layer->node()}));
      l.app->advance(0.1);
    });
  }

  Result<void> draw(const std::string& state) {
    if (!run.wants(state)) return {};
    for (std::size_t i = 0; i < looks.size(); ++i) {
      looks[i].app->advance(1);
      looks[i].app->layout();
      if (auto written = run.draw(state, i, looks[i].app->window()); !written) return written;
    }
    return {};
  }

  // The settings sheet over the running session, full height or at the
  // medium detent, in a window of its own.
  Result<void> drawSheet(const std::string& state, std::optional<double> detent) {
    if (!run.wants(state)) return {};
    for (std::size_t i = 0; i < looks.size(); ++i) {
      ui::TestApp app(testAppOptions(run.looks[i], *run.fonts));
      ui::Node sheet = mode->settingsSheet(*looks[i].layer).background(ui::Color::system(ui::SystemColor::systemBackground));
      ui::Node root;
      if (detent) {
        root = ZStack({ColorNode(ui::Color::black().opacity(0.4)).ignoresSafeArea(),
                       GeometryReader([sheet, detent](const ui::GeometryProxy& g) {
                         return VStack({Spacer(), sheet.frame(std::nullopt, g.size.height * *detent)
                                                      .clipShape({ui::ShapeKind::roundedRectangle, 32, true})});
                       }).ignoresSafeArea(ui::Edge::bottom)});
      } else {
        root = ZStack({ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea(), sheet});
      }
      app.setRoot(root);
      for (int step = 0; step < 3; ++step) app.advance(0.4);
      if (auto written = run.draw(state, i, app.window()); !written) return written;
    }
    return {};
  }
};

runtime::Task<bool> settleWithin(runtime::MainLoop* loop, std::function<bool()> ready, std::chrono::seconds bound) {
  const bool reached = co_await root::waitUntil(loop, &ready, bound);
  // A few turns for the screens to follow what arrived.
  (void)co_await runtime::sleep(150ms);
  co_return reached;
}

Result<void> failed(const std::string& what) { return Error("voice scene", what); }

runtime::Task<Result<void>> play(std::shared_ptr<VoiceScene> s) {
  runtime::MainLoop* loop = s->loop;
  voice::VoiceManager& v = s->voice();
  auto connected = [&v] { return v.isConnected.value(); };
  // The session, as voice mode opens: connecting, then ready.
  v.startSession();
  if (auto r = s->draw("voice-connecting"); !r) co_return r;
  if (!co_await settleWithin(loop, connected, 20s)) co_return failed("the session did not connect");
  if (auto r = s->draw("voice-ready"); !r) co_return r;
  s->gates.insert("voice_mode_suggestions_enabled");
  s->redraw();
  if (auto r = s->draw("voice-presets"); !r) co_return r;
  s->gates.erase("voice_mode_suggestions_enabled");
  s->redraw();

  // A typed turn: its reply plays, then its follow-ups.
  v.sendTextMessage("What is a fox?");
  auto playing = [&v] { return !v.playbackDone.value() && !v.messages().empty() && v.messages().back().sender == models::Sender::zorb; };
  if (!co_await settleWithin(loop, playing, 30s)) co_return failed("no reply came");
  if (auto r = s->draw("voice-reply-playing"); !r) co_return r;
  auto followUps = [&v] { return v.playbackDone.value() && !v.followUpSuggestions.value().empty(); };
  if (!co_await settleWithin(loop, followUps, 60s)) co_return failed("the reply did not end with follow-ups");
  if (auto r = s->draw("voice-follow-ups"); !r) co_return r;

  s->peer->sendStalePing(5s);
  if (!co_await settleWithin(loop, [&v] { return v.isPoorConnection.value(); }, 10s)) co_return failed("no poor connection");
  if (auto r = s->draw("voice-poor-connection"); !r) co_return r;
  // The next ping on time makes it good again.
  (void)co_await settleWithin(loop, [&v] { return !v.isPoorConnection.value(); }, 12s);

  // The camera films the test pattern; the sentence sent shows in the bubble.
  s->gates.insert("ios_camera_ui_improvements_enabled");
  v.setCameraEnabled(true);
  s->each([](VoiceLook& l) {
    if (l.layer->environment()->cameraModel) l.layer->environment()->cameraModel->setCameraRunning(true);
  });
  (void)co_await runtime::sleep(1500ms);
  // Drawn before the reply's first words clear the bubble.
  v.sendTextMessage("What do you see?");
  if (auto r = s->draw("voice-camera-bubble"); !r) co_return r;
  s->gates.insert("voice_mode_objects_highlighting_enabled");
  v.objectHighlightingEnabled.send(true);
  // The box layer comes in, and listens, before the box is sent.
  s->each([](VoiceLook& l) { l.app->advance(0.1); });
  bool boxed = false;
  runtime::Cancellable box = v.drawBoundingBox.sink([&boxed](const voice::UnitRect&) { boxed = true; });
  s->peer->sendBoundingBox("BBoxFunctionCall(entity=pattern, bounding_box=[20, 30, 70, 60])");
  if (!co_await settleWithin(loop, [&boxed] { return boxed; }, 10s)) co_return failed("the box did not come");
  if (auto r = s->draw("voice-object-box"); !r) co_return r;
  v.objectHighlightingEnabled.send(false);
  s->gates.erase("voice_mode_objects_highlighting_enabled");
  v.setCameraEnabled(false);
  s->gates.erase("ios_camera_ui_improvements_enabled");
  (void)co_await settleWithin(loop, [&v] { return v.playbackDone.value(); }, 60s);

  v.muted.send(true);
  if (auto r = s->draw("voice-controls-muted"); !r) co_return r;
  v.muted.send(false);
  v.deafen.send(true);
  if (auto r = s->draw("voice-controls-deafened"); !r) co_return r;
  v.deafen.send(false);

  // A tap on the field's background gives the field the keyboard.
  s->each([](VoiceLook& l) {
    if (ui::View* field = l.app->find(ui::byId("voiceBar.inputBackground"))) l.app->tap(*field);
  });
  if (auto r = s->draw("voice-text-focused"); !r) co_return r;
  s->each([](VoiceLook& l) {
    if (ui::View* responder = l.app->window().firstResponder()) responder->resignFirstResponder();
  });

  if (auto r = s->drawSheet("voice-settings-assistant", std::nullopt); !r) co_return r;
  if (auto r = s->drawSheet("voice-settings-assistant-medium", 0.5); !r) co_return r;
  s->companion = "ara";
  s->characterPresented.send(true);
  if (auto r = s->drawSheet("voice-settings-companion", std::nullopt); !r) co_return r;
  if (auto r = s->draw("voice-companion-call"); !r) co_return r;
  s->characterPresented.send(false);
  s->companion.reset();

  // The servers are full: each connection is closed with 1008.
  v.endSession();
  s->peer->setFaults({.closePolicyAfterConnect = true});
  v.startSession();
  if (!co_await settleWithin(loop, [&v] { return v.serversAtCapacitySubject.value(); }, 20s)) co_return failed("never busy");
  s->each([](VoiceLook& l) { l.app->advance(1.5); });
  if (auto r = s->draw("voice-busy"); !r) co_return r;
  v.endSession();
  s->peer->setFaults({.refuseRateLimited = true});
  v.startSession();
  if (!co_await settleWithin(loop, [&v] { return v.rateLimitedSubject.value(); }, 20s)) co_return failed("never rate-limited");
  if (auto r = s->draw("voice-rate-limited"); !r) co_return r;
  v.endSession();
  s->peer->setFaults({});
  co_return Result<void>();
}

void runScene(runtime::MainLoop& loop, SceneRun run, SceneDone done) {
  auto s = std::make_shared<VoiceScene>();
  s->loop = &loop;
  s->run = std::move(run);
  s->backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
  if (!s->backend->start()) return done(failed("the development backend did not start"));
  s->web = std::make_unique<devbackend::DevWebServer>();
  s->peer = s->backend->makeRealtimeVoicePeer({});
  s->peer->serveOn(*s->web);
  if (!s->web->start()) return done(failed("the realtime voice peer did not start"));
  const std::filesystem::path folder = s->run.home->root() / "voice-scene";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  auto opened = foundation::UserDefaults::open(folder / "settings.json");
  if (!opened) return done(failed(opened.error().describe()));
  s->defaults = std::move(*opened);
  shell::UserManagerDependencies d;
  d.store = s->defaults.get();
  d.loop = &loop;
  s->users = shell::UserManager::create(std::move(d));
  s->users->set(shell::settings::voiceModeSelectedVoice, std::string("Ember"));
  s->users->set(shell::settings::voicePersonalityID, std::optional<std::string>("calm"));
  s->users->set(shell::settings::objectsHighlightingEnabled, true);

  root::AppVoiceModeParts parts;
  parts.loop = &loop;
  parts.credentials = [] { return std::optional(session::Credentials::authed({})); };
  VoiceScene* raw = s.get();
  parts.checkGate = [raw](std::string_view gate) { return raw->gates.count(std::string(gate)) > 0; };
  const std::string url = s->web->webSocketURL("/realtime");
  parts.voiceModeConfig = [url]() -> std::optional<foundation::Json> { return voiceConfig(url); };
  parts.users = s->users;
  parts.log = [](std::string_view line, telemetry::LogLevel level) {
    if (level == telemetry::LogLevel::error) TerminalText(stderr).print("zorb: voice: " + std::string(line) + "\n");
  };
  parts.isVoicePresented = &s->presented;
  parts.isCharacterPresented = &s->characterPresented;
  parts.isVoiceSettingsPresented = &s->settingsPresented;
  parts.selectedCompanionID = [raw] { return raw->companion; };
  parts.isMessagesEmpty = [raw] { return raw->mode->voice().messages().empty(); };
  s->mode = std::make_shared<root::AppVoiceMode>(std::move(parts));
  for (const ScreenLook& look : s->run.looks) {
    VoiceLook l;
    l.app = std::make_unique<ui::TestApp>(testAppOptions(look, *s->run.fonts));
    l.layer = s->mode->makeLayer();
    l.app->setRoot(ZStack({ColorNode(ui::Color::system(ui::SystemColor::systemBackground)).ignoresSafeArea(), l.layer->node()}));
    l.app->advance(0.1);
    s->looks.push_back(std::move(l));
  }
  runtime::spawnDetached(loop, [](std::shared_ptr<VoiceScene> s, SceneDone done) -> runtime::Task<void> {
    Result<void> result = co_await play(s);
    if (s->mode) s->mode->close(false);
    s->looks.clear();
    done(std::move(result));
  }(s, std::move(done)));
}

}  // namespace

ScreenScene voiceScene() { return {"voice", kStates, runScene}; }

void startVoicePngJob(runtime::MainLoop& loop, const foundation::AppHome& home, const ui::FreeTypeTextMeasurer& fonts,
                      std::filesystem::path directory, std::function<void(int status)> done) {
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    TerminalText(stderr).print("zorb: voice: cannot make " + directory.string() + ": " + ec.message() + "\n");
    return done(1);
  }
  SceneRun run;
  for (const GalleryLook& look : galleryLooks()) run.looks.push_back(look.look);
  run.home = &home;
  run.fonts = &fonts;
  run.wants = [](const std::string&) { return true; };
  run.draw = [directory, fonts = &fonts](const std::string& state, std::size_t look, const ui::View& view) -> Result<void> {
    const std::filesystem::path file = directory / (state + "-" + galleryLooks()[look].suffix + ".png");
    ui::RenderOptions options;
    options.scale = 2;
    options.fonts = fonts;
    if (auto written = ui::ViewRenderer::writePng(view, file, options); !written) return written.error();
    TerminalText(stdout).print(file.string() + "\n");
    std::fflush(stdout);
    return {};
  };
  runScene(loop, std::move(run), [done](Result<void> result) {
    if (!result) {
      TerminalText(stderr).print("zorb: " + result.error().describe() + "\n");
      return done(1);
    }
    done(0);
  });
}

int runVoiceCommand(std::span<const char* const> arguments) {
  std::optional<std::filesystem::path> directory;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--png" && i + 1 < arguments.size() && !directory) {
      directory = arguments[++i];
      continue;
    }
    TerminalText(stderr).print("zorb: voice: unexpected " + std::string(argument) + "\n" + kVoiceUsage);
    return 2;
  }
  if (!directory || directory->empty()) {
    TerminalText(stderr).print(std::string("zorb: voice: --png DIR is needed\n") + kVoiceUsage);
    return 2;
  }
  auto home = foundation::AppHome::fromEnvironment();
  if (!home) {
    TerminalText(stderr).print("zorb: " + home.error().describe() + "\n");
    return 1;
  }
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) {
    TerminalText(stderr).print("zorb: " + fonts.error().describe() + "\n");
    return 1;
  }
  runtime::MainLoop loop;
  ui::UiThread::bindToCurrentThread();
  int status = 0;
  loop.async([&] {
    startVoicePngJob(loop, *home, **fonts, *directory, [&](int s) {
      status = s;
      loop.stop();
    });
  });
  loop.run();
  return status;
}

}  // namespace zorb::tools

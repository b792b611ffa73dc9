#include "tools/zorb/companion_call_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "app/root/driver.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/audio_samples.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/devbackend/realtime_voice_peer.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 24000;
// Below this a sample of the character's recording is quiet (-60 dB).
constexpr float kQuietLevel = 1e-3f;
// The microphone's silence before the user speaks: the call is up and its
// opening line has played by then.
constexpr auto kMicrophoneLead = 12s;
// Whether the user has begun to speak, as the voice peer heard it.
bool userSpeaking(devbackend::RealtimeVoicePeer& peer) {
  for (const auto& c : peer.connections()) {
    if (std::find(c.sentTypes.begin(), c.sentTypes.end(), "input_audio_buffer.speech_started") != c.sentTypes.end()) {
      return true;
    }
  }
  return false;
}

// Whether the character's recording ends in `tail` of quiet: what the
// engine was handed has played out into it, and the quiet after it lasted.
bool recordingEndsQuiet(root::ZorbApp& app, std::chrono::milliseconds tail) {
  const std::optional<std::vector<float>> heard = root::companionRecording(app);
  if (!heard) return false;
  return media::endsInQuiet(*heard, static_cast<std::size_t>(kRate * std::chrono::duration<double>(tail).count()),
                            kQuietLevel);
}

// The app of a call, in a home of its own that goes with it.
struct CompanionCallApp {
  std::unique_ptr<foundation::AppHome> home;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  std::unique_ptr<AppRun> run;
  ~CompanionCallApp() {
    run.reset();
    defaults.reset();
    if (home) {
      std::error_code ignored;
      fs::remove_all(home->root(), ignored);
    }
  }
};

Result<std::unique_ptr<CompanionCallApp>> startCompanionCallApp(runtime::MainLoop& loop,
                                                                const CompanionCallOptions& options, ScreenLook look) {
  auto program = foundation::AppHome::fromEnvironment();
  if (!program) return program.error();
  auto app = std::make_unique<CompanionCallApp>();
  const fs::path root = program->temporary() / ("companion-call-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(root, ec);
  auto home = foundation::AppHome::open(root);
  if (!home) return home.error();
  app->home = std::make_unique<foundation::AppHome>(std::move(*home));
  auto defaults = foundation::UserDefaults::open(app->home->documents() / "settings.json");
  if (!defaults) return defaults.error();
  app->defaults = std::move(*defaults);
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) return fonts.error();
  app->fonts = std::move(*fonts);

  AppRunOptions run{.look = look, .fonts = app->fonts.get(), .manualTime = true};
  run.flagValues = options.flagValues;
  if (options.userSpeech) {
    std::vector<float> heard(static_cast<std::size_t>(kRate * std::chrono::duration<double>(kMicrophoneLead).count()), 0);
    heard.insert(heard.end(), options.userSpeech->begin(), options.userSpeech->end());
    run.audio.capture.kind = audio::CaptureSource::Kind::samples;
    run.audio.capture.format = {kRate, 1};
    run.audio.capture.samples = audio::PcmBuffer::mono(kRate, heard);
  }
  auto started = startAppRun(loop, *app->home, *app->defaults, std::move(run));
  if (!started) return started.error();
  app->run = std::move(*started);
  app->run->launch();
  return app;
}

runtime::Task<void> runBody(runtime::MainLoop* loop, const CompanionCallOptions* options, ScreenLook look,
                            std::function<runtime::Task<Result<void>>(AppRun&)> body,
                            std::optional<Result<void>>* outcome) {
  if (auto app = startCompanionCallApp(*loop, *options, look); !app) {
    *outcome = app.error();
  } else {
    *outcome = co_await body(*(*app)->run);
  }
  loop->stop();
}

}  // namespace

Result<void> runCompanionCallApp(const CompanionCallOptions& options, ScreenLook look,
                                 std::function<runtime::Task<Result<void>>(AppRun& run)> body) {
  ui::UiThread::bindToCurrentThread();
  runtime::MainLoop loop;
  std::optional<Result<void>> outcome;
  runtime::spawnDetached(loop, runBody(&loop, &options, look, std::move(body), &outcome));
  loop.run();
  if (!outcome) return Error("companion_call", "the call's loop stopped early");
  return *outcome;
}

runtime::Task<Result<void>> tapToDo(AppRun& run, ui::ViewQuery query, std::string what, std::function<bool()> done,
                                    std::chrono::milliseconds limit) {
  // A control of the view that is disabled (a switch while its sheet
  // loads) takes the touch and does nothing: a person waits for it.
  auto enabled = [](const ui::View& view) {
    ui::WindowDriver hands(*view.window());
    auto disabled = [](const ui::View& c) {
      const auto* control = dynamic_cast<const ui::Control*>(&c);
      return control && !control->isEnabled();
    };
    return hands.findAll(disabled, &view).empty();
  };
  ui::View* control = nullptr;
  auto touchable = [&] { return (control = shownInApp(run, query)) != nullptr && enabled(*control); };
  if (!co_await run.waitUntil(touchable, limit)) co_return Error("companion", what + " does not show or takes no touch");
  ui::WindowDriver(*control->window(), [&run](double seconds) { run.settle(seconds); }).tap(*control);
  run.settle(0.05);
  if (!co_await run.waitUntil(done, limit)) co_return Error("companion", what + " took the tap without doing its work");
  co_return Result<void>();
}

runtime::Task<Result<void>> typeIntoCall(AppRun& run, std::string text) {
  // Named first: g++ 12 mishandles temporaries in an awaited expression.
  runtime::Task<bool> typing = typeIntoWhenShown(run, ui::byId("voiceText.field"), std::move(text), 10s);
  if (!co_await std::move(typing)) {
    co_return Error("companion", "the call's text field does not show or takes no text");
  }
  if (!co_await tapWhenShown(run, ui::byId("voiceText.send"), 5s)) co_return Error("companion", "the call's Send button does not show");
  co_return Result<void>();
}

runtime::Task<Result<void>> callCompanion(AppRun& run, std::string id,
                                          std::function<runtime::Task<Result<void>>()> atGrid) {
  // The companion service answers signed-in callers only.
  Result<SignedIn> signedIn = co_await signInWithGoogleAsAPersonWould(run, "companion-caller@example.com");
  if (!signedIn) co_return signedIn.error();
  if (signedIn->rejected) co_return Error("companion_call", "the server rejected the new session");
  // The tab is titled "Companions", or after the companion last talked to.
  ui::View* tab = nullptr;
  auto findTab = [&] {
    for (const std::string& title : root::companionTabTitles(*run.app)) {
      if ((tab = run.hands->findVisible(ui::byText(title)))) return true;
    }
    return false;
  };
  if (!co_await run.waitUntil(findTab, 20s)) {
    co_return Error("companion", "the top bar has no Companions tab");
  }
  run.hands->tap(*tab);

  auto gridShown = [&] {
    answerAppPrompts(run);
    const std::optional<root::CompanionCallFacts> calls = root::companionCallFacts(*run.app, id);
    return calls && calls->showsCompanions && run.hands->findVisible(ui::byId("companionGrid"));
  };
  const bool shownInTime = co_await run.waitUntil(gridShown, 30s);
  // A companion the configuration does not name has no tile to tap.
  if (const auto calls = root::companionCallFacts(*run.app, id); calls && calls->configured && !calls->named) {
    co_return Error("companion", "the companion " + id + " did not load");
  }
  if (!shownInTime) co_return Error("companion", "the companions grid did not show");
  if (atGrid) {
    if (auto paused = co_await atGrid(); !paused) co_return paused.error();
  }
  if (!co_await tapWhenShown(run, ui::byId("companion-" + id), 5s)) {
    co_return Error("companion", "the companions grid shows no tile for " + id);
  }
  auto loaded = [&] {
    answerAppPrompts(run);
    const std::optional<root::CompanionCallFacts> calls = root::companionCallFacts(*run.app, id);
    return calls && calls->scene && calls->voiceMade;
  };
  if (!co_await run.waitUntil(loaded, 30s)) co_return Error("companion_call", "the companion " + id + " did not load");
  co_return Result<void>();
}

runtime::Task<Result<void>> holdCompanionCall(AppRun& run, CompanionCallOptions options) {
  std::function<runtime::Task<Result<void>>()> atGrid;
  if (options.pause) atGrid = [pause = options.pause] { return pause("grid"); };
  if (auto called = co_await callCompanion(run, options.companionId, std::move(atGrid)); !called) {
    co_return called.error();
  }
  root::ZorbApp& app = *run.app;
  auto voice = [&app] { return root::voiceFacts(app, root::VoiceSession::companionCall).value_or(root::VoiceFacts()); };
  int replies = 0;
  runtime::Cancellable subscriptions =
      root::watchVoice(app, root::VoiceSession::companionCall, {.playbackDone = [&](bool done) {
                         if (done) ++replies;
                       }});
  if (!co_await run.waitUntil([&] { return voice().connected; }, 30s)) {
    co_return Error("companion_call", "the call did not connect");
  }
  // The opening line plays first.
  (void)co_await run.waitUntil([&] { return replies > 0 && voice().playbackDone; }, 20s);
  const int opened = replies;
  devbackend::RealtimeVoicePeer& peer = *run.localVoice;
  bool handed = !options.replySpeech;
  if (!options.userSpeech) {
    // No voice: the person types a greeting, answered with the given speech.
    if (!handed) peer.speakNextReply(*options.replySpeech);
    handed = true;
    if (auto typed = co_await typeIntoCall(run, "Hello"); !typed) co_return typed.error();
  }
  const bool answered = co_await run.waitUntil(
      [&] {
        if (!handed && userSpeaking(peer)) {
          peer.speakNextReply(*options.replySpeech);
          handed = true;
        }
        return replies > opened && voice().playbackDone;
      },
      90s);
  if (!answered) co_return Error("companion_call", "the companion did not answer");
  // The character plays the reply into the call's recording at the
  // engine's own pace, which falls behind the speaker's when the machine is
  // busy: the person waits until the recording has played the reply out
  // and kept the tail's quiet after it (looking now and then: each look
  // copies the recording).
  auto lastLook = std::chrono::steady_clock::time_point{};
  auto playedOut = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook < 200ms) return false;
    lastLook = now;
    return recordingEndsQuiet(app, options.tail);
  };
  if (!co_await run.waitUntil(playedOut, options.tail + 60s)) {
    co_return Error("companion_call", "the companion's reply did not play out into the call's recording");
  }

  // What the peer heard of the user and replied.
  std::string heard, reply;
  for (const auto& c : peer.connections()) {
    for (const auto& t : c.transcripts) heard += (heard.empty() ? "" : " ") + t;
    for (const auto& r : c.replies) reply += (reply.empty() ? "" : " ") + r;
  }
  if (options.callPicture) {
    run.settle(1);
    if (Result<void> drawn = drawWindows(run, *options.callPicture); !drawn) co_return drawn.error();
  }
  if (options.pause) {
    if (auto paused = co_await options.pause("call"); !paused) co_return paused.error();
  }

  // The person captures the moment: the call ends and its share sheet
  // shows. The controls hide while the character is full screen (as the
  // appearance editor leaves it): a tap on the character brings them back.
  if (!shownInApp(run, ui::byId("control.capture"))) (void)co_await tapWhenShown(run, ui::byId("engineView"), 5s);
  runtime::Task<bool> capturing = tapWhenShown(run, ui::byId("control.capture"), 10s);
  if (!co_await std::move(capturing)) {
    co_return Error("companion_call", "the call's Capture control does not show");
  }
  if (!co_await run.waitUntil([&] { return shownInApp(run, ui::byId("saveClipButton")) != nullptr; }, 30s)) {
    co_return Error("companion_call", "the call's review did not open");
  }
  subscriptions.cancel();
  std::fprintf(stderr, "zorb: companion call: heard \"%s\", replied \"%s\"\n", heard.c_str(), reply.c_str());
  co_return Result<void>();
}

}  // namespace zorb::tools

#include "tools/zorb/voice_job.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/root/driver.h"
#include "platform/camera/capture_session.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

constexpr auto kReplyTimeout = 60s;

int failVoice(const std::string& what) { return failJob("voice", what); }

// What the voice session heard and answered, as the screen shows it.
struct Turn {
  std::string heard;
  bool replied = false;
  runtime::Cancellable following;
};

// Why the turn cannot go on, or none while it can.
std::optional<std::string> failure(const root::VoiceFacts& voice) {
  if (voice.connectionLost) return voice.connectionLost;
  if (voice.rateLimited) return "rate limited";
  if (voice.serversAtCapacity && !voice.connected) return "the voice servers are busy";
  return std::nullopt;
}

runtime::Task<int> converseByVoice(AppRun& run, const VoiceCommand& line) {
  root::ZorbApp& app = *run.app;
  run.launch();
  Result<SignedIn> signedIn = co_await signInWithGoogleAsAPersonWould(run, kVoiceAccount);
  if (!signedIn) co_return failVoice(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  if (!root::voiceFacts(app, root::VoiceSession::voiceMode)) co_return failVoice("the app has no voice mode");
  auto voice = [&app] { return *root::voiceFacts(app, root::VoiceSession::voiceMode); };

  TerminalText out(stdout);
  Turn turn;
  turn.following = root::watchVoice(
      app, root::VoiceSession::voiceMode,
      {.sent =
           [&](const root::VoiceMessage& m) {
             if (m.typed || !m.inProgress) turn.heard = m.text;
           },
       .received =
           [&](const root::VoiceMessage& m) {
             if (!m.finished || m.text.empty() || turn.replied || !voice().playbackDone) return;
             turn.replied = true;
             if (!turn.heard.empty()) out.print("you: " + turn.heard + "\n");
             out.print("reply: " + m.text + "\n");
             std::fflush(stdout);
           }});

  // Voice mode from the composer's voice toggle; ready once connected.
  if (!co_await tapWhenShown(run, ui::byId("voiceToggle"), 20s)) co_return failVoice("the composer has no voice toggle");
  std::optional<std::string> failed;
  auto connected = [&] {
    failed = failure(voice());
    return failed || voice().connected;
  };
  // Each awaited task is named first: g++ 12 destroys temporaries of a
  // conditional co_await expression twice.
  const bool ready = co_await run.waitUntil(connected, kReplyTimeout);
  if (!ready) failed = "no reply in time";
  if (!failed && line.camera) {
    const bool filming = co_await tapWhenShown(run, ui::byId("voiceControls.camera"), 10s);
    if (!filming) failed = "voice mode has no camera button";
  }
  // The typed turn: into the voice bar's field, then its send button.
  if (!failed && line.text) {
    const bool focused = co_await tapWhenShown(run, ui::byId("voiceText.field"), 10s);
    if (!focused) failed = "the voice bar has no text field";
  }
  if (!failed && line.text && !run.hands->type(*line.text)) failed = "the voice bar's field takes no text";
  if (!failed && line.text) {
    const bool sent = co_await tapWhenShown(run, ui::byId("voiceText.send"), 5s);
    if (!sent) failed = "the voice bar has no send button";
  }
  auto answered = [&] {
    if (!failed) failed = failure(voice());
    return failed || turn.replied;
  };
  if (!failed) {
    const bool ended = co_await run.waitUntil(answered, kReplyTimeout);
    if (!ended) failed = "no reply in time";
  }

  const root::VoiceFacts figures = voice();
  if (!figures.responseLatency.empty()) {
    out.print("latency: server " + figures.responseLatency + ", client " +
              (figures.clientLatency.empty() ? std::string("-") : figures.clientLatency) + "\n");
  }
  if (line.camera) {
    // Every frame the capture delivered, up to the camera button turning it
    // off (the count only grows).
    if (figures.cameraOn) (void)co_await tapWhenShown(run, ui::byId("voiceControls.camera"), 5s);
    const std::uint64_t frames = std::max(figures.cameraFrames, voice().cameraFrames);
    out.print("camera: " + std::to_string(frames) + " frames\n");
  }
  const std::optional<std::string> conversation = figures.conversationID;
  turn.following.cancel();
  // Voice mode closed with its Stop toggle; the session's end closes the
  // played-audio file.
  if (voice().active) (void)co_await tapWhenShown(run, ui::byId("voiceToggle"), 5s, /*last=*/true);
  if (voice().active && !co_await run.waitUntil([&] { return !voice().active; }, 10s) && !failed) {
    failed = "voice mode did not close with its Stop toggle";
  }
  if (conversation) out.print("conversation: " + *conversation + "\n");
  if (failed) co_return failVoice(*failed);
  out.print("audio: " + line.outputWav + "\n");
  co_return 0;
}

}  // namespace

void startVoiceJob(JobStart start, const VoiceCommand& line) {
  AppRunOptions runOptions{.backend = line.backend, .voiceUrl = line.voiceUrl};
  runOptions.audio.playbackWavPath = line.outputWav;
  if (line.inputWav) {
    if (auto loaded = runOptions.audio.captureFile(*line.inputWav); !loaded) {
      return start.done(failVoice(loaded.error().describe()));
    }
  }
  if (line.camera) {
    auto feed = camera::FrameFeed::parse(*line.camera);
    if (!feed) return start.done(failVoice(feed.error().message()));
    runOptions.cameraFeed = std::make_shared<const camera::FrameFeed>(std::move(*feed));
  }
  runAppJob(start, "voice", std::move(runOptions), [line](AppRun& run) { return converseByVoice(run, line); });
}

}  // namespace zorb::tools

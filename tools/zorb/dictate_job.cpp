#include "tools/zorb/dictate_job.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "app/input/composition_manager.h"
#include "app/input/speech_button_model.h"
#include "app/root/zorb_app.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

int failDictation(const std::string& what) {
  TerminalText(stderr).print("zorb: dictation: " + what + "\n");
  return 1;
}

struct DictateJob {
  std::function<void(int)> done;
  std::unique_ptr<AppRun> run;
  // The sound file's length, in time and in frames at the microphone's rate.
  std::chrono::milliseconds speech{0};
  std::uint64_t frames = 0;
};

runtime::Task<int> dictate(std::shared_ptr<DictateJob> job) {
  AppRun& run = *job->run;
  root::ZorbApp& app = *run.app;
  run.launch();
  Result<SignedIn> signedIn = co_await signInWithGoogleAsAPersonWould(run, kDictationAccount, /*say=*/false);
  if (!signedIn) co_return failDictation(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  input::SpeechButtonModel* mic = app.microphone();
  const bool tapped = co_await tapWhenShown(run, ui::byId("micButton"), 10s);
  if (!mic || !tapped) co_return failDictation("the composer has no microphone (is pocketsphinx-en-us installed?)");
  if (!co_await run.waitUntil([mic] { return mic->isTranscribing(); }, 10s)) co_return failDictation("the dictation did not start");
  // The microphone plays the file from the dictation's start. The person
  // lets it be heard to its end, however late the device runs behind the
  // file's length in time (the limit only stops a microphone that never
  // gets there), then taps the microphone again, which recognises what was
  // heard and ends the dictation. A dictation that ends first (an engine
  // that failed, or its longest duration) did not hear the whole file.
  const std::uint64_t frames = job->frames;
  auto heard = [&app, mic, frames] {
    const std::optional<std::uint64_t> at = app.dictationCapturePosition();
    return (at && *at >= frames) || !mic->isTranscribing();
  };
  if (!co_await run.waitUntil(heard, 2 * job->speech + 60s)) co_return failDictation("the microphone did not play the file");
  if (!mic->isTranscribing()) co_return failDictation("the dictation ended before the whole file was heard");
  if (!co_await tapWhenShown(run, ui::byId("micButton"), 5s)) co_return failDictation("the microphone button went away");
  if (!co_await run.waitUntil([mic] { return !mic->isTranscribing(); }, 20s)) co_return failDictation("the dictation did not end");
  TerminalText(stdout).print(app.composer()->currentText() + "\n");
  co_return 0;
}

}  // namespace

void startDictateJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                     DictateJobOptions options, std::function<void(int status)> done) {
  auto job = std::make_shared<DictateJob>();
  job->done = std::move(done);
  AppRunOptions runOptions{.fonts = options.fonts};
  if (auto loaded = runOptions.audio.captureFile(options.wavPath); !loaded) return job->done(failDictation(loaded.error().describe()));
  job->speech = std::chrono::milliseconds(static_cast<long>(runOptions.audio.capture.samples->durationSeconds() * 1000));
  job->frames = runOptions.audio.capture.samples->frameLength();
  auto run = startAppRun(loop, home, defaults, std::move(runOptions));
  if (!run) return job->done(failDictation(run.error().describe()));
  job->run = std::move(*run);
  runtime::spawnDetached(loop, [](std::shared_ptr<DictateJob> job) -> runtime::Task<void> {
    const int status = co_await dictate(job);
    std::fflush(stdout);
    auto done = std::move(job->done);
    job->run.reset();
    done(status);
  }(job));
}

}  // namespace zorb::tools

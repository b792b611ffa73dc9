#include "tools/zorb/dictate_job.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "app/root/driver.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

int failDictation(const std::string& what) { return failJob("dictation", what); }

// The sound file's length, in time and in frames at the microphone's rate.
struct SoundLength {
  std::chrono::milliseconds speech{0};
  std::uint64_t frames = 0;
};

runtime::Task<int> dictate(AppRun& run, SoundLength sound) {
  root::ZorbApp& app = *run.app;
  run.launch();
  Result<SignedIn> signedIn = co_await signInWithGoogleAsAPersonWould(run, kDictationAccount, /*say=*/false);
  if (!signedIn) co_return failDictation(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  const bool hasMicrophone = root::dictating(app).has_value();
  const bool tapped = co_await tapWhenShown(run, ui::byId("micButton"), 10s);
  if (!hasMicrophone || !tapped) co_return failDictation("the composer has no microphone (is pocketsphinx-en-us installed?)");
  auto transcribing = [&app] { return root::dictating(app).value_or(false); };
  if (!co_await run.waitUntil(transcribing, 10s)) co_return failDictation("the dictation did not start");
  // The microphone plays the file from the dictation's start. The person
  // lets it be heard to its end, however late the device runs behind the
  // file's length in time (the limit only stops a microphone that never
  // gets there), then taps the microphone again, which recognises what was
  // heard and ends the dictation. A dictation that ends first (an engine
  // that failed, or its longest duration) did not hear the whole file.
  const std::uint64_t frames = sound.frames;
  auto heard = [&app, transcribing, frames] {
    const std::optional<std::uint64_t> at = app.dictationCapturePosition();
    return (at && *at >= frames) || !transcribing();
  };
  if (!co_await run.waitUntil(heard, 2 * sound.speech + 60s)) co_return failDictation("the microphone did not play the file");
  if (!transcribing()) co_return failDictation("the dictation ended before the whole file was heard");
  if (!co_await tapWhenShown(run, ui::byId("micButton"), 5s)) co_return failDictation("the microphone button went away");
  if (!co_await run.waitUntil([&] { return !transcribing(); }, 20s)) co_return failDictation("the dictation did not end");
  TerminalText(stdout).print(root::composerText(app) + "\n");
  co_return 0;
}

}  // namespace

void startDictateJob(JobStart start, const DictateCommand& command) {
  AppRunOptions runOptions;
  if (auto loaded = runOptions.audio.captureFile(command.wav); !loaded) {
    return start.done(failDictation(loaded.error().describe()));
  }
  const audio::PcmBuffer& samples = *runOptions.audio.capture.samples;
  const SoundLength sound{std::chrono::milliseconds(static_cast<long>(samples.durationSeconds() * 1000)),
                          samples.frameLength()};
  runAppJob(start, "dictation", std::move(runOptions), [sound](AppRun& run) { return dictate(run, sound); });
}

}  // namespace zorb::tools

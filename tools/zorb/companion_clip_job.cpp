#include "tools/zorb/companion_clip_job.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <span>

#include "app/root/driver.h"
#include "platform/audio/audio_file.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/media/audio_samples.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/companion_flag_values.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/companion_call_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

constexpr int kClipRate = 24000;

// How long the companion speaks in `samples` (at kClipRate): the 20 ms
// windows louder than a whisper (RMS above 0.005), so the quiet around and
// between the words does not count, whichever reply the call played.
double spokenSeconds(std::span<const float> samples) {
  constexpr std::size_t kWindow = kClipRate / 50;
  std::size_t loud = 0;
  for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
    double energy = 0;
    for (std::size_t i = at; i < at + kWindow; ++i) energy += double(samples[i]) * samples[i];
    if (energy / kWindow > 0.005 * 0.005) ++loud;
  }
  return static_cast<double>(loud * kWindow) / kClipRate;
}
// The review keeps the last minute; the voices and the pauses around them
// must fit it.
constexpr double kLongestSpeech = 50;

// The sound file at `path`, when there is one, as mono samples at the
// clip's rate; `what` names it when it is empty.
Result<std::optional<std::vector<float>>> speechSamples(const std::optional<std::string>& path,
                                                        const std::string& what) {
  if (!path) return std::optional<std::vector<float>>();
  auto file = audio::AudioFile::read(*path);
  if (!file) return Error("companion_clip", "cannot read " + *path + ": " + file.error().message());
  auto samples = media::monoSamples(**file, kClipRate);
  if (!samples) return samples.error();
  if (samples->empty()) return Error("companion_clip", what + " is empty");
  return std::optional(std::move(*samples));
}

// Taps the sheet's Save and waits for the rendered clip; its file.
runtime::Task<Result<std::filesystem::path>> saveClip(AppRun& run) {
  if (!co_await tapWhenShown(run, ui::byId("saveClipButton"), 10s)) co_return Error("companion_clip", "no Save button");
  // The encoder runs on its own threads: real time passes with the loop.
  std::optional<std::string> saved;
  auto exported = [&] {
    const std::optional<root::ClipShareFacts> sheet = root::clipShareFacts(*run.app);
    saved = sheet && !sheet->loading ? sheet->savedClip : std::nullopt;
    return saved.has_value();
  };
  if (!co_await run.waitUntil(exported, 180s)) co_return Error("companion_clip", "the clip could not be exported");
  co_return std::filesystem::path(*saved);
}

// Drags the share sheet's trim bar handles, the start first, so that the
// review is kept from `from` to `to` (fractions of it), as a person does;
// an end at the review's edge is dragged past it. The bar reads a finger's
// place on its timeline, where the start handle's trailing edge stands at
// the kept start and the end handle's leading edge at the kept end. An
// error when the bar shows no handles or keeps another part.
Result<void> dragTrimBar(AppRun& run, double from, double to) {
  for (const bool leading : {true, false}) {
    const std::optional<root::ClipShareFacts> sheet = root::clipShareFacts(*run.app);
    if (!sheet) return Error("companion_clip", "the share sheet is gone");
    bool dragged = false;
    for (ui::Window* window : run.app->windows().windows()) {
      ui::WindowDriver hands(*window, [&run](double seconds) { run.settle(seconds); });
      ui::View* start = hands.find(ui::byId("playback.start"));
      ui::View* end = hands.find(ui::byId("playback.end"));
      if (!start || !end || !(sheet->keptTo > sheet->keptFrom)) continue;
      const ui::Rect startFrame = hands.frameInWindow(*start);
      const ui::Rect endFrame = hands.frameInWindow(*end);
      const double width = (endFrame.origin.x - startFrame.maxX()) / (sheet->keptTo - sheet->keptFrom);
      const double zero = startFrame.maxX() - sheet->keptFrom * width;
      const double wanted = leading ? from : to;
      const double past = wanted <= 0 ? -8 : wanted >= 1 ? 8 : 0;
      const ui::Rect& handle = leading ? startFrame : endFrame;
      hands.drag(ui::Point{handle.midX(), handle.midY()}, ui::Point{zero + wanted * width + past - handle.midX(), 0}, 0.3);
      run.settle(0);
      dragged = true;
      break;
    }
    if (!dragged) return Error("companion_clip", "the share sheet shows no trim bar");
  }
  const std::optional<root::ClipShareFacts> sheet = root::clipShareFacts(*run.app);
  if (!sheet || std::abs(sheet->keptFrom - from) > 1e-6 || std::abs(sheet->keptTo - to) > 1e-6) {
    const std::string kept = sheet ? std::to_string(sheet->keptFrom) + " to " + std::to_string(sheet->keptTo) : "nothing";
    return Error("companion_clip",
                 "the trim bar kept " + kept + " of the review, not " + std::to_string(from) + " to " + std::to_string(to));
  }
  return {};
}

// Writes the saved clip `from` to `to`, over a file there.
Result<void> copyClip(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return Error("companion_clip", "cannot write the clip to " + to.string() + ": " + ec.message());
  return {};
}

}  // namespace

Result<CompanionClip> runCompanionClip(const CompanionClipOptions& options) {
  const std::filesystem::path out(options.outputPath);
  {
    std::error_code ec;
    const auto folder = out.has_parent_path() ? out.parent_path() : std::filesystem::current_path(ec);
    if (!std::filesystem::is_directory(folder, ec)) {
      return Error("companion_clip", "cannot write the clip: no folder " + folder.string());
    }
  }
  auto reply = speechSamples(options.audioPath, "the speech");
  if (!reply) return reply.error();
  auto user = speechSamples(options.userAudioPath, "the user's voice");
  if (!user) return user.error();
  std::optional<std::vector<float>>& samples = *reply;
  const std::optional<std::vector<float>>& userSamples = *user;
  // The review keeps the last minute: a longer reply is cut to fit beside
  // the user's voice.
  const std::size_t longest = static_cast<std::size_t>(kLongestSpeech * kClipRate);
  const std::size_t userLength = userSamples ? userSamples->size() : 0;
  if (userLength >= longest) return Error("companion_clip", "the user's voice is longer than the review's minute");
  if (samples && samples->size() > longest - userLength) samples->resize(longest - userLength);

  CompanionCallOptions callOptions;
  callOptions.userSpeech = userSamples;
  callOptions.replySpeech = samples;
  callOptions.callPicture = options.pngPath;
  // The call opens with the same words every run, so the review the
  // captions are recognised from holds the same speech.
  callOptions.flagValues = devbackend::firstOpeningLinesPatch().dump();
  CompanionClip made;
  Result<void> ran = runCompanionCallApp(callOptions, {}, [&](AppRun& run) -> runtime::Task<Result<void>> {
    // A companion call in the app: the user's voice into the microphone,
    // the companion's reply over the realtime socket through the
    // character's animation, then the capture and its share sheet.
    Result<void> call = co_await holdCompanionCall(run, callOptions);
    if (!call) co_return call.error();
    root::ZorbApp& app = *run.app;
    auto sheet = [&app] { return root::clipShareFacts(app).value_or(root::ClipShareFacts()); };
    const double reviewSeconds = sheet().reviewSeconds;
    if (reviewSeconds <= 0) co_return Error("companion_clip", "the review holds no speech");
    made.reviewSeconds = reviewSeconds;
    const std::vector<float> reviewed = root::reviewSpeech(app);
    made.speechSeconds = spokenSeconds(reviewed);
    if (samples) {
      // Within the rounding of the 16-bit samples the reply crossed the socket as.
      const bool whole = media::holdsWhole(reviewed, *samples, 4.0f / 32768);
      std::fprintf(personMessages(), "zorb: review: %s\n", whole ? "holds the reply whole" : "lacks some of the reply");
    }
    // A trim from the review's start, or one around the end of its last
    // words (FROM negative), which lie where the call put them.
    std::optional<std::pair<double, double>> trim = options.trim;
    const bool aroundLastWords = options.captions && trim && trim->first < 0;
    if (trim && !aroundLastWords && trim->first >= reviewSeconds) {
      co_return Error("companion_clip", "the trim starts after the review's end (" + std::to_string(reviewSeconds) + " s)");
    }
    // The sheet's switches and trim bar take touches once its audio is set up.
    if (!co_await run.waitUntil([&] { return sheet().audioReady; }, 10s)) {
      co_return Error("companion_clip", "the share sheet's audio did not start");
    }
    // Captions on (the speech recognised on the device when allowed), as
    // the switch does; they stay made while the switch is off.
    auto switchCaptions = [&](bool on) -> runtime::Task<Result<void>> {
      if (sheet().captionsOn == on) co_return Result<void>();
      runtime::Task<Result<void>> tapping =
          tapToDo(run, ui::byId("captionsSwitch"), "the share sheet's captions switch", [&sheet, on] {
            const root::ClipShareFacts now = sheet();
            return now.captionsOn == on || (on && now.captionsAlert);
          });
      co_return co_await std::move(tapping);
    };
    auto recognised = [&]() -> runtime::Task<bool> {
      co_return co_await run.waitUntil([&] { return !sheet().recognising; }, 120s);
    };
    if (aroundLastWords) {
      // Where the last words end: the end of the last caption recognised
      // (the review's end when nothing was).
      if (auto on = co_await switchCaptions(true); !on) co_return on.error();
      if (!co_await recognised()) co_return Error("companion_clip", "speech recognition did not finish");
      double lastWords = reviewSeconds;
      if (const root::ClipShareFacts now = sheet(); now.captionsOn && !now.captions.empty()) {
        lastWords = 0;
        for (const root::ReviewCaption& caption : now.captions) lastWords = std::max(lastWords, caption.to);
      }
      trim = std::pair{std::max(0.0, lastWords + trim->first), std::min(reviewSeconds, lastWords + trim->second)};
      if (trim->second <= trim->first) {
        co_return Error("companion_clip", "the trim lies outside the review (" + std::to_string(reviewSeconds) +
                                              " s, its last words ending at " + std::to_string(lastWords) + " s)");
      }
    }
    // The trim bar's handles, dragged to the trim (the speech's range when
    // none; the whole review for a plain clip).
    if (!options.captions) trim = std::pair{0.0, reviewSeconds};
    if (trim) {
      if (auto dragged = dragTrimBar(run, trim->first / reviewSeconds, std::min(trim->second, reviewSeconds) / reviewSeconds);
          !dragged) {
        co_return dragged.error();
      }
    }
    if (options.captions) {
      // The user's voice goes into the clip when there is one: the
      // microphone switch.
      if (userSamples && !sheet().microphoneMixed) {
        runtime::Task<Result<void>> tapping = tapToDo(run, ui::byId("microphoneSwitch"), "the share sheet's microphone switch",
                                                      [&sheet] { return sheet().microphoneMixed; });
        if (auto on = co_await std::move(tapping); !on) co_return on.error();
      }
      if (options.uncaptionedPath) {
        if (auto off = co_await switchCaptions(false); !off) co_return off.error();
        auto plain = co_await saveClip(run);
        if (!plain) co_return plain.error();
        if (auto copied = copyClip(*plain, *options.uncaptionedPath); !copied) co_return copied.error();
        // The export sheet's close button takes its touches in the wider
        // circle laid over it.
        // Named first: g++ 12 mishandles temporaries in an awaited expression.
        runtime::Task<bool> closing = tapWhenShown(run, ui::byId("close-area"), 10s);
        if (!co_await std::move(closing)) {
          co_return Error("companion_clip", "the export sheet has no close button");
        }
        (void)co_await run.waitUntil([&] { return shownInApp(run, ui::byId("saveClipButton")) != nullptr; }, 10s);
        // The sheet's controls come back with a fade.
        (void)co_await run.waitUntil([] { return false; }, 1s);
      }
      // Captions on, then Save, which burns them in from the trim start (a
      // refused permission was asked once already).
      if (!aroundLastWords || options.uncaptionedPath) {
        if (auto on = co_await switchCaptions(true); !on) co_return on.error();
      }
      if (!co_await recognised()) co_return Error("companion_clip", "speech recognition did not finish");
    }
    auto saved = co_await saveClip(run);
    if (!saved) co_return saved.error();
    const root::ClipShareFacts kept = sheet();
    made.clipSeconds = (kept.keptTo - kept.keptFrom) * reviewSeconds;
    if (options.captions) {
      for (const root::ReviewCaption& caption : kept.captions) made.heard.push_back(caption.text);
      if (kept.captionsOn && !kept.captions.empty()) {
        made.captioned = true;
        // The burned-in captions on the clip's time line.
        made.captions = root::clipCaptionFrames(app, made.clipSeconds);
      } else if (!kept.captionsOn) {
        std::fputs("zorb: no captions: speech recognition is not allowed\n", personMessages());
      } else {
        std::fprintf(personMessages(), "zorb: no captions: nothing recognised in %s\n",
                     foundation::FormatLocale::current().localeId.c_str());
      }
    }
    if (auto copied = copyClip(*saved, out); !copied) co_return copied.error();
    made.path = out.string();
    co_return Result<void>();
  });
  if (!ran) return ran.error();
  return made;
}

}  // namespace zorb::tools

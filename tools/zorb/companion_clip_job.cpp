#include "tools/zorb/companion_clip_job.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/video_recorder.h"
#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/companions/screens/character_share_sheet_services.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/audio/audio_converter.h"
#include "platform/audio/audio_file.h"
#include "platform/ui/core/image_codec.h"
#include "tools/zorb/companion_call_rig.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 24000;
// The review keeps the last minute; the voices and the pauses around them
// must fit it.
constexpr double kLongestSpeech = 50;

Result<std::vector<float>> speechSamples(const std::string& audioPath) {
  auto file = audio::AudioFile::read(audioPath);
  if (!file) return Error("companion_clip", "cannot read " + audioPath + ": " + file.error().message());
  const audio::AudioFormat target{kRate, 1};
  if ((*file)->format() == target) {
    const auto s = (*file)->samples(0);
    return std::vector<float>(s.begin(), s.end());
  }
  auto converter = audio::AudioConverter::make((*file)->format(), target);
  if (!converter) return converter.error();
  auto converted = (*converter)->process(**file);
  if (!converted) return converted.error();
  const auto s = (*converted)->samples(0);
  return std::vector<float>(s.begin(), s.end());
}

runtime::Task<void> exportInto(companions::AnimationReviewController& review, companions::ClipCaptioner* captioner,
                               bool& done) {
  co_await review.exportVideo(captioner);
  done = true;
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
  std::optional<std::vector<float>> samples;
  if (options.audioPath) {
    auto read = speechSamples(*options.audioPath);
    if (!read) return read.error();
    if (read->empty()) return Error("companion_clip", "the speech is empty");
    samples = std::move(*read);
  }
  std::optional<std::vector<float>> userSamples;
  if (options.userAudioPath) {
    auto user = speechSamples(*options.userAudioPath);
    if (!user) return user.error();
    if (user->empty()) return Error("companion_clip", "the user's voice is empty");
    userSamples = std::move(*user);
  }
  // The review keeps the last minute: a longer reply is cut to fit beside
  // the user's voice.
  const std::size_t longest = static_cast<std::size_t>(kLongestSpeech * kRate);
  const std::size_t userLength = userSamples ? userSamples->size() : 0;
  if (userLength >= longest) return Error("companion_clip", "the user's voice is longer than the review's minute");
  if (samples && samples->size() > longest - userLength) samples->resize(longest - userLength);

  auto print = [](const std::string& line) { std::cerr << line << "\n"; };
  // A companion call against the development backend: the user's voice
  // into the microphone, the companion's reply over the realtime socket
  // through the character's animation, then the recorder in share mode.
  CompanionCallRig rig(print);
  CompanionCallOptions callOptions;
  callOptions.userSpeech = userSamples;
  callOptions.replySpeech = samples;
  auto call = rig.call(callOptions);
  if (!call) return call.error();
  print("companion call: heard \"" + call->heard + "\", replied \"" + call->reply + "\"");
  runtime::MainLoop& loop = rig.loop();
  companions::RenderingEngineManager& manager = rig.engine();
  companions::AnimationReviewController& review = rig.review();
  auto serveUntil = [&rig](const std::function<bool()>& done) { return rig.serveUntil(done, std::chrono::seconds(120)); };

  if (options.pngPath) {
    auto frame = companions::captureDrawablePixelBuffer(&manager.renderingImplementation(), 390, 844);
    auto image = frame ? companions::makeImage(*frame) : std::nullopt;
    if (!image) return Error("companion_clip", "the engine drew nothing");
    if (auto written = ui::writePngFile(*image, *options.pngPath); !written) return written.error();
  }

  const double reviewSeconds =
      review.characterAudioBuffer() ? static_cast<double>(review.characterAudioBuffer()->frameLength()) / kRate : 0;
  if (reviewSeconds <= 0) return Error("companion_clip", "the review holds no speech");
  // The trim in seconds from the review's start, kept within the review.
  std::optional<std::pair<double, double>> trim = options.trim;
  if (trim && trim->second < 0) {
    trim = std::pair{std::max(0.0, reviewSeconds + trim->first), reviewSeconds + trim->second};
    if (trim->second <= 0) {
      return Error("companion_clip", "the trim ends before the review's start (" + std::to_string(reviewSeconds) + " s)");
    }
  }
  if (trim && trim->first >= reviewSeconds) {
    return Error("companion_clip", "the trim starts after the review's end (" + std::to_string(reviewSeconds) + " s)");
  }
  runtime::ThreadPool pool{1, loop};
  permissions::PermissionStore permissionStore = permissions::PermissionStore::fromEnvironment();
  std::unique_ptr<companions::CaptionController> captionController;
  std::optional<std::filesystem::path> clipFile;
  CompanionClip made;
  made.speechSeconds = samples ? static_cast<double>(samples->size()) / kRate : 0;
  made.reviewSeconds = reviewSeconds;
  if (options.captions) {
    // The clip share sheet's flow on the review: opened (the review's two
    // voices handed to the captions), trimmed, captions switched on (the
    // speech recognised on the device when allowed), then Save, which
    // renders the clip with the captions burned in from the trim start.
    auto fonts = ui::FreeTypeTextMeasurer::create();
    if (!fonts) return fonts.error();
    captionController = std::make_unique<companions::CaptionController>(
        loop, pool, permissionStore, std::shared_ptr<const ui::FreeTypeTextMeasurer>(std::move(*fonts)),
        foundation::FormatLocale::current().localeId);
    companions::CaptionController& captions = *captionController;
    companions::ReviewShareSheetParts parts;
    parts.loop = &loop;
    parts.review = &review;
    parts.engine = &manager;
    parts.captions = &captions;
    parts.previewWidth = 390;
    parts.previewHeight = 844;
    parts.analytics = [print](const std::string& name, const telemetry::AnalyticsProperties&) {
      print("clip share: " + name);
    };
    parts.logError = print;
    companions::CharacterShareSheetServices services = companions::reviewShareSheetServices(parts);
    // The user's voice goes into the clip when there is one.
    review.setExportUserAudio(userSamples.has_value());
    companions::CharacterShareSheetModel sheet(services);
    sheet.open();
    if (trim) {
      sheet.trimStartChanged(trim->first / reviewSeconds);
      sheet.trimEndChanged(std::min(trim->second, reviewSeconds) / reviewSeconds);
    }
    if (options.uncaptionedPath) {
      auto saving = runtime::spawn(loop, sheet.save());
      serveUntil([&] { return saving.isDone(); });
      if (!saving.isDone() || !sheet.preparedVideo()) return Error("companion_clip", "the clip could not be exported");
      std::error_code copied;
      std::filesystem::copy_file(sheet.preparedVideo()->url, *options.uncaptionedPath,
                                 std::filesystem::copy_options::overwrite_existing, copied);
      if (copied) return Error("companion_clip", "cannot write the clip to " + *options.uncaptionedPath + ": " + copied.message());
      sheet.exportSheetDismissed();
    }
    sheet.captionsToggled();
    if (!serveUntil([&] { return !captions.isWaitingForPermission() && !captions.isGenerating(); })) {
      return Error("companion_clip", "speech recognition did not finish");
    }
    auto saving = runtime::spawn(loop, sheet.save());
    // The encoder runs on its own threads: let real time pass with the loop.
    serveUntil([&] { return saving.isDone(); });
    if (!saving.isDone() || !sheet.preparedVideo()) return Error("companion_clip", "the clip could not be exported");
    clipFile = sheet.preparedVideo()->url;
    made.clipSeconds = (review.endNormalized() - review.startNormalized()) * reviewSeconds;
    const auto& map = captions.captions();
    if (map) {
      for (const companions::Caption& caption : map->captions()) made.heard.push_back(caption.text);
    }
    if (captions.areCaptionsEnabled() && map && !map->captions().empty()) {
      made.captioned = true;
      // The burned-in captions on the clip's time line, frame by frame.
      const int frames = static_cast<int>(std::ceil(made.clipSeconds * companions::CaptionController::kTimescale));
      for (int frame = 0; frame < frames; ++frame) {
        const double at = static_cast<double>(frame) / companions::CaptionController::kTimescale;
        auto text = map->captionAtVideoTime(at);
        if (!text) continue;
        if (!made.captions.empty() && made.captions.back().text == *text &&
            made.captions.back().lastFrame == frame - 1) {
          made.captions.back().lastFrame = frame;
        } else {
          made.captions.push_back({frame, frame, *text});
        }
      }
    } else if (!captions.areCaptionsEnabled()) {
      print("no captions: speech recognition is not allowed");
    } else {
      print("no captions: nothing recognised in " + foundation::FormatLocale::current().localeId);
    }
  } else {
    bool exported = false;
    auto exporting = runtime::spawn(loop, exportInto(review, nullptr, exported));
    serveUntil([&] { return exported; });
    if (!exported || !review.videoURL()) return Error("companion_clip", "the clip could not be exported");
    clipFile = review.videoURL();
    made.clipSeconds = (review.endNormalized() - review.startNormalized()) * reviewSeconds;
  }
  std::error_code ec;
  std::filesystem::copy_file(*clipFile, out, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return Error("companion_clip", "cannot write the clip to " + out.string() + ": " + ec.message());
  made.path = out.string();
  return made;
}

}  // namespace zorb::tools

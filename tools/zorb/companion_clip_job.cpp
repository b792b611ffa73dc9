#include "tools/zorb/companion_clip_job.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/companions/animation/animation_conversation_controller.h"
#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/companion_speech_animation.h"
#include "app/companions/animation/video_recorder.h"
#include "app/companions/screens/caption_controller.h"
#include "app/companions/screens/character_share_sheet_model.h"
#include "app/companions/screens/character_share_sheet_services.h"
#include "app/voice/audio/zorb_speech_synthesizer.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/audio/audio_converter.h"
#include "platform/audio/audio_file.h"
#include "platform/ui/core/image_codec.h"
#include "tools/devbackend/scripted_assistant.h"
#include "tools/devbackend/speech_engines.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 24000;
// The question whose scripted reply is spoken when no file is given.
constexpr const char* kDefaultCompanionPrompt = "Say hello to the companion";
// The review keeps the last minute; the voices and the pauses around them
// must fit it.
constexpr double kLongestSpeech = 50;

std::filesystem::path pathFromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path(fallback);
}

Result<std::vector<float>> speechSamples(const std::optional<std::string>& audioPath) {
  if (!audioPath) {
    auto spoken = devbackend::synthesizeSpeech(devbackend::replyText(kDefaultCompanionPrompt), kRate);
    if (!spoken) return spoken.error();
    return std::move(spoken->samples);
  }
  auto file = audio::AudioFile::read(*audioPath);
  if (!file) return Error("companion_clip", "cannot read " + *audioPath + ": " + file.error().message());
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

foundation::Data int16Bytes(std::span<const float> samples) {
  foundation::Data bytes;
  bytes.reserve(samples.size() * 2);
  for (float v : samples) {
    const auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
  }
  return bytes;
}

runtime::Task<void> prepareInto(companions::AnimationReviewController& review, std::optional<Result<void>>& out) {
  out = co_await review.prepareReview();
}

runtime::Task<void> exportInto(companions::AnimationReviewController& review, companions::ClipCaptioner* captioner,
                               bool& done) {
  co_await review.exportVideo(captioner);
  done = true;
}

// Lets real time pass with the loop (recognition and encoding run on their
// own threads) until `done`; false after about a minute.
bool serveUntil(runtime::MainLoop& loop, const std::function<bool()>& done) {
  for (int i = 0; i < 600000 && !done(); ++i) {
    loop.advance(std::chrono::milliseconds(4));
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return done();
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
  auto samples = speechSamples(options.audioPath);
  if (!samples) return samples.error();
  if (samples->empty()) return Error("companion_clip", "the speech is empty");
  std::optional<std::vector<float>> userSamples;
  if (options.userAudioPath) {
    auto user = speechSamples(options.userAudioPath);
    if (!user) return user.error();
    if (user->empty()) return Error("companion_clip", "the user's voice is empty");
    userSamples = std::move(*user);
  }
  // The review keeps the last minute: a longer reply is cut to fit beside
  // the user's voice.
  const std::size_t longest = static_cast<std::size_t>(kLongestSpeech * kRate);
  const std::size_t userLength = userSamples ? userSamples->size() : 0;
  if (userLength >= longest) return Error("companion_clip", "the user's voice is longer than the review's minute");
  if (samples->size() > longest - userLength) samples->resize(longest - userLength);

  const auto plugin = pathFromEnvironment("ZORB_COMPANION_ENGINE", ZORB_COMPANION_ENGINE_DEFAULT_PATH);
  const auto resources = pathFromEnvironment("ZORB_COMPANION_RESOURCES", ZORB_COMPANION_RESOURCES_DIR);
  std::error_code ec;
  const auto work = std::filesystem::temp_directory_path() / ("zorb-companion-clip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work, ec);
  // The engine's recordings go there; the folder goes whichever way the job ends.
  struct RemovedAtEnd {
    std::filesystem::path folder;
    ~RemovedAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } workFolder{work};

  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  auto print = [](const std::string& line) { std::cerr << line << "\n"; };
  companions::RenderingEngineManager::Settings settings;
  settings.pluginPath = plugin;
  settings.temporaryDirectory = work;
  companions::RenderingEngineManager manager(loop, settings, {}, print);
  if (!manager.isAvailable()) return *manager.bridge().loadError();
  manager.bridge().start();
  manager.bridge().setRemoteAssetBundlesURL(resources / "bundles");
  manager.loadCharacter(1, std::nullopt);
  loop.advance(1s);
  if (!manager.isUnityViewReady()) return Error("companion_clip", "the character did not load");

  companions::AnimationInferenceController inference(loop);
  companions::AnimationConversationController controller(loop, loop, manager, inference, 1.0f);
  auto load = runtime::spawn(loop, controller.loadModels(resources / "models", resources / "models"));
  loop.runUntilIdle();
  companions::AnimationReviewController review(loop, manager, loop);
  controller.startConversation();

  audio::VirtualAudioDevices devices;
  devices.outputSampleRate = kRate;
  audio::AudioEngine engine(loop, devices);
  audio::AudioSession session;
  companions::CompanionSpeechAnimation pipeline(loop, controller);
  voice::ZorbSpeechSynthesizer::Options synthOptions;
  synthOptions.animationController = &pipeline;
  synthOptions.print = print;
  voice::ZorbSpeechSynthesizer synth(loop, engine, session, synthOptions);
  if (auto started = engine.start(); !started) return started.error();
  synth.setUpAudioGraph(1);
  synth.isPlaying.send(true);
  synth.startListeningToAnimationController();

  // The user's voice first, as the microphone hears it while the character
  // listens; then the reply in 100 ms chunks, as the realtime server sends
  // them, with the microphone's silence kept in time beside it.
  const std::size_t chunk = kRate / 10;
  const std::vector<std::uint8_t> silentChunk(chunk * 2, 0);
  if (userSamples) {
    for (std::size_t at = 0; at < userSamples->size(); at += chunk) {
      const auto part = std::span<const float>(*userSamples).subspan(at, std::min(chunk, userSamples->size() - at));
      const foundation::Data bytes = int16Bytes(part);
      review.appendMicrophoneAudio(bytes);
      loop.advance(std::chrono::milliseconds(static_cast<int>(part.size() * 1000 / kRate)));
    }
    review.appendMicrophoneAudio(silentChunk);
    loop.advance(100ms);
  }
  std::optional<companions::PixelBuffer> midSpeech;
  for (std::size_t at = 0, index = 1; at < samples->size(); at += chunk, ++index) {
    const auto part = std::span<const float>(*samples).subspan(at, std::min(chunk, samples->size() - at));
    if (auto buffer = synth.makeFloat32Buffer(int16Bytes(part), false)) {
      synth.scheduleSpeechBuffer(buffer, static_cast<int>(index), true, false, std::string("clip"), nullptr);
    }
    if (userSamples) review.appendMicrophoneAudio(silentChunk);
    loop.advance(100ms);
    if (options.pngPath && !midSpeech && at >= samples->size() / 2) {
      midSpeech = companions::captureDrawablePixelBuffer(&manager.renderingImplementation(), 390, 844);
    }
  }
  controller.finishSpeech("clip");
  for (int i = 0; i < 40; ++i) {
    if (userSamples) review.appendMicrophoneAudio(silentChunk);
    loop.advance(100ms);
  }
  controller.stopConversation();
  synth.stopListeningToAnimationController();
  loop.runUntilIdle();

  if (options.pngPath) {
    if (!midSpeech) midSpeech = companions::captureDrawablePixelBuffer(&manager.renderingImplementation(), 390, 844);
    auto image = midSpeech ? companions::makeImage(*midSpeech) : std::nullopt;
    if (!image) return Error("companion_clip", "the engine drew nothing");
    if (auto written = ui::writePngFile(*image, *options.pngPath); !written) return written.error();
  }

  std::optional<Result<void>> prepared;
  auto prepare = runtime::spawn(loop, prepareInto(review, prepared));
  loop.runUntilIdle();
  if (!prepared) return Error("companion_clip", "the review did not open");
  if (!*prepared) return prepared->error();
  const double reviewSeconds =
      review.characterAudioBuffer() ? static_cast<double>(review.characterAudioBuffer()->frameLength()) / kRate : 0;
  if (reviewSeconds <= 0) return Error("companion_clip", "the review holds no speech");
  if (options.trim && options.trim->first >= reviewSeconds) {
    return Error("companion_clip", "the trim starts after the review's end (" + std::to_string(reviewSeconds) + " s)");
  }
  runtime::ThreadPool pool{1, loop};
  permissions::PermissionStore permissionStore = permissions::PermissionStore::fromEnvironment();
  std::unique_ptr<companions::CaptionController> captionController;
  std::optional<std::filesystem::path> clipFile;
  CompanionClip made;
  made.speechSeconds = static_cast<double>(samples->size()) / kRate;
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
    if (options.trim) {
      sheet.trimStartChanged(options.trim->first / reviewSeconds);
      sheet.trimEndChanged(std::min(options.trim->second, reviewSeconds) / reviewSeconds);
    }
    sheet.captionsToggled();
    if (!serveUntil(loop, [&] { return !captions.isWaitingForPermission() && !captions.isGenerating(); })) {
      return Error("companion_clip", "speech recognition did not finish");
    }
    auto saving = runtime::spawn(loop, sheet.save());
    // The encoder runs on its own threads: let real time pass with the loop.
    serveUntil(loop, [&] { return saving.isDone(); });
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
    serveUntil(loop, [&] { return exported; });
    if (!exported || !review.videoURL()) return Error("companion_clip", "the clip could not be exported");
    clipFile = review.videoURL();
    made.clipSeconds = (review.endNormalized() - review.startNormalized()) * reviewSeconds;
  }
  std::filesystem::copy_file(*clipFile, out, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return Error("companion_clip", "cannot write the clip to " + out.string() + ": " + ec.message());
  made.path = out.string();
  return made;
}

}  // namespace zorb::tools

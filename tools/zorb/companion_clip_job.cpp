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
#include "app/voice/audio/zorb_speech_synthesizer.h"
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
constexpr const char* kDefaultPrompt = "Say hello to the companion";
// The review keeps the last minute; a longer speech is cut to it.
constexpr double kLongestSpeech = 55;

std::filesystem::path pathFromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path(fallback);
}

Result<std::vector<float>> speechSamples(const std::optional<std::string>& audioPath) {
  if (!audioPath) {
    auto spoken = devbackend::synthesizeSpeech(devbackend::replyText(kDefaultPrompt), kRate);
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
  if (samples->size() > static_cast<std::size_t>(kLongestSpeech * kRate)) {
    samples->resize(static_cast<std::size_t>(kLongestSpeech * kRate));
  }

  const auto plugin = pathFromEnvironment("ZORB_COMPANION_ENGINE", ZORB_COMPANION_ENGINE_DEFAULT_PATH);
  const auto resources = pathFromEnvironment("ZORB_COMPANION_RESOURCES", ZORB_COMPANION_RESOURCES_DIR);
  std::error_code ec;
  const auto work = std::filesystem::temp_directory_path() / ("zorb-companion-clip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work, ec);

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

  // The reply in 100 ms chunks, as the realtime server sends them.
  const std::size_t chunk = kRate / 10;
  std::optional<companions::PixelBuffer> midSpeech;
  for (std::size_t at = 0, index = 1; at < samples->size(); at += chunk, ++index) {
    const auto part = std::span<const float>(*samples).subspan(at, std::min(chunk, samples->size() - at));
    if (auto buffer = synth.makeFloat32Buffer(int16Bytes(part), false)) {
      synth.scheduleSpeechBuffer(buffer, static_cast<int>(index), true, false, std::string("clip"), nullptr);
    }
    loop.advance(100ms);
    if (options.pngPath && !midSpeech && at >= samples->size() / 2) {
      midSpeech = companions::captureDrawablePixelBuffer(&manager.renderingImplementation(), 390, 844);
    }
  }
  controller.finishSpeech("clip");
  loop.advance(4s);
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
  runtime::ThreadPool pool{1, loop};
  permissions::PermissionStore permissionStore;
  std::unique_ptr<companions::CaptionController> captionController;
  std::optional<std::filesystem::path> clipFile;
  bool captioned = false;
  if (options.captions) {
    // The clip share sheet's flow on the review: opened, captions switched
    // on (the companion's speech recognised on the device), then Save, which
    // renders the clip with the captions burned in from the trim start.
    auto fonts = ui::FreeTypeTextMeasurer::create();
    if (!fonts) return fonts.error();
    permissionStore.setStatus(permissions::Permission::speechRecognition, permissions::PermissionStatus::granted);
    captionController = std::make_unique<companions::CaptionController>(
        loop, pool, permissionStore, std::shared_ptr<const ui::FreeTypeTextMeasurer>(std::move(*fonts)));
    captionController->setCharacterAudioBuffer(audio::SharedPcmBuffer(audio::PcmBuffer::mono(kRate, *samples)));
    companions::CaptionController& captions = *captionController;
    companions::CharacterShareSheetServices services;
    services.loop = &loop;
    services.hasReviewController = true;
    services.shareState = [&review] { return review.shareState(); };
    services.setTrim = [&review](double start, double end) { review.setTrim(start, end); };
    services.exportVideo = [&review](std::shared_ptr<companions::ClipCaptioner> captioner)
        -> runtime::Task<std::optional<std::filesystem::path>> {
      co_await review.exportVideo(captioner.get());
      co_return review.videoURL();
    };
    services.exportUserAudio = [&review] { return review.exportUserAudio(); };
    services.setExportUserAudio = [&review](bool on) { review.setExportUserAudio(on); };
    services.capturePreview = [&manager]() -> std::optional<ui::Image> {
      auto drawn = companions::captureDrawablePixelBuffer(&manager.renderingImplementation(), 390, 844);
      auto pixels = drawn ? companions::makeImage(*drawn) : std::nullopt;
      if (!pixels) return std::nullopt;
      return ui::Image::fromPixels(std::move(*pixels), 1, "clip-preview");
    };
    services.toggleCaptions = [&captions] { captions.toggleCaptions(); };
    services.makeCaptioner = [&captions, &captioned](double start) -> runtime::Task<std::shared_ptr<companions::ClipCaptioner>> {
      auto made = co_await captions.makeCaptioner(start);
      captioned = made != nullptr;
      co_return made;
    };
    services.analytics = [print](const std::string& name, const telemetry::AnalyticsProperties&) {
      print("clip share: " + name);
    };
    services.logError = print;
    companions::CharacterShareSheetModel sheet(services);
    sheet.open();
    sheet.captionsToggled();
    if (!serveUntil(loop, [&] { return !captions.isWaitingForPermission() && !captions.isGenerating(); })) {
      return Error("companion_clip", "speech recognition did not finish");
    }
    auto saving = runtime::spawn(loop, sheet.save());
    // The encoder runs on its own threads: let real time pass with the loop.
    serveUntil(loop, [&] { return saving.isDone(); });
    if (!saving.isDone() || !sheet.preparedVideo()) return Error("companion_clip", "the clip could not be exported");
    clipFile = sheet.preparedVideo()->url;
    if (!captioned) print("no captions: the speech gave no words");
  } else {
    bool exported = false;
    auto exporting = runtime::spawn(loop, exportInto(review, nullptr, exported));
    serveUntil(loop, [&] { return exported; });
    if (!exported || !review.videoURL()) return Error("companion_clip", "the clip could not be exported");
    clipFile = review.videoURL();
  }
  std::filesystem::copy_file(*clipFile, out, std::filesystem::copy_options::overwrite_existing, ec);
  std::filesystem::remove_all(work);
  if (ec) return Error("companion_clip", "cannot write the clip to " + out.string() + ": " + ec.message());
  return CompanionClip{out.string(), static_cast<double>(samples->size()) / kRate, captioned};
}

}  // namespace zorb::tools

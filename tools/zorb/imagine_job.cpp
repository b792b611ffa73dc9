#include "tools/zorb/imagine_job.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/root/image_engine.h"
#include "app/root/image_page.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/completion.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"
#include "tools/devbackend/speech_engines.h"
#include "app/shell/startup/scene_delegate.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/backend_reach.h"
#include "tools/zorb/imagine_library.h"
#include "tools/zorb/imagine_tab.h"
#include "tools/zorb/imagine_viewer.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using imagegen::ImageGenerationManager;
using imagegen::LumoraImage;
using imagegen::LumoraToastMessage;
namespace fs = std::filesystem;

// How long the job waits for the feed to connect, for the first picture,
// and for quiet after the last one before it counts a batch as done.
constexpr auto kConnectWait = 30s;
constexpr auto kFirstPictureWait = 60s;
constexpr auto kQuietAfterPictures = 1500ms;
// Public posts of the development backend's feed.
constexpr int kSeededPublicPosts = 12;
// The largest file the engine made that the job copies into DIR.
constexpr std::size_t kLargestKeptFile = 512u << 20;
// The Google account the job signs in with.
constexpr const char* kAccount = "imagine@example.com";
// The microphone's rate for a spoken prompt.
constexpr int kSpeechRate = 24000;

int failImagine(const std::string& what) { return failJob("imagine", what); }

bool isFailure(const LumoraToastMessage& toast) {
  return !toast.kind || (*toast.kind != LumoraToastMessage::Kind::success &&
                         *toast.kind != LumoraToastMessage::Kind::loadingMediaPost);
}

struct Imagine {
  ImagineJobOptions options;
  // Kept past the app, which measures with it.
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  AppRun* run = nullptr;
  std::vector<chat::VideoStreamed> videos;
  std::vector<runtime::Cancellable> subscriptions;
  std::optional<std::string> failedToast;
  // Finished pictures by URL, in arrival order, and when the last came.
  std::vector<LumoraImage> finished;
  std::set<std::string> seen;
  runtime::Clock::TimePoint lastPicture{};
  // The files written into DIR, in order.
  std::vector<fs::path> written;
};

ImageGenerationManager& engineOf(Imagine* job) { return job->run->app->imageEngine().manager(); }

std::string percent(double value) { return std::to_string(static_cast<int>(value)) + "%"; }

// Writes `bytes` into a new file of DIR named `name` (or a free name beside
// it, never through what is there) and says so.
bool writeIntoOut(Imagine* job, const std::string& name, std::string_view bytes) {
  auto file = foundation::writeNewFile(job->options.outDirectory, name, bytes);
  if (!file) {
    failImagine("cannot write " + (fs::path(job->options.outDirectory) / name).string() + ": " + file.error().message());
    return false;
  }
  job->written.push_back(*file);
  TerminalText(stdout).print("wrote: " + file->string() + "\n");
  return true;
}

// Waits for a batch of pictures: the first within the limit, then quiet.
runtime::Task<bool> waitForBatch(Imagine* job, std::size_t before) {
  AppRun& run = *job->run;
  const bool first = co_await run.waitUntil([job, before] { return job->failedToast || job->finished.size() > before; },
                                            kFirstPictureWait);
  if (!first || job->failedToast) co_return false;
  runtime::MainLoop* loop = &run.app->loop();
  co_await run.waitUntil(
      [job, loop] { return job->failedToast || loop->clock().now() - job->lastPicture > kQuietAfterPictures; },
      kFirstPictureWait);
  co_return !job->failedToast;
}

// The picture at `url` through the engine's image loader, as a PNG file in DIR.
runtime::Task<bool> writePicture(Imagine* job, std::string url, std::string name) {
  ImageGenerationManager& manager = engineOf(job);
  auto picture = co_await runtime::awaitCompletion<std::optional<ui::Image>>(
      [&](runtime::Completion<std::optional<ui::Image>> answer) {
        manager.images().loadImageSource(url, [answer](std::optional<ui::Image> p) { answer(std::move(p)); }, 100);
      });
  if (!picture || !*picture || !(**picture).pixels()) {
    failImagine("cannot load " + url);
    co_return false;
  }
  auto png = ui::encodePng(*(**picture).pixels());
  if (!png) {
    failImagine("cannot encode " + url + ": " + png.error().message());
    co_return false;
  }
  co_return writeIntoOut(job, name, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
}

runtime::Task<int> writePictures(Imagine* job, std::size_t from) {
  for (std::size_t i = from; i < job->finished.size(); ++i) {
    if (!co_await writePicture(job, *job->finished[i].imageURL, "picture-" + std::to_string(i + 1) + ".png")) co_return 1;
  }
  co_return 0;
}

// A local file's path from the engine's file URL or path.
fs::path localFile(const std::string& text) {
  if (text.starts_with("file:")) {
    if (auto url = foundation::Url::parse(text)) return fs::path(url->path());
  }
  return fs::path(text);
}

// Copies a file the engine made into DIR under `name` and says so.
bool keep(Imagine* job, const std::string& from, const std::string& name) {
  auto bytes = foundation::readRegularFile(localFile(from), kLargestKeptFile);
  return bytes && writeIntoOut(job, name, *bytes);
}

// The video of the first picture, its tracks and the merged file.
runtime::Task<int> makeVideo(Imagine* job) {
  const TerminalText out(stdout);
  ImageGenerationManager& manager = engineOf(job);
  manager.makeVideo(job->finished.front(), "", std::nullopt, "feed", job->options.speech);
  const bool came = co_await job->run->waitUntil([job] { return job->failedToast || !job->videos.empty(); },
                                                 kFirstPictureWait);
  if (job->failedToast) co_return 1;
  if (!came) co_return failImagine("no video came");
  const chat::VideoStreamed video = job->videos.front();
  out.print("video: " + video.videoURL + "\n");
  for (const auto& track : video.audioURLs) out.print("track: " + track + "\n");
  LumoraImage item = job->finished.front();
  item.videoURL = video.videoURL;
  item.audioRemoteURLs = video.audioURLs;
  auto file = co_await manager.loadVideoAsync(item);
  if (!file || !keep(job, *file, "video.mp4")) co_return failImagine("cannot load " + video.videoURL);
  const auto tracks = co_await manager.loadAudiosAsync(item);
  if (tracks.size() != video.audioURLs.size()) co_return failImagine("cannot load the video's tracks");
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (!keep(job, tracks[i], "track-" + std::to_string(i + 1) + localFile(tracks[i]).extension().string())) {
      co_return failImagine("cannot write a track");
    }
  }
  auto merged = co_await manager.mergedVideo(*file, tracks);
  if (!merged || !keep(job, *merged, "video-merged.mp4")) co_return failImagine("cannot merge the video with its tracks");
  co_return 0;
}

// Uploads the first picture written and edits it with the instruction.
runtime::Task<int> editPicture(Imagine* job, fs::path firstPicture) {
  const TerminalText out(stdout);
  ImageGenerationManager& manager = engineOf(job);
  auto bytes = foundation::readRegularFile(firstPicture, kLargestKeptFile);
  if (!bytes) co_return failImagine(bytes.error().message());
  auto uploaded = co_await root::uploadImageFile(job->run->app->session().backend(), firstPicture.filename().string(),
                                                 "image/png", std::move(*bytes));
  if (!uploaded.ok()) co_return failImagine("cannot upload the picture: " + backend::diagnosticDescription(uploaded.error()));
  const std::string asset = uploaded.value();
  out.print("uploaded: " + asset + "\n");
  manager.editUploadedImage(asset, *job->options.edit);
  std::optional<std::string> url;
  co_await job->run->waitUntil(
      [&] {
        if (job->failedToast) return true;
        const auto& turns = manager.imageAssetIDToImageEditConversation();
        auto it = turns.find(asset);
        if (it == turns.end() || it->second.messages.empty()) return false;
        const auto& reply = it->second.messages.back();
        if (reply.isUser || !reply.isFinished) return false;
        for (const auto& image : reply.generatedImages) {
          if (image.url) url = image.url;
        }
        return true;
      },
      kFirstPictureWait);
  if (job->failedToast) co_return 1;
  if (!url) co_return failImagine("no edited picture came");
  out.print("edit: " + *url + "\n");
  co_return co_await writePicture(job, *url, "edit-1.png") ? 0 : 1;
}

// The microphone hears espeak-ng say the text (after a short silence, and
// silence after it, which ends the utterance) while the image tab listens;
// the feed's transcript, once accepted, is the prompt. None when it is not
// taken.
runtime::Task<std::optional<imagegen::LumoraPrompt>> speakPrompt(Imagine* job) {
  const TerminalText out(stdout);
  ImageGenerationManager& manager = engineOf(job);
  std::optional<std::string> heard;
  bool rejected = false;
  auto received = manager.feed().receivedUtterance.sink([&](const auto& u) { heard = u.first; });
  auto refused = manager.feed().rejectedUtterance.sink([&](const auto& u) {
    heard = u.first;
    rejected = true;
  });
  manager.micOn();
  co_await job->run->waitUntil([&] { return heard.has_value() || job->failedToast.has_value(); }, kFirstPictureWait);
  manager.micOff();
  if (job->failedToast) co_return std::nullopt;
  if (!heard) {
    failImagine("the feed heard nothing");
    co_return std::nullopt;
  }
  out.print("transcript: " + *heard + "\n");
  if (rejected) {
    failImagine("the feed did not take the spoken prompt");
    co_return std::nullopt;
  }
  if (!co_await job->run->waitUntil([&] { return manager.feed().lastPrompt().has_value(); }, kConnectWait)) {
    failImagine("the spoken prompt was not announced");
    co_return std::nullopt;
  }
  out.print("prompt: " + manager.feed().lastPrompt()->prompt + " (spoken)\n");
  co_return manager.feed().lastPrompt();
}

// Types the prompt into the image tab's input bar and taps generate, as a
// person does; the prompt the feed then sends, or none.
runtime::Task<std::optional<imagegen::LumoraPrompt>> typePrompt(Imagine* job) {
  AppRun& run = *job->run;
  ImageGenerationManager& manager = engineOf(job);
  if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 10s)) {
    failImagine("the image tab's input bar does not show");
    co_return std::nullopt;
  }
  if (!run.hands->type(job->options.prompt)) {
    failImagine("the image tab's input bar takes no text");
    co_return std::nullopt;
  }
  const auto before = manager.feed().requestIDToPrompt();
  if (!co_await tapWhenShown(run, ui::byId("imageInput.send"), 5s)) {
    failImagine("the image tab's generate button does not show");
    co_return std::nullopt;
  }
  // The request the tap sent: the feed's new request of this prompt.
  std::optional<std::pair<std::string, imagegen::LumoraPrompt>> sent;
  auto wasSent = [&] {
    for (const auto& [id, prompt] : manager.feed().requestIDToPrompt()) {
      if (!before.contains(id) && prompt.prompt == job->options.prompt) sent.emplace(id, prompt);
    }
    return job->failedToast || sent;
  };
  if (!co_await run.waitUntil(wasSent, kConnectWait) || !sent) {
    if (!job->failedToast) failImagine("the prompt was not sent");
    co_return std::nullopt;
  }
  TerminalText(stdout).print("prompt: " + job->options.prompt + " (request " + sent->first + ")\n");
  co_return sent->second;
}

// Prints the engine's toasts, connection and pictures, and keeps the
// finished pictures and the store's videos.
void follow(Imagine* job) {
  const TerminalText out(stdout);
  root::ZorbApp& app = *job->run->app;
  ImageGenerationManager& manager = app.imageEngine().manager();
  runtime::MainLoop* loop = &app.loop();
  job->subscriptions.push_back(manager.showErrorMessage.sink([job, out](const std::optional<LumoraToastMessage>& toast) {
    if (!toast || toast->message.empty()) return;
    out.print("toast: " + toast->message + "\n");
    if (isFailure(*toast) && !job->failedToast) job->failedToast = toast->message;
  }));
  job->subscriptions.push_back(manager.feed().isConnected.sink([out](imagegen::ImageGenerationConnectionState s) {
    static constexpr const char* kNames[] = {"disconnected", "connecting", "connected", "reconnecting"};
    out.print(std::string("connection: ") + kNames[static_cast<int>(s)] + "\n");
  }));
  job->subscriptions.push_back(manager.placement().updateImages.sink([job, loop, out](const LumoraImage& image) {
    std::string line = "picture: row " + std::to_string(image.sectionId) + " order " + std::to_string(image.order) +
                       " " + percent(image.progress);
    const bool final = image.progress >= 100 && image.imageURL;
    line += final ? " " + *image.imageURL : " (preview)";
    out.print(line + "\n");
    if (final && job->seen.insert(*image.imageURL).second) {
      job->finished.push_back(image);
      job->lastPicture = loop->clock().now();
    }
  }));
}

// Taps the top bar's image tab ("Lumora") as a person does; whether the
// tab's input bar came.
runtime::Task<bool> openImageTab(AppRun& run) {
  if (!co_await tapButtonTitled(run, "Lumora", 10s)) co_return false;
  // The tab's introduction shows on the first visit: the person reads on.
  co_await tapButtonTitled(run, "Continue", 3s);
  co_return co_await run.waitUntil([&] {
    ui::View* field = run.hands->findVisible(ui::byId("imageInput.field"));
    return field && run.hands->isHittable(*field);
  }, 10s);
}

runtime::Task<int> imagine(Imagine* job) {
  const TerminalText out(stdout);
  AppRun& run = *job->run;
  root::ZorbApp& app = *run.app;
  ImageGenerationManager& manager = app.imageEngine().manager();
  follow(job);
  run.launch();
  // The image tab is a signed-in user's.
  Result<SignedIn> signedIn = co_await signInWithGoogleAsAPersonWould(run, kAccount);
  if (!signedIn) co_return failImagine(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  answerAppPrompts(run);
  // The videos, tracks and edits stream through the app's store.
  if (auto* store = app.conversations()) {
    job->subscriptions.push_back(
        store->channels().videoStreamed().sink([job](const chat::VideoStreamed& v) { job->videos.push_back(v); }));
  }
  // The image tab, whose page connects the feed.
  if (!co_await openImageTab(run)) co_return failImagine("the image tab did not open");
  const bool connected = co_await run.waitUntil(
      [&] { return manager.feed().isConnected.value() == imagegen::ImageGenerationConnectionState::connected; },
      kConnectWait);
  if (!connected) co_return failImagine(job->failedToast.value_or("the image feed did not connect"));

  if (int status = co_await drawImagineTabStart(run, job->options.tab); status != 0) co_return status;
  std::optional<imagegen::LumoraPrompt> prompt;
  if (job->options.speak) {
    prompt = co_await speakPrompt(job);
  } else {
    prompt = co_await typePrompt(job);
  }
  if (!prompt) co_return 1;
  if (!co_await waitForBatch(job, 0)) co_return job->failedToast ? 1 : failImagine("no pictures came");
  if (int status = co_await writePictures(job, 0); status != 0) co_return status;
  const fs::path firstPicture = job->written.front();
  if (int status = co_await finishImagineTab(run, job->options.tab); status != 0) co_return status;

  if (job->options.more) {
    const std::size_t before = job->finished.size();
    out.print("more: " + prompt->prompt + "\n");
    manager.feed().loadMoreImages(*prompt);
    if (!co_await waitForBatch(job, before)) co_return job->failedToast ? 1 : failImagine("no more pictures came");
    if (int status = co_await writePictures(job, before); status != 0) co_return status;
  }
  if (job->options.video) {
    if (int status = co_await makeVideo(job); status != 0) co_return status;
  }
  if (job->options.edit) {
    if (int status = co_await editPicture(job, firstPicture); status != 0) co_return status;
  }
  if (job->options.save) {
    manager.posts().saveImage(job->finished.front(), false);
    const bool saved = co_await run.waitUntil(
        [&] {
          const auto& posts = manager.posts().savedPosts();
          // The entry shows at once; a failed save takes it out again.
          return job->failedToast || posts.empty() || posts.front().post;
        },
        kConnectWait);
    if (!saved || job->failedToast || manager.posts().savedPosts().empty()) {
      co_return job->failedToast ? 1 : failImagine("the picture was not saved");
    }
    out.print("saved: " + savedPostID(manager.posts().savedPosts().front()) + "\n");
  }
  const std::string work = (fs::path(job->options.outDirectory) / ".imagine").string();
  if (job->options.library.any()) {
    if (int status = co_await runImagineLibrary(run, job->finished, job->options.library, work); status != 0) {
      co_return status;
    }
  }
  if (job->options.viewer.any()) {
    if (int status = co_await runImagineViewer(run, job->finished, job->videos, job->options.viewer); status != 0) {
      co_return status;
    }
  }
  co_return job->failedToast ? 1 : 0;
}

// The job on the launched app; the subscriptions go before the app they read.
runtime::Task<int> imagineOnApp(std::shared_ptr<Imagine> job) {
  if (auto* backend = job->run->localBackend.get()) {
    // Public posts for the feed's initial pages.
    std::vector<devbackend::SeededMediaPost> seeded;
    for (int n = 1; n <= kSeededPublicPosts; ++n) {
      seeded.push_back({.isVideo = false, .url = devbackend::LumoraFeedPeer::publicPictureURL(*job->run->localWeb, n)});
    }
    backend->seedPublicMediaPosts(seeded);
  }
  const int status = co_await imagine(job.get());
  job->subscriptions.clear();
  co_return status;
}

}  // namespace

void startImagineJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                     ImagineJobOptions options, std::function<void(int)> done) {
  if (auto made = foundation::createFolder(options.outDirectory); !made) return done(failImagine(made.error().message()));
  auto job = std::make_shared<Imagine>();
  job->options = std::move(options);
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) return done(failImagine(fonts.error().describe()));
  job->fonts = std::move(*fonts);
  AppRunOptions runOptions{.backend = job->options.backend,
                           .look = {true, kPhoneSize},
                           .fonts = job->fonts.get(),
                           .manualTime = true};
  if (job->options.backend) {
    // The feed at --feed-url, else "/ws/lumora/listen" on the backend's origin.
    const BackendOrigin& origin = *job->options.backend;
    const std::string feed = job->options.feedURL.value_or((origin.scheme == "https" ? "wss" : "ws") +
                                                           origin.base().substr(origin.scheme.size()) + ":" +
                                                           std::to_string(origin.port) + "/ws/lumora/listen");
    ::setenv("ZORB_IMAGE_FEED_URL", feed.c_str(), 1);
  }
  // The photo library's folder, the camera's permission and the gates of
  // what the tab and the viewer show: a bulk upload's "Select", the
  // tablet's narrow viewer.
  if (job->options.tab.photos) ::setenv("ZORB_PHOTO_LIBRARY", job->options.tab.photos->c_str(), 1);
  if (job->options.tab.camera) ::setenv("ZORB_PERMISSION_CAMERA", "granted", 1);
  nlohmann::json gates = nlohmann::json::object();
  if (job->options.tab.pick.size() > 1) gates["ios_lumora_allow_multi_upload"] = true;
  if (job->options.viewer.pngDirectory) gates["ios_lumora_ipad_narrow_content_enabled"] = true;
  if (!gates.empty()) runOptions.flagValues = nlohmann::json{{"feature_gates", gates}}.dump();
  if (job->options.speak) {
    // The microphone hears espeak-ng say the text after half a second of
    // silence; the app may use it.
    auto speech = devbackend::synthesizeSpeech(*job->options.speak, kSpeechRate, 130);
    if (!speech) return done(failImagine("cannot speak the text: " + speech.error().message()));
    std::vector<float> samples(kSpeechRate / 2, 0.0f);
    samples.insert(samples.end(), speech->samples.begin(), speech->samples.end());
    runOptions.audio.capture = audio::CaptureSource{.kind = audio::CaptureSource::Kind::samples,
                                                    .format = {kSpeechRate, 1},
                                                    .samples = audio::PcmBuffer::mono(kSpeechRate, samples)};
    runOptions.transcribingFeed = true;
    ::setenv("ZORB_PERMISSION_MICROPHONE", "granted", 1);
  }
  runAppJob(loop, home, defaults, "imagine", std::move(runOptions),
            [job](AppRun& run) {
              job->run = &run;
              return imagineOnApp(job);
            },
            std::move(done));
}

}  // namespace zorb::tools

#include "tools/zorb/imagine_job.h"

#include <algorithm>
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

#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "app/root/image_engine.h"
#include "app/root/zorb_app.h"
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
#include "tools/devbackend/speech_engines.h"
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

// The shown media of the viewer handed to the system's share sheet by its
// share button (the video merged with the selected track while the
// speaker is on), copied into DIR under `name`.
runtime::Task<bool> keepShared(Imagine* job, imagegen::LumoraLightboxViewController* viewer, std::string name) {
  AppRun& run = *job->run;
  auto& shares = run.app->window().system().shares;
  const std::size_t before = shares.size();
  run.hands->tap(*viewer->actionsView()->shareButton());
  if (!co_await run.waitUntil([&] { return shares.size() > before; }, kFirstPictureWait) || shares.back().items.empty()) {
    failImagine("the share button opened no sheet");
    co_return false;
  }
  const std::string file = shares.back().items.front();
  run.app->window().system().finishShare(shares.size() - 1, false);
  if (!keep(job, file, name)) {
    failImagine("cannot keep " + file);
    co_return false;
  }
  co_return true;
}

// The make-video button of the first picture's viewer (with --speech, its
// modes menu's "Speech", the text typed into the input bar and sent); then
// the video as the viewer plays it, its tracks, and the video merged with
// the selected track, as the viewer shares them.
runtime::Task<int> makeVideo(Imagine* job) {
  const TerminalText out(stdout);
  AppRun& run = *job->run;
  std::vector<LumoraImage> first{job->finished.front()};
  imagegen::LumoraLightboxViewController* viewer = co_await openViewerOf(run, std::move(first));
  if (!viewer) co_return 1;
  const auto& control = viewer->actionsView()->customizeVideoButton();
  if (job->options.speech) {
    auto& menus = run.app->window().system().menus;
    const std::size_t before = menus.size();
    run.hands->tap(*control->animateWithMenuButton());
    if (!co_await run.waitUntil([&] { return menus.size() > before; }, 5s)) co_return failImagine("the video button has no modes menu");
    if (!run.app->window().system().chooseMenuAction("Speech")) co_return failImagine("the modes menu has no Speech");
    if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 5s) || !run.hands->type(*job->options.speech) ||
        !co_await tapWhenShown(run, ui::byId("imageInput.send"), 5s)) {
      co_return failImagine("the input bar takes no speech");
    }
  } else {
    run.hands->tap(*control->animateButton());
  }
  const bool came = co_await run.waitUntil([job] { return job->failedToast || !job->videos.empty(); }, kFirstPictureWait);
  if (job->failedToast) co_return 1;
  if (!came) co_return failImagine("no video came");
  const chat::VideoStreamed video = job->videos.front();
  out.print("video: " + video.videoURL + "\n");
  for (const auto& track : video.audioURLs) out.print("track: " + track + "\n");

  // The viewer plays the video once it has loaded, with its tracks.
  auto& model = *viewer->videoViewModel();
  if (!co_await run.waitUntil([&] { return viewer->playerLayer() != nullptr; }, kFirstPictureWait)) {
    co_return failImagine("the viewer's video did not load");
  }
  if (!model.isShowingVideo.value() && !co_await tapWhenShown(run, ui::byId("video"), 5s)) {
    co_return failImagine("the viewer has no video side");
  }
  // The track slots whose files came, one for each of the video's tracks.
  auto loaded = [&] {
    std::vector<std::string> files;
    for (const imagegen::LocalAudio& track : model.localAudioURLs.value()) {
      if (track.localAudioURL) files.push_back(*track.localAudioURL);
    }
    return files;
  };
  if (!co_await run.waitUntil([&] { return loaded().size() >= video.audioURLs.size(); }, kFirstPictureWait)) {
    co_return failImagine("the video's tracks did not load");
  }
  const std::vector<std::string> tracks = loaded();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (!keep(job, tracks[i], "track-" + std::to_string(i + 1) + localFile(tracks[i]).extension().string())) {
      co_return failImagine("cannot write a track");
    }
  }
  // The input bar's field scrolled the viewer: the person scrolls back up
  // to the video's controls.
  for (int drag = 0; drag < 8 && !run.hands->findVisible(ui::byId("SpeakerOnButton")); ++drag) {
    const ui::Rect screen = run.app->window().bounds();
    run.hands->drag({screen.midX(), screen.midY() - 150}, {0, 300});
    co_await run.waitUntil([&] { return run.hands->findVisible(ui::byId("SpeakerOnButton")) != nullptr; }, 300ms);
  }
  // The speaker off shares the video alone; on, merged with its track.
  if (!co_await tapWhenShown(run, ui::byId("SpeakerOnButton"), 5s) ||
      !co_await run.waitUntil([&] { return !model.speakerOn.value(); }, 5s)) {
    co_return failImagine("the viewer's speaker does not turn off");
  }
  if (!co_await keepShared(job, viewer, "video.mp4")) co_return 1;
  if (!co_await tapWhenShown(run, ui::byId("SpeakerOnButton"), 5s) ||
      !co_await run.waitUntil([&] { return model.speakerOn.value(); }, 5s)) {
    co_return failImagine("the viewer's speaker does not turn on");
  }
  if (!co_await keepShared(job, viewer, "video-merged.mp4")) co_return 1;
  co_return co_await closeViewers(run) ? 0 : failImagine("the viewer does not close");
}

// The first picture written, put into the device's photo library and
// picked through the input bar's camera popover (the single upload opens
// it in a viewer), then the instruction typed into the input bar and sent,
// which edits the uploaded picture.
runtime::Task<int> editPicture(Imagine* job, fs::path firstPicture) {
  const TerminalText out(stdout);
  AppRun& run = *job->run;
  ImageGenerationManager& manager = engineOf(job);
  if (!co_await closeViewers(run)) co_return failImagine("the viewer does not close");
  std::vector<std::string> picked{firstPicture.string()};
  if (int status = co_await pickPicturesAsAPersonWould(run, std::move(picked)); status != 0) co_return status;
  std::string asset;
  const bool uploaded = co_await run.waitUntil(
      [&] {
        auto* viewer = shownViewer(run);
        if (viewer && viewer->image().assetId && !viewer->image().assetId->empty()) asset = *viewer->image().assetId;
        return !asset.empty() || job->failedToast;
      },
      kFirstPictureWait);
  if (job->failedToast) co_return 1;
  if (!uploaded) co_return failImagine("the picture did not upload");
  out.print("uploaded: " + asset + "\n");
  // The input bar under the viewer edits the picture it shows.
  if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 10s) || !run.hands->type(*job->options.edit) ||
      !co_await tapWhenShown(run, ui::byId("imageInput.send"), 5s)) {
    co_return failImagine("the input bar takes no edit");
  }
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
  // A tap on the input bar's speak button listens until the next tap.
  if (!co_await tapWhenShown(*job->run, ui::byId("imageInput.speak"), 10s)) {
    failImagine("the input bar has no speak button");
    co_return std::nullopt;
  }
  co_await job->run->waitUntil([&] { return heard.has_value() || job->failedToast.has_value(); }, kFirstPictureWait);
  // Still listening: the person taps stop.
  if (job->run->hands->findVisible(ui::byId("imageInput.speak.stop"))) {
    co_await tapWhenShown(*job->run, ui::byId("imageInput.speak"), 5s);
  }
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

// The person scrolls the feed down past the prompt's last tiles, which
// asks the feed for more pictures of it; whether it asked.
runtime::Task<bool> scrollForMore(Imagine* job, imagegen::LumoraPrompt prompt) {
  AppRun& run = *job->run;
  ImageGenerationManager& manager = engineOf(job);
  const auto before = manager.feed().requestIDToPrompt();
  auto asked = [&] {
    for (const auto& [id, sent] : manager.feed().requestIDToPrompt()) {
      if (!before.contains(id) && sent.localID == prompt.localID) return true;
    }
    return false;
  };
  for (int drag = 0; drag < 24 && !asked() && !job->failedToast; ++drag) {
    const ui::Rect screen = run.app->window().bounds();
    run.hands->drag({screen.midX(), screen.midY() + 150}, {0, -300});
    co_await run.waitUntil(asked, 300ms);
  }
  co_return asked();
}

// The like button of the first picture's viewer saves it as a media post:
// "saved: <post id>" once the backend has it.
runtime::Task<int> savePicture(Imagine* job) {
  AppRun& run = *job->run;
  ImageGenerationManager& manager = engineOf(job);
  // The first picture the feed shows (after more pictures came, the
  // prompt's first row is drawn collapsed).
  imagegen::LumoraLightboxViewController* viewer = co_await openViewerOf(run, job->finished);
  if (!viewer) co_return 1;
  run.hands->tap(*viewer->actionsView()->claimButton());
  const auto item = viewer->image();
  const imagegen::LumoraPost* saved = nullptr;
  co_await run.waitUntil(
      [&] {
        saved = nullptr;
        for (const auto& post : manager.posts().savedPosts()) {
          if (post.image.imageURL == item.imageURL && post.post) saved = &post;
        }
        return job->failedToast || saved;
      },
      kConnectWait);
  if (job->failedToast) co_return 1;
  if (!saved) co_return failImagine("the picture was not saved");
  TerminalText(stdout).print("saved: " + savedPostID(*saved) + "\n");
  co_return co_await closeViewers(run) ? 0 : failImagine("the viewer does not close");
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
    if (!co_await scrollForMore(job, *prompt)) co_return job->failedToast ? 1 : failImagine("the feed asked for no more pictures");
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
    if (int status = co_await savePicture(job); status != 0) co_return status;
  }
  if (job->options.library.any()) {
    if (int status = co_await runImagineLibrary(run, job->finished, job->options.library); status != 0) co_return status;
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
  const int status = co_await imagine(job.get());
  job->subscriptions.clear();
  co_return status;
}

}  // namespace

void startImagineJob(JobStart start) {
  const ImagineJobOptions& options = start.line.imagine;
  if (auto made = foundation::createFolder(options.outDirectory); !made) {
    return start.done(failImagine(made.error().message()));
  }
  auto job = std::make_shared<Imagine>();
  job->options = options;
  // Public posts for the feed's initial pages.
  AppRunOptions runOptions{
      .backend = options.backend, .look = {true, kPhoneSize}, .manualTime = true, .publicMediaPosts = kSeededPublicPosts};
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
  // The viewer's make-video button, and its modes menu's "Speech".
  if (job->options.video) gates["ios_show_delvar_button"] = true;
  if (job->options.speech) gates["ios_enable_video_speech"] = true;
  // The input bar edits an uploaded picture its viewer shows.
  if (job->options.edit) gates["ios_lumora_user_uploaded_image_custom_options_enabled"] = true;
  // The viewer's share opens the feature's media share sheet, Instagram in it.
  if (job->options.library.shareDestination) {
    gates["ios_lumora_tab_new_image_share_enabled"] = true;
    gates["ios_instagram_sharing_enabled"] = true;
  }
  if (!gates.empty()) runOptions.flagValues = nlohmann::json{{"feature_gates", gates}}.dump();
  if (job->options.speak) {
    // The microphone hears espeak-ng say the text after half a second of
    // silence; the app may use it.
    auto speech = devbackend::synthesizeSpeech(*job->options.speak, kSpeechRate, 130);
    if (!speech) return start.done(failImagine("cannot speak the text: " + speech.error().message()));
    std::vector<float> samples(kSpeechRate / 2, 0.0f);
    samples.insert(samples.end(), speech->samples.begin(), speech->samples.end());
    runOptions.audio.capture = audio::CaptureSource{.kind = audio::CaptureSource::Kind::samples,
                                                    .format = {kSpeechRate, 1},
                                                    .samples = audio::PcmBuffer::mono(kSpeechRate, samples)};
    runOptions.transcribingFeed = true;
    ::setenv("ZORB_PERMISSION_MICROPHONE", "granted", 1);
  }
  runAppJob(start, "imagine", std::move(runOptions), [job](AppRun& run) {
    job->run = &run;
    return imagineOnApp(job);
  });
}

}  // namespace zorb::tools

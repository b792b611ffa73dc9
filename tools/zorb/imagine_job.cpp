#include "tools/zorb/imagine_job.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/root/driver.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/url.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/imagine_library.h"
#include "tools/zorb/imagine_tab.h"
#include "tools/zorb/imagine_viewer.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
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

struct Imagine {
  ImagineJobOptions options;
  AppRun* run = nullptr;
  std::vector<root::StreamedVideo> videos;
  std::vector<runtime::Cancellable> subscriptions;
  std::optional<std::string> failedToast;
  // The prompt the feed generates, typed or spoken.
  std::optional<root::FeedPrompt> prompt;
  // Finished pictures by URL, in arrival order, and when the last came.
  std::vector<root::ShownPicture> finished;
  std::set<std::string> seen;
  runtime::Clock::TimePoint lastPicture{};
  // The files written into DIR, in order.
  std::vector<fs::path> written;

  root::ZorbApp& app() const { return *run->app; }
};

runtime::Task<int> untilFor(Imagine* job, std::function<bool()> done, std::chrono::milliseconds limit,
                            std::string failure) {
  co_await job->run->waitUntil([&] { return job->failedToast || done(); }, limit);
  if (job->failedToast) co_return 1;
  co_return done() ? 0 : failImagine(failure);
}

// Waits until `done` holds or a failure toast came: 0 once it held, else 1
// (the toast said, or `failure` once the wait is over). The condition
// becomes the waiting coroutine's own here, as in AppRun::waitUntil.
template <class Done>
runtime::Task<int> until(Imagine* job, Done done, std::chrono::milliseconds limit, std::string failure) {
  return untilFor(job, std::function<bool()>(std::move(done)), limit, std::move(failure));
}

// Writes `bytes` into a new file of DIR named `name` (or a free name beside
// it, never through what is there) and says so.
bool writeIntoOut(Imagine* job, const std::string& name, std::string_view bytes) {
  auto file = foundation::writeNewFile(job->options.outDirectory, name, bytes);
  if (!file) {
    failImagine("cannot write " + (fs::path(job->options.outDirectory) / name).string() + ": " + file.error().message());
    return false;
  }
  job->written.push_back(*file);
  sayLine("wrote: " + file->string());
  return true;
}

// The picture at `url` through the engine's image loader, as a PNG file in DIR.
runtime::Task<int> writePicture(Imagine* job, std::string url, std::string name) {
  std::optional<ui::Image> picture = co_await root::loadPicture(job->app(), url);
  if (!picture || !picture->pixels()) co_return failImagine("cannot load " + url);
  auto png = ui::encodePng(*picture->pixels());
  if (!png) co_return failImagine("cannot encode " + url + ": " + png.error().message());
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  co_return writeIntoOut(job, name, bytes) ? 0 : 1;
}

// Waits for the pictures after the first `before` (the first of them within
// the limit, then quiet) and writes them into DIR.
runtime::Task<int> writeBatch(Imagine* job, std::size_t before, std::string failure) {
  if (co_await until(job, [job, before] { return job->finished.size() > before; }, kFirstPictureWait, failure) != 0) {
    co_return 1;
  }
  runtime::MainLoop* loop = &job->run->app->loop();
  co_await job->run->waitUntil(
      [job, loop] { return job->failedToast || loop->clock().now() - job->lastPicture > kQuietAfterPictures; },
      kFirstPictureWait);
  if (job->failedToast) co_return 1;
  for (std::size_t i = before; i < job->finished.size(); ++i) {
    const std::string name = "picture-" + std::to_string(i + 1) + ".png";
    if (co_await writePicture(job, *job->finished[i].imageURL, name) != 0) co_return 1;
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
runtime::Task<int> keepShared(Imagine* job, std::string name) {
  AppRun& run = *job->run;
  ui::SystemRecorder& system = run.app->window().system();
  auto& shares = system.shares;
  const std::size_t before = shares.size();
  // The share button hands the file to the system's sheet on a device
  // without the apps the feature's own sheet offers (its gates may be on
  // for the viewer's pictures): those apps are away for this share.
  struct AppsAway {
    ui::SystemRecorder& system;
    std::function<bool(const std::string&)> opens = system.canOpenURL;
    ~AppsAway() { system.canOpenURL = opens; }
  } away{system};
  system.canOpenURL = [opens = away.opens](const std::string& url) {
    return !url.starts_with("quillet://") && !url.starts_with("instagram") && opens && opens(url);
  };
  ui::View* share = root::viewerButton(*run.app, root::ViewerButton::share);
  if (!share) co_return failImagine("no viewer shows");
  run.hands->tap(*share);
  if (!co_await run.waitUntil([&] { return shares.size() > before; }, kFirstPictureWait) || shares.back().items.empty()) {
    co_return failImagine("the share button opened no sheet");
  }
  const std::string file = shares.back().items.front();
  run.app->window().system().finishShare(shares.size() - 1, false);
  co_return keep(job, file, name) ? 0 : failImagine("cannot keep " + file);
}

// The make-video button of the first picture's viewer (with --speech, its
// modes menu's "Speech", the text typed into the input bar and sent); then
// the video as the viewer plays it, its tracks, and the video merged with
// the selected track, as the viewer shares them.
runtime::Task<int> makeVideo(Imagine* job) {
  AppRun& run = *job->run;
  std::vector<root::ShownPicture> first{job->finished.front()};
  if (!co_await openViewerOf(run, std::move(first))) co_return 1;
  ui::View* control = root::viewerButton(*run.app, job->options.speech ? root::ViewerButton::videoModes
                                                                                  : root::ViewerButton::makeVideo);
  if (!control) co_return failImagine("the viewer has no make-video button");
  if (job->options.speech) {
    auto& menus = run.app->window().system().menus;
    const std::size_t before = menus.size();
    run.hands->tap(*control);
    if (!co_await run.waitUntil([&] { return menus.size() > before; }, 5s)) co_return failImagine("the video button has no modes menu");
    if (!run.app->window().system().chooseMenuAction("Speech")) co_return failImagine("the modes menu has no Speech");
    if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 5s) || !run.hands->type(*job->options.speech) ||
        !co_await tapWhenShown(run, ui::byId("imageInput.send"), 5s)) {
      co_return failImagine("the input bar takes no speech");
    }
  } else {
    run.hands->tap(*control);
  }
  if (co_await until(job, [job] { return !job->videos.empty(); }, kFirstPictureWait, "no video came") != 0) co_return 1;
  const root::StreamedVideo video = job->videos.front();
  sayLine("video: " + video.videoURL);
  for (const auto& track : video.trackURLs) sayLine("track: " + track);

  // The viewer plays the video once it has loaded, with its tracks.
  if (!co_await run.waitUntil([&] { return shownViewer(run) && shownViewer(run)->videoLoaded; }, kFirstPictureWait)) {
    co_return failImagine("the viewer's video did not load");
  }
  const bool onVideo = shownViewer(run)->showingVideo;
  if (!onVideo && !co_await tapWhenShown(run, ui::byId("video"), 5s)) {
    co_return failImagine("the viewer has no video side");
  }
  // The track slots whose files came, one for each of the video's tracks.
  std::vector<std::string> tracks;
  auto loaded = [&] {
    const auto viewer = shownViewer(run);
    tracks = viewer ? viewer->trackFiles : std::vector<std::string>();
    return tracks.size() >= video.trackURLs.size();
  };
  if (!co_await run.waitUntil(loaded, kFirstPictureWait)) co_return failImagine("the video's tracks did not load");
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (!keep(job, tracks[i], "track-" + std::to_string(i + 1) + localFile(tracks[i]).extension().string())) {
      co_return failImagine("cannot write a track");
    }
  }
  // The input bar's field scrolled the viewer: the person scrolls back up
  // to the video's controls. The speaker off shares the video alone; on,
  // merged with its track.
  for (const bool on : {false, true}) {
    co_await dragUntil(run, {0, -150}, {0, 300}, 8, [&] {
      return run.hands->findVisible(ui::byId("SpeakerOnButton")) != nullptr;
    });
    if (!co_await tapWhenShown(run, ui::byId("SpeakerOnButton"), 5s) ||
        !co_await run.waitUntil([&] { return shownViewer(run) && shownViewer(run)->speakerOn == on; }, 5s)) {
      co_return failImagine(std::string("the viewer's speaker does not turn ") + (on ? "on" : "off"));
    }
    if (co_await keepShared(job, on ? "video-merged.mp4" : "video.mp4") != 0) co_return 1;
  }
  co_return co_await closeViewers(run) ? 0 : failImagine("the viewer does not close");
}

// The first picture written, put into the device's photo library and
// picked through the input bar's camera popover (the single upload opens
// it in a viewer), then the instruction typed into the input bar and sent,
// which edits the uploaded picture.
runtime::Task<int> editPicture(Imagine* job, fs::path firstPicture) {
  AppRun& run = *job->run;
  if (!co_await closeViewers(run)) co_return failImagine("the viewer does not close");
  std::vector<std::string> picked{firstPicture.string()};
  if (co_await pickPicturesAsAPersonWould(run, std::move(picked)) != 0) co_return 1;
  std::string asset;
  auto uploaded = [&] {
    const auto viewer = shownViewer(run);
    if (viewer && viewer->picture.assetID && !viewer->picture.assetID->empty()) asset = *viewer->picture.assetID;
    return !asset.empty();
  };
  if (co_await until(job, uploaded, kFirstPictureWait, "the picture did not upload") != 0) co_return 1;
  sayLine("uploaded: " + asset);
  // The input bar under the viewer edits the picture it shows.
  if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 10s) || !run.hands->type(*job->options.edit) ||
      !co_await tapWhenShown(run, ui::byId("imageInput.send"), 5s)) {
    co_return failImagine("the input bar takes no edit");
  }
  std::optional<std::string> url;
  auto edited = [&] {
    const auto pictures = root::editReplyPictures(job->app(), asset);
    if (pictures && !pictures->empty()) url = pictures->back();
    return pictures.has_value();
  };
  if (co_await until(job, edited, kFirstPictureWait, "no edited picture came") != 0) co_return 1;
  if (!url) co_return failImagine("no edited picture came");
  sayLine("edit: " + *url);
  co_return co_await writePicture(job, *url, "edit-1.png");
}

// The microphone hears espeak-ng say the text (after a short silence, and
// silence after it, which ends the utterance) while the image tab listens;
// the feed's transcript, once accepted, is the prompt.
runtime::Task<int> speakPrompt(Imagine* job) {
  AppRun& run = *job->run;
  std::optional<std::string> heard;
  bool rejected = false;
  auto listening = root::followUtterances(job->app(), [&](const std::string& text, bool accepted) {
    heard = text;
    if (!accepted) rejected = true;
  });
  // A tap on the input bar's speak button listens until the next tap.
  if (!co_await tapWhenShown(run, ui::byId("imageInput.speak"), 10s)) {
    co_return failImagine("the input bar has no speak button");
  }
  co_await run.waitUntil([&] { return heard.has_value() || job->failedToast.has_value(); }, kFirstPictureWait);
  // Still listening: the person taps stop.
  if (run.hands->findVisible(ui::byId("imageInput.speak.stop"))) {
    co_await tapWhenShown(run, ui::byId("imageInput.speak"), 5s);
  }
  if (job->failedToast) co_return 1;
  if (!heard) co_return failImagine("the feed heard nothing");
  sayLine("transcript: " + *heard);
  if (rejected) co_return failImagine("the feed did not take the spoken prompt");
  if (!co_await run.waitUntil([&] { return root::lastFeedPrompt(job->app()).has_value(); }, kConnectWait)) {
    co_return failImagine("the spoken prompt was not announced");
  }
  job->prompt = root::lastFeedPrompt(job->app());
  sayLine("prompt: " + job->prompt->text + " (spoken)");
  co_return 0;
}

// Types the prompt into the image tab's input bar and taps generate, as a
// person does; the prompt is the one the feed then sends.
runtime::Task<int> typePrompt(Imagine* job) {
  AppRun& run = *job->run;
  if (!co_await tapWhenShown(run, ui::byId("imageInput.field"), 10s)) {
    co_return failImagine("the image tab's input bar does not show");
  }
  if (!run.hands->type(job->options.prompt)) co_return failImagine("the image tab's input bar takes no text");
  const auto before = root::feedRequests(job->app());
  if (!co_await tapWhenShown(run, ui::byId("imageInput.send"), 5s)) {
    co_return failImagine("the image tab's generate button does not show");
  }
  // The request the tap sent: the feed's new request of this prompt.
  std::string request;
  auto sent = [&] {
    for (const auto& [id, prompt] : root::feedRequests(job->app())) {
      if (!before.contains(id) && prompt.text == job->options.prompt) {
        request = id;
        job->prompt = prompt;
      }
    }
    return job->failedToast || job->prompt;
  };
  if (!co_await run.waitUntil(sent, kConnectWait) || !job->prompt) {
    co_return job->failedToast ? 1 : failImagine("the prompt was not sent");
  }
  sayLine("prompt: " + job->options.prompt + " (request " + request + ")");
  co_return 0;
}

// The person scrolls the feed down past the prompt's last tiles, which
// asks the feed for more pictures of it; then those pictures, written.
runtime::Task<int> askForMore(Imagine* job) {
  const std::size_t pictures = job->finished.size();
  sayLine("more: " + job->prompt->text);
  const auto before = root::feedRequests(job->app());
  auto asked = [&] {
    for (const auto& [id, sent] : root::feedRequests(job->app())) {
      if (!before.contains(id) && sent.localID == job->prompt->localID) return true;
    }
    return false;
  };
  co_await dragUntil(*job->run, {0, 150}, {0, -300}, 24, [&] { return asked() || job->failedToast; });
  if (!asked()) co_return job->failedToast ? 1 : failImagine("the feed asked for no more pictures");
  co_return co_await writeBatch(job, pictures, "no more pictures came");
}

// The like button of the first picture's viewer saves it as a media post:
// "saved: <post id>" once the backend has it.
runtime::Task<int> savePicture(Imagine* job) {
  AppRun& run = *job->run;
  // The first picture the feed shows (after more pictures came, the
  // prompt's first row is drawn collapsed).
  if (!co_await openViewerOf(run, job->finished)) co_return 1;
  const auto viewer = shownViewer(run);
  ui::View* like = root::viewerButton(*run.app, root::ViewerButton::like);
  if (!viewer || !like) co_return failImagine("the viewer has no like button");
  run.hands->tap(*like);
  const root::ShownPicture item = viewer->picture;
  std::optional<std::string> post;
  auto saved = [&] { return (post = root::savedPostID(*run.app, item.imageURL)).has_value(); };
  if (co_await until(job, saved, kConnectWait, "the picture was not saved") != 0) co_return 1;
  sayLine("saved: " + *post);
  co_return co_await closeViewers(run) ? 0 : failImagine("the viewer does not close");
}

// Prints the engine's toasts, connection and pictures, and keeps the
// finished pictures.
void follow(Imagine* job) {
  runtime::MainLoop* loop = &job->run->app->loop();
  auto heard = root::followPictures(
      job->app(),
      {.toast =
           [job](const root::PictureToast& toast) {
             sayLine("toast: " + toast.message);
             if (toast.failure && !job->failedToast) job->failedToast = toast.message;
           },
       .connection =
           [](root::FeedConnection s) {
             static constexpr const char* kNames[] = {"disconnected", "connecting", "connected", "reconnecting"};
             sayLine(std::string("connection: ") + kNames[static_cast<int>(s)]);
           },
       .picture =
           [job, loop](const root::PictureMade& made) {
             const root::ShownPicture& image = made.picture;
             const bool final = image.progress >= 100 && image.imageURL;
             sayLine("picture: row " + std::to_string(made.row) + " order " + std::to_string(made.order) + " " +
                     std::to_string(static_cast<int>(image.progress)) + "%" +
                     (final ? " " + *image.imageURL : " (preview)"));
             if (final && job->seen.insert(*image.imageURL).second) {
               job->finished.push_back(image);
               job->lastPicture = loop->clock().now();
             }
           }});
  for (auto& listening : heard) job->subscriptions.push_back(std::move(listening));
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
  AppRun& run = *job->run;
  const ImagineJobOptions& options = job->options;
  follow(job);
  run.launch();
  // The image tab is a signed-in user's.
  Result<SignedIn> signedIn = co_await signInWithGoogleAsAPersonWould(run, kAccount);
  if (!signedIn) co_return failImagine(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  answerAppPrompts(run);
  // The videos, tracks and edits stream through the app's store.
  job->subscriptions.push_back(
      root::followVideos(*run.app, [job](const root::StreamedVideo& v) { job->videos.push_back(v); }));
  // The image tab, whose page connects the feed.
  if (!co_await openImageTab(run)) co_return failImagine("the image tab did not open");
  const bool connected = co_await run.waitUntil([&] { return root::imageFeedConnected(*run.app); }, kConnectWait);
  if (!connected) co_return failImagine(job->failedToast.value_or("the image feed did not connect"));

  if (co_await drawImagineTabStart(run, options.tab) != 0) co_return 1;
  if (options.speak && co_await speakPrompt(job) != 0) co_return 1;
  if (!options.speak && co_await typePrompt(job) != 0) co_return 1;
  if (co_await writeBatch(job, 0, "no pictures came") != 0) co_return 1;
  const fs::path firstPicture = job->written.front();
  if (co_await finishImagineTab(run, options.tab) != 0) co_return 1;
  if (options.more && co_await askForMore(job) != 0) co_return 1;
  if (options.video && co_await makeVideo(job) != 0) co_return 1;
  if (options.edit && co_await editPicture(job, firstPicture) != 0) co_return 1;
  if (options.save && co_await savePicture(job) != 0) co_return 1;
  if (options.library.any() && co_await runImagineLibrary(run, job->finished, options.library) != 0) co_return 1;
  if (options.viewer.any() && co_await runImagineViewer(run, job->finished, job->videos, options.viewer) != 0) {
    co_return 1;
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

void startImagineJob(JobStart start, const ImagineJobOptions& options) {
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
  // The viewer drawn: its share button opens the feature's share sheet for
  // pictures and videos, as in the render review.
  if (job->options.viewer.pngDirectory) {
    gates["ios_lumora_ipad_narrow_content_enabled"] = true;
    gates["ios_lumora_tab_new_image_share_enabled"] = true;
    gates["ios_lumora_tab_new_video_share_enabled"] = true;
  }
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

#include "tools/zorb/imagine_job.h"

#include "app/root/image_page.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "api/backend/backend_error.h"
#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/audio/virtual_audio_devices.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/runtime/completion.h"
#include "platform/foundation/uuid.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/task.h"
#include "platform/ui/core/image_codec.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/zorb/imagine_library.h"
#include "tools/zorb/imagine_tab.h"
#include "tools/zorb/imagine_viewer.h"
#include "tools/zorb/session_job.h"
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

int failImagine(const std::string& what) {
  TerminalText(stderr).print("zorb: imagine: " + what + "\n");
  return 1;
}

bool isFailure(const LumoraToastMessage& toast) {
  return !toast.kind || (*toast.kind != LumoraToastMessage::Kind::success &&
                         *toast.kind != LumoraToastMessage::Kind::loadingMediaPost);
}

// The development backend with its image feed, when no --backend is given.
struct LocalBackend {
  std::unique_ptr<devbackend::DevBackend> backend;
  std::unique_ptr<devbackend::LumoraFeedPeer> feed;
  devbackend::DevWebServer web;
};

struct Imagine {
  ImagineJobOptions options;
  std::shared_ptr<LocalBackend> local;
  http::UrlSession urlSession;
  std::unique_ptr<foundation::UserDefaults> settings;
  std::shared_ptr<chat::ConversationsManager> store;
  std::unique_ptr<ImageGenerationManager> manager;
  std::vector<chat::VideoStreamed> videos;
  std::shared_ptr<ImagineTab> tab;
  std::vector<runtime::Cancellable> subscriptions;
  std::optional<std::string> failedToast;
  // Finished pictures by URL, in arrival order, and when the last came.
  std::vector<LumoraImage> finished;
  std::set<std::string> seen;
  runtime::Clock::TimePoint lastPicture{};
  int written = 0;
  // The microphone of a spoken prompt.
  audio::AudioSession audioSession;
  audio::VirtualAudioDevices devices;
};

std::string percent(double value) { return std::to_string(static_cast<int>(value)) + "%"; }

// Waits until `done` holds or `limit` passes, in small sleeps on the loop.
template <class Done>
runtime::Task<bool> waitForImagine(Done done, runtime::Clock::Duration limit) {
  for (runtime::Clock::Duration waited{}; !done(); waited += 20ms) {
    if (waited > limit) co_return false;
    auto slept = co_await runtime::sleep(20ms);
    if (!slept) co_return false;
  }
  co_return true;
}

// Waits for a batch of pictures: the first within the limit, then quiet.
runtime::Task<bool> waitForBatch(runtime::MainLoop* loop, Imagine* job, std::size_t before) {
  const bool first = co_await waitForImagine([&] { return job->failedToast || job->finished.size() > before; },
                                      kFirstPictureWait);
  if (!first || job->failedToast) co_return false;
  co_await waitForImagine([&] { return job->failedToast || loop->clock().now() - job->lastPicture > kQuietAfterPictures; },
                   kFirstPictureWait);
  co_return !job->failedToast;
}

runtime::Task<int> writePictures(Imagine* job, std::size_t from) {
  const TerminalText out(stdout);
  for (std::size_t i = from; i < job->finished.size(); ++i) {
    ImageGenerationManager* manager = job->manager.get();
    const std::string url = *job->finished[i].imageURL;
    auto picture = co_await runtime::awaitCompletion<std::optional<ui::Image>>(
        [&](runtime::Completion<std::optional<ui::Image>> answer) {
          manager->images().loadImageSource(
              url, [answer](std::optional<ui::Image> p) { answer(std::move(p)); }, 100);
        });
    if (!picture || !*picture || !(**picture).pixels()) co_return failImagine("cannot load " + url);
    const fs::path file = fs::path(job->options.outDirectory) / ("picture-" + std::to_string(++job->written) + ".png");
    if (auto wrote = ui::writePngFile(*(**picture).pixels(), file); !wrote) {
      co_return failImagine("cannot write " + file.string() + ": " + wrote.error().message());
    }
    out.print("wrote: " + file.string() + "\n");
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
bool keep(const Imagine* job, const std::string& from, const std::string& name) {
  const fs::path to = fs::path(job->options.outDirectory) / name;
  std::error_code ec;
  fs::copy_file(localFile(from), to, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  TerminalText(stdout).print("wrote: " + to.string() + "\n");
  return true;
}

// The video of the first picture, its tracks and the merged file.
runtime::Task<int> makeVideo(Imagine* job) {
  const TerminalText out(stdout);
  ImageGenerationManager& manager = *job->manager;
  manager.makeVideo(job->finished.front(), "", std::nullopt, "feed", job->options.speech);
  const bool came = co_await waitForImagine([&] { return job->failedToast || !job->videos.empty(); }, kFirstPictureWait);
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

// Uploads the first picture and edits it with the instruction.
runtime::Task<int> editPicture(Imagine* job, std::shared_ptr<backend::ZorbBackend> api) {
  const TerminalText out(stdout);
  ImageGenerationManager& manager = *job->manager;
  std::ifstream in(fs::path(job->options.outDirectory) / "picture-1.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto uploaded = co_await root::uploadImageFile(api, "picture-1.png", "image/png", std::move(bytes));
  if (!uploaded.ok()) co_return failImagine("cannot upload the picture: " + backend::diagnosticDescription(uploaded.error()));
  const std::string asset = uploaded.value();
  out.print("uploaded: " + asset + "\n");
  manager.editUploadedImage(asset, *job->options.edit);
  std::optional<std::string> url;
  co_await waitForImagine(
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
  const std::string address = *url;
  auto picture = co_await runtime::awaitCompletion<std::optional<ui::Image>>(
      [&](runtime::Completion<std::optional<ui::Image>> answer) {
        manager.images().loadImageSource(address, [answer](std::optional<ui::Image> p) { answer(std::move(p)); }, 100);
      });
  if (!picture || !*picture || !(**picture).pixels()) co_return failImagine("cannot load " + address);
  const fs::path file = fs::path(job->options.outDirectory) / "edit-1.png";
  if (auto wrote = ui::writePngFile(*(**picture).pixels(), file); !wrote) {
    co_return failImagine("cannot write " + file.string() + ": " + wrote.error().message());
  }
  out.print("wrote: " + file.string() + "\n");
  co_return 0;
}

// The microphone hears espeak-ng say the text (after a short silence, and
// silence after it, which ends the utterance); the feed's transcript, once
// accepted, is the prompt. None when it is not taken.
runtime::Task<std::optional<imagegen::LumoraPrompt>> speakPrompt(Imagine* job) {
  const TerminalText out(stdout);
  ImageGenerationManager& manager = *job->manager;
  constexpr int kRate = 24000;
  auto speech = devbackend::synthesizeSpeech(*job->options.speak, kRate, 130);
  if (!speech) {
    failImagine("cannot speak the text: " + speech.error().message());
    co_return std::nullopt;
  }
  std::vector<float> samples(kRate / 2, 0.0f);
  samples.insert(samples.end(), speech->samples.begin(), speech->samples.end());
  job->devices.capture = audio::CaptureSource{.kind = audio::CaptureSource::Kind::samples,
                                              .format = {kRate, 1},
                                              .samples = audio::PcmBuffer::mono(kRate, samples)};
  std::optional<std::string> heard;
  bool rejected = false;
  auto received = manager.feed().receivedUtterance.sink([&](const auto& u) { heard = u.first; });
  auto refused = manager.feed().rejectedUtterance.sink([&](const auto& u) {
    heard = u.first;
    rejected = true;
  });
  manager.micOn();
  auto answered = [&] { return heard.has_value() || job->failedToast.has_value(); };
  co_await waitForImagine(answered, kFirstPictureWait);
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
  auto hasPrompt = [&] { return manager.feed().lastPrompt().has_value(); };
  const bool announced = co_await waitForImagine(hasPrompt, kConnectWait);
  if (!announced) {
    failImagine("the spoken prompt was not announced");
    co_return std::nullopt;
  }
  out.print("prompt: " + manager.feed().lastPrompt()->prompt + " (spoken)\n");
  co_return manager.feed().lastPrompt();
}

runtime::Task<AfterSignIn> imagine(runtime::MainLoop* loop, std::shared_ptr<Imagine> job,
                                   std::shared_ptr<session::ZorbModel> model) {
  const TerminalText out(stdout);
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  const fs::path home = fs::path(job->options.outDirectory) / ".imagine";
  std::error_code ec;
  fs::create_directories(home, ec);
  auto settings = foundation::UserDefaults::open(home / "settings.json");
  if (!settings) co_return AfterSignIn{failImagine(settings.error().describe())};
  job->settings = std::move(*settings);

  std::string feedURL;
  std::vector<std::string> origins;
  if (job->local) {
    feedURL = job->local->web.webSocketURL("/ws/lumora/listen");
    origins.push_back(job->local->web.baseURL());
  } else {
    const BackendOrigin& origin = *job->options.backend;
    feedURL = job->options.feedURL.value_or((origin.scheme == "https" ? "wss" : "ws") +
                                            origin.base().substr(origin.scheme.size()) + ":" +
                                            std::to_string(origin.port) + "/ws/lumora/listen");
    origins.push_back(origin.base() + ":" + std::to_string(origin.port));
  }
  std::weak_ptr<backend::ZorbBackend> weakApi = api;
  Imagine* state = job.get();
  // The conversation store the video and edit turns stream into.
  chat::ChatStoreServices services;
  services.log = [](std::string_view, telemetry::LogLevel) {};
  services.messageFromResponse = [weakApi](const zorb_api::Response& r, bool fromHistory) -> std::optional<models::Message> {
    auto api = weakApi.lock();
    if (!api) return std::nullopt;
    return backend::messageFromResponse(r, fromHistory, api->context(), backend::ConversionHooks{});
  };
  services.imageGenerationManager = [state] {
    return state->manager ? state->manager->hooks() : std::shared_ptr<chat::ImageGenerationHooks>();
  };
  job->store = chat::ConversationsManager::create(
      *loop, [weakApi]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return weakApi.lock(); }, services);
  job->manager = std::make_unique<ImageGenerationManager>(
      *loop, ImageGenerationManager::Dependencies{
                 .sockets = websocket::WebSocketClient::factory({}, *loop),
                 .session = &job->urlSession,
                 .settings = job->settings.get(),
                 .feedURL = [feedURL] { return feedURL; },
                 .credentialHeaders =
                     [weakApi] {
                       imagegen::MediaRequestOrigins::Headers headers;
                       if (auto api = weakApi.lock()) {
                         for (const auto& [name, values] : api->headers()) {
                           for (const auto& value : values) headers.emplace_back(name, value);
                         }
                       }
                       return headers;
                     },
                 .assetOrigins = origins,
                 .isSignedIn = [] { return true; },
                 .backend = [weakApi]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return weakApi.lock(); },
                 .home = home,
                 .log = imagegen::FeedLog{.log = [](std::string_view, telemetry::LogLevel) {},
                                          .print = [](std::string_view) {}},
                 .audioSession = &job->audioSession,
                 .micPermissionGranted = [] { return true; },
                 .makeAudioEngine = [loop, state] { return std::make_unique<audio::AudioEngine>(*loop, state->devices); },
                 .conversations = [state] { return state->store; }});
  ImageGenerationManager& manager = *job->manager;
  job->subscriptions.push_back(
      job->store->channels().videoStreamed().sink([state](const chat::VideoStreamed& v) { state->videos.push_back(v); }));
  job->subscriptions.push_back(manager.showErrorMessage.sink([state, out](const std::optional<LumoraToastMessage>& toast) {
    if (!toast || toast->message.empty()) return;
    out.print("toast: " + toast->message + "\n");
    if (isFailure(*toast) && !state->failedToast) state->failedToast = toast->message;
  }));
  job->subscriptions.push_back(manager.feed().isConnected.sink([out](imagegen::ImageGenerationConnectionState s) {
    static constexpr const char* kNames[] = {"disconnected", "connecting", "connected", "reconnecting"};
    out.print(std::string("connection: ") + kNames[static_cast<int>(s)] + "\n");
  }));
  job->subscriptions.push_back(manager.placement().updateImages.sink([state, loop, out](const LumoraImage& image) {
    std::string line = "picture: row " + std::to_string(image.sectionId) + " order " + std::to_string(image.order) +
                       " " + percent(image.progress);
    const bool final = image.progress >= 100 && image.imageURL;
    line += final ? " " + *image.imageURL : " (preview)";
    out.print(line + "\n");
    if (final && state->seen.insert(*image.imageURL).second) {
      state->finished.push_back(image);
      state->lastPicture = loop->clock().now();
    }
  }));

  job->tab = startImagineTab(*loop, manager, job->options.tab,
                             [weakApi]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return weakApi.lock(); },
                             origins.front() + "/", photos::PhotoLibrary::defaultFolder(home));
  manager.connectWebsocket();
  const bool connected = co_await waitForImagine(
      [&] { return manager.feed().isConnected.value() == imagegen::ImageGenerationConnectionState::connected; },
      kConnectWait);
  if (!connected) co_return AfterSignIn{failImagine(state->failedToast.value_or("the image feed did not connect"))};

  if (int status = co_await drawImagineTabStart(job->tab); status != 0) co_return AfterSignIn{status};
  imagegen::LumoraPrompt prompt;
  if (job->options.speak) {
    auto spoken = co_await speakPrompt(state);
    if (!spoken) co_return AfterSignIn{1};
    prompt = *spoken;
  } else {
    const std::string requestID = foundation::Uuid::random().uuidString();
    prompt = manager.sendTextPrompt(job->options.prompt, requestID);
    out.print("prompt: " + job->options.prompt + " (request " + requestID + ")\n");
  }
  if (!co_await waitForBatch(loop, state, 0)) {
    co_return AfterSignIn{state->failedToast ? 1 : failImagine("no pictures came")};
  }
  if (int status = co_await writePictures(state, 0); status != 0) co_return AfterSignIn{status};
  if (int status = co_await finishImagineTab(job->tab); status != 0) co_return AfterSignIn{status};

  if (job->options.more) {
    const std::size_t before = state->finished.size();
    out.print("more: " + prompt.prompt + "\n");
    manager.feed().loadMoreImages(prompt);
    if (!co_await waitForBatch(loop, state, before)) {
      co_return AfterSignIn{state->failedToast ? 1 : failImagine("no more pictures came")};
    }
    if (int status = co_await writePictures(state, before); status != 0) co_return AfterSignIn{status};
  }

  if (job->options.video) {
    if (int status = co_await makeVideo(state); status != 0) co_return AfterSignIn{status};
  }
  if (job->options.edit) {
    if (int status = co_await editPicture(state, api); status != 0) co_return AfterSignIn{status};
  }

  if (job->options.save) {
    manager.posts().saveImage(state->finished.front(), false);
    const bool saved = co_await waitForImagine(
        [&] {
          const auto& posts = manager.posts().savedPosts();
          // The entry shows at once; a failed save takes it out again.
          return state->failedToast || posts.empty() || posts.front().post;
        },
        kConnectWait);
    if (!saved || state->failedToast || manager.posts().savedPosts().empty()) {
      co_return AfterSignIn{state->failedToast ? 1 : failImagine("the picture was not saved")};
    }
    out.print("saved: " + savedPostID(manager.posts().savedPosts().front()) + "\n");
  }
  if (job->options.library.any()) {
    if (int status = co_await runImagineLibrary(loop, job->manager.get(), api, state->finished, job->options.library,
                                                home.string());
        status != 0) {
      co_return AfterSignIn{status};
    }
  }
  if (job->options.viewer.any()) {
    if (int status = co_await runImagineViewer(loop, job->manager.get(), state->finished, state->videos,
                                               job->options.viewer, home.string());
        status != 0) {
      co_return AfterSignIn{status};
    }
  }
  job->subscriptions.clear();
  job->tab.reset();
  job->manager.reset();
  job->store.reset();
  co_return AfterSignIn{state->failedToast ? 1 : 0};
}

}  // namespace

Result<ImagineJobOptions> parseImagineCommand(std::span<const char* const> arguments) {
  ImagineJobOptions options;
  std::optional<std::string> prompt;
  std::optional<std::string> out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return std::string(arguments[++i]);
    };
    if (argument == "--out") {
      out = value();
      if (!out || out->empty()) return Error("usage", "--out needs a folder");
    } else if (argument == "--backend") {
      auto url = value();
      if (!url) return Error("usage", "--backend needs a URL");
      auto origin = parseBackendOrigin(*url);
      if (!origin) return origin.error();
      options.backend = *origin;
    } else if (argument == "--feed-url") {
      options.feedURL = value();
      if (!options.feedURL || !(options.feedURL->starts_with("ws://") || options.feedURL->starts_with("wss://"))) {
        return Error("usage", "--feed-url needs a ws:// or wss:// URL");
      }
    } else if (argument == "--more") {
      options.more = true;
    } else if (argument == "--save") {
      options.save = true;
    } else if (argument == "--video") {
      options.video = true;
    } else if (argument == "--speech") {
      options.speech = value();
      if (!options.speech || options.speech->empty()) return Error("usage", "--speech needs a text");
    } else if (argument == "--speak") {
      options.speak = value();
      if (!options.speak || options.speak->empty()) return Error("usage", "--speak needs a text");
    } else if (argument == "--edit") {
      options.edit = value();
      if (!options.edit || options.edit->empty()) return Error("usage", "--edit needs a text");
    } else if (auto tab = parseImagineTabOption(arguments, i, options.tab); !tab || *tab) {
      if (!tab) return tab.error();
    } else if (auto library = takeImagineLibraryArgument(arguments, i, options.library); !library || *library) {
      if (!library) return library.error();
    } else if (auto viewer = takeImagineViewerArgument(arguments, i, options.viewer); !viewer || *viewer) {
      if (!viewer) return viewer.error();
    } else if (argument.starts_with("--")) {
      return Error("usage", "imagine does not take " + std::string(argument));
    } else if (prompt) {
      return Error("usage", "imagine takes one prompt");
    } else {
      prompt = std::string(argument);
    }
  }
  if (options.speak && prompt) return Error("usage", "imagine takes a prompt or --speak, not both");
  if (options.speak) prompt = "";
  if (!prompt || (prompt->empty() && !options.speak)) return Error("usage", "imagine needs a prompt");
  if (!out) return Error("usage", "imagine needs --out DIR");
  if (options.feedURL && !options.backend) return Error("usage", "--feed-url goes with --backend");
  if (options.speech && !options.video) return Error("usage", "--speech goes with --video");
  if (auto viewer = checkImagineViewerOptions(options.viewer); !viewer) return viewer.error();
  for (const auto* text : {&options.speech, &options.edit, &options.speak}) {
    if (*text && !foundation::isValidUtf8(**text)) return Error("usage", "the text is not valid UTF-8");
  }
  if (!foundation::isValidUtf8(*prompt)) return Error("usage", "the prompt is not valid UTF-8");
  options.prompt = std::move(*prompt);
  options.outDirectory = std::move(*out);
  return options;
}

void startImagineJob(runtime::MainLoop& loop, const foundation::AppHome& home, ImagineJobOptions options,
                     std::function<void(int)> done) {
  std::error_code ec;
  fs::create_directories(options.outDirectory, ec);
  if (ec) return done(failImagine("cannot make " + options.outDirectory + ": " + ec.message()));
  auto job = std::make_shared<Imagine>();
  job->options = options;
  SessionJobOptions session;
  if (options.backend) {
    session.backend = options.backend;
  } else {
    // The backend and its feed in-process; the session job signs in to it.
    job->local = std::make_shared<LocalBackend>();
    job->local->backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    if (!job->local->backend->start()) return done(failImagine("the development backend did not start"));
    // The feed transcribes the microphone with PocketSphinx: words heard
    // are accepted, nothing heard is rejected.
    job->local->feed = job->local->backend->makeLumoraFeedPeer(
        {.transcribe = [](const std::vector<float>& samples) -> std::optional<devbackend::LumoraFeedPeer::Options::Transcript> {
          auto heard = devbackend::transcribeSpeech(samples, 24000);
          if (!heard || heard->empty()) return devbackend::LumoraFeedPeer::Options::Transcript{"", false};
          return devbackend::LumoraFeedPeer::Options::Transcript{*heard, true};
        }});
    job->local->feed->serveOn(job->local->web);
    if (!job->local->web.start()) return done(failImagine("the development web server did not start"));
    // The videos, tracks and edited pictures of chat turns.
    job->local->backend->serveReplyMedia(job->local->web);
    // Public posts for the feed's initial pages.
    std::vector<devbackend::SeededMediaPost> seeded;
    for (int n = 1; n <= kSeededPublicPosts; ++n) {
      seeded.push_back({.isVideo = false, .url = devbackend::LumoraFeedPeer::publicPictureURL(job->local->web, n)});
    }
    job->local->backend->seedPublicMediaPosts(seeded);
    session.backend = BackendOrigin{.scheme = "http", .host = "127.0.0.1", .port = job->local->backend->port()};
  }
  session.afterSignIn = [loop = &loop, job](std::shared_ptr<session::ZorbModel> model) {
    return imagine(loop, job, std::move(model));
  };
  // The job (and the local backend) lives until the session job ends.
  startSessionJob(loop, home, std::move(session), [job, done = std::move(done)](int status) mutable {
    job->tab.reset();
    job->manager.reset();
    job->store.reset();
    done(status);
  });
}

int runImagineCommand(std::span<const char* const> arguments) {
  auto options = parseImagineCommand(arguments);
  if (!options) {
    TerminalText(stderr).print("zorb: " + options.error().message() + "\n" + kImagineUsage);
    return 2;
  }
  auto home = foundation::AppHome::fromEnvironment();
  if (!home) return failImagine(home.error().describe());
  runtime::MainLoop loop;
  int status = 0;
  loop.async([&] {
    startImagineJob(loop, *home, *options, [&](int s) {
      status = s;
      loop.stop();
    });
  });
  loop.run();
  return status;
}

}  // namespace zorb::tools

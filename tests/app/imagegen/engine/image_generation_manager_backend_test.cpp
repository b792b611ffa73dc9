// The engine against the development backend's feed on loopback: a typed
// prompt's pictures are placed, and each final picture URL is downloaded
// once, with the credentials, however many tiles ask for it; the share
// entry opens the right sheet with a real file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/foundation/url.h"
#include "tools/devbackend/speech_engines.h"
#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using devbackend::DevWebServer;
using devbackend::LumoraFeedPeer;
namespace fs = std::filesystem;

class ImageGenerationManagerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    feed_.serveOn(web_);
    ASSERT_TRUE(web_.start());
    home_ = fs::temp_directory_path() / ("imagegen-backend-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    settings_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
    manager_ = std::make_unique<ImageGenerationManager>(
        loop_, ImageGenerationManager::Dependencies{
                   .sockets = websocket::WebSocketClient::factory({}, loop_),
                   .session = &session_,
                   .settings = settings_.get(),
                   .feedURL = [this] { return web_.webSocketURL("/ws/lumora/listen"); },
                   .credentialHeaders = [] { return MediaRequestOrigins::Headers{{"Cookie", "sso=dev"}}; },
                   .assetOrigins = {web_.baseURL()},
                   .isSignedIn = [] { return true; },
                   .backend = {},
                   .userSettings = {},
                   .popupParameters = [] { return FeedbackPopupParameters{}; },
                   .presentFeedbackPopup = [] {},
                   .recordEvent = [](const FeedAnalyticsEvent&) {},
                   .recordTimeToFirstPicture = [](double) {},
                   .home = home_,
                   .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}},
                   .isGateOn = [this](std::string_view gate) { return gates_.contains(std::string(gate)); },
                   .canOpenURL = [this](const std::string& url) { return system_.canOpenURL(url); },
                   .presentSystemShareSheet =
                       [this](std::vector<std::string> items) { system_.shares.push_back(ui::ShareRecord{.items = items}); },
                   .presentMediaShareSheet = [this](const MediaShareRequest& r) { featureSheets_.push_back(r); },
                   .audioSession = &audioSession_,
                   .micPermissionGranted = [] { return true; },
                   .makeAudioEngine = [this] { return std::make_unique<audio::AudioEngine>(loop_, devices_); }});
  }
  void TearDown() override {
    manager_.reset();
    fs::remove_all(home_);
  }
  template <class F>
  bool waitUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      loop_.advance(1ms);
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }

  LumoraFeedPeer feed_{[](const std::map<std::string, std::string>& headers) -> std::optional<std::string> {
                         auto it = headers.find("cookie");
                         if (it == headers.end() || it->second != "sso=dev") return std::nullopt;
                         return std::string("user-1");
                       },
                       {.transcribe = [](const std::vector<float>& samples) {
                         // Over a second with its closing silence: speech, accepted; a click is not.
                         return samples.size() > 24000 ? LumoraFeedPeer::Options::Transcript{"a purple octopus", true}
                                                       : LumoraFeedPeer::Options::Transcript{"uh", false};
                       }}};
  DevWebServer web_;
  fs::path home_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  http::UrlSession session_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  std::unique_ptr<ImageGenerationManager> manager_;
  std::set<std::string> gates_;
  audio::AudioSession audioSession_;
  audio::VirtualAudioDevices devices_;
  ui::SystemRecorder system_;
  std::vector<MediaShareRequest> featureSheets_;
};

TEST_F(ImageGenerationManagerBackendTest, APromptsPicturesArePlacedAndDownloadedOnceEach) {
  manager_->connectWebsocket();
  ASSERT_TRUE(waitUntil([&] { return manager_->feed().isConnected.value() == ImageGenerationConnectionState::connected; }));
  auto prompt = manager_->sendTextPrompt("a blue heron", "req-1");
  ASSERT_TRUE(waitUntil([&] { return manager_->counters().lumoraTotalImagesGenerated.value() == 4; }));
  const auto& rows = manager_->feed().promptToSections().at(prompt);
  ASSERT_EQ(rows.size(), 1u);
  const auto images = rows.begin()->second.images;
  ASSERT_EQ(images.size(), 4u);

  // The previews arrived as data; the final pictures are fetched by URL.
  int answered = 0;
  for (const auto& image : images) {
    ASSERT_TRUE(image.imageURL);
    ASSERT_TRUE(image.imageURL->starts_with(web_.baseURL() + "/lumora/pictures/"));
    for (int tile = 0; tile < 2; ++tile) {
      manager_->images().loadImageSource(*image.imageURL, [&](std::optional<ui::Image> picture) {
        EXPECT_TRUE(picture);
        ++answered;
      }, 100);
    }
  }
  // The pictures that came with their data are answered from the cache.
  EXPECT_EQ(answered, 8);
  for (const auto& request : web_.requests()) EXPECT_FALSE(request.path.starts_with("/lumora/pictures/"));

  manager_->urlToImage().removeAll();
  answered = 0;
  for (const auto& image : images) {
    for (int tile = 0; tile < 2; ++tile) {
      manager_->images().loadImageSource(*image.imageURL, [&](std::optional<ui::Image> picture) {
        EXPECT_TRUE(picture);
        ++answered;
      }, 100);
    }
  }
  ASSERT_TRUE(waitUntil([&] { return answered == 8; }));
  std::size_t downloads = 0;
  for (const auto& request : web_.requests()) {
    if (!request.path.starts_with("/lumora/pictures/")) continue;
    ++downloads;
    EXPECT_EQ(request.headers.at("cookie"), "sso=dev");
  }
  EXPECT_EQ(downloads, 4u);
}

runtime::Task<void> shareThen(ImageGenerationManager* manager, LumoraImage item, bool isVideo, bool includeAudio,
                              std::optional<std::string> track, bool* done) {
  co_await manager->sharing().shareMedia(std::move(item), isVideo, includeAudio, std::move(track), std::nullopt,
                                         std::nullopt);
  *done = true;
}

TEST_F(ImageGenerationManagerBackendTest, ShareOpensThePlatformSheetOrTheFeaturesOwnWithARealFile) {
  // A one-second video and a sound track, served and on disk.
  const fs::path clip = home_ / "clip.mp4";
  {
    auto writer = media::Mp4Writer::create({.path = clip, .width = 64, .height = 48, .frameRate = 10});
    ASSERT_TRUE(writer.ok());
    std::vector<std::uint8_t> frame(64 * 48 * 4, 90);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), 64 * 4, i).ok());
    ASSERT_TRUE((*writer)->finish().ok());
  }
  std::ifstream in(clip, std::ios::binary);
  const std::string clipBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  web_.route("/media/clip.mp4", [clipBytes](const DevWebServer::Request&) {
    return DevWebServer::Response{.contentType = "video/mp4", .body = clipBytes};
  });
  web_.route("/media/still.png", [](const DevWebServer::Request&) {
    return DevWebServer::Response{.contentType = "image/png", .body = LumoraFeedPeer::drawPicture("a still", 0, 1.0, 64)};
  });
  const fs::path track = home_ / "track.mp4";  // an AAC track in MPEG-4
  {
    auto writer = media::Mp4Writer::create({.path = track, .width = 16, .height = 16, .frameRate = 10,
                                            .audioSampleRate = 24000});
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE((*writer)->writeAudio(std::vector<float>(24000, 0.25f)).ok());
    std::vector<std::uint8_t> frame(16 * 16 * 4, 0);
    ASSERT_TRUE((*writer)->writeFrame(frame.data(), 16 * 4, 0).ok());
    ASSERT_TRUE((*writer)->finish().ok());
  }
  LumoraImage item;
  item.gridIndex = 0;
  item.progress = 100;
  item.prompt.prompt = "a still";
  item.imageURL = web_.baseURL() + "/media/still.png";
  item.videoURL = web_.baseURL() + "/media/clip.mp4";

  auto share = [&](LumoraImage what, bool isVideo, bool includeAudio, std::optional<std::string> with) {
    bool done = false;
    auto handle = runtime::spawn(loop_, shareThen(manager_.get(), std::move(what), isVideo, includeAudio, with, &done));
    EXPECT_TRUE(waitUntil([&] { return done; }));
  };

  // Which sheet opens: a social app and the media's own gate are both needed.
  const struct {
    const char* name;
    bool installed;
    std::set<std::string> gates;
    bool isVideo;
    bool custom;
  } cases[] = {
      {"no social app", false, {"ios_lumora_tab_new_video_share_enabled", "ios_lumora_tab_new_image_share_enabled"}, true, false},
      {"no social app, still", false, {"ios_lumora_tab_new_image_share_enabled"}, false, false},
      {"video gate on", true, {"ios_lumora_tab_new_video_share_enabled"}, true, true},
      {"only the other gate", true, {"ios_lumora_tab_new_image_share_enabled"}, true, false},
      {"image gate on", true, {"ios_lumora_tab_new_image_share_enabled"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    system_.canOpenURL = [installed = c.installed](const std::string& url) { return installed && url == "instagram://"; };
    gates_ = c.gates;
    const auto sheets = system_.shares.size();
    const auto custom = featureSheets_.size();
    share(item, c.isVideo, false, std::nullopt);
    EXPECT_EQ(featureSheets_.size() - custom, c.custom ? 1u : 0u);
    ASSERT_EQ(system_.shares.size() - sheets, c.custom ? 0u : 1u);
    const std::string file = c.custom ? featureSheets_.back().fileURL : system_.shares.back().items.at(0);
    const auto path = foundation::Url::parse(file)->path();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(path.ends_with(c.isVideo ? ".mp4" : ".png"));
  }
  EXPECT_EQ(featureSheets_.back().prompt, "a still");
  EXPECT_EQ(featureSheets_.back().mediaURL, item.imageURL);
  ASSERT_TRUE(featureSheets_.back().picture);

  // A video with a sound track is merged once per combination.
  system_.canOpenURL = [](const std::string&) { return false; };
  const std::string trackURL = LumoraMediaDownloads::fileURLString(track);
  share(item, true, true, trackURL);
  share(item, true, true, trackURL);
  const auto& shares = system_.shares;
  ASSERT_GE(shares.size(), 2u);
  EXPECT_EQ(shares[shares.size() - 1].items, shares[shares.size() - 2].items);
  EXPECT_EQ(manager_->sharing().compositeVideoKeyToVideoURL().size(), 1u);
  auto merged = media::MediaReader::open(foundation::Url::parse(shares.back().items.at(0))->path());
  ASSERT_TRUE(merged.ok());
  EXPECT_TRUE((*merged)->info().hasAudio);
  EXPECT_TRUE((*merged)->info().hasVideo);

  // Nothing opens for a video without a URL or an unmergeable track.
  const auto before = shares.size();
  LumoraImage noVideo = item;
  noVideo.videoURL.reset();
  share(noVideo, true, false, std::nullopt);
  share(item, true, true, LumoraMediaDownloads::fileURLString(home_ / "missing.wav"));
  EXPECT_EQ(system_.shares.size(), before);
}

TEST_F(ImageGenerationManagerBackendTest, ASpokenPromptFromTheMicrophoneBecomesPictures) {
  // The microphone hears espeak-ng saying the prompt, then silence.
  auto speech = devbackend::synthesizeSpeech("a purple octopus", 24000, 150);
  ASSERT_TRUE(speech.ok());
  std::vector<float> samples(2400, 0.0f);
  samples.insert(samples.end(), speech->samples.begin(), speech->samples.end());
  devices_.capture = audio::CaptureSource{.kind = audio::CaptureSource::Kind::samples,
                                          .format = {24000, 1},
                                          .samples = audio::PcmBuffer::mono(24000, samples)};
  std::vector<std::pair<std::string, std::string>> received;
  auto sub = manager_->feed().receivedUtterance.sink([&](const auto& u) { received.push_back(u); });
  manager_->connectWebsocket();
  ASSERT_TRUE(waitUntil([&] { return manager_->feed().isConnected.value() == ImageGenerationConnectionState::connected; }));
  manager_->micOn();
  ASSERT_TRUE(waitUntil([&] { return !received.empty(); }));
  manager_->micOff();
  EXPECT_EQ(received[0].first, "a purple octopus");
  ASSERT_TRUE(waitUntil([&] { return manager_->counters().lumoraTotalImagesGenerated.value() == 4; }));
  ASSERT_TRUE(manager_->feed().lastPrompt());
  EXPECT_EQ(manager_->feed().lastPrompt()->prompt, "a purple octopus");
  EXPECT_EQ(feed_.utterancesHeard(), 1);

  // A short click is heard as an utterance the feed rejects.
  std::vector<std::pair<std::string, std::string>> rejected;
  auto no = manager_->feed().rejectedUtterance.sink([&](const auto& u) { rejected.push_back(u); });
  manager_->micOn();
  ASSERT_TRUE(waitUntil([&] { return manager_->microphone().audioEngine() &&
                                     manager_->microphone().audioEngine()->isRunning(); }));
  std::vector<float> click(4800);
  for (std::size_t i = 0; i < click.size(); ++i) click[i] = 0.5f * std::sin(i * 0.1f);
  manager_->microphone().audioEngine()->speakIntoCapture(audio::PcmBuffer::mono(24000, click));
  ASSERT_TRUE(waitUntil([&] { return !rejected.empty(); }));
  EXPECT_EQ(rejected[0].first, "uh");
  EXPECT_EQ(manager_->counters().lumoraTotalImagesGenerated.value(), 4);  // no pictures for it
}

}  // namespace
}  // namespace zorb::imagegen

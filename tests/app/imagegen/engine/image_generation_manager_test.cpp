// The engine object on virtual time with a scripted feed socket: events
// reach the right parts, reset and reload, received videos, and the chat's
// picture URL stream.
#include "app/imagegen/engine/image_generation_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/foundation/json_text.h"
#include "platform/foundation/url.h"
#include "platform/media/media_reader.h"
#include "platform/media/mp4_writer.h"
#include "platform/runtime/task_handle.h"
#include "platform/websocket/scripted_web_socket.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using websocket::WebSocketEvent;
namespace fs = std::filesystem;

// Runs the engine against a virtual clock, scripted sockets and a settings file in a temporary
// home, and keeps those parts alive around it. The dependencies hold raw pointers and a callback
// into this object, so the engine has to be destroyed first; TearDown sees to that rather than the
// member order, because recorded_ is declared after manager_ and would go before it.
class ImageGenerationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's
    // directories, and the removal below clears what an aborted run with the same id may have
    // left.
    home_ = fs::temp_directory_path() / ("imagegen-manager-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    settings_ = std::move(*foundation::UserDefaults::open(home_ / "settings.json"));
    FeedLog quiet{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}};
    // Kept as a member so that a test can replace single entries and call build() again; an engine
    // that already exists is not expected to pick up such a change.
    dependencies_ = ImageGenerationManager::Dependencies{
                   .sockets = sockets_.factory(),
                   .session = &session_,
                   .settings = settings_.get(),
                   .feedURL = [] { return std::string("wss://feed.zorb.dev/ws/lumora/listen"); },
                   .credentialHeaders = {},
                   .assetOrigins = {},
                   .isSignedIn = [] { return false; },
                   .backend = {},
                   .userSettings = {},
                   .popupParameters = [] { return FeedbackPopupParameters{}; },
                   .presentFeedbackPopup = [] {},
                   .recordEvent = [this](const FeedAnalyticsEvent& e) { recorded_.push_back(e); },
                   .recordTimeToFirstPicture = [](double) {},
                   .home = home_,
                   .log = quiet};
    build();
  }
  // The old engine is destroyed before the new one is made. A plain assignment from make_unique
  // would construct the second while the first still lived, and the first writes its pending
  // totals on destruction, after the second had read them.
  void build() {
    manager_.reset();
    manager_ = std::make_unique<ImageGenerationManager>(loop_, dependencies_);
  }
  // The engine goes before its home directory, since it keeps received files there, and while
  // recorded_ still exists for its event callback.
  void TearDown() override {
    manager_.reset();
    fs::remove_all(home_);
  }
  // Opening and connecting are two steps: the call creates the socket, and the scripted event then
  // reports it as open. Tests that need a socket still opening leave out this helper.
  void connect() {
    manager_->connectWebsocket();
    sockets_.latest()->deliver(WebSocketEvent::Connected{});
  }
  // Needs a socket to have been opened already, as the chunk goes to the newest one.
  void deliver(const std::string& chunk) { sockets_.latest()->deliver(WebSocketEvent::Text{chunk}); }
  // Runs the loop first so that frames still queued get written. The result holds all frames the
  // newest socket has written so far, in order, not just those since the last call.
  std::vector<json> frames() {
    loop_.runUntilIdle();
    std::vector<json> out;
    for (const auto& text : sockets_.latest()->written) out.push_back(foundation::parsePlainJsonOrDiscarded(text));
    return out;
  }
  // Builds the frame of a completed picture. Section 1 and job "j" are fixed, so pictures differ
  // only in request, position and URL; the blob is base64 for the three bytes 0, 1, 2.
  static std::string finished(const std::string& request, int order, const std::string& url) {
    return foundation::printedJson(json{{"type", "image"},
                                        {"section_id", 1},
                                        {"job_id", "j"},
                                        {"grid_index", order},
                                        {"order", order},
                                        {"request_id", request},
                                        {"blob", "AAEC"},
                                        {"url", url},
                                        {"percentage_complete", 100}});
  }

  fs::path home_;
  // Must stay ahead of loop_, whose initializer takes a reference to it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  websocket::ScriptedWebSockets sockets_;
  http::UrlSession session_;
  std::unique_ptr<foundation::UserDefaults> settings_;
  ImageGenerationManager::Dependencies dependencies_;
  std::unique_ptr<ImageGenerationManager> manager_;
  std::vector<FeedAnalyticsEvent> recorded_;
};

TEST_F(ImageGenerationManagerTest, AFreshEngineStartsDisconnectedWithItsSignalsAtRest) {
  EXPECT_EQ(manager_->feed().isConnected.value(), ImageGenerationConnectionState::disconnected);
  EXPECT_FALSE(manager_->microphone().isMicOn.value());
  EXPECT_TRUE(manager_->signals().cameraRollViewInView().value());
  EXPECT_FALSE(manager_->signals().isEditingPrompt().value());
  EXPECT_FALSE(manager_->signals().isPresentingCameraPopover().value());
  EXPECT_TRUE(manager_->posts().savedPostsUpdated.value().empty());
  EXPECT_FALSE(manager_->signals().currentLightboxDisplayedImage().value());
  EXPECT_EQ(sockets_.count(), 0u);  // it connects only when asked
}

TEST_F(ImageGenerationManagerTest, FeedPicturesArePlacedAndCounted) {
  connect();
  auto prompt = manager_->sendTextPrompt("harbour", "r1");
  deliver(finished("r1", 0, "https://assets.zorb.app/a.png"));
  // The identical frame a second time: neither the row nor the total may grow, so both are
  // expected to stay at one.
  deliver(finished("r1", 0, "https://assets.zorb.app/a.png"));
  // Section 1 is the one finished() writes. Using at() makes a missing prompt or section fail the
  // test instead of quietly adding an empty entry.
  const auto& row = manager_->feed().promptToSections().at(prompt).at(1).images;
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].imageURL, "https://assets.zorb.app/a.png");
  EXPECT_EQ(manager_->counters().lumoraTotalImagesGenerated.value(), 1);
}

TEST_F(ImageGenerationManagerTest, ResetSendsOneResetFrameAndDropsTheCurrentPrompt) {
  connect();
  int cleared = 0;
  int utterances = 0;
  auto a = manager_->signals().clearAll().sink([&](std::monostate) { ++cleared; });
  auto b = manager_->signals().removeUtterance().sink([&](std::monostate) { ++utterances; });
  auto prompt = manager_->sendTextPrompt("harbour", "r1");
  deliver(finished("r1", 0, "https://assets.zorb.app/a.png"));
  manager_->reset();
  // Virtual time stands still unless it is advanced. Without this step both resets would fall on
  // the same instant, leaving no time between them for the strict timestamp comparison below.
  loop_.advance(5ms);
  manager_->reset();
  EXPECT_EQ(cleared, 2);
  EXPECT_EQ(utterances, 2);
  EXPECT_FALSE(manager_->feed().lastPrompt());
  EXPECT_EQ(manager_->feed().promptToSections().size(), 1u);  // the tables stay
  std::vector<json> resets;
  // Indexing a non-const json object adds a missing key as null, so a frame of another shape, such
  // as the connection's own, compares unequal to "reset" instead of throwing.
  for (auto& f : frames()) {
    if (f["item"]["content"][0]["type"] == "reset") resets.push_back(f);
  }
  ASSERT_EQ(resets.size(), 2u);
  // The receiver can order two resets only if their timestamps differ, hence less-than and not
  // less-or-equal.
  EXPECT_LT(resets[0]["timestamp"].get<std::int64_t>(), resets[1]["timestamp"].get<std::int64_t>());
  // Without a prompt a stray picture is dropped.
  deliver(finished("unknown", 0, "https://assets.zorb.app/b.png"));
  EXPECT_EQ(manager_->counters().lumoraTotalImagesGenerated.value(), 1);
}

TEST_F(ImageGenerationManagerTest, ReloadEmptiesTheFeedAndAnswersWaitingCallers) {
  connect();
  manager_->sendTextPrompt("harbour", "r1");
  deliver(finished("r1", 0, "https://assets.zorb.app/a.png"));
  // An empty optional means the caller was not answered at all, and false means it was answered
  // with nothing. The comparisons with false below therefore fail if a callback is simply
  // forgotten.
  std::optional<bool> picture;
  std::optional<bool> video;
  manager_->images().loadImageSource("http://127.0.0.1:9/p.png", [&](auto image) { picture = image.has_value(); }, 100);
  manager_->media().downloadVideo("http://127.0.0.1:9/v.mp4", "p", [&](auto file) { video = file.has_value(); });
  // The loop is not run between the two requests and this signal, so both are still waiting here.
  // It is not run afterwards either: the answers and the emptied tables must be there when send()
  // returns.
  manager_->signals().reloadData().send(std::monostate{});
  EXPECT_EQ(picture, false);
  EXPECT_EQ(video, false);
  EXPECT_TRUE(manager_->feed().promptToSections().empty());
  EXPECT_TRUE(manager_->feed().requestIDToPrompt().empty());
  EXPECT_FALSE(manager_->feed().lastPrompt());
  EXPECT_TRUE(manager_->placement().uniqueImageIds().empty());
  EXPECT_EQ(manager_->urlToImage().count(), 0u);
}

TEST_F(ImageGenerationManagerTest, ReceivedVideosAreKeptUnderTheHomeAndPublished) {
  connect();
  std::vector<std::tuple<std::string, std::optional<std::string>, std::string, std::string>> videos;
  auto sub = manager_->signals().updateVideo().sink([&](const auto& v) { videos.push_back(v); });
  LumoraImage saved;
  saved.imageURL = "https://assets.zorb.app/a.png";
  // The saved post has to exist before the frame arrives. Its image URL equals the frame's
  // image_reference, and that is how the video finds the entry it belongs to.
  manager_->posts().mutableSavedPosts().push_back(LumoraPost{.image = saved, .post = MediaPost{.id = "p1"}});
  deliver(foundation::printedJson(json{{"type", "video"},
                                       {"job_id", "vj"},
                                       {"image_reference", "https://assets.zorb.app/a.png"},
                                       {"blob", "AAEC"},
                                       {"url", "https://cdn.zorb.app/v/abc.mp4"},
                                       {"mode", "fun"}}));
  ASSERT_EQ(videos.size(), 1u);
  // The published value is a file URL, not a path, so it is parsed before the file system is asked
  // about it.
  const auto file = fs::path(foundation::Url::parse(std::get<0>(videos[0]))->path());
  EXPECT_TRUE(fs::exists(file));
  // Two levels up: the file lies in a subdirectory of tmp, not directly in it.
  EXPECT_EQ(file.parent_path().parent_path(), home_ / "tmp");
  // The blob "AAEC" is four base64 characters, which decode to three bytes.
  EXPECT_EQ(fs::file_size(file), 3u);
  const auto& entry = manager_->posts().savedPosts()[0].image;
  EXPECT_EQ(entry.localVideoURL, std::get<0>(videos[0]));
  EXPECT_EQ(entry.videoJobId, "vj");
  // The local copy and the remote address are kept in separate tables under the same key, the
  // picture's reference.
  EXPECT_EQ(manager_->media().videoReferenceToLocalVideo().at("https://assets.zorb.app/a.png"), std::get<0>(videos[0]));
  EXPECT_EQ(manager_->imageReferenceToRemoteVideo().at("https://assets.zorb.app/a.png"), "https://cdn.zorb.app/v/abc.mp4");

  // Progress of a video reaches the saved entry and the toolbar's subject.
  std::vector<double> progress;
  auto p = manager_->signals().updateVideoProgress().sink([&](const auto& v) { progress.push_back(std::get<0>(v)); });
  deliver(foundation::printedJson(json{{"type", "json"},
                                       {"input_type", "video"},
                                       {"percentage_complete", 30},
                                       {"image_reference", "https://assets.zorb.app/a.png"},
                                       {"job_id", "vj"}}));
  EXPECT_EQ(progress, (std::vector<double>{30}));
  EXPECT_EQ(manager_->posts().savedPosts()[0].image.videoProgress, 30);

  // A video without a remote URL is kept and published, but not recorded.
  recorded_.clear();
  deliver(foundation::printedJson(
      json{{"type", "video"}, {"job_id", "vk"}, {"image_reference", "https://assets.zorb.app/b.png"}, {"blob", "AAEC"}}));
  EXPECT_EQ(videos.size(), 2u);
  // The second element is the remote URL. It must be empty here, not an empty string, so that
  // subscribers can tell a video that exists only locally.
  EXPECT_FALSE(std::get<1>(videos[1]));
  // Compares names instead of expecting an empty list, because other events may be recorded for
  // the same frame.
  for (const auto& e : recorded_) EXPECT_NE(e.name, "image_feed_video_generated");
}

// Awaits the three loaders one after another, so the answers come out in a fixed order. The item
// is taken by value because the coroutine outlives the call expression; the manager and the output
// vector stay with the caller and must last until the loop has finished the task.
runtime::Task<void> loadAll(ImageGenerationManager* manager, LumoraImage item, std::vector<std::string>* out) {
  auto video = co_await manager->sharing().loadVideoAsync(item);
  out->push_back(video ? "video" : "no video");
  auto picture = co_await manager->sharing().loadImageAsync(item);
  out->push_back(picture ? "picture" : "no picture");
  auto tracks = co_await manager->sharing().loadAudiosAsync(item);
  out->push_back(std::to_string(tracks.size()) + " tracks");
}

TEST_F(ImageGenerationManagerTest, TheAwaitableLoadersAnswerWhatCannotBeHad) {
  std::vector<std::string> answers;
  LumoraImage placeholder;  // no video URL, grid index -1, no sound tracks
  auto handle = runtime::spawn(loop_, loadAll(manager_.get(), placeholder, &answers));
  loop_.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"no video", "no picture", "0 tracks"}));

  // An unfinished picture is never downloaded: the await ends with nothing.
  answers.clear();
  LumoraImage unfinished;
  // With a grid position and a URL this item gets past what the placeholder lacked, which leaves
  // the progress of 40 as the reason for the missing picture.
  unfinished.gridIndex = 0;
  unfinished.progress = 40;
  unfinished.imageURL = "https://assets.zorb.app/x.png";
  auto second = runtime::spawn(loop_, loadAll(manager_.get(), unfinished, &answers));
  loop_.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<std::string>{"no video", "no picture", "0 tracks"}));
}

// Reads the stream to its end on the loop; the URLs it gave.
runtime::Task<void> collect(runtime::AsyncStream<std::string> stream, std::vector<std::string>* out, bool* ended) {
  while (auto url = co_await stream.next()) out->push_back(*url);
  *ended = true;
}

TEST_F(ImageGenerationManagerTest, TheChatsPictureStreamYieldsThreeURLsAndEnds) {
  connect();
  std::vector<std::string> urls;
  bool ended = false;
  auto handle = runtime::spawn(loop_, collect(manager_->streamImageURLs("a fox", "chat-1"), &urls, &ended));
  // Lets the spawned coroutine start and send its prompt; pictures delivered before that would
  // have no reader waiting for them.
  loop_.runUntilIdle();
  auto sent = frames();
  ASSERT_EQ(sent.back()["item"]["content"][0]["requestId"], "chat-1");
  // Of these six frames the first belongs to another request, the third repeats a URL and the
  // sixth comes after three distinct ones have been given. That leaves pictures 1, 2 and 3.
  deliver(finished("other", 0, "https://assets.zorb.app/x.png"));
  deliver(finished("chat-1", 0, "https://assets.zorb.app/1.png"));
  deliver(finished("chat-1", 1, "https://assets.zorb.app/1.png"));  // the same URL again
  deliver(finished("chat-1", 1, "https://assets.zorb.app/2.png"));
  deliver(finished("chat-1", 2, "https://assets.zorb.app/3.png"));
  deliver(finished("chat-1", 3, "https://assets.zorb.app/4.png"));
  // No time is advanced, so the end seen below comes from the third URL and not from a timeout.
  loop_.runUntilIdle();
  EXPECT_TRUE(ended);
  EXPECT_EQ(urls, (std::vector<std::string>{"https://assets.zorb.app/1.png", "https://assets.zorb.app/2.png",
                                            "https://assets.zorb.app/3.png"}));
}

TEST_F(ImageGenerationManagerTest, TheChatsPictureStreamEndsWhenTheFeedNeverConnects) {
  std::vector<std::string> urls;
  bool ended = false;
  // There is no connect() in this test, so the stream waits for a connection that does not come.
  auto handle = runtime::spawn(loop_, collect(manager_->streamImageURLs("a fox", "chat-2"), &urls, &ended));
  // Stops one second short of the limit, and the next step ends one second past it. Using the
  // constant keeps the test valid if the wait is changed, as long as it stays above a second.
  loop_.advance(ImageGenerationManager::kImageURLStreamConnectWait - 1s);
  EXPECT_FALSE(ended);
  loop_.advance(2s);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(urls.empty());
}

TEST_F(ImageGenerationManagerTest, TheChatsPictureStreamEndsFiveSecondsAfterSending) {
  connect();
  std::vector<std::string> urls;
  bool ended = false;
  auto handle = runtime::spawn(loop_, collect(manager_->streamImageURLs("a fox", "chat-3"), &urls, &ended));
  loop_.runUntilIdle();
  deliver(finished("chat-3", 0, "https://assets.zorb.app/1.png"));
  // Sending and the picture both happen at the same virtual instant. After 4.9 seconds the stream
  // is still open, and after 5.1 in total it has ended, which brackets the five seconds.
  loop_.advance(4900ms);
  EXPECT_FALSE(ended);
  loop_.advance(200ms);
  EXPECT_TRUE(ended);
  // The timeout ends the stream early, but the URL received before it is kept.
  EXPECT_EQ(urls.size(), 1u);
}

// The feed's preview cache held in memory; loading takes a second of loop time.
class MemoryPreviewStore : public FeedPreviewStore {
 public:
  explicit MemoryPreviewStore(std::vector<FeedPreviewURL> cached) : cached_(std::move(cached)) {}
  // The sleep leaves a window in which a test can set a list of its own before the cached one
  // arrives.
  runtime::Task<std::vector<FeedPreviewURL>> load() override {
    co_await runtime::sleep(1s);
    co_return cached_;
  }
  runtime::Task<void> save(std::vector<FeedPreviewURL> previews) override {
    // The copy has to be taken before the next line moves the list away.
    saves.push_back(previews);
    cached_ = std::move(previews);
    co_return;
  }
  // One entry for each save, in order, so a test can see superfluous saves as well as missing
  // ones.
  std::vector<std::vector<FeedPreviewURL>> saves;

 private:
  std::vector<FeedPreviewURL> cached_;
};

FeedPreviewURL videoPreview(const std::string& id) {
  return FeedPreviewURL{.id = id, .content = FeedPreviewURL::Video{"https://cdn.zorb.app/" + id + ".mp4"}};
}

TEST_F(ImageGenerationManagerTest, FeedPreviewsLoadFromTheCacheAndEveryLaterListIsSavedBack) {
  auto store = std::make_shared<MemoryPreviewStore>(std::vector{videoPreview("a")});
  dependencies_.previewCache = store;
  build();
  // No value means that nothing is loaded yet, which is different from a loaded list that is
  // empty.
  EXPECT_FALSE(manager_->initialFeedPreviewURLs().value());
  loop_.advance(2s);
  EXPECT_EQ(manager_->initialFeedPreviewURLs().value(), std::vector{videoPreview("a")});
  manager_->initialFeedPreviewURLs().send(std::vector<FeedPreviewURL>{});
  loop_.runUntilIdle();
  // The loaded list is itself written back once, giving the first entry. The empty list counts as
  // a real value and is saved too, not skipped.
  EXPECT_EQ(store->saves, (std::vector<std::vector<FeedPreviewURL>>{{videoPreview("a")}, {}}));

  // A list a screen sets before the load ends is kept, and that is saved.
  store = std::make_shared<MemoryPreviewStore>(std::vector{videoPreview("old")});
  dependencies_.previewCache = store;
  build();
  // Sent at once, while the store needs a second to load. When "old" arrives a value is already
  // set, so it is discarded.
  manager_->initialFeedPreviewURLs().send(std::vector{videoPreview("new")});
  loop_.advance(2s);
  EXPECT_EQ(manager_->initialFeedPreviewURLs().value(), std::vector{videoPreview("new")});
  // A single entry: the late cached list is neither shown nor written over the screen's list.
  EXPECT_EQ(store->saves, (std::vector<std::vector<FeedPreviewURL>>{{videoPreview("new")}}));
}

TEST_F(ImageGenerationManagerTest, TotalsReachTheStoreThrottledAndTheLastValueIsNeverLost) {
  // The engine from SetUp has already read its totals, so the stored values are set first and a
  // new engine is built to pick them up.
  settings_->set(LumoraFeedbackCounters::kImagesKey, foundation::DefaultsValue(std::int64_t{7}));
  settings_->set(LumoraFeedbackCounters::kVideosKey, foundation::DefaultsValue(std::int64_t{3}));
  build();
  EXPECT_EQ(manager_->counters().lumoraTotalImagesGenerated.value(), 7);
  EXPECT_EQ(manager_->counters().lumoraTotalVideosGenerated.value(), 3);
  // Longer than both write intervals seen below, two seconds for videos and ten for images, so the
  // first change afterwards is written without delay.
  loop_.advance(11s);

  auto& counters = manager_->counters();
  counters.incrementVideosGenerated();
  counters.addImagesGenerated(1);
  loop_.runUntilIdle();
  EXPECT_EQ(settings_->integer(LumoraFeedbackCounters::kVideosKey), 4);
  EXPECT_EQ(settings_->integer(LumoraFeedbackCounters::kImagesKey), 8);
  // Two more changes follow within the interval: videos go 4, 5, 6 and images 8, 9, 10. Only the
  // last of each may reach the settings, and 5 and 9 are skipped.
  counters.incrementVideosGenerated();
  counters.addImagesGenerated(1);
  loop_.advance(500ms);
  counters.incrementVideosGenerated();
  counters.addImagesGenerated(1);
  loop_.advance(1s);
  // 1.5 seconds after the first write the store still holds the old total.
  EXPECT_EQ(settings_->integer(LumoraFeedbackCounters::kVideosKey), 4);
  loop_.advance(600ms);  // two seconds after the first write
  EXPECT_EQ(settings_->integer(LumoraFeedbackCounters::kVideosKey), 6);
  // The two totals are throttled separately: at 2.1 seconds the videos are written while the
  // images still wait.
  EXPECT_EQ(settings_->integer(LumoraFeedbackCounters::kImagesKey), 8);
  // Brings the time to 10.1 seconds after the first write, just past the images' interval.
  loop_.advance(8s);
  EXPECT_EQ(settings_->integer(LumoraFeedbackCounters::kImagesKey), 10);

  // A burst still inside its interval is written when the engine goes.
  counters.addImagesGenerated(5);
  // Runs what is due without moving time. The total is now 15, but the last image write was a
  // moment ago, so it is held back.
  loop_.runUntilIdle();
  counters.addImagesGenerated(5);
  // Destruction writes the held total, 10 + 5 + 5 = 20. The counters reference dangles from here
  // on, while settings_ belongs to the fixture and can still be read.
  manager_.reset();
  EXPECT_EQ(settings_->integer(LumoraFeedbackCounters::kImagesKey), 20);
}

// A strip that finishes loading only when the test says so: loadPhotos notes the request and parks
// the callback in pending, which lets a test look at the state before and after the photos arrive.
class RecordingCameraRoll : public CameraRollStrip {
 public:
  std::optional<int> photosShownLimit() const override { return limit; }
  int photoCount() const override { return count; }
  void loadPhotos(int l, std::function<void()> loaded) override {
    loads.push_back(l);
    pending = std::move(loaded);
  }
  void advanceStartIndex(int by) override { startIndex += by; }
  // Empty stands for a strip without a limit, which is one of the two cases where a reset leaves
  // it alone.
  std::optional<int> limit;
  int count = 0;
  int startIndex = 0;
  std::vector<int> loads;
  std::function<void()> pending;
};

TEST_F(ImageGenerationManagerTest, ResetReloadsTheRecentPhotosOnlyWithTheGateAndALimit) {
  auto roll = std::make_shared<RecordingCameraRoll>();
  bool gate = false;
  int chatCleared = 0;
  dependencies_.cameraRoll = roll;
  // Reads the local flag on each call, so the gate can be switched between resets without building
  // a new engine.
  dependencies_.isGateOn = [&](std::string_view name) { return gate && name == "ios_lumora_reload_camera_roll_on_reset"; };
  dependencies_.clearChatImageURLs = [&] { ++chatCleared; };
  build();
  roll->limit = 30;
  roll->count = 12;
  // Three resets: a limit without the gate, the gate without a limit, then both. Only the third
  // may ask for photos.
  manager_->reset();
  EXPECT_TRUE(roll->loads.empty());
  gate = true;
  roll->limit.reset();
  manager_->reset();
  EXPECT_TRUE(roll->loads.empty());
  roll->limit = 30;
  manager_->reset();
  // The amount asked for is the limit plus the photos already there, 30 + 12 = 42. As an assertion
  // it also guards the call of pending below, which would throw if no load had been requested.
  ASSERT_EQ(roll->loads, std::vector{42});
  // The start index waits for the photos: it moves by the limit of 30 only once the callback runs.
  EXPECT_EQ(roll->startIndex, 0);
  roll->pending();
  EXPECT_EQ(roll->startIndex, 30);
  // Clearing the chat's picture URLs depends on neither the gate nor the limit, so all three
  // resets count.
  EXPECT_EQ(chatCleared, 3);
}

TEST_F(ImageGenerationManagerTest, TheStoreHooksReachTheEngine) {
  const auto hooks = manager_->hooks();
  hooks->startConnectionIfNotConnected();
  hooks->startConnectionIfNotConnected();  // opening: no second socket
  EXPECT_EQ(sockets_.count(), 1u);
  sockets_.latest()->deliver(WebSocketEvent::Connected{});
  // Asking again on an open connection does not open a second socket either.
  manager_->connectWebsocket();
  EXPECT_EQ(sockets_.count(), 1u);

  hooks->incrementVideosGenerated();
  EXPECT_EQ(manager_->counters().lumoraTotalVideosGenerated.value(), 1);
  std::vector<std::optional<LumoraToastMessage>> toasts;
  auto sub = manager_->signals().showErrorMessage().sink([&](const auto& t) { toasts.push_back(t); });
  hooks->showErrorMessage.send(LumoraToastMessage{.message = "Video limit reached"});
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0]->message, "Video limit reached");
  std::vector<std::string> streamErrors;
  auto errors = manager_->signals().videoGenerationStreamingError().sink(
      [&](const std::string& e) { streamErrors.push_back(e); });
  hooks->videoGenerationStreamingError.send("stream ended");
  EXPECT_EQ(streamErrors, std::vector<std::string>{"stream ended"});
  // Written through the hooks and visible in the engine at once, with no signal sent in between.
  hooks->imageAssetIDToImageEditConversation["asset-1"] = LumoraImageEditConversation{};
  EXPECT_TRUE(manager_->imageAssetIDToImageEditConversation().contains("asset-1"));

  // Saved posts edited by the chat reach the engine, and the engine's reach the chat.
  LumoraImage item;
  item.imageURL = "https://assets.zorb.app/a.png";
  auto chat = manager_->chatSavedPosts();
  chat->savedPosts.push_back(LumoraPost{.image = item});
  // The chat changes its list first and then announces it; the engine is checked only after the
  // announcement.
  chat->savedPostsUpdated.send(chat->savedPosts);
  ASSERT_EQ(manager_->posts().savedPosts().size(), 1u);
  // The opposite direction: emptying the engine's posts has to clear both the chat's list and the
  // last value of its signal.
  manager_->signals().reloadData().send(std::monostate{});
  EXPECT_TRUE(chat->savedPosts.empty());
  EXPECT_TRUE(chat->savedPostsUpdated.value().empty());
}

// A second of grey pictures, w × h at 10 frames a second.
void writeClip(const fs::path& path, int w, int h) {
  auto writer = media::Mp4Writer::create({.path = path, .width = w, .height = h, .frameRate = 10});
  // The ASSERT macros return from the function they stand in, so this helper must return void. A
  // failure here is reported but does not stop the calling test.
  ASSERT_TRUE(writer.ok());
  // Four bytes for each pixel, all set to 120. The cast comes first so that the whole product is
  // computed in size_t.
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4, 120);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE((*writer)->writeFrame(frame.data(), w * 4, i).ok());
  ASSERT_TRUE((*writer)->finish().ok());
}

runtime::Task<void> stitch(ImageGenerationManager* manager, std::string url,
                           std::variant<std::string, LumoraMediaSharing::VideoMergeError>* out) {
  *out = co_await manager->sharing().appendEndCard(std::move(url));
}

TEST_F(ImageGenerationManagerTest, TheEndCardFollowsTheVideoInItsFrameAndFailuresSayWhy) {
  const fs::path video = home_ / "portrait.mp4";
  writeClip(video, 48, 64);
  std::ofstream(home_ / "notes.mp4") << "not a video";
  // The coroutine writes into this local through a pointer, so the loop has to finish the task
  // before the lambda returns.
  auto append = [&](const std::string& url) {
    std::variant<std::string, LumoraMediaSharing::VideoMergeError> result;
    auto handle = runtime::spawn(loop_, stitch(manager_.get(), url, &result));
    loop_.runUntilIdle();
    return result;
  };
  // An unexpected success becomes the text "no error", which then shows up as an ordinary mismatch
  // in the comparison.
  auto failure = [&](const std::string& url) {
    auto result = append(url);
    auto* error = std::get_if<LumoraMediaSharing::VideoMergeError>(&result);
    return error ? error->description() : std::string("no error");
  };
  // The video itself is fine; the failure comes from the fixture's dependencies, which name no end
  // card.
  EXPECT_EQ(failure(LumoraMediaDownloads::fileURLString(video)),
            "Failed to load asset: Could not find 'ZorbEndCard.mp4' in the app bundle.");

  dependencies_.endCard = home_ / "ZorbEndCard.mp4";
  // Deliberately landscape, against a portrait video of 48 by 64, so the size of the result shows
  // whose frame was kept.
  writeClip(dependencies_.endCard, 64, 32);
  build();
  auto made = append(LumoraMediaDownloads::fileURLString(video));
  // The message is evaluated only when the assertion fails. On success get<1> would throw, as the
  // variant then holds the URL.
  ASSERT_TRUE(std::holds_alternative<std::string>(made)) << std::get<1>(made).description();
  auto reader = media::MediaReader::open(foundation::Url::parse(std::get<std::string>(made))->path());
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ((*reader)->info().width, 48);
  EXPECT_EQ((*reader)->info().height, 64);
  // One second of video plus one of card. The tolerance of 0.15 is one and a half frames at 10
  // frames a second.
  EXPECT_NEAR((*reader)->info().durationSeconds, 2.0, 0.15);

  EXPECT_TRUE(failure(LumoraMediaDownloads::fileURLString(home_ / "notes.mp4")).starts_with("The video export failed. "));
  // A sound file has no picture track: a WAV of 100 silent samples.
  {
    // The enclosing block closes the stream, and so flushes the file, before the path is used
    // below.
    std::ofstream wav(home_ / "sound.wav", std::ios::binary);
    const std::uint32_t rate = 8000, bytes = 200;
    // Writes the number in the machine's own byte order, which fits WAV's little-endian fields on
    // a little-endian host.
    auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    // The commas keep the writes in order. The RIFF size is 36 + 200 = 236, everything after the
    // first eight bytes; then follow a 16-byte format block, PCM, one channel, 8000 samples and
    // 16000 bytes a second.
    wav.write("RIFF", 4), u32(36 + bytes), wav.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2);
    u16(2), u16(16), wav.write("data", 4), u32(bytes);
    wav.write(std::string(bytes, '\0').data(), bytes);
  }
  EXPECT_EQ(failure(LumoraMediaDownloads::fileURLString(home_ / "sound.wav")),
            "Could not find a valid video or audio track in one of the assets.");
}

}  // namespace
}  // namespace zorb::imagegen

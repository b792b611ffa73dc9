// Saved and listed media posts against the development backend on loopback.
#include "app/imagegen/engine/lumora_media_posts.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "platform/websocket/scripted_web_socket.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using backend::testing::run;
using backend::testing::value;

class LumoraMediaPostsTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signInWithGoogle(*backend_, "google-token-media");
    posts_ = std::make_unique<LumoraMediaPosts>(
        loop_, LumoraMediaPosts::Services{
                   .backend = [this] { return backend_; },
                   .isSignedIn = [this] { ++signedInAsked_; return signedIn_; },
                   .videoCacheFolder = std::nullopt,
                   .recordEvent = [this](const FeedAnalyticsEvent& e) { recorded_.push_back(e.name); },
                   .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {},
                                  .print = [this](std::string_view line) { printed_.emplace_back(line); }}});
    subs_.push_back(posts_->savedPostsUpdated.sink([this](const std::vector<LumoraPost>& list) {
      published_.push_back(list.size());
    }));
  }

  // Runs the loop until `done` holds (ten seconds at most).
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto timer = loop_.scheduleTimer(2ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }
  // Serves the loop for `time` of real time.
  void settle(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }
  void await(runtime::Task<void> task) {
    auto handle = runtime::spawn(loop_, std::move(task));
    ASSERT_TRUE(runUntil([&] { return handle.isDone(); }));
  }
  std::string likedPost(const std::string& url) {
    auto created = value(run(backend_->media().createMediaPost(MediaPostType::image, url)));
    value(run(backend_->media().likeMediaPost(created.id)));
    return created.id;
  }
  int likedOnService() {
    const MediaPostFilter liked{.source = MediaPostSource::liked};
    return static_cast<int>(value(run(backend_->media().listMediaPosts(100, std::nullopt, liked))).posts.size());
  }
  static LumoraImage item(std::optional<std::string> url) {
    LumoraImage image;
    image.imageURL = std::move(url);
    image.gridIndex = 0;
    image.progress = 100;
    return image;
  }
  bool named(const std::string& name) const {
    return std::find(recorded_.begin(), recorded_.end(), name) != recorded_.end();
  }

  runtime::MainLoop loop_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  bool signedIn_ = true;
  int signedInAsked_ = 0;
  std::unique_ptr<LumoraMediaPosts> posts_;
  std::vector<std::string> recorded_;
  std::vector<std::string> printed_;
  std::vector<std::size_t> published_;
  std::vector<runtime::Cancellable> subs_;
};

TEST_F(LumoraMediaPostsTest, SavingLikesThePostAndUnsavingUnlikesIt) {
  const auto picture = item("https://img.example/harbour.png");
  posts_->saveImage(picture, false);
  posts_->saveImage(picture, false);  // already saved: nothing
  ASSERT_EQ(posts_->savedPosts().size(), 1u);
  EXPECT_FALSE(posts_->savedPosts()[0].post);  // shown as saved at once
  ASSERT_TRUE(runUntil([&] { return posts_->savedPosts()[0].post.has_value(); }));
  EXPECT_EQ(likedOnService(), 1);
  EXPECT_EQ(published_, (std::vector<std::size_t>{0, 1, 1}));
  // The saved picture names its post (what its shares link to).
  const std::string postID = posts_->savedPosts()[0].post->id;
  ASSERT_TRUE(posts_->savedPosts()[0].image.associatedPost);
  EXPECT_EQ(posts_->savedPosts()[0].image.associatedPost->id, postID);

  // A reload brings the same post back from the service.
  await(posts_->reloadSavedPosts());
  ASSERT_EQ(posts_->savedPosts().size(), 1u);
  EXPECT_EQ(posts_->savedPosts()[0].image.imageURL, "https://img.example/harbour.png");
  ASSERT_TRUE(posts_->savedPosts()[0].image.associatedPost);
  EXPECT_EQ(posts_->savedPosts()[0].image.associatedPost->id, postID);
  EXPECT_EQ(posts_->savedPostsCursor(), "");

  posts_->unsaveImage(picture);
  EXPECT_TRUE(posts_->savedPosts().empty());
  int liked = 1;
  for (int round = 0; round < 50 && liked != 0; ++round) {
    settle(100ms);  // the unlike runs on the loop
    liked = likedOnService();
  }
  EXPECT_EQ(liked, 0);
}

// The screens spawn the reloads; a spawned task starts on a later turn of
// the loop, by when the list may have gone with its screen.
TEST_F(LumoraMediaPostsTest, AReloadSpawnedBeforeTheListGoesStartsAndEndsWithoutIt) {
  auto reload = runtime::spawn(loop_, posts_->reloadSavedPosts());
  auto refresh = runtime::spawn(loop_, posts_->refreshSavedPosts(0));
  subs_.clear();
  posts_.reset();
  signedInAsked_ = 0;
  ASSERT_TRUE(runUntil([&] { return reload.isDone() && refresh.isDone(); }));
  EXPECT_EQ(signedInAsked_, 0) << "a reload read the services of the list that went";
  EXPECT_TRUE(printed_.empty());
}

TEST_F(LumoraMediaPostsTest, FailedSavesAndUnlikesRestoreTheList) {
  struct Case {
    const char* name;
    LumoraImage item;
    bool isVideo;
    const char* event;
  };
  LumoraImage noVideoID = item("https://img.example/a.png");
  noVideoID.videoURL = "https://cdn.example/v/clip.mov";
  const Case cases[] = {
      {"no image URL", item(std::nullopt), false, "image_feed_save_image_create_error"},
      {"no video URL", item("https://img.example/b.png"), true, "image_feed_save_image_create_error"},
      {"no video id", noVideoID, true, "image_feed_save_image_create_error"},
  };
  for (const auto& c : cases) {
    recorded_.clear();
    posts_->saveImage(c.item, c.isVideo);
    ASSERT_TRUE(runUntil([&] { return named(c.event); })) << c.name;
    EXPECT_TRUE(posts_->savedPosts().empty()) << c.name;
  }
  // A video post found by its id that the service does not know: the like fails.
  recorded_.clear();
  LumoraImage unknownVideo = item("https://img.example/c.png");
  unknownVideo.videoURL = "https://cdn.example/v/post-missing/generated_video.mp4";
  posts_->saveImage(unknownVideo, true);
  ASSERT_TRUE(runUntil([&] { return !recorded_.empty(); }));
  EXPECT_TRUE(posts_->savedPosts().empty());

  // An unlike the service refuses puts the entry back in its place.
  posts_->mutableSavedPosts() = {LumoraPost{.image = item("https://img.example/1.png"), .post = std::nullopt},
                                 LumoraPost{.image = item("https://img.example/2.png"),
                                            .post = MediaPost{.id = "post-missing"}}};
  posts_->unlikePost(posts_->savedPosts()[1]);
  EXPECT_EQ(posts_->savedPosts().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return posts_->savedPosts().size() == 2; }));
  EXPECT_EQ(posts_->savedPosts()[1].image.imageURL, "https://img.example/2.png");
}

TEST_F(LumoraMediaPostsTest, PagesArriveReversedInFrontWithoutRepeats) {
  std::vector<std::string> ids;
  for (int i = 0; i < 22; ++i) ids.push_back(likedPost("https://img.example/" + std::to_string(i) + ".png"));
  await(posts_->loadMoreSavedPosts());  // no cursor yet: the first page
  ASSERT_EQ(posts_->savedPosts().size(), 20u);
  ASSERT_TRUE(posts_->savedPostsCursor());
  EXPECT_FALSE(posts_->savedPostsCursor()->empty());
  // The service lists newest first; the page is reversed.
  EXPECT_EQ(posts_->savedPosts().front().post->id, ids[2]);
  EXPECT_EQ(posts_->savedPosts().back().post->id, ids[21]);

  await(posts_->loadMoreSavedPosts());
  ASSERT_EQ(posts_->savedPosts().size(), 22u);
  EXPECT_EQ(posts_->savedPosts()[0].post->id, ids[0]);
  EXPECT_EQ(posts_->savedPosts()[1].post->id, ids[1]);
  EXPECT_EQ(posts_->savedPostsCursor(), "");
  const std::size_t requests = context_->events().size();
  await(posts_->loadMoreSavedPosts());  // all loaded: no request
  EXPECT_EQ(context_->events().size(), requests);

  // A refresh within its interval is skipped; after it, it reloads.
  await(posts_->refreshSavedPosts(60));
  EXPECT_EQ(posts_->savedPosts().size(), 20u);
  await(posts_->refreshSavedPosts(60));
  EXPECT_NE(printed_.back().find("Skipping saved posts refresh"), std::string::npos);
}

runtime::Task<void> listTwoPages(LumoraMediaPosts* posts, std::vector<LumoraMediaPosts::Page>* pages) {
  auto first = co_await posts->listMediaPosts(1, std::nullopt, std::nullopt);
  if (!first) co_return;
  pages->push_back(*first);
  auto second = co_await posts->listMediaPosts(1, first->nextCursor, std::nullopt);
  if (second) pages->push_back(*second);
}

TEST_F(LumoraMediaPostsTest, TheFeedsListingPagesThroughPostsAsItems) {
  value(run(backend_->media().createMediaPost(MediaPostType::image, "https://assets.zorb.app/one.png")));
  value(run(backend_->media().createMediaPost(MediaPostType::image, "https://img.example/two.png")));
  std::vector<LumoraMediaPosts::Page> pages;
  await(listTwoPages(posts_.get(), &pages));
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].items.size(), 1u);
  EXPECT_EQ(pages[0].items[0].imageURL, "https://img.example/two.png");  // newest first
  EXPECT_FALSE(pages[0].items[0].assetId);
  EXPECT_TRUE(pages[0].nextCursor);
  ASSERT_EQ(pages[1].items.size(), 1u);
  EXPECT_TRUE(pages[1].items[0].assetId);  // on the asset host
  EXPECT_FALSE(pages[1].nextCursor);       // the last page
  EXPECT_EQ(printed_.back(), "listMediaPosts: 1 with next cursor ");
}

TEST_F(LumoraMediaPostsTest, AnonymousAccountsLoadNothing) {
  likedPost("https://img.example/x.png");
  signedIn_ = false;
  const std::size_t requests = context_->events().size();
  await(posts_->reloadSavedPosts());
  await(posts_->loadMoreSavedPosts());
  await(posts_->refreshSavedPosts(0));
  EXPECT_TRUE(posts_->savedPosts().empty());
  EXPECT_EQ(context_->events().size(), requests);
}

TEST_F(LumoraMediaPostsTest, SharedPostsOpenInTheViewerWithToasts) {
  const auto folder = std::filesystem::temp_directory_path() / ("shared-posts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto settings = std::move(*foundation::UserDefaults::open(folder / "settings.json"));
  websocket::ScriptedWebSockets sockets;
  http::UrlSession session;
  ImageGenerationManager manager(
      loop_, ImageGenerationManager::Dependencies{
                 .sockets = sockets.factory(),
                 .session = &session,
                 .settings = settings.get(),
                 .feedURL = [] { return std::string("wss://feed.zorb.dev/ws"); },
                 .backend = [this] { return backend_; },
                 .recordEvent = [this](const FeedAnalyticsEvent& e) { recorded_.push_back(e.name); },
                 .home = folder,
                 .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}}});
  std::vector<std::optional<LumoraToastMessage>> toasts;
  std::vector<LumoraImage> opened;
  auto a = manager.signals().showErrorMessage().sink(
      [&](const std::optional<LumoraToastMessage>& t) { toasts.push_back(t); });
  auto b = manager.signals().sharedMediaPost().sink([&](const LumoraImage& item) { opened.push_back(item); });

  auto post = value(run(backend_->media().createMediaPost(MediaPostType::image, "https://img.example/s.png")));
  await(manager.openSharedMediaPost(post.id));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].imageURL, "https://img.example/s.png");
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0]->kind, LumoraToastMessage::Kind::loadingMediaPost);
  EXPECT_FALSE(toasts[1]);  // hidden
  EXPECT_TRUE(named("image_feed_shared_media_opened"));

  // Already shown in the viewer: nothing opens, the toast is hidden.
  manager.signals().currentLightboxDisplayedImage().send(opened[0]);
  await(manager.openSharedMediaPost(post.id));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_FALSE(toasts.back());

  // An id the service does not know comes back as a post without media.
  await(manager.openSharedMediaPost("post-unknown"));
  EXPECT_EQ(toasts.back()->message, "Could not load image");
  EXPECT_TRUE(named("image_feed_open_shared_media_post_missing_url_error"));

  // A picture handed to the app goes to the feed; other bytes do not.
  std::vector<std::string> uploads;
  auto c =
      manager.signals().uploadImageRequested().sink([&](const auto& request) { uploads.push_back(request.second); });
  manager.requestUpload("not a picture", "x");
  EXPECT_TRUE(uploads.empty());
  std::filesystem::remove_all(folder);
}

TEST_F(LumoraMediaPostsTest, TheEnginesReloadLoadsTheSavedPostsOfASignedInAccountOnly) {
  const auto folder = std::filesystem::temp_directory_path() / ("reload-posts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto settings = std::move(*foundation::UserDefaults::open(folder / "settings.json"));
  websocket::ScriptedWebSockets sockets;
  http::UrlSession session;
  ImageGenerationManager manager(
      loop_, ImageGenerationManager::Dependencies{
                 .sockets = sockets.factory(),
                 .session = &session,
                 .settings = settings.get(),
                 .feedURL = [] { return std::string("wss://feed.zorb.dev/ws"); },
                 .isSignedIn = [this] { return signedIn_; },
                 .backend = [this] { return backend_; },
                 .home = folder,
                 .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}}});
  likedPost("https://img.example/kept.png");
  manager.signals().reloadData().send(std::monostate{});
  ASSERT_TRUE(runUntil([&] { return manager.posts().savedPosts().size() == 1; }));
  EXPECT_EQ(manager.posts().savedPosts()[0].image.imageURL, "https://img.example/kept.png");

  signedIn_ = false;
  manager.signals().reloadData().send(std::monostate{});
  EXPECT_TRUE(manager.posts().savedPosts().empty());
  settle(200ms);
  EXPECT_TRUE(manager.posts().savedPosts().empty());
  std::filesystem::remove_all(folder);
}

TEST(LumoraSharedItemTest, VideoPostsCarryTheirOriginalPicture) {
  MediaPost video{.id = "v", .prompt = "own prompt", .mediaType = MediaPostType::video, .mediaURL = "https://cdn/v.mp4"};
  video.originalPost = std::make_shared<const MediaPost>(MediaPost{
      .id = "o", .prompt = "original prompt", .mediaType = MediaPostType::image, .mediaURL = "https://img/o.png"});
  auto item = ImageGenerationManager::sharedItem(video);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->imageURL, "https://img/o.png");
  EXPECT_EQ(item->videoURL, "https://cdn/v.mp4");
  EXPECT_EQ(item->prompt.prompt, "original prompt");

  video.originalPost = std::make_shared<const MediaPost>(MediaPost{
      .id = "o", .prompt = "original prompt", .mediaType = MediaPostType::video, .mediaURL = "https://img/o.png"});
  item = ImageGenerationManager::sharedItem(video);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->imageURL);
  EXPECT_EQ(item->videoURL, "https://cdn/v.mp4");

  const MediaPost invalid{.mediaURL = "https://img/x.png"};
  EXPECT_FALSE(ImageGenerationManager::sharedItem(invalid));
}

TEST(LumoraMediaPostConversionTest, VideosComeFromTheFirstVideoChildOrThePostItself) {
  MediaPost post{.id = "p1", .prompt = "a red fox", .mediaType = MediaPostType::image,
                 .mediaURL = "https://assets.zorb.dev/p1.png"};
  post.childPosts.push_back(MediaPost{.mediaType = MediaPostType::image, .originalPrompt = "fox"});
  for (const char* url : {"https://cdn/v1.mp4", "https://cdn/v2.mp4"}) {
    post.childPosts.push_back(MediaPost{.mediaType = MediaPostType::video, .mediaURL = url,
                                        .audioURLs = {std::string(url) + ".flac"}});
  }
  const auto folder = std::filesystem::temp_directory_path();
  auto listed = LumoraMediaPosts::listedItem(post, 3, folder);
  EXPECT_EQ(listed.order, 3);
  EXPECT_EQ(listed.assetId, "p1");
  EXPECT_EQ(listed.originalPrompt, "fox");
  EXPECT_EQ(listed.videoURL, "https://cdn/v1.mp4");
  EXPECT_EQ(listed.videoJobId, "https://cdn/v1.mp4");
  EXPECT_EQ(listed.audioRemoteURLs, (std::vector<std::string>{"https://cdn/v1.mp4.flac"}));
  EXPECT_EQ(listed.videoProgress, 100);
  ASSERT_TRUE(listed.localVideoURL);
  EXPECT_TRUE(listed.localVideoURL->ends_with("/p1-video.mp4"));
  EXPECT_FALSE(listed.prompt.properties);
  // Two listings of one post are different items.
  EXPECT_NE(LumoraMediaPosts::listedItem(post, 3, folder).stableID, listed.stableID);

  // A video post with an image original: the picture is the original's.
  MediaPost video{.id = "v1", .mediaType = MediaPostType::video, .mediaURL = "https://cdn/v9.mp4"};
  video.originalPost =
      std::make_shared<const MediaPost>(MediaPost{.mediaType = MediaPostType::image, .mediaURL = "https://img/orig.png"});
  FeedLog quiet{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}};
  auto saved = LumoraMediaPosts::savedEntry(video, 0, std::nullopt, quiet);
  EXPECT_EQ(saved.image.imageURL, "https://img/orig.png");
  EXPECT_EQ(saved.image.videoURL, "https://cdn/v9.mp4");
  EXPECT_FALSE(saved.image.localVideoURL);
  EXPECT_FALSE(saved.image.assetId);
}

}  // namespace
}  // namespace zorb::imagegen

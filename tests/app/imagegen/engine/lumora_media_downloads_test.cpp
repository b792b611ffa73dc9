// Video and sound-track downloads against the development web server on
// loopback, into real folders.
#include "app/imagegen/engine/lumora_media_downloads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <set>
#include <thread>

#include <unistd.h>

#include "platform/foundation/url.h"
#include "tests/platform/http/endless_body_server.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using devbackend::DevWebServer;
namespace fs = std::filesystem;

std::string readURL(const std::string& fileURL) {
  auto url = foundation::Url::parse(fileURL);
  std::ifstream in(url->path(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LumoraMediaDownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("media-downloads-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    web_.route("/media/", [](const DevWebServer::Request& request) {
      if (request.path == "/media/missing.mp4") {
        return DevWebServer::Response{.status = 404, .contentType = "text/html", .body = "<h1>Not Found</h1>", .headers = {}};
      }
      if (request.path == "/media/empty.mp4") {
        return DevWebServer::Response{.status = 200, .contentType = "video/mp4", .body = "", .headers = {}};
      }
      return DevWebServer::Response{.status = 200, .contentType = "video/mp4", .body = "bytes of " + request.path,
                                    .headers = {}};
    });
    ASSERT_TRUE(web_.start());
    make(LumoraMediaDownloads::kDefaultVideoCacheBytes);
  }
  void TearDown() override { fs::remove_all(root_); }

  void make(std::uintmax_t cacheBytes) {
    downloads_ = std::make_unique<LumoraMediaDownloads>(
        loop_, session_,
        LumoraMediaDownloads::Services{
            .credentialHeaders = [] { return MediaRequestOrigins::Headers{{"Cookie", "sso=dev"}}; },
            .origins = MediaRequestOrigins({web_.baseURL()}),
            .videoCacheFolder = root_ / "VideoCache",
            .mediaFolder = root_ / "media",
            .videoCacheBytes = cacheBytes,
            .maxVideoBytes = std::size_t{1} << 20,
            .maxAudioBytes = std::size_t{1} << 20,
            .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {}, .print = [](std::string_view) {}}});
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
  std::size_t requestsFor(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : web_.requests()) n += r.path == path ? 1 : 0;
    return n;
  }
  std::string url(const std::string& path) const { return web_.baseURL() + path; }

  fs::path root_;
  DevWebServer web_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  http::UrlSession session_;
  std::unique_ptr<LumoraMediaDownloads> downloads_;
};

TEST_F(LumoraMediaDownloadsTest, ConcurrentCallersShareOneDownloadIntoTheVideoCache) {
  std::vector<std::optional<std::string>> answers;
  downloads_->loadVideo(url("/media/v1.mp4"), "post-1", [&](auto file) { answers.push_back(file); });
  downloads_->loadVideo(url("/media/v1.mp4"), "post-1", [&](auto file) { answers.push_back(file); });
  ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(*answers[0], LumoraMediaDownloads::fileURLString(root_ / "VideoCache" / "post-1-video.mp4"));
  EXPECT_EQ(readURL(*answers[0]), "bytes of /media/v1.mp4");
  EXPECT_EQ(requestsFor("/media/v1.mp4"), 1u);
  EXPECT_EQ(downloads_->ongoingVideoRequestCount(), 0u);

  // Remembered and still there: no request. Deleted: downloaded again.
  answers.clear();
  downloads_->loadVideo(url("/media/v1.mp4"), "post-1", [&](auto file) { answers.push_back(file); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(requestsFor("/media/v1.mp4"), 1u);
  fs::remove(root_ / "VideoCache" / "post-1-video.mp4");
  downloads_->loadVideo(url("/media/v1.mp4"), "post-1", [&](auto file) { answers.push_back(file); });
  ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
  EXPECT_TRUE(answers[1]);
  EXPECT_EQ(requestsFor("/media/v1.mp4"), 2u);
}

TEST_F(LumoraMediaDownloadsTest, WithoutPostIDTheFileGoesToTheMediaFolder) {
  std::optional<std::optional<std::string>> answer;
  downloads_->downloadVideo(url("/media/v2.mp4"), std::nullopt, [&](auto file) { answer = file; });
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  ASSERT_TRUE(*answer);
  auto path = fs::path(foundation::Url::parse(**answer)->path());
  EXPECT_EQ(path.parent_path(), root_ / "media");
  EXPECT_EQ(path.extension(), ".mp4");
  EXPECT_EQ(downloads_->videoReferenceToLocalVideo().at(url("/media/v2.mp4")), **answer);
}

TEST_F(LumoraMediaDownloadsTest, ErrorPagesEmptyAnswersBadURLsAndEndlessBodiesKeepNothing) {
  struct Case {
    std::string url;
  };
  http::testing::EndlessBodyServer endless({.contentType = "video/mp4"});
  for (const Case& c : {Case{url("/media/missing.mp4")}, Case{url("/media/empty.mp4")}, Case{"not a url"},
                        Case{"file:///etc/passwd"}, Case{endless.url("video.mp4")}}) {
    std::optional<std::optional<std::string>> answer;
    downloads_->downloadVideo(c.url, "post-x", [&](auto file) { answer = file; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << c.url;
    EXPECT_FALSE(*answer) << c.url;
    EXPECT_FALSE(downloads_->videoReferenceToLocalVideo().contains(c.url)) << c.url;
  }
  EXPECT_FALSE(fs::exists(root_ / "VideoCache" / "post-x-video.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "media")) << "nothing went to the media folder either";
}

TEST_F(LumoraMediaDownloadsTest, TheVideoCacheStaysWithinItsByteLimit) {
  make(40);  // two of the 22-byte bodies do not fit
  for (const char* name : {"a", "b", "c"}) {
    std::optional<std::optional<std::string>> answer;
    downloads_->downloadVideo(url(std::string("/media/") + name + ".mp4"), std::string("p") + name,
                              [&](auto file) { answer = file; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(*answer);
    std::this_thread::sleep_for(10ms);  // distinct modification times
  }
  EXPECT_FALSE(fs::exists(root_ / "VideoCache" / "pa-video.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "VideoCache" / "pb-video.mp4"));
  EXPECT_TRUE(fs::exists(root_ / "VideoCache" / "pc-video.mp4"));
}

TEST_F(LumoraMediaDownloadsTest, SoundTracksDownloadTogetherSkippingBadOnes) {
  LumoraImage item;
  item.videoURL = "https://cdn.zorb.dev/v/abc/generated_video.mp4";
  http::testing::EndlessBodyServer endless({.contentType = "audio/flac"});
  item.audioRemoteURLs = {url("/media/t1.flac"), "::bad::", url("/media/missing.mp4"), endless.url("t.flac"),
                          url("/media/t2.flac")};
  std::optional<std::vector<std::string>> files;
  downloads_->loadAudio(item, [&](std::vector<std::string> f) { files = std::move(f); });
  ASSERT_TRUE(waitUntil([&] { return files.has_value(); }));
  ASSERT_EQ(files->size(), 2u);
  std::set<std::string> bodies;
  for (const auto& f : *files) bodies.insert(readURL(f));
  EXPECT_EQ(bodies, (std::set<std::string>{"bytes of /media/t1.flac", "bytes of /media/t2.flac"}));

  // One track missing locally: all download again.
  LumoraImage known;
  known.videoURL = item.videoURL;
  known.audioRemoteURLs = {url("/media/t1.flac"), url("/media/t3.flac")};
  files.reset();
  downloads_->loadAudio(known, [&](std::vector<std::string> f) { files = std::move(f); });
  ASSERT_TRUE(waitUntil([&] { return files.has_value(); }));
  EXPECT_EQ(files->size(), 2u);
  EXPECT_EQ(requestsFor("/media/t1.flac"), 2u);

  // No video id or no tracks: an empty answer at once.
  LumoraImage none;
  none.videoURL = "https://cdn.zorb.dev/v/clip.mov";
  none.audioRemoteURLs = {url("/media/t1.flac")};
  std::optional<std::vector<std::string>> empty;
  downloads_->loadAudio(none, [&](std::vector<std::string> f) { empty = std::move(f); });
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(LumoraMediaDownloadsTest, CancelAllAnswersWaitingCallers) {
  std::optional<std::optional<std::string>> answer;
  downloads_->downloadVideo(url("/media/v9.mp4"), "p9", [&](auto file) { answer = file; });
  LumoraImage item;
  item.videoURL = "https://cdn.zorb.dev/v/abc/generated_video.mp4";
  item.audioRemoteURLs = {url("/media/t9.flac")};
  int audioAnswers = 0;
  std::optional<std::vector<std::string>> tracks = std::vector<std::string>{"sentinel"};
  downloads_->downloadAudio(item, [&](std::optional<std::vector<std::string>> files) {
    ++audioAnswers;
    tracks = std::move(files);
  });
  downloads_->cancelAll();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
  EXPECT_EQ(audioAnswers, 1);
  EXPECT_FALSE(tracks);
  // Nothing answers twice afterwards.
  for (int i = 0; i < 50; ++i) {
    loop_.advance(1ms);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(audioAnswers, 1);
}

}  // namespace
}  // namespace zorb::imagegen

// Picture downloads against the development web server on loopback: the
// request counts show one download per source and one retry per failure.
#include "app/imagegen/engine/lumora_image_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/base64.h"
#include "platform/ui/core/image_codec.h"
#include "tests/platform/http/endless_body_server.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using devbackend::DevWebServer;

std::string png(int width, int height) {
  ui::PixelBuffer pixels(width, height);
  auto bytes = ui::encodePng(pixels);
  return std::string(bytes->begin(), bytes->end());
}

class LumoraImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web_.route("/pics/", [this](const DevWebServer::Request& request) {
      if (request.path == "/pics/flaky.png" && flakyFailures_.fetch_sub(1) > 0) {
        return DevWebServer::Response{.status = 500, .contentType = "text/html", .body = "<h1>oops</h1>", .headers = {}};
      }
      if (request.path == "/pics/page.html") {
        return DevWebServer::Response{.status = 200, .contentType = "text/html", .body = "<p>hi</p>", .headers = {}};
      }
      return DevWebServer::Response{.status = 200, .contentType = "image/png", .body = png(5, 7), .headers = {}};
    });
    ASSERT_TRUE(web_.start());
    loader_ = std::make_unique<LumoraImageLoader>(
        loop_, cache_, session_,
        LumoraImageLoader::Services{
            .credentialHeaders = [] { return MediaRequestOrigins::Headers{{"Cookie", "sso=dev"}}; },
            .origins = MediaRequestOrigins({web_.baseURL()}),
            .recordEvent = [this](const FeedAnalyticsEvent& e) { recorded_.push_back(e); },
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
  std::size_t recordedNamed(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& e : recorded_) n += e.name == name ? 1 : 0;
    return n;
  }

  std::atomic<int> flakyFailures_{0};
  DevWebServer web_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  http::UrlSession session_;
  LumoraImageCache cache_;
  std::unique_ptr<LumoraImageLoader> loader_;
  std::vector<FeedAnalyticsEvent> recorded_;
};

TEST_F(LumoraImageLoaderTest, ConcurrentAsksShareOneDownloadAndAnswerInOrder) {
  const std::string url = web_.baseURL() + "/pics/a.png";
  std::vector<int> order;
  int changed = 0;
  auto sub = loader_->urlToImageChanged.sink([&](std::monostate) { ++changed; });
  loader_->loadImageSource(url, [&](std::optional<ui::Image> image) { order.push_back(image ? 1 : -1); }, 100);
  loader_->loadImageSource(url, [&](std::optional<ui::Image> image) { order.push_back(image ? 2 : -2); }, 100);
  ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(requestsFor("/pics/a.png"), 1u);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(loader_->ongoingRequestCount(), 0u);
  // Later asks are answered from the cache at once.
  bool hit = false;
  loader_->loadImageSource(url, [&](std::optional<ui::Image> image) { hit = image.has_value(); }, 100);
  EXPECT_TRUE(hit);
  EXPECT_EQ(requestsFor("/pics/a.png"), 1u);
  // Credentials went to the asset origin.
  for (const auto& r : web_.requests()) EXPECT_EQ(r.headers.at("cookie"), "sso=dev");
}

TEST_F(LumoraImageLoaderTest, OneFailureIsRetriedOnceAndTwoFailuresAnswerNothing) {
  const std::string url = web_.baseURL() + "/pics/flaky.png";
  flakyFailures_ = 1;
  std::optional<bool> got;
  loader_->loadImageSource(url, [&](std::optional<ui::Image> image) { got = image.has_value(); }, 100);
  ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
  EXPECT_TRUE(*got);
  EXPECT_EQ(requestsFor("/pics/flaky.png"), 2u);
  EXPECT_EQ(recordedNamed("lumora_load_image_error"), 1u);
  EXPECT_EQ(recordedNamed("lumora_load_image_retry"), 1u);

  // A page that is no picture: two attempts, nothing cached, nothing left.
  const std::string page = web_.baseURL() + "/pics/page.html";
  got.reset();
  loader_->loadImageSource(page, [&](std::optional<ui::Image> image) { got = image.has_value(); }, 100);
  ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
  EXPECT_FALSE(*got);
  EXPECT_EQ(requestsFor("/pics/page.html"), 2u);
  EXPECT_EQ(recordedNamed("lumora_load_image_error"), 3u);
  EXPECT_EQ(recordedNamed("lumora_load_image_retry"), 2u);
  EXPECT_EQ(loader_->ongoingRequestCount(), 0u);
  EXPECT_FALSE(cache_.find(page));
}

// A feed picture URL with gigabytes behind it: one attempt stops at the
// picture cap, and it is not tried again.
TEST_F(LumoraImageLoaderTest, APictureFilePastTheCapFailsOnceWithoutARetry) {
  http::testing::EndlessBodyServer endless({});
  std::optional<bool> got;
  loader_->loadImageSource(endless.url(), [&](std::optional<ui::Image> image) { got = image.has_value(); }, 100);
  ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
  EXPECT_FALSE(*got);
  EXPECT_EQ(endless.connections(), 1u) << "no second attempt";
  auto sent = endless.waitForEnded(1);
  ASSERT_TRUE(sent);
  EXPECT_LT(sent->front(), http::kPictureBodyLimit + (std::uint64_t{64} << 20));
  EXPECT_EQ(recordedNamed("lumora_load_image_retry"), 0u);
  ASSERT_EQ(recordedNamed("lumora_load_image_error"), 1u);
}

TEST_F(LumoraImageLoaderTest, CredentialsGoOnlyToAssetOrigins) {
  const std::string foreign = "http://localhost:" + std::to_string(web_.port()) + "/pics/b.png";
  std::optional<bool> got;
  loader_->loadImageSource(foreign, [&](std::optional<ui::Image> image) { got = image.has_value(); }, 100);
  ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
  EXPECT_TRUE(*got);
  auto requests = web_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].headers.contains("cookie"));
}

TEST_F(LumoraImageLoaderTest, PlaceholdersUnfinishedPicturesAndDataNeverTouchTheNetwork) {
  std::vector<std::string> answers;
  LumoraImage placeholder;
  placeholder.gridIndex = -1;
  placeholder.imageURL = web_.baseURL() + "/pics/c.png";
  loader_->loadImage(placeholder, [&](std::optional<ui::Image> image) { answers.push_back(image ? "img" : "none"); });
  // Unfinished: neither downloaded nor answered.
  loader_->loadImageSource(web_.baseURL() + "/pics/c.png", [&](auto) { answers.push_back("unfinished"); }, 42);
  // Received as data: found under job id and grid index.
  ui::PixelBuffer pixels(3, 3);
  cache_.insert("j1_4", ui::Image::fromPixels(pixels));
  LumoraImage received;
  received.jobId = "j1";
  received.gridIndex = 4;
  loader_->loadImage(received, [&](std::optional<ui::Image> image) { answers.push_back(image ? "img" : "none"); });
  // Base64 text decodes at once; text that is neither answers nothing.
  loader_->loadImageSource(foundation::base64Encode(png(2, 2)),
                           [&](std::optional<ui::Image> image) { answers.push_back(image ? "img" : "none"); }, 0);
  loader_->loadImageSource("not@base64!", [&](std::optional<ui::Image> image) { answers.push_back(image ? "img" : "none"); }, 100);
  loop_.advance(100ms);
  EXPECT_EQ(answers, (std::vector<std::string>{"none", "img", "img", "none"}));
  EXPECT_TRUE(web_.requests().empty());
}

TEST_F(LumoraImageLoaderTest, CancelAllAnswersWaitingCallersWithNothing) {
  std::optional<bool> got;
  loader_->loadImageSource(web_.baseURL() + "/pics/d.png", [&](std::optional<ui::Image> image) { got = image.has_value(); },
                           100);
  loader_->cancelAll();
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(*got);
  EXPECT_EQ(loader_->ongoingRequestCount(), 0u);
}

}  // namespace
}  // namespace zorb::imagegen

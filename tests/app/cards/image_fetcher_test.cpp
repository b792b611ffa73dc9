/*
 * Checks when an image fetcher asks for a picture, when it answers from the cache, and when it
 * leaves its image alone. The tests build fetchers over a recording pipeline and a fixed set of
 * signed-in headers, then call the stored callbacks by hand, so the moment of each answer is under
 * the test's control. Requests and callbacks are paired by index, which means the order of the
 * load and fetch calls decides which callback a test must run.
 */
#include "app/cards/image_fetcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorb::cards {
namespace {

// A pipeline of the project's own that records each request and answers
// when the test says so.
struct RecordingPipeline {
  // Grows in step with pending: requests[i] is answered by calling pending[i].
  std::vector<appui::AuthenticatedRequest> requests;
  std::vector<std::function<void(Result<ui::Image>)>> pending;
  appui::ImagePipeline pipeline() {
    // The lambda holds a pointer to this recorder, so the recorder must stay in place and outlive
    // any fetcher that uses its pipeline.
    return [this](const appui::AuthenticatedRequest& r, std::function<void(Result<ui::Image>)> done) {
      requests.push_back(r);
      pending.push_back(std::move(done));
    };
  }
};

appui::AuthenticatedAssetRequests signedIn() {
  return appui::AuthenticatedAssetRequests({.assetsServer = "https://assets.example"}, [] {
    return std::optional<appui::AuthenticatedAssetRequests::Headers>(
        appui::AuthenticatedAssetRequests::Headers{{"Authorization", "Bearer t"}});
  }, [](std::string_view) {});
}

TEST(ImageFetcherTest, ASecondFetcherOfOneAddressAnswersFromTheCache) {
  RecordingPipeline loader;
  auto requests = signedIn();
  auto cache = std::make_shared<ImageCache>();
  auto first = std::make_shared<ImageFetcher>(cache, loader.pipeline(), requests);
  // A relative address is resolved against the assets server, as the absolute URL checked below
  // shows.
  first->loadImage("logos/AAPL.png");
  ASSERT_EQ(loader.requests.size(), 1u);
  EXPECT_EQ(loader.requests[0].url.absoluteString(), "https://assets.example/logos/AAPL.png");
  EXPECT_EQ(loader.requests[0].headers.at("Authorization"), "Bearer t") << "the asset origin gets the credentials";
  loader.pending[0](ui::Image::systemNamed("circle"));
  EXPECT_TRUE(first->image());

  auto second = std::make_shared<ImageFetcher>(cache, loader.pipeline(), requests);
  second->loadImage("logos/AAPL.png");
  EXPECT_EQ(loader.requests.size(), 1u) << "no second request";
  EXPECT_TRUE(second->image());
  // This is the URL the relative address resolved to, yet it misses the cache, because entries are
  // keyed by the text passed in.
  second->loadImage("https://assets.example/logos/AAPL.png");
  EXPECT_EQ(loader.requests.size(), 2u) << "another text is another cache entry";
}

TEST(ImageFetcherTest, FailuresAndCancelledFetchesLeaveTheImageAsItWas) {
  RecordingPipeline loader;
  auto requests = signedIn();
  std::vector<std::string> logged;
  auto fetcher = std::make_shared<ImageFetcher>(std::make_shared<ImageCache>(), loader.pipeline(), requests,
                                                [&](std::string_view m, foundation::LogLevel) { logged.emplace_back(m); });
  fetcher->loadImage("https://elsewhere.example/a.png");
  ASSERT_EQ(loader.requests.size(), 1u);
  EXPECT_TRUE(loader.requests[0].headers.empty()) << "no credentials off the asset origins";
  loader.pending[0](Error("image", "undecodable"));
  EXPECT_FALSE(fetcher->image());
  ASSERT_EQ(logged.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(logged[0].rfind("Error fetching Zorb Icon image: ", 0), 0u);

  fetcher->fetchImage("b.png");
  fetcher->cancel();
  loader.pending[1](ui::Image::systemNamed("circle"));
  EXPECT_FALSE(fetcher->image()) << "a cancelled answer is dropped";

  fetcher->fetchImage("c.png");
  // Copies the callback out and then drops the test's only reference to the fetcher, so the late
  // answer must cope with its owner being destroyed.
  auto answer = loader.pending[2];
  fetcher.reset();
  answer(ui::Image::systemNamed("circle"));  // the fetcher is gone: nothing happens
}

}  // namespace
}  // namespace zorb::cards

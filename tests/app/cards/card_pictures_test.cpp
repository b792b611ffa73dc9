// Card pictures through the app's image loader, fetched from the
// development web server's card pictures: one download per address, an
// empty image for a failing or undecodable picture, a cancelled fetch that
// stops its download, credentials for the asset origin only, and the
// shipped logo table's paths asked of whichever asset server is set.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/cards/image_fetcher.h"
#include "app/cards/stock_icon_map.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "tools/devbackend/card_pictures.h"

namespace zorb::cards {
namespace {

using devbackend::DevWebServer;
using namespace std::chrono_literals;

class CardPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    devbackend::serveCardPictures(assets_, {.slowDelay = 800ms});
    devbackend::serveCardPictures(elsewhere_);
    ASSERT_TRUE(assets_.start());
    ASSERT_TRUE(elsewhere_.start());
    requests_.emplace(appui::AssetRequestConfiguration{.assetsServer = assets_.baseURL()}, [] {
      return std::optional<appui::AuthenticatedAssetRequests::Headers>(
          appui::AuthenticatedAssetRequests::Headers{{"Authorization", "Bearer t"}});
    }, [](std::string_view) {});
  }

  std::shared_ptr<ImageFetcher> fetcher(std::shared_ptr<ImageCache> cache) {
    return std::make_shared<ImageFetcher>(std::move(cache), makeCancellableImagePipeline(loader_), *requests_,
                                          [this](std::string_view m, foundation::LogLevel) { logged_.emplace_back(m); });
  }

  // Runs the main loop until `done` holds or two seconds pass.
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }

  std::vector<DevWebServer::Request> requestsFor(DevWebServer& web, const std::string& path) {
    std::vector<DevWebServer::Request> out;
    for (auto& r : web.requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  DevWebServer assets_;
  DevWebServer elsewhere_;
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::ThreadPool pool_{2, loop_};
  http::UrlSession session_;
  image::ImageLoader loader_{{}, session_, pool_};
  std::optional<appui::AuthenticatedAssetRequests> requests_;
  std::vector<std::string> logged_;
};

TEST_F(CardPicturesTest, ASecondFetcherOfOneAddressMakesNoRequestAndOnlyTheAssetOriginGetsCredentials) {
  auto cache = std::make_shared<ImageCache>();
  auto first = fetcher(cache);
  first->loadImage("pictures/lighthouse-small.png");
  ASSERT_TRUE(runUntil([&] { return first->image().has_value(); })) << (logged_.empty() ? "" : logged_[0]);
  EXPECT_EQ(first->image()->size().width, 160);
  auto second = fetcher(cache);
  second->loadImage("pictures/lighthouse-small.png");
  EXPECT_TRUE(second->image());
  const auto asked = requestsFor(assets_, "/pictures/lighthouse-small.png");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].headers.count("authorization"), 1u);

  auto foreign = fetcher(cache);
  foreign->loadImage(elsewhere_.baseURL() + "/pictures/logos/btc.png");
  ASSERT_TRUE(runUntil([&] { return foreign->image().has_value(); }));
  const auto there = requestsFor(elsewhere_, "/pictures/logos/btc.png");
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(there[0].headers.count("authorization"), 0u) << "no credentials off the asset origin";
}

TEST_F(CardPicturesTest, FailingAndUndecodablePicturesLeaveTheImageEmptyWithALogLine) {
  for (const char* path : {"pictures/broken.png", "pictures/no-such-picture.png"}) {
    SCOPED_TRACE(path);
    logged_.clear();
    auto f = fetcher(std::make_shared<ImageCache>());
    f->loadImage(path);
    ASSERT_TRUE(runUntil([&] { return !logged_.empty(); }));
    EXPECT_FALSE(f->image());
    EXPECT_TRUE(logged_[0].starts_with("Error fetching Zorb Icon image: ")) << logged_[0];
  }
}

TEST_F(CardPicturesTest, CancellingStopsTheFetchAndNothingArrivesOrIsCached) {
  auto cache = std::make_shared<ImageCache>();
  auto f = fetcher(cache);
  f->loadImage("pictures/slow.png");
  // The server is busy with the picture by now (it records a request once
  // answered, so there is nothing to wait for).
  const auto started = std::chrono::steady_clock::now();
  runUntil([&] { return std::chrono::steady_clock::now() - started > 200ms; });
  f->cancel();
  // Longer than the slow picture takes: an answer would have come by now.
  std::this_thread::sleep_for(1200ms);
  runUntil([] { return false; });
  EXPECT_FALSE(f->image());
  EXPECT_FALSE(cache->image("pictures/slow.png"));
  EXPECT_TRUE(logged_.empty()) << "a cancelled fetch is no failure";
  EXPECT_FALSE(loader_.memoryCache().find(assets_.baseURL() + "/pictures/slow.png"))
      << "the download ended before the picture was stored";
}

TEST_F(CardPicturesTest, TheShippedStockLogosLoadFromTheConfiguredAssetServer) {
  ASSERT_FALSE(stockIconMap().empty());
  for (const auto& [symbol, logo] : stockIconMap()) {
    SCOPED_TRACE(symbol);
    logged_.clear();
    auto f = fetcher(std::make_shared<ImageCache>());
    f->loadImage(logo);
    ASSERT_TRUE(runUntil([&] { return f->image().has_value() || !logged_.empty(); }));
    EXPECT_TRUE(f->image()) << (logged_.empty() ? "" : logged_[0]);
    const auto asked = requestsFor(assets_, logo);
    ASSERT_EQ(asked.size(), 1u) << "the table's path on the asset server";
    EXPECT_EQ(asked[0].headers.count("authorization"), 1u);
  }
}

TEST_F(CardPicturesTest, TheLogoTablesPathsServeLogosAndOtherNamesNothing) {
  // Paths on the asset server, as the tables and the users and posts cards
  // name them there, with the width of what each serves (0: nothing).
  const std::vector<std::pair<const char*, int>> cases = {
      {"logos/stocks/aapl.png", 96},   {"logos/crypto/btc.png", 96},  {"teams/nba/bos.png", 96},
      {"teams/fc/ars.png", 96},        {"logos/stocks/zzzz.png", 0}, {"logos/aapl.png", 0},
      {"teams/nba.png", 0},            {"teams/nba/b-s.png", 0},     {"teams/nba/bos/x.png", 0},
      {"teams/NBA/BOS.png", 0},        {"pictures/people/ada.png", 96}, {"pictures/people/Ada.png", 0},
      {"pictures/banners/harbour.png", 600}, {"pictures/banners/nowhere.png", 0},
  };
  for (const auto& [path, width] : cases) {
    const bool served = width > 0;
    SCOPED_TRACE(path);
    logged_.clear();
    auto f = fetcher(std::make_shared<ImageCache>());
    f->loadImage(path);
    ASSERT_TRUE(runUntil([&] { return f->image().has_value() || !logged_.empty(); }));
    EXPECT_EQ(f->image().has_value(), served) << (logged_.empty() ? "" : logged_[0]);
    if (served && f->image()) {
      EXPECT_EQ(f->image()->size().width, width);
    }
  }
}

}  // namespace
}  // namespace zorb::cards

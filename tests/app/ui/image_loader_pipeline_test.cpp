/*
 * Takes an authenticated image request through the pipeline to what a LazyImage node shows, with a
 * local web server giving the answers. The node starts the pipeline, the loader fetches over HTTP
 * with its thread pool, and the result comes back through the main loop that the test app shares.
 * The server answers in real time while the app moves on a virtual clock, so the tests that load
 * alternate short sleeps with small advances until the expected text appears or a deadline passes.
 */
#include "app/ui/image_loader_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/image/image_load_error.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::appui {
namespace {

using devbackend::DevWebServer;
using namespace ui::nodes;
using namespace std::chrono_literals;

TEST(ImageLoaderPipelineTest, TheRequestKeepsItsUrlHeadersAndTimeOut) {
  AuthenticatedRequest request{*foundation::Url::parse("https://assets.zorb.app/p.png?s=1"),
                               {{"Authorization", "Bearer t"}, {"X-Device", "d"}}, 2.5};
  auto out = makeImageRequest(request);
  EXPECT_EQ(out.url, "https://assets.zorb.app/p.png?s=1");
  EXPECT_EQ(out.headers, (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer t"}, {"X-Device", "d"}}));
  // The app's request gives its time-out in fractional seconds and the loader's request holds a
  // duration, so 2.5 has to arrive as 2500 ms and not be cut to 2 s.
  EXPECT_EQ(out.timeout, 2500ms);
}

TEST(ImageLoaderPipelineTest, ALazyImageShowsWhatTheLoaderFetches) {
  DevWebServer web;
  ASSERT_TRUE(web.start());
  ui::PixelBuffer pixels(6, 3);
  const auto png = ui::encodePng(pixels).value();
  // Header names reach the handler in lower case although the request spells them with capitals;
  // the signed-in case depends on that to get past the 401.
  auto privatePicture = [&](const DevWebServer::Request& r) {
    if (r.headers.count("authorization") == 0) return DevWebServer::Response{401, "text/plain", "who?"};
    return DevWebServer::Response{200, "image/png", std::string(png.begin(), png.end())};
  };
  // The two cases share one loader, so they use different paths: under one address, a picture
  // cached for the signed-in case could answer the case without credentials.
  web.route("/p.png", privatePicture);
  web.route("/q.png", privatePicture);
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  runtime::ThreadPool pool(1, loop);
  http::UrlSession session;
  image::ImageLoader loader({}, session, pool);

  static const struct {
    const char* name;
    const char* path;
    AuthenticatedAssetRequests::Headers headers;
    const char* shown;
  } cases[] = {
      {"signed in", "/p.png", {{"Authorization", "Bearer t"}}, "image 6x3"},
      {"no credentials", "/q.png", {}, "failed: imageload(1): HTTP status 401"},
  };
  for (const auto& c : cases) {
    ui::TestApp app({.loop = &loop});
    AuthenticatedRequest request{*foundation::Url::parse(web.baseURL() + c.path), c.headers, 10};
    // The builder runs for each state of the load: a picture shows its pixel size, an error its
    // description, and neither of them means the load is still under way.
    app.setRoot(LazyImage(request, makeImagePipeline(loader), [](const LazyImageState& s) {
                  if (s.image) {
                    return Text("image " + std::to_string(s.image->pixels()->width) + "x" +
                                std::to_string(s.image->pixels()->height));
                  }
                  return Text(s.error ? "failed: " + s.error->describe() : std::string("loading"));
                }).frame(200, 50));
    app.advance(0.05);
    // A loopback answer can already be in by now; anything else is a fault.
    EXPECT_TRUE(app.find(ui::byText("loading")) != nullptr ||
                app.find(ui::byText(c.shown)) != nullptr)
        << c.name << "\n" << app.dump();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The deadline is read from the real clock because the server's threads don't follow the
    // virtual one. The loop ends as soon as the text is there, so the ten seconds are spent in
    // full just when the load fails to deliver.
    while (!app.find(ui::byText(c.shown)) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
      app.advance(0.01);
    }
    EXPECT_NE(app.find(ui::byText(c.shown)), nullptr) << c.name << "\n" << app.dump();
  }
}

TEST(ImageLoaderPipelineTest, ANodeThatLeavesStopsItsDownloadAndComesBackToLoadAgain) {
  DevWebServer web;
  ASSERT_TRUE(web.start());
  ui::PixelBuffer pixels(4, 4);
  const auto png = ui::encodePng(pixels).value();
  std::atomic<int> served{0};
  // The 300 ms delay keeps the download open long enough for the node to be seen loading and then
  // taken away before the answer is sent.
  web.route("/slow.png", [&](const DevWebServer::Request&) {
    std::this_thread::sleep_for(300ms);
    ++served;
    return DevWebServer::Response{200, "image/png", std::string(png.begin(), png.end())};
  });
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  runtime::ThreadPool pool(1, loop);
  http::UrlSession session;
  image::ImageLoader loader({}, session, pool);
  AuthenticatedRequest request{*foundation::Url::parse(web.baseURL() + "/slow.png"), {}, 10};

  ui::TestApp app({.loop = &loop});
  ui::State<bool>* shown = nullptr;
  ui::State<bool> keep;
  // The component keeps its visibility in state and passes the handle out through shown, so the
  // test can hide and show the image from outside the build. When the state is false the LazyImage
  // is absent from the tree, which is what stops its load.
  app.setRoot(Component([&](ui::BuildContext& ctx) {
                keep = ctx.state<bool>(true);
                shown = &keep;
                if (!keep.get()) return Text("hidden");
                return LazyImage(request, makeImagePipeline(loader), [](const LazyImageState& s) {
                  return Text(s.image ? "image" : s.error ? "failed" : "loading");
                });
              }).frame(200, 50));
  app.advance(0.05);
  ASSERT_NE(app.find(ui::byText("loading")), nullptr);
  shown->set(false);
  app.advance(0.05);
  // Had the download gone on, its picture would be decoded into the cache.
  const auto quiet = std::chrono::steady_clock::now() + 700ms;
  // The 700 ms wait is real time and outlasts the server's 300 ms, so a download still running
  // would have had time to arrive. The advances let the loop deliver whatever came in.
  while (std::chrono::steady_clock::now() < quiet) {
    std::this_thread::sleep_for(5ms);
    app.advance(0.01);
  }
  EXPECT_EQ(loader.memoryCache().totalBytes(), 0u) << "the stopped download filled no cache";

  // Shown again, the node loads again and takes the answer.
  shown->set(true);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!app.find(ui::byText("image")) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    app.advance(0.01);
  }
  EXPECT_NE(app.find(ui::byText("image")), nullptr) << app.dump();
}

TEST(ImageLoaderPipelineTest, APipelineWithoutAHandleStillAnswersAndAnEmptyOneIsFalse) {
  int answered = 0;
  // This callable returns nothing, so the pipeline has no handle from it to pass on. It answers
  // before it returns, which lets the test count answers without running a loop.
  ImagePipeline plain = [&](const AuthenticatedRequest&, ImagePipeline::Done done) {
    done(ui::Image::named("p", {1, 1}));
  };
  AuthenticatedRequest request{*foundation::Url::parse("https://assets.zorb.app/p.png"), {}, 1};
  plain(request, [&](Result<ui::Image> image) { answered += image.ok(); });
  // Calling the pipeline and starting it must both reach the callable, and each good answer adds
  // one, giving 2. The handle from start is inactive because there is nothing to cancel.
  runtime::Cancellable load = plain.start(request, [&](Result<ui::Image> image) { answered += image.ok(); });
  EXPECT_EQ(answered, 2);
  EXPECT_FALSE(load.isActive());
  EXPECT_FALSE(ImagePipeline());
  // Wrapping an empty std::function must still give a false pipeline, so the truth test has to
  // depend on the function held and not on how the pipeline was constructed.
  EXPECT_FALSE(ImagePipeline(std::function<void(const AuthenticatedRequest&, ImagePipeline::Done)>()));
}

}  // namespace
}  // namespace zorb::appui

/*
 * Runs an image loader against a local web server and checks where each picture came from: the
 * network, the disk or memory. The server's request log is the main evidence, since a load that
 * succeeds without raising the count was answered from a cache. Completions arrive on the main
 * loop, which runs only when a test pumps it through waitFor, settle or load. Tests that need a
 * transfer to stay in flight hold the server's handler at a Gate, then open it and settle to catch
 * late or repeated answers.
 */
#include "platform/image/image_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/http/url_error.h"
#include "platform/image/image_load_error.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image_codec.h"
#include "tests/platform/http/endless_body_server.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::image {
namespace {

namespace fs = std::filesystem;
using devbackend::DevWebServer;
using namespace std::chrono_literals;

// Builds a one-colour PNG in memory. PNG is lossless, so tests can compare decoded pixels with px
// exactly.
std::string pngOf(int w, int h, ui::PixelBuffer::Pixel px = {20, 40, 60, 255}) {
  ui::PixelBuffer pixels(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.set(x, y, px);
  auto bytes = ui::encodePng(pixels).value();
  return std::string(bytes.begin(), bytes.end());
}

// Labels any bytes as a PNG with status 200, so a test can also serve a body that only claims to
// be a picture.
DevWebServer::Response encodedPicture(std::string bytes) { return {200, "image/png", std::move(bytes)}; }

// The outcome of one load, filled in on the main loop.
struct Outcome {
  std::optional<Result<ui::Image>> result;
  int calls = 0;
  ImageLoader::Completion completion() {
    // Captures this, so the Outcome must stay at its address until the answer has come. Counting
    // calls apart from the result shows a second completion that would otherwise just overwrite
    // the first.
    return [this](Result<ui::Image> r) {
      ++calls;
      result = std::move(r);
    };
  }
};

// Lets a slow handler answer when the test ends, however it ends.
struct Gate {
  std::promise<void> promise;
  // Shared, so that each copy of a handler can wait on its own copy of the future. It is made from
  // promise and therefore has to be declared after it.
  std::shared_future<void> opened = promise.get_future().share();
  bool isOpen = false;
  void open() {
    // Setting a promise twice throws, and the destructor calls open() again after a test has done
    // so.
    if (!isOpen) promise.set_value();
    isOpen = true;
  }
  // A Gate is local to the test body, so it opens before the fixture's members, the server among
  // them, are destroyed, even when an ASSERT leaves the test early.
  ~Gate() { open(); }
};

class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the test body be skipped, so no test runs without a server.
    ASSERT_TRUE(web_.start());
    folder_ = fs::path(::testing::TempDir()) /
              ("image-loader-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    web_.route("/a.png", [](const DevWebServer::Request&) { return encodedPicture(pngOf(8, 4)); });
    web_.route("/b.png", [](const DevWebServer::Request&) { return encodedPicture(pngOf(8, 4, {1, 2, 3, 255})); });
  }
  void TearDown() override { fs::remove_all(folder_); }

  ImageLoaderConfiguration configuration() { return {.diskFolder = folder_}; }
  std::string url(const std::string& path) { return web_.baseURL() + path; }
  // Counts the requests that reached the server for exactly this path. Unchanged after a load, it
  // means a cache answered.
  std::size_t requestsFor(const std::string& path) {
    std::size_t count = 0;
    for (const auto& r : web_.requests()) count += r.path == path;
    return count;
  }

  // Runs the main loop until every outcome has arrived.
  void waitFor(std::initializer_list<const Outcome*> outcomes) {
    // Real time, because the transfers run against a real server; the bound turns a lost
    // completion into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto done = [&] {
      for (auto* o : outcomes)
        if (!o->result) return false;
      return true;
    };
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // Answers are delivered from this call, on the test's own thread, so sleeping alone would
      // never finish the wait.
      loop_.runUntilIdle();
      std::this_thread::sleep_for(1ms);
    }
    // A failed ASSERT leaves only this helper, not the calling test, which is why load() looks at
    // the result again.
    ASSERT_TRUE(done()) << "no outcome";
  }
  // Lets anything late arrive, so that a second completion would show.
  void settle() {
    // At least 50 ms in all, pumping after each short sleep so that work handed over by other
    // threads gets its turn.
    for (int i = 0; i < 50; ++i) {
      loop_.runUntilIdle();
      std::this_thread::sleep_for(1ms);
    }
  }

  Outcome load(ImageLoader& loader, ImageRequest request) {
    Outcome outcome;
    // The handle has to live until the answer is in, since dropping it cancels the load.
    auto handle = loader.load(std::move(request), outcome.completion());
    waitFor({&outcome});
    if (outcome.result) return outcome;
    // Timed out: the cancelled answer must land here, not in a later test step.
    handle.cancel();
    loop_.runUntilIdle();
    // Callers dereference result without asking, so a load that never answered is given an error
    // to report.
    if (!outcome.result) outcome.result = Error("test", "no outcome");
    return outcome;
  }

  DevWebServer web_;
  fs::path folder_;
  runtime::VirtualClock clock_;
  // The order of these members matters: the loop is built on clock_ and the pool on loop_, and
  // destruction runs the other way round.
  runtime::MainLoop loop_{clock_};
  runtime::ThreadPool pool_{2, loop_};
  http::UrlSession session_;
};

TEST_F(ImageLoaderTest, DownloadsOnceThenServesFromMemoryThenFromDisk) {
  {
    ImageLoader loader(configuration(), session_, pool_);
    auto first = load(loader, {.url = url("/a.png"), .headers = {{"Authorization", "Bearer t"}}});
    ASSERT_TRUE(first.result->ok()) << first.result->error().describe();
    EXPECT_EQ((*first.result)->pixels()->width, 8);
    // The header was sent as "Authorization" and is looked up here in lower case.
    EXPECT_EQ(web_.requests().at(0).headers["authorization"], "Bearer t");

    auto second = load(loader, {.url = url("/a.png")});
    ASSERT_TRUE(second.result->ok());
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(requestsFor("/a.png"), 1u);

    // Another scale is another decode of the same bytes.
    auto sharp = load(loader, {.url = url("/a.png"), .scale = 2});
    ASSERT_TRUE(sharp.result->ok());
    EXPECT_EQ((*sharp.result)->scale(), 2);
    // Size is in points, not pixels: 8 pixels at scale 2 are 4 wide.
    EXPECT_EQ((*sharp.result)->size().width, 4);
  }
  // A new loader starts with empty memory but shares the folder, so a load without a new request
  // must have read the disk.
  ImageLoader restarted(configuration(), session_, pool_);
  auto fromDisk = load(restarted, {.url = url("/a.png")});
  ASSERT_TRUE(fromDisk.result->ok());
  EXPECT_EQ((*fromDisk.result)->pixels()->at(0, 0), (ui::PixelBuffer::Pixel{20, 40, 60, 255}));
  EXPECT_EQ(requestsFor("/a.png"), 1u);
}

TEST_F(ImageLoaderTest, TheMemoryBoundEvictsAndTheDiskServesWhatWasEvicted) {
  auto config = configuration();
  // 8 × 4 pixels at 4 bytes each are 128 bytes, so keeping b.png pushes a.png out.
  config.memoryByteLimit = 8 * 4 * 4;  // one 8×4 picture
  ImageLoader loader(config, session_, pool_);
  ASSERT_TRUE(load(loader, {.url = url("/a.png")}).result->ok());
  ASSERT_TRUE(load(loader, {.url = url("/b.png")}).result->ok());
  EXPECT_FALSE(loader.memoryCache().find(url("/a.png")));
  EXPECT_EQ(loader.memoryCache().totalBytes(), 128u);

  ASSERT_TRUE(load(loader, {.url = url("/a.png")}).result->ok());
  // Memory no longer had a.png, so an unchanged count shows that the disk supplied it.
  EXPECT_EQ(requestsFor("/a.png"), 1u);

  // The disk bound: room for one file only.
  auto tight = configuration();
  tight.diskFolder = folder_ / "tight";
  // The 10 spare bytes allow b.png's file to be slightly larger than a.png's, yet leave no room
  // for both.
  tight.diskByteLimit = fs::file_size(loader.diskCache()->pathFor(url("/a.png"))) + 10;
  ImageLoader small(tight, session_, pool_);
  ASSERT_TRUE(load(small, {.url = url("/a.png")}).result->ok());
  ASSERT_TRUE(load(small, {.url = url("/b.png")}).result->ok());
  EXPECT_FALSE(small.diskCache()->find(url("/a.png")));
  EXPECT_TRUE(small.diskCache()->find(url("/b.png")));
}

TEST_F(ImageLoaderTest, LoadsOfOneUrlInFlightShareOneDownloadAndCountUntilAnswered) {
  Gate gate;
  // The handler copies the future, not the Gate, so it can wait on it from the server's side.
  web_.route("/slow.png", [opened = gate.opened](const DevWebServer::Request&) {
    opened.wait();
    return encodedPicture(pngOf(2, 2));
  });
  ImageLoader loader(configuration(), session_, pool_);
  Outcome a, b, c;
  auto ha = loader.load({.url = url("/slow.png")}, a.completion());
  auto hb = loader.load({.url = url("/slow.png")}, b.completion());
  auto hc = loader.load({.url = url("/slow.png")}, c.completion());
  hc.cancel();  // one leaving does not end the others' download
  // The gate is still shut, so the only answer that can arrive here is the cancelled one; 3 loads
  // less 1 leaves 2 waiting.
  settle();
  EXPECT_EQ(loader.loadsUnanswered(), 2u) << "the cancelled load is answered, the others wait";
  gate.open();
  waitFor({&a, &b, &c});
  EXPECT_TRUE(a.result->ok());
  EXPECT_TRUE(b.result->ok());
  ASSERT_FALSE(c.result->ok());
  EXPECT_TRUE(c.result->error().isCancelled());
  EXPECT_EQ(requestsFor("/slow.png"), 1u);
  ha.release();
  hb.release();
  settle();
  // One completion for each load: releasing the handles after the answers must not produce
  // another.
  EXPECT_EQ(a.calls + b.calls + c.calls, 3);
  EXPECT_EQ(loader.loadsUnanswered(), 0u);
  ASSERT_TRUE(load(loader, {.url = url("/slow.png")}).result->ok());  // a memory hit
  EXPECT_EQ(loader.loadsUnanswered(), 0u);
}

TEST_F(ImageLoaderTest, CancellingTheLastLoadEndsTheDownloadAndStoresNothing) {
  Gate gate;
  web_.route("/slow.png", [opened = gate.opened](const DevWebServer::Request&) {
    opened.wait();
    return encodedPicture(pngOf(2, 2));
  });
  ImageLoader loader(configuration(), session_, pool_);
  Outcome outcome;
  {
    auto handle = loader.load({.url = url("/slow.png")}, outcome.completion());
    // Wait until the request reaches the server, so the transfer is live.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (requestsFor("/slow.png") == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  }  // dropped
  // The gate is still shut, so the cancelled answer must come without waiting for the server's
  // response.
  waitFor({&outcome});
  ASSERT_FALSE(outcome.result->ok());
  EXPECT_TRUE(outcome.result->error().isCancelled());
  // Now the server finishes its late response, which must neither complete the load again nor
  // reach either cache.
  gate.open();
  settle();
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(loader.memoryCache().find(url("/slow.png")));
  EXPECT_FALSE(loader.diskCache()->find(url("/slow.png")));
}

TEST_F(ImageLoaderTest, FailuresAreErrorsAndNothingIsCached) {
  Gate gate;
  web_.route("/missing.png", [](const DevWebServer::Request&) { return DevWebServer::Response{404, "text/plain", "no"}; });
  web_.route("/page.png", [](const DevWebServer::Request&) { return encodedPicture("<html>not a picture</html>"); });
  web_.route("/huge.png", [](const DevWebServer::Request&) { return encodedPicture(pngOf(300, 20)); });
  web_.route("/slow.png", [opened = gate.opened](const DevWebServer::Request&) {
    opened.wait();
    return encodedPicture(pngOf(2, 2));
  });
  auto config = configuration();
  // At 300 pixels wide, huge.png is over the limit of 256, and this policy turns that into an
  // error instead of a smaller picture.
  config.pixelLimits = {.maxDimension = 256, .policy = OversizePolicy::refuse};
  ImageLoader loader(config, session_, pool_);
  static const struct {
    const char* name;
    const char* path;
    std::function<bool(const Error&)> expected;
  } cases[] = {
      {"not found", "/missing.png",
       [](const Error& e) { return isImageLoadError(e, ImageLoadErrorCode::badStatus) && e.message() == "HTTP status 404"; }},
      {"undecodable", "/page.png", [](const Error& e) { return e.domain() == ui::kImageErrorDomain; }},
      {"huge", "/huge.png", [](const Error& e) { return isImageLoadError(e, ImageLoadErrorCode::tooLarge); }},
      {"time-out", "/slow.png", [](const Error& e) { return http::isUrlError(e, http::UrlErrorCode::timedOut); }},
  };
  for (const auto& c : cases) {
    const bool slow = std::string_view(c.path) == "/slow.png";
    // The slow handler is held for the whole table, so only the time-out can end that load. It
    // comes last because a waiting handler would block the cases after it.
    auto outcome = load(loader, {.url = url(c.path), .timeout = slow ? 300ms : 60000ms});
    ASSERT_FALSE(outcome.result->ok()) << c.name;
    EXPECT_TRUE(c.expected(outcome.result->error())) << c.name << ": " << outcome.result->error().describe();
    // Holds for huge.png too, whose download succeeds: a picture that is refused must not be left
    // on disk.
    EXPECT_FALSE(fs::exists(loader.diskCache()->pathFor(url(c.path)))) << c.name;
  }
  gate.open();  // the server answers one request at a time
  // A picture file past the download cap, from a server with gigabytes to send.
  http::testing::EndlessBodyServer endless({});
  auto oversized = load(loader, {.url = endless.url()});
  ASSERT_FALSE(oversized.result->ok());
  EXPECT_TRUE(http::isUrlError(oversized.result->error(), http::UrlErrorCode::dataLengthExceedsMaximum))
      << oversized.result->error().describe();
  EXPECT_EQ(loader.memoryCache().totalBytes(), 0u);
  EXPECT_EQ(loader.diskCache()->totalBytes(), 0u);

  // A failure is not remembered: the next load asks again.
  load(loader, {.url = url("/missing.png")});
  // One request came from the table above and one from the load just made.
  EXPECT_EQ(requestsFor("/missing.png"), 2u);
}

TEST_F(ImageLoaderTest, APictureThatMovedIsFollowed) {
  web_.route("/moved.png", [](const DevWebServer::Request&) {
    // The target is a bare path, to be resolved against the address that was asked for.
    return DevWebServer::Response{301, "text/plain", "", {{"location", "/a.png"}}};
  });
  ImageLoader loader(configuration(), session_, pool_);
  auto outcome = load(loader, {.url = url("/moved.png")});
  ASSERT_TRUE(outcome.result->ok()) << outcome.result->error().describe();
  EXPECT_EQ(requestsFor("/a.png"), 1u);
}

TEST_F(ImageLoaderTest, HugePicturesAreDownscaledByDefault) {
  web_.route("/huge.png", [](const DevWebServer::Request&) { return encodedPicture(pngOf(300, 20)); });
  auto config = configuration();
  // The policy stays at its default here. The width 300 is halved to 150, and the height follows
  // in proportion from 20 to 10.
  config.pixelLimits.maxDimension = 150;
  ImageLoader loader(config, session_, pool_);
  auto outcome = load(loader, {.url = url("/huge.png")});
  ASSERT_TRUE(outcome.result->ok());
  EXPECT_EQ((*outcome.result)->pixels()->width, 150);
  EXPECT_EQ((*outcome.result)->pixels()->height, 10);
}

TEST_F(ImageLoaderTest, ADamagedDiskFileIsDroppedAndFetchedAgain) {
  static const struct {
    const char* name;
    std::function<void(DiskImageCache&, const std::string& url)> damage;
  } cases[] = {
      {"garbled file",
       [](DiskImageCache& disk, const std::string& url) {
         std::ofstream(disk.pathFor(url), std::ios::binary | std::ios::trunc) << "garbage";
       }},
      // Intact as a file, but the bytes in it are no picture.
      {"undecodable bytes",
       [](DiskImageCache& disk, const std::string& url) {
         // Starts with the PNG signature, so a look at the first bytes would accept it and only
         // decoding finds the fault.
         const std::string junk = "\x89PNG\r\n\x1a\n not really";
         // Going through insert gives the junk a valid cache file, so the disk cache hands it out
         // and the loader has to notice and recover.
         disk.insert(url, std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()));
       }},
  };
  std::size_t downloads = 0;
  for (const auto& c : cases) {
    {
      ImageLoader first(configuration(), session_, pool_);
      ASSERT_TRUE(load(first, {.url = url("/a.png")}).result->ok()) << c.name;
      c.damage(*first.diskCache(), url("/a.png"));
    }
    ImageLoader loader(configuration(), session_, pool_);
    auto outcome = load(loader, {.url = url("/a.png")});
    ASSERT_TRUE(outcome.result->ok()) << c.name << ": " << outcome.result->error().describe();
    // Each round downloads twice: once into the empty folder and once to replace the damaged file.
    // The expected counts are 2, then 4.
    downloads += 2;
    EXPECT_EQ(requestsFor("/a.png"), downloads) << c.name;
    // The fresh download replaced the damaged file.
    ASSERT_TRUE(loader.diskCache()->find(url("/a.png"))) << c.name;
    EXPECT_EQ(loader.diskCache()->find(url("/a.png"))->size(), pngOf(8, 4).size()) << c.name;
    // Empties the disk so that the next round's first load has to download again, as the count
    // assumes.
    fs::remove_all(folder_);
  }
}

TEST_F(ImageLoaderTest, DestroyingTheLoaderCancelsWhatIsPending) {
  Gate gate;
  web_.route("/slow.png", [opened = gate.opened](const DevWebServer::Request&) {
    opened.wait();
    return encodedPicture(pngOf(2, 2));
  });
  Outcome outcome;
  // Declared outside the block, like outcome, so that both outlive the loader: the answer still
  // has a place to land and the handle can be used afterwards.
  runtime::Cancellable handle;
  {
    ImageLoader loader(configuration(), session_, pool_);
    handle = loader.load({.url = url("/slow.png")}, outcome.completion());
  }
  // The loader is already gone, so its cancelled answer must be deliverable by the main loop
  // alone.
  waitFor({&outcome});
  ASSERT_FALSE(outcome.result->ok());
  EXPECT_TRUE(outcome.result->error().isCancelled());
  handle.cancel();  // after the loader: does nothing
  gate.open();
  settle();
  EXPECT_EQ(outcome.calls, 1);
}

}  // namespace
}  // namespace zorb::image

// The feed's preview cache on real files in a temporary caches folder.
#include "app/imagegen/feed/lumora_feed_preview_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "app/ui/ui_platform_image.h"
#include "platform/foundation/url.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/image_codec.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::shared_ptr<appui::UIPlatformImage> shadedPicture(std::uint8_t shade, int width = 4, int height = 3) {
  ui::PixelBuffer pixels(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.set(x, y, {shade, static_cast<std::uint8_t>(x * 10), 7, 255});
  return std::make_shared<appui::UIPlatformImage>(ui::Image::fromPixels(std::move(pixels)));
}

FeedPreviewURL imagePreview(std::string id, std::uint8_t shade) {
  return {std::move(id), FeedPreviewURL::Image{shadedPicture(shade)}};
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class LumoraFeedPreviewCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    caches_ = folder_.path();
    cache_ = std::make_unique<LumoraFeedPreviewCache>(
        loop_, pool_, caches_, LumoraFeedPreviewCache::Services{.session = nullptr, .log = [this](std::string_view l) {
          log_.emplace_back(l);
        }});
  }

  template <class T>
  T await(runtime::Task<T> task) {
    std::optional<T> out;
    auto handle = runtime::spawn(loop_, [](runtime::Task<T> inner, std::optional<T>* out) -> runtime::Task<void> {
      out->emplace(co_await std::move(inner));
    }(std::move(task), &out));
    runUntilDone(handle);
    return std::move(*out);
  }
  void await(runtime::Task<void> task) {
    auto handle = runtime::spawn(loop_, std::move(task));
    runUntilDone(handle);
  }
  void runUntilDone(const runtime::TaskHandle<void>& handle) {
    auto timer = loop_.scheduleTimer(1ms, true, [&] {
      if (handle.isDone()) loop_.stop();
    });
    loop_.run();
  }
  std::vector<FeedPreviewURL> load() { return await(cache_->load()); }
  void save(std::vector<FeedPreviewURL> previews) { await(cache_->save(std::move(previews))); }
  void writeManifest(std::string_view json) { writeFile(cache_->manifestFile(), json); }
  void writePicture(const std::string& name, std::uint8_t shade) {
    auto png = ui::encodePng(*shadedPicture(shade)->image().pixels());
    writeFile(cache_->imageDirectory() / name, std::string(png->begin(), png->end()));
  }
  static std::vector<std::string> ids(const std::vector<FeedPreviewURL>& previews) {
    std::vector<std::string> out;
    for (const auto& p : previews) out.push_back(p.id);
    return out;
  }

  // First, so that it is removed last, once the pool's saves have stopped.
  foundation::testing::TempFolder folder_;
  runtime::MainLoop loop_;
  runtime::ThreadPool pool_{2, loop_};
  fs::path caches_;
  std::unique_ptr<LumoraFeedPreviewCache> cache_;
  std::vector<std::string> log_;
};

TEST_F(LumoraFeedPreviewCacheTest, SavedPreviewsLoadBackInOrderWithTheirContent) {
  const fs::path source = caches_ / "clip-source.mp4";
  writeFile(source, "video-bytes");
  const auto first = imagePreview("one", 10);
  const auto dotted = imagePreview("a.b", 20);
  save({first, {"clip", FeedPreviewURL::Video{foundation::Url::fileUrl(source).absoluteString()}}, dotted,
        {"bare", FeedPreviewURL::Video{source.string()}}});

  EXPECT_EQ(readFile(cache_->manifestFile()),
            R"({"files":[{"image":{"_0":"one.png"}},{"video":{"_0":"clip.mp4"}},{"image":{"_0":"a.b.png"}},)"
            R"({"video":{"_0":"bare.mp4"}}]})");
  const auto loaded = load();
  ASSERT_EQ(ids(loaded), (std::vector<std::string>{"one", "clip", "a.b", "bare"}));
  EXPECT_EQ(loaded[0], first);  // same pixels
  EXPECT_EQ(loaded[2], dotted);
  const auto& video = std::get<FeedPreviewURL::Video>(loaded[1].content).url;
  EXPECT_EQ(video, foundation::Url::fileUrl(fs::absolute(cache_->videoDirectory() / "clip.mp4")).absoluteString());
  EXPECT_EQ(readFile(cache_->videoDirectory() / "clip.mp4"), "video-bytes");
}

TEST_F(LumoraFeedPreviewCacheTest, UnwritablePreviewsAreLeftOutAndTheRestKeepTheirOrder) {
  // A picture without pixels has no PNG form; a video whose source is gone
  // and one without extension from a file that exists.
  const fs::path bare = caches_ / "noext";
  writeFile(bare, "v");
  save({imagePreview("first", 1),
        {"named", FeedPreviewURL::Image{std::make_shared<appui::UIPlatformImage>(ui::Image::named("x", {4, 4}))}},
        {"gone", FeedPreviewURL::Video{(caches_ / "missing.mp4").string()}},
        {"bareid", FeedPreviewURL::Video{bare.string()}},
        {"../escape", FeedPreviewURL::Image{shadedPicture(2)}},
        imagePreview("third", 3)});
  EXPECT_EQ(ids(load()), (std::vector<std::string>{"first", "bareid", "third"}));
  EXPECT_TRUE(fs::exists(cache_->videoDirectory() / "bareid"));
  EXPECT_FALSE(fs::exists(caches_ / "escape.png"));
}

TEST_F(LumoraFeedPreviewCacheTest, SavingAnEmptyListLeavesEmptyFoldersAndAnEmptyManifest) {
  save({imagePreview("old", 1)});
  save({});
  EXPECT_TRUE(fs::is_empty(cache_->imageDirectory()));
  EXPECT_TRUE(fs::is_empty(cache_->videoDirectory()));
  EXPECT_EQ(readFile(cache_->manifestFile()), R"({"files":[]})");
  EXPECT_TRUE(load().empty());
}

TEST_F(LumoraFeedPreviewCacheTest, ManifestsAreReadByTheirRules) {
  static const struct {
    const char* name;
    const char* manifest;  // nullptr: no manifest file
    std::vector<std::string> ids;
  } cases[] = {
      {"missing", nullptr, {}},
      {"damaged json", R"({"files":[{"image":{"_0":"a.png"}})", {}},
      {"truncated", R"({"files":[{"ima)", {}},
      {"no files key", R"({"entries":[]})", {}},
      {"both kinds in one entry", R"({"files":[{"image":{"_0":"a.png"},"video":{"_0":"v.mp4"}}]})", {}},
      {"neither kind", R"({"files":[{"other":{"_0":"a.png"}}]})", {}},
      {"name not a string", R"({"files":[{"image":{"_0":7}}]})", {}},
      {"extra keys kept", R"({"version":2,"files":[{"image":{"_0":"a.png"},"note":1}]})", {"a"}},
      {"missing file skipped", R"({"files":[{"image":{"_0":"gone.png"}},{"image":{"_0":"a.png"}}]})", {"a"}},
      {"not a picture skipped", R"({"files":[{"image":{"_0":"junk.png"}},{"image":{"_0":"a.png"}}]})", {"a"}},
      {"video present and absent",
       R"({"files":[{"video":{"_0":"v.mp4"}},{"video":{"_0":"nofile.mp4"}},{"image":{"_0":"a.png"}}]})",
       {"v", "a"}},
      {"hostile names skipped",
       R"({"files":[{"image":{"_0":"../outside.png"}},{"image":{"_0":"sub/a.png"}},{"video":{"_0":".."}},)"
       R"({"image":{"_0":""}},{"image":{"_0":"a.png"}}]})",
       {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(cache_->cacheDirectory(), ec);
    writePicture("a.png", 5);
    writeFile(caches_ / "outside.png", readFile(cache_->imageDirectory() / "a.png"));
    writeFile(cache_->imageDirectory() / "sub" / "a.png", readFile(cache_->imageDirectory() / "a.png"));
    writeFile(cache_->imageDirectory() / "junk.png", "not a picture at all");
    writeFile(cache_->videoDirectory() / "v.mp4", "v");
    if (c.manifest) writeManifest(c.manifest);
    EXPECT_EQ(ids(load()), c.ids);
  }
}

TEST_F(LumoraFeedPreviewCacheTest, SavingTheLoadedListKeepsItsVideos) {
  const fs::path source = caches_ / "first.mov";
  writeFile(source, "moving pictures");
  save({{"v1", FeedPreviewURL::Video{source.string()}}, imagePreview("p1", 9)});
  fs::remove(source);

  // What start-up does: the loaded list goes straight back into save.
  auto loaded = load();
  save(loaded);
  save(load());
  const auto again = load();
  ASSERT_EQ(ids(again), (std::vector<std::string>{"v1", "p1"}));
  EXPECT_EQ(readFile(cache_->videoDirectory() / "v1.mov"), "moving pictures");
  EXPECT_EQ(again[1], loaded[1]);
}

TEST_F(LumoraFeedPreviewCacheTest, OverlappingSavesRunOneAfterTheOther) {
  std::vector<FeedPreviewURL> first, second;
  for (int i = 0; i < 6; ++i) first.push_back(imagePreview("first" + std::to_string(i), 1));
  for (int i = 0; i < 3; ++i) second.push_back(imagePreview("second" + std::to_string(i), 2));
  auto a = runtime::spawn(loop_, cache_->save(first));
  auto b = runtime::spawn(loop_, cache_->save(second));
  auto timer = loop_.scheduleTimer(1ms, true, [&] {
    if (a.isDone() && b.isDone()) loop_.stop();
  });
  loop_.run();
  // Its stop would otherwise end the loads below before they finish.
  timer.cancel();

  EXPECT_EQ(ids(load()), (std::vector<std::string>{"second0", "second1", "second2"}));
  // Nothing of the first save is left beside the second's files.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache_->imageDirectory()), fs::directory_iterator()), 3);
  for (const auto& entry : fs::directory_iterator(caches_)) {
    EXPECT_EQ(entry.path().filename(), LumoraFeedPreviewCache::kFolderName);
  }
}

TEST_F(LumoraFeedPreviewCacheTest, ASaveThatDiedMidwayLeavesTheOldCacheWhole) {
  save({imagePreview("kept", 4)});
  // What a save killed while writing leaves behind: a staging folder with
  // some files and no manifest.
  const fs::path staging = caches_ / "LumoraFeedPreviewCache.staging-dead";
  writeFile(staging / "images" / "half.png", "half written");
  EXPECT_EQ(ids(load()), (std::vector<std::string>{"kept"}));

  save({imagePreview("next", 5)});
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_EQ(ids(load()), (std::vector<std::string>{"next"}));
}

TEST_F(LumoraFeedPreviewCacheTest, StartUpPublishesTheCacheOnlyIntoAnEmptySubjectAndSavesEveryList) {
  save({imagePreview("cached", 3)});
  FeedPreviewSubject empty{std::nullopt};
  auto subscription = await(startPreviewCache(*cache_, empty));
  ASSERT_TRUE(empty.value());
  EXPECT_EQ(ids(*empty.value()), (std::vector<std::string>{"cached"}));

  empty.send(std::vector<FeedPreviewURL>{imagePreview("fresh", 6)});
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (ids(load()) != std::vector<std::string>{"fresh"} && std::chrono::steady_clock::now() < deadline) {
  }
  EXPECT_EQ(ids(load()), (std::vector<std::string>{"fresh"}));

  FeedPreviewSubject held{std::vector<FeedPreviewURL>{imagePreview("network", 8)}};
  auto second = await(startPreviewCache(*cache_, held));
  EXPECT_EQ(ids(*held.value()), (std::vector<std::string>{"network"}));
}

TEST(LumoraFeedPreviewCacheNames, PlainNamesAndIds) {
  static const struct {
    const char* name;
    bool plain;
    const char* id;  // of a plain name
  } cases[] = {
      {"a.png", true, "a"}, {"a.b.png", true, "a.b"}, {"clip", true, "clip"}, {"..", false, nullptr},
      {".", false, nullptr}, {"x/y.png", false, nullptr}, {"x\\y", false, nullptr}, {"", false, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LumoraFeedPreviewCache::isPlainFileName(c.name), c.plain) << c.name;
    if (c.id) {
      EXPECT_EQ(LumoraFeedPreviewCache::idFromFileName(c.name), c.id) << c.name;
    }
  }
}

}  // namespace
}  // namespace zorb::imagegen

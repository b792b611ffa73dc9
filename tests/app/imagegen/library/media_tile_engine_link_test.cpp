// A tile's video download through the photo-library saver: the video lands
// in the library's folder and the engine's cached file stays; a refused
// library gives an error and keeps the file too.
#include "app/imagegen/library/media_tile_engine_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/imagegen/feed/image_saver.h"

namespace zorb::imagegen {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Saves one cached video twice through the saver, first with add-only access denied and then with
// it authorized, on a real main loop and a one-thread pool. After each try the cached file must
// still exist. The library's video folder is read once at the end, so its count covers both tries.
TEST(MediaTileEngineLinkTest, DownloadedVideoLandsInTheLibraryAndTheCachedFileStays) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path folder = fs::temp_directory_path() / ("media_tile_engine_link_test_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path cached = folder / "cache" / "video.mp4";
  fs::create_directories(cached.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // saver runs.
  std::ofstream(cached, std::ios::binary) << "cached video bytes";
  photos::PhotoLibrary library(folder / "PhotoLibrary");
  runtime::MainLoop loop;
  runtime::ThreadPool pool(1, loop);
  std::vector<std::string> logged;
  auto save = photoLibraryVideoSaver(loop, pool, library, [&](std::string_view line) { logged.emplace_back(line); });

  // Starts the save from inside the loop and polls each millisecond until a result arrives. After
  // 10 seconds it stops anyway and returns an empty optional, so a save that never answers fails
  // the ASSERT instead of hanging.
  auto saveOnce = [&] {
    std::optional<Result<void>> outcome;
    loop.async([&] { save(cached.string(), [&](Result<void> r) { outcome = std::move(r); }); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto timer = loop.scheduleTimer(1ms, true, [&] {
      if (outcome || std::chrono::steady_clock::now() > deadline) loop.stop();
    });
    loop.run();
    return outcome;
  };

  library.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::denied);
  auto refused = saveOnce();
  // Two layers: the optional says that an answer came, the Result inside says whether the save
  // worked.
  ASSERT_TRUE(refused);
  EXPECT_FALSE(*refused);
  EXPECT_TRUE(fs::exists(cached));

  library.setAuthorizationStatus(photos::PhotoAccessLevel::addOnly, photos::PhotoAuthorizationStatus::authorized);
  auto saved = saveOnce();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(*saved) << saved->error().message();
  EXPECT_TRUE(fs::exists(cached)) << "the engine's cached file stays";
  std::size_t videos = 0;
  for (const auto& entry : fs::directory_iterator(ImageSaver::videoFolder(library))) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The comparison adds 1 for a file with exactly the cached bytes, so a truncated or changed
    // video would not count.
    videos += bytes == "cached video bytes";
  }
  EXPECT_EQ(videos, 1u);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zorb::imagegen

/*
 * Exercises a file-backed image cache through its public calls and then looks at the folder
 * directly, so that what the cache reports and what lies on disk have to agree. The fixture names
 * a folder after the running test and leaves creating it to the cache. Some tests open another
 * cache on the same folder, as a restart would, or alter a stored file between insert and find.
 * Expected sizes are measured from real files rather than written down.
 */
#include "platform/image/disk_image_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zorb::image {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& data) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // next reader sees the whole data.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

std::vector<std::string> filesIn(const fs::path& folder) {
  // Directory order is unspecified, so callers compare a one-name list or just the count.
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
  return names;
}

class DiskImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("disk-image-cache-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since TearDown would not have run
    // then.
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(DiskImageCacheTest, StoresBytesUnderAHashOfTheUrlNeverItsText) {
  DiskImageCache cache(folder_ / "images", 1 << 20);
  // Used as a file name, this text would climb out of the folder or split into subfolders, through
  // its ".." and slashes.
  const std::string url = "https://assets.zorb.app/cards/../a b.png?sig=x&y=/etc";
  ASSERT_TRUE(cache.insert(url, bytesOf("picture bytes")));
  EXPECT_EQ(cache.find(url), bytesOf("picture bytes"));
  EXPECT_FALSE(cache.find("https://assets.zorb.app/other.png"));

  const auto names = filesIn(folder_ / "images");
  // Comparing the whole listing also proves that no temporary or index file stays behind after an
  // insert.
  ASSERT_EQ(names, std::vector<std::string>{DiskImageCache::sha256Hex(url) + ".img"});
  EXPECT_EQ(DiskImageCache::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  ASSERT_TRUE(cache.insert(url, bytesOf("newer")));  // replaced, not added
  EXPECT_EQ(cache.find(url), bytesOf("newer"));
  EXPECT_EQ(filesIn(folder_ / "images").size(), 1u);
  // The total counts the file on disk, not the picture bytes alone, and a replaced file's size
  // must have left it.
  EXPECT_EQ(cache.totalBytes(), fs::file_size(cache.pathFor(url)));
}

TEST_F(DiskImageCacheTest, EvictsTheLeastRecentlyUsedFilesUntilTheBytesFit) {
  const Bytes body(1000, 7);
  std::size_t fileSize;
  {
    // A stored file need not be as long as its body, so one is measured first. The keys u1 to u4
    // are equally long, which lets one size stand for them all.
    DiskImageCache probe(folder_ / "probe", 1 << 20);
    probe.insert("u1", body);
    fileSize = probe.totalBytes();
  }
  DiskImageCache cache(folder_, fileSize * 3);
  cache.insert("u1", body);
  cache.insert("u2", body);
  cache.insert("u3", body);
  EXPECT_TRUE(cache.find("u1"));  // u2 is now the least recent
  // A fourth file would make four sizes against a bound of three, so a single eviction is enough.
  cache.insert("u4", body);
  EXPECT_FALSE(cache.find("u2"));
  EXPECT_FALSE(fs::exists(cache.pathFor("u2")));
  for (const char* kept : {"u1", "u3", "u4"}) EXPECT_TRUE(cache.find(kept)) << kept;
  EXPECT_EQ(cache.totalBytes(), fileSize * 3);

  // Over the whole bound: not stored, and nothing else goes for it.
  EXPECT_FALSE(cache.insert("big", Bytes(fileSize * 3, 1)));
  EXPECT_FALSE(fs::exists(cache.pathFor("big")));
  EXPECT_TRUE(cache.find("u4"));
}

TEST_F(DiskImageCacheTest, ReopeningKeepsTheFilesAndDropsUnfinishedWrites) {
  {
    DiskImageCache cache(folder_, 1 << 20);
    cache.insert("u1", bytesOf("one"));
    cache.insert("u2", bytesOf("two"));
  }
  writeFile(folder_ / "abc.img.123-0.tmp", "half a file");
  DiskImageCache reopened(folder_, 1 << 20);
  EXPECT_EQ(reopened.find("u1"), bytesOf("one"));
  EXPECT_EQ(reopened.find("u2"), bytesOf("two"));
  EXPECT_EQ(filesIn(folder_).size(), 2u);

  // A smaller bound on reopening evicts at once.
  const auto one = fs::file_size(reopened.pathFor("u1"));
  // Both entries have keys and texts of equal length, so this bound holds exactly one of them,
  // whichever survives.
  DiskImageCache smaller(folder_, one);
  EXPECT_EQ(smaller.totalBytes(), one);
  EXPECT_EQ(filesIn(folder_).size(), 1u);
}

TEST_F(DiskImageCacheTest, ADamagedFileIsDeletedAndReadsAsAMiss) {
  const std::string url = "https://assets.zorb.app/a.png";
  static const struct {
    const char* name;
    // Takes the whole stored file and returns what replaces it. Flipping a bit keeps the length,
    // so a size check alone would miss that case.
    std::function<std::string(std::string)> damage;
  } cases[] = {
      {"cut short", [](std::string f) { return f.substr(0, f.size() - 3); }},
      {"byte flipped", [](std::string f) { f.back() ^= 0x01; return f; }},
      {"longer", [](std::string f) { return f + "x"; }},
      {"empty", [](std::string) { return std::string(); }},
      {"not ours", [](std::string) { return std::string("GIF89a......"); }},
  };
  for (const auto& c : cases) {
    DiskImageCache cache(folder_, 1 << 20);
    ASSERT_TRUE(cache.insert(url, bytesOf("the picture")));
    writeFile(cache.pathFor(url), c.damage(readFile(cache.pathFor(url))));
    EXPECT_FALSE(cache.find(url)) << c.name;
    EXPECT_FALSE(fs::exists(cache.pathFor(url))) << c.name;
    // Deleting the file must also take its size out of the total, or the lost bytes would go on
    // using up the bound.
    EXPECT_EQ(cache.totalBytes(), 0u) << c.name;
  }

  // Another key's file under this key's name (a hash collision, a copied
  // file) is not handed out as this key's bytes.
  DiskImageCache cache(folder_, 1 << 20);
  cache.insert("https://elsewhere/b.png", bytesOf("other picture"));
  cache.insert(url, bytesOf("the picture"));
  // The copied file is intact in itself; only its belonging to another key can give it away.
  fs::copy_file(cache.pathFor("https://elsewhere/b.png"), cache.pathFor(url), fs::copy_options::overwrite_existing);
  EXPECT_FALSE(cache.find(url));
}

TEST_F(DiskImageCacheTest, AFolderThatCannotBeMadeStoresNothing) {
  // A plain file at the path keeps a directory from being made there.
  writeFile(folder_.string() + "-file", "in the way");
  DiskImageCache cache(folder_.string() + "-file", 1 << 20);
  EXPECT_FALSE(cache.insert("u", bytesOf("x")));
  EXPECT_FALSE(cache.find("u"));
  // This file lies beside folder_, not in it, so TearDown would leave it.
  fs::remove(folder_.string() + "-file");
}

}  // namespace
}  // namespace zorb::image

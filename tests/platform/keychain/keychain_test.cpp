#include "platform/keychain/keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace zorb::keychain {
namespace {

class KeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("keychain-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::shared_ptr<Keychain> open() {
    auto keychain = Keychain::open(root_ / "service");
    EXPECT_TRUE(keychain) << keychain.error().describe();
    return *keychain;
  }

  std::filesystem::path root_;
};

mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST_F(KeychainTest, ItemsSurviveReopeningAndAreOwnerOnly) {
  auto keychain = open();
  ASSERT_TRUE(keychain->setString("authlessAccount", "{\"secret\":1}"));
  ASSERT_TRUE(keychain->setData("blob", std::string("\0\x01\xff", 3)));
  ASSERT_TRUE(keychain->setString("authlessAccount", "{\"secret\":2}"));

  auto reopened = open();
  EXPECT_EQ(*reopened->getString("authlessAccount"), "{\"secret\":2}");
  EXPECT_EQ(*reopened->getData("blob"), std::string("\0\x01\xff", 3));
  EXPECT_EQ(modeOf(reopened->folder()), 0700u);
  EXPECT_EQ(modeOf(reopened->folder() / Keychain::fileNameForKey("blob")), 0600u);
  // No temporary files are left behind.
  for (const auto& entry : std::filesystem::directory_iterator(reopened->folder())) {
    EXPECT_EQ(entry.path().filename().string().rfind("item-", 0), 0u) << entry.path();
  }
}

TEST_F(KeychainTest, MissingItemsAreDistinctFromFailures) {
  auto keychain = open();
  auto missing = keychain->getData("nothing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code(), kItemNotFound);
  EXPECT_EQ(keychain->remove("nothing").error().code(), kItemNotFound);

  ASSERT_TRUE(keychain->setString("k", "v"));
  ASSERT_TRUE(keychain->remove("k"));
  EXPECT_EQ(keychain->getData("k").error().code(), kItemNotFound);

  std::filesystem::create_directory(keychain->folder() / Keychain::fileNameForKey("dir"));
  auto unreadable = keychain->getData("dir");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().code(), kIoFailure);
}

TEST_F(KeychainTest, KeysCannotEscapeTheFolder) {
  auto keychain = open();
  for (const char* key : {"../escape", "/etc/passwd", "a/b", ".", "..", "", "caf\xc3\xa9 key"}) {
    ASSERT_TRUE(keychain->setString(key, key)) << key;
    EXPECT_EQ(*keychain->getString(key), key);
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "escape"));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(keychain->folder())) {
    EXPECT_TRUE(entry.is_regular_file());
    ++files;
  }
  EXPECT_EQ(files, 7u);
}

TEST_F(KeychainTest, InjectedFailuresChangeNothing) {
  auto keychain = open();
  ASSERT_TRUE(keychain->setString("k", "old"));
  keychain->setFailureHook([](Operation operation, std::string_view key) -> std::optional<Error> {
    if (key == "k" && operation != Operation::Read) return Error("keychain", "refused", kIoFailure);
    return std::nullopt;
  });
  EXPECT_EQ(keychain->setString("k", "new").error().message(), "refused");
  EXPECT_FALSE(keychain->remove("k"));
  EXPECT_EQ(*keychain->getString("k"), "old");
  keychain->setFailureHook(nullptr);
  EXPECT_TRUE(keychain->setString("k", "new"));
  EXPECT_EQ(*keychain->getString("k"), "new");
}

TEST_F(KeychainTest, OpeningAnUnusableFolderFails) {
  std::filesystem::create_directories(root_);
  std::ofstream(root_ / "file") << "x";
  auto keychain = Keychain::open(root_ / "file" / "service");
  ASSERT_FALSE(keychain);
  EXPECT_EQ(keychain.error().code(), kIoFailure);
}

}  // namespace
}  // namespace zorb::keychain

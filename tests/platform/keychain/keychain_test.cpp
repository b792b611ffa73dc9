/*
 * Exercises a key/value store kept in a folder: what it writes, the file modes it sets, the error
 * codes it gives, the file types it refuses and its per-key locks. Each test works below a
 * temporary root of its own, which the fixture clears before and after. A second open of the same
 * folder lets a test check what was left on disk. States the store would not make itself, such as
 * links, FIFOs or loose modes, are planted directly at the path `fileNameForKey` gives.
 */
#include "platform/keychain/keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zorb::keychain {
namespace {

class KeychainTest : public ::testing::Test {
 protected:
  // The root is only cleared here, not created, so a test that plants files before opening the
  // store has to make the directories first.
  void SetUp() override {
    // Process id and test name together keep test processes running at the same time out of each
    // other's folders.
    root_ = std::filesystem::temp_directory_path() /
            ("keychain-test-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Uses the same folder on each call, so a second call within a test reopens the items left by
  // the first.
  std::shared_ptr<Keychain> open() {
    auto keychain = Keychain::open(root_ / "service");
    EXPECT_TRUE(keychain) << keychain.error().describe();
    return *keychain;
  }

  std::filesystem::path root_;
};

// Masks off the file type bits. `info` starts zeroed, so a failed stat gives 0, which matches none
// of the modes expected below.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST_F(KeychainTest, ItemsSurviveReopeningAndAreOwnerOnly) {
  auto keychain = open();
  ASSERT_TRUE(keychain->setString("authlessAccount", "{\"secret\":1}"));
  // The explicit length 3 keeps the leading zero byte; built from the pointer alone, the string
  // would end there and be empty.
  ASSERT_TRUE(keychain->setData("blob", std::string("\0\x01\xff", 3)));
  ASSERT_TRUE(keychain->setString("authlessAccount", "{\"secret\":2}"));

  auto reopened = open();
  EXPECT_EQ(*reopened->getString("authlessAccount"), "{\"secret\":2}");
  EXPECT_EQ(*reopened->getData("blob"), std::string("\0\x01\xff", 3));
  EXPECT_EQ(modeOf(reopened->folder()), 0700u);
  EXPECT_EQ(modeOf(reopened->folder() / Keychain::fileNameForKey("blob")), 0600u);
  // No temporary files are left behind.
  for (const auto& entry : std::filesystem::directory_iterator(reopened->folder())) {
    // `rfind` with position 0 is a prefix test: it gives 0 only when the name starts with "item-".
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

  // A directory in the item's place exists but cannot be read as an item, so the error has to be
  // an I/O failure; reported as missing, it would look like a key that was never set.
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
  // Seven keys must give seven files. The loop reads each key straight after writing it, so two
  // keys sharing a file would go unnoticed there; only this count shows it.
  EXPECT_EQ(files, 7u);
}

TEST_F(KeychainTest, InjectedFailuresChangeNothing) {
  auto keychain = open();
  ASSERT_TRUE(keychain->setString("k", "old"));
  // An error from the hook refuses the operation, `nullopt` lets it go on. Reads are let through
  // so the old value can be checked while the hook is still set.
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
  // A regular file as the parent makes creating the folder impossible for any user, which a
  // permission bit would not do for root.
  std::ofstream(root_ / "file") << "x";
  auto keychain = Keychain::open(root_ / "file" / "service");
  ASSERT_FALSE(keychain);
  EXPECT_EQ(keychain.error().code(), kIoFailure);
}

TEST_F(KeychainTest, ItemsThatAreNotPlainFilesOfTheUserAreRefusedWithoutBeingFollowedOrRead) {
  auto keychain = open();
  const auto outside = root_ / "outside";
  std::ofstream(outside) << "secret of another file";
  const auto item = keychain->folder() / Keychain::fileNameForKey("k");
  // The lambdas capture nothing, so they convert to plain function pointers; each one plants a
  // different kind of bad item at the key's path.
  static const struct {
    const char* name;
    void (*spoil)(const std::filesystem::path& item, const std::filesystem::path& outside);
  } cases[] = {
      {"link to a file", [](const auto& i, const auto& o) { std::filesystem::create_symlink(o, i); }},
      {"link to a device", [](const auto& i, const auto&) { std::filesystem::create_symlink("/dev/zero", i); }},
      {"FIFO", [](const auto& i, const auto&) { ::mkfifo(i.c_str(), 0600); }},
      {"too large", [](const auto& i, const auto&) { std::ofstream(i) << std::string(kMaxItemSize + 1, 'x'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the link itself, not its target, and is no error in the first round, when nothing is
    // there yet.
    std::filesystem::remove(item);
    c.spoil(item, outside);
    auto read = keychain->getData("k");  // a FIFO must not block, a device must not be read
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code(), kIoFailure);
    EXPECT_NE(read.error().message().find("\"k\""), std::string::npos) << read.error().message();
  }
  // Writing replaces whatever is there with a plain item, never writing
  // through a link.
  std::filesystem::remove(item);
  // The target's text is known, so a write that went through the link would show in the comparison
  // below.
  std::filesystem::create_symlink(outside, item);
  ASSERT_TRUE(keychain->setString("k", "mine"));
  EXPECT_EQ(*keychain->getString("k"), "mine");
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret of another file");
  // The size limit holds for writing as for reading: one byte over it is refused.
  EXPECT_FALSE(keychain->setData("k", std::string(kMaxItemSize + 1, 'x')));
}

TEST_F(KeychainTest, ALinkedFolderIsRefusedAndItsTargetLeftAlone) {
  const auto elsewhere = root_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  ::chmod(elsewhere.c_str(), 0755);
  std::filesystem::create_directories(root_ / "home");
  std::filesystem::create_symlink(elsewhere, root_ / "home" / "service");
  // The link sits below the base folder given as the first argument. Following it would show in
  // the checks at the end: a mode tightened from 0755, or a new entry in the empty folder.
  EXPECT_FALSE(Keychain::open(root_ / "home", "service"));
  // A link between the root and the service folder counts the same.
  std::filesystem::create_symlink(elsewhere, root_ / "home" / "Keychain");
  EXPECT_FALSE(Keychain::open(root_ / "home", std::filesystem::path("Keychain") / "service"));
  EXPECT_EQ(modeOf(elsewhere), 0755u);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(KeychainTest, LoosePermissionsAreTightened) {
  auto keychain = open();
  ASSERT_TRUE(keychain->setString("k", "v"));
  const auto item = keychain->folder() / Keychain::fileNameForKey("k");
  ::chmod(item.c_str(), 0644);
  ::chmod(keychain->folder().c_str(), 0755);
  auto reopened = open();
  EXPECT_EQ(modeOf(reopened->folder()), 0700u);
  EXPECT_EQ(*reopened->getString("k"), "v");
  // Checked after both the reopening and the read, so the test does not settle which of the two
  // tightens the item.
  EXPECT_EQ(modeOf(item), 0600u);
}

TEST_F(KeychainTest, AnItemSetAsideIsKeptAndReadsAsMissing) {
  auto keychain = open();
  // Stored like any other value: the store does not check that the text is well formed.
  ASSERT_TRUE(keychain->setString("k", "{broken"));
  auto aside = keychain->setAside("k");
  ASSERT_TRUE(aside);
  EXPECT_EQ(aside->parent_path(), keychain->folder());
  std::ifstream in(*aside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{broken");
  EXPECT_EQ(keychain->getData("k").error().code(), kItemNotFound);
  // A second bad item of the same key in the same second keeps the first.
  ASSERT_TRUE(keychain->setString("k", "{also broken"));
  auto again = keychain->setAside("k");
  ASSERT_TRUE(again);
  // The first file must keep its name and content, so the second needs a different name.
  EXPECT_NE(*again, *aside);
  EXPECT_TRUE(std::filesystem::exists(*aside));
  EXPECT_EQ(keychain->setAside("k").error().code(), kItemNotFound);
}

TEST_F(KeychainTest, AKeysLockExcludesOtherProcessesUntilReleased) {
  auto keychain = open();
  // Two pipes order the processes without sleeping: `held` tells the parent that the child has the
  // lock, `release` tells the child that it may exit.
  int held[2], release[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through `_exit`, so it never reaches TearDown, which would delete the folder
  // under the parent.
  if (child == 0) {
    auto lock = keychain->tryLock("authlessAccount");
    if (!lock || !*lock) ::_exit(2);
    (void)!::write(held[1], "x", 1);
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);
  // A lock held elsewhere is not an error: the call succeeds and gives an empty optional.
  auto busy = keychain->tryLock("authlessAccount");
  ASSERT_TRUE(busy);
  EXPECT_FALSE(busy->has_value());
  auto other = keychain->tryLock("otherKey");
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->has_value());
  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child never destroyed its lock object, so this also shows that a lock ends with its
  // process.
  auto free = keychain->tryLock("authlessAccount");
  ASSERT_TRUE(free);
  EXPECT_TRUE(free->has_value());
}

}  // namespace
}  // namespace zorb::keychain

#include "platform/foundation/file_utils.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/app_home.h"
#include "tests/platform/foundation/small_filesystem.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::foundation {
namespace {

TEST(FileUtilsTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFiles) {
  testing::TempFolder dir;
  const auto file = dir / "state.json";
  ASSERT_TRUE(writeFileAtomically(file, "first").ok());
  ASSERT_TRUE(writeFileAtomically(file, std::string("sec\0ond", 7)).ok());
  EXPECT_EQ(*readFile(file), std::string("sec\0ond", 7));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The temporary files are dot-files beside the target; none is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileUtilsTest, FailuresAreErrorsNamingThePath) {
  testing::TempFolder dir;
  const auto missing = readFile(dir / "nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code(), ENOENT);
  EXPECT_NE(missing.error().message().find("nope"), std::string::npos);

  ASSERT_TRUE(writeFileAtomically(dir / "plain", "x").ok());
  EXPECT_FALSE(writeFileAtomically(dir / "plain" / "child", "x").ok());
  EXPECT_FALSE(createFolder(dir / "plain" / "sub").ok());
  EXPECT_EQ(removeItem(dir / "nope").error().code(), ENOENT);
  EXPECT_FALSE(listFolder(dir / "nope").ok());
}

TEST(FileUtilsTest, ListsWithoutDotFilesAndRemovesTrees) {
  testing::TempFolder dir;
  ASSERT_TRUE(createFolder(dir / "a" / "b" / "c").ok());
  ASSERT_TRUE(createFolder(dir / "a" / "b" / "c").ok());  // existing is fine
  ASSERT_TRUE(writeFileAtomically(dir / "a" / "b" / "c" / "f", "x").ok());
  ASSERT_TRUE(writeFileAtomically(dir / "z.txt", "x").ok());
  ASSERT_TRUE(writeFileAtomically(dir / ".hidden", "x").ok());
  EXPECT_EQ(*listFolder(dir.path()), (std::vector<std::string>{"a", "z.txt"}));
  ASSERT_TRUE(removeItem(dir / "a").ok());
  EXPECT_FALSE(fileExists(dir / "a"));
  const auto t1 = temporaryFileName(dir.path(), "up-", ".jpg");
  EXPECT_EQ(t1.parent_path(), dir.path());
  EXPECT_EQ(t1.extension(), ".jpg");
  EXPECT_NE(t1, temporaryFileName(dir.path(), "up-", ".jpg"));
}

TEST(FileUtilsTest, ACopyIsWholeOrAbsent) {
  testing::TempFolder dir;
  const std::string bytes(200 * 1024, 'c');
  ASSERT_TRUE(writeFileAtomically(dir / "source", bytes).ok());
  ASSERT_TRUE(copyFile(dir / "source", dir / "copy").ok());
  EXPECT_EQ(*readFile(dir / "copy"), bytes);
  EXPECT_EQ(copyFile(dir / "source", dir / "copy").error().code(), EEXIST);
  EXPECT_EQ(*readFile(dir / "copy"), bytes) << "an existing file is kept";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(copyFile(dir / "fifo", dir / "from-fifo").error().code(), EINVAL) << "a FIFO is never waited on";
  EXPECT_FALSE(fileExists(dir / "from-fifo"));

  testing::SmallFilesystem disk(64 * 1024);
  if (disk.path().empty()) GTEST_SKIP() << "no user namespace for a small file system here";
  const auto full = copyFile(dir / "source", disk.path() / "copy");
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().code(), ENOSPC) << full.error().message();
  EXPECT_FALSE(fileExists(disk.path() / "copy")) << "the part that fitted is removed";
}

TEST(FileUtilsTest, ANewFileNeverFollowsOrReplacesWhatIsThere) {
  testing::TempFolder dir, elsewhere;
  ASSERT_TRUE(writeFileAtomically(elsewhere / "target", "theirs").ok());
  // A link to someone's file, a dangling link and a folder hold three names.
  std::filesystem::create_symlink(elsewhere / "target", dir / "picture.png");
  std::filesystem::create_symlink(elsewhere / "missing", dir / "picture-2.png");
  std::filesystem::create_directory(dir / "picture-3.png");
  auto written = writeNewFile(dir.path(), "picture.png", "ours");
  ASSERT_TRUE(written.ok()) << written.error().message();
  EXPECT_EQ(*written, dir / "picture-4.png");
  EXPECT_EQ(*readFile(*written), "ours");
  EXPECT_EQ(*readFile(elsewhere / "target"), "theirs");
  EXPECT_FALSE(fileExists(elsewhere / "missing"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "picture.png"));
  struct stat st {};
  ASSERT_EQ(::stat(written->c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0600, 0600u);

  const auto refused = writeNewFile(dir / "no-such-folder", "picture.png", "x");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code(), ENOENT);
}

TEST(FileUtilsTest, ProcessesWritingOneNameAtOnceEachGetAFileOfTheirOwn) {
  testing::TempFolder dir;
  constexpr int kWriters = 6;
  // The children wait on a pipe, then all write "shot.png" at once.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      char byte;
      if (::read(go[0], &byte, 1) != 0) ::_exit(3);
      const auto written = writeNewFile(dir.path(), "shot.png", std::string(100000, static_cast<char>('a' + i)));
      ::_exit(written.ok() ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);  // end of file: every child starts
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto names = listFolder(dir.path());
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(names->size(), static_cast<std::size_t>(kWriters));
  std::set<char> contents;
  for (const auto& name : *names) {
    const auto bytes = readFile(dir / name);
    ASSERT_TRUE(bytes.ok());
    ASSERT_EQ(bytes->size(), 100000u) << name;
    EXPECT_EQ(bytes->find_first_not_of(bytes->front()), std::string::npos) << name << " mixes two writers";
    contents.insert(bytes->front());
  }
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kWriters)) << "no writer's file was overwritten";
}

TEST(AppHomeTest, CreatesItsFoldersUnderTheRoot) {
  testing::TempFolder dir;
  const auto home = AppHome::open(dir / "home");
  ASSERT_TRUE(home.ok()) << home.error().message();
  for (const auto& folder : {home->documents(), home->caches(), home->temporary()}) {
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(folder.parent_path(), dir / "home");
  }
}

TEST(AppHomeTest, AnUnusableHomeIsAClearError) {
  testing::TempFolder dir;
  ASSERT_TRUE(writeFileAtomically(dir / "file", "x").ok());
  const auto underFile = AppHome::open(dir / "file" / "home");
  ASSERT_FALSE(underFile.ok());
  EXPECT_NE(underFile.error().message().find("is not usable"), std::string::npos) << underFile.error().message();

  // A read-only folder (only meaningful when not running as root).
  if (::geteuid() != 0) {
    ASSERT_TRUE(createFolder(dir / "ro").ok());
    ::chmod((dir / "ro").c_str(), 0500);
    const auto readOnly = AppHome::open(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0700);
    ASSERT_FALSE(readOnly.ok());
  }
}

TEST(AppHomeTest, RootComesFromTheEnvironmentInOrder) {
  const char* saved[] = {std::getenv("ZORB_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME")};
  const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  ::setenv("HOME", "/h", 1);
  ::unsetenv("ZORB_HOME");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(*AppHome::rootFromEnvironment(), "/h/.local/share/zorb");
  ::setenv("XDG_DATA_HOME", "/x", 1);
  EXPECT_EQ(*AppHome::rootFromEnvironment(), "/x/zorb");
  ::setenv("ZORB_HOME", "/z", 1);
  EXPECT_EQ(*AppHome::rootFromEnvironment(), "/z");
  const char* names[] = {"ZORB_HOME", "XDG_DATA_HOME", "HOME"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      ::setenv(names[i], keep[i].c_str(), 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
}

}  // namespace
}  // namespace zorb::foundation

// A real file system of a few kilobytes, for tests of a full disk: a tmpfs
// mounted in a mount namespace of a child process (inside a user namespace
// of its own, so no privilege is needed), which the test reaches through
// the child's /proc/<pid>/root. The mount lives as long as the object; no
// other process sees it.
//
// `path()` is empty where the machine allows no user namespaces; a test
// skips then.
//
//   SmallFilesystem disk(64 * 1024);
//   if (disk.path().empty()) GTEST_SKIP() << "no user namespaces here";
//   write(disk.path() / "big", bytes);  // fails with ENOSPC
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform/foundation/temp_folder.h"

namespace zorb::foundation::testing {

class SmallFilesystem {
 public:
  explicit SmallFilesystem(std::size_t bytes) {
    std::filesystem::create_directories(mountPoint_.path() / "disk");
    const std::string target = (mountPoint_.path() / "disk").string();
    const std::string options = "size=" + std::to_string(bytes);
    const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1";
    int ready[2], hold[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(hold, O_CLOEXEC) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      // Only system calls from here on: the parent may have other threads.
      ::close(ready[0]);
      ::close(hold[1]);
      const auto put = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return ok;
      };
      const bool mounted = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny") &&
                           put("/proc/self/uid_map", uidMap) && put("/proc/self/gid_map", gidMap) &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                           ::mount("tmpfs", target.c_str(), "tmpfs", 0, options.c_str()) == 0;
      const char answer = mounted ? '1' : '0';
      (void)::write(ready[1], &answer, 1);
      char ignored;
      if (mounted) (void)::read(hold[0], &ignored, 1);  // until the parent lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char answer = '0';
    if (child_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1') {
      path_ = std::filesystem::path("/proc/" + std::to_string(child_) + "/root") / target.substr(1);
    }
    ::close(ready[0]);
  }

  ~SmallFilesystem() {
    if (hold_ >= 0) ::close(hold_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }

  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  // The mounted file system's root as the test sees it; empty when none.
  const std::filesystem::path& path() const { return path_; }

 private:
  TempFolder mountPoint_;
  pid_t child_ = -1;
  int hold_ = -1;
  std::filesystem::path path_;
};

}  // namespace zorb::foundation::testing

// FileLock: an advisory lock on a lock file, exclusive across processes (and
// across FileLocks of one process), held until the FileLock goes.
//
// The lock is the kernel's flock on an open file: a holder that dies, even
// by SIGKILL, releases it at once, so a lock found held always has a live
// holder. The lock file is created (mode 0600) when missing, never removed,
// and must be a regular file: a symbolic link or any other kind of file is
// refused, so the lock cannot be pointed elsewhere.
//
// Threading: a FileLock is a move-only value; acquire from any thread.
//
//   Result<FileLock> held = FileLock::acquire(folder / ".settings.json.lock");
//   if (!held) return held.error();
//   ... read, change and write the file; other processes wait ...
#pragma once

#include <filesystem>
#include <optional>

#include "platform/runtime/result.h"

namespace zorb::foundation {

class FileLock {
 public:
  // Waits until the lock is held.
  static Result<FileLock> acquire(const std::filesystem::path& file);
  // The lock when it is free now; none while another holder has it.
  static Result<std::optional<FileLock>> tryAcquire(const std::filesystem::path& file);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Releases the lock early; a second call does nothing.
  void release();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  static Result<std::optional<FileLock>> lock(const std::filesystem::path& file, bool wait);
  int fd_ = -1;
};

}  // namespace zorb::foundation

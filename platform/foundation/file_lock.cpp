#include "platform/foundation/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/foundation/file_utils.h"

namespace zorb::foundation {

Result<std::optional<FileLock>> FileLock::lock(const std::filesystem::path& file, bool wait) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return Error(std::string(kIoErrorDomain), "lock " + file.string() + " is a symbolic link", ELOOP);
    return ioError(errno, "open lock", file);
  }
  FileLock held(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ioError(errno, "inspect lock", file);
  if (!S_ISREG(info.st_mode)) {
    return Error(std::string(kIoErrorDomain), "lock " + file.string() + " is not a regular file", EINVAL);
  }
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return std::optional<FileLock>(std::move(held));
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && !wait) return std::optional<FileLock>();
    return ioError(errno, "lock", file);
  }
}

Result<FileLock> FileLock::acquire(const std::filesystem::path& file) {
  Result<std::optional<FileLock>> held = lock(file, true);
  if (!held) return held.error();
  return std::move(**held);
}

Result<std::optional<FileLock>> FileLock::tryAcquire(const std::filesystem::path& file) { return lock(file, false); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  // Closing the only descriptor of the open file releases its flock.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace zorb::foundation

#include "platform/foundation/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <system_error>

namespace zorb::foundation {
namespace fs = std::filesystem;

namespace {

std::string randomHex(std::size_t digits) {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < digits; ++i) out += kHex[engine() & 15];
  return out;
}

Result<void> writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error(std::string(kIoErrorDomain), std::strerror(errno), errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Error ioError(int code, std::string_view operation, const fs::path& path) {
  std::string message(operation);
  message += " ";
  message += path.string();
  message += ": ";
  message += std::strerror(code);
  return Error(std::string(kIoErrorDomain), std::move(message), code);
}

Result<void> writeFileAtomically(const fs::path& path, std::string_view bytes) {
  const fs::path folder = path.parent_path();
  const fs::path temp = temporaryFileName(folder.empty() ? fs::path(".") : folder,
                                          "." + path.filename().string() + ".", ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return ioError(errno, "create", temp);
  Result<void> written = writeAll(fd, bytes);
  if (written.ok() && ::fsync(fd) != 0) written = ioError(errno, "sync", temp);
  if (::close(fd) != 0 && written.ok()) written = ioError(errno, "close", temp);
  if (!written.ok()) {
    ::unlink(temp.c_str());
    const int code = written.error().code();
    return ioError(code, "write", path);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temp.c_str());
    return ioError(code, "rename onto", path);
  }
  syncFolder(folder);
  return {};
}

namespace {

Error tooLargeError(const fs::path& path, std::size_t maxBytes) {
  return Error(std::string(kIoErrorDomain), path.string() + " is larger than " + std::to_string(maxBytes) + " bytes",
               EFBIG);
}

// Reads `fd` to its end and closes it; fails once more than `maxBytes` have
// come (a file may grow while it is read).
Result<std::string> readToEnd(int fd, const fs::path& path, std::size_t maxBytes, std::size_t expected) {
  std::string out;
  out.reserve(expected);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return ioError(code, "read", path);
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      return tooLargeError(path, maxBytes);
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace

Result<std::string> readFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ioError(errno, "open", path);
  return readToEnd(fd, path, std::numeric_limits<std::size_t>::max(), 0);
}

Result<std::string> readRegularFile(const fs::path& path, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return Error(std::string(kIoErrorDomain), path.string() + " is a symbolic link", ELOOP);
    return ioError(errno, "open", path);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return ioError(code, "inspect", path);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Error(std::string(kIoErrorDomain), path.string() + " is not a regular file", EINVAL);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return tooLargeError(path, maxBytes);
  }
  return readToEnd(fd, path, maxBytes, static_cast<std::size_t>(info.st_size));
}

Result<void> copyFile(const fs::path& from, const fs::path& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) {
    if (errno == ELOOP) return Error(std::string(kIoErrorDomain), from.string() + " is a symbolic link", ELOOP);
    return ioError(errno, "open", from);
  }
  struct stat info {};
  if (::fstat(source, &info) != 0) {
    const int code = errno;
    ::close(source);
    return ioError(code, "inspect", from);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(source);
    return Error(std::string(kIoErrorDomain), from.string() + " is not a regular file", EINVAL);
  }
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (target < 0) {
    const int code = errno;
    ::close(source);
    return ioError(code, "create", to);
  }
  Result<void> copied;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(source, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      copied = ioError(errno, "read", from);
      break;
    }
    if (n == 0) break;
    if (auto written = writeAll(target, std::string_view(buf, static_cast<std::size_t>(n))); !written) {
      copied = ioError(written.error().code(), "write", to);
      break;
    }
  }
  if (copied.ok() && ::fsync(target) != 0) copied = ioError(errno, "write", to);
  if (::close(target) != 0 && copied.ok()) copied = ioError(errno, "write", to);
  ::close(source);
  if (!copied.ok()) ::unlink(to.c_str());
  return copied;
}

Result<fs::path> writeNewFile(const fs::path& folder, std::string_view name, std::string_view bytes) {
  constexpr int kMostNames = 10000;
  const fs::path given(name);
  const std::string stem = given.stem().string(), extension = given.extension().string();
  for (int n = 1; n <= kMostNames; ++n) {
    const fs::path path = folder / (n == 1 ? std::string(name) : stem + "-" + std::to_string(n) + extension);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return ioError(errno, "create", path);
    }
    Result<void> written = writeAll(fd, bytes);
    if (::close(fd) != 0 && written.ok()) written = Error(std::string(kIoErrorDomain), std::strerror(errno), errno);
    if (!written.ok()) {
      ::unlink(path.c_str());
      return ioError(written.error().code(), "write", path);
    }
    return path;
  }
  return ioError(EEXIST, "create", folder / name);
}

Result<std::vector<std::string>> listFolder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return ioError(ec.value(), "list", folder);
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!name.empty() && name[0] != '.') names.push_back(std::move(name));
  }
  if (ec) return ioError(ec.value(), "list", folder);
  std::sort(names.begin(), names.end());
  return names;
}

Result<void> removeItem(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return ioError(ENOENT, "remove", path);
  fs::remove_all(path, ec);
  if (ec) return ioError(ec.value(), "remove", path);
  return {};
}

Result<void> createFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ioError(ec.value(), "create folder", folder);
  if (!fs::is_directory(folder, ec)) return ioError(ENOTDIR, "create folder", folder);
  return {};
}

bool fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

fs::path temporaryFileName(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
  for (;;) {
    fs::path candidate = folder / (std::string(prefix) + randomHex(16) + std::string(suffix));
    if (!fileExists(candidate)) return candidate;
  }
}

}  // namespace zorb::foundation

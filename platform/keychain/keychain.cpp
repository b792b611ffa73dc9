#include "platform/keychain/keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace zorb::keychain {

namespace {

Error ioError(const std::string& what) {
  return Error(std::string(kKeychainDomain), what + ": " + std::strerror(errno), kIoFailure);
}

Error notFound(std::string_view key) {
  return Error(std::string(kKeychainDomain), "no item for key \"" + std::string(key) + "\"", kItemNotFound);
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string Keychain::fileNameForKey(std::string_view key) {
  static const char* hex = "0123456789ABCDEF";
  std::string name = "item-";
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '_' || c == '-') {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('%');
      name.push_back(hex[c >> 4]);
      name.push_back(hex[c & 0xF]);
    }
  }
  return name;
}

Result<std::shared_ptr<Keychain>> Keychain::open(std::filesystem::path folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error(std::string(kKeychainDomain), "cannot create " + folder.string() + ": " + ec.message(), kIoFailure);
  if (::chmod(folder.c_str(), 0700) != 0) return ioError("cannot protect " + folder.string());
  return std::shared_ptr<Keychain>(new Keychain(std::move(folder)));
}

std::optional<Error> Keychain::injectedFailure(Operation operation, std::string_view key) const {
  if (!failureHook_) return std::nullopt;
  return failureHook_(operation, key);
}

void Keychain::setFailureHook(FailureHook hook) {
  std::lock_guard lock(mutex_);
  failureHook_ = std::move(hook);
}

Result<std::string> Keychain::getData(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (auto failure = injectedFailure(Operation::Read, key)) return *failure;
  std::filesystem::path path = folder_ / fileNameForKey(key);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return notFound(key);
    return ioError("cannot read " + path.string());
  }
  std::string data;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Error error = ioError("cannot read " + path.string());
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

Result<void> Keychain::setData(std::string_view key, std::string_view data) {
  std::lock_guard lock(mutex_);
  if (auto failure = injectedFailure(Operation::Write, key)) return *failure;
  std::filesystem::path target = folder_ / fileNameForKey(key);
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::filesystem::path temporary = folder_ / (".tmp-" + std::to_string(random()));
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return ioError("cannot create " + temporary.string());
  if (!writeAll(fd, data) || ::fsync(fd) != 0) {
    Error error = ioError("cannot write " + temporary.string());
    ::close(fd);
    ::unlink(temporary.c_str());
    return error;
  }
  ::close(fd);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    Error error = ioError("cannot replace " + target.string());
    ::unlink(temporary.c_str());
    return error;
  }
  int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<void> Keychain::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto failure = injectedFailure(Operation::Delete, key)) return *failure;
  std::filesystem::path path = folder_ / fileNameForKey(key);
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return notFound(key);
    return ioError("cannot delete " + path.string());
  }
  return {};
}

}  // namespace zorb::keychain

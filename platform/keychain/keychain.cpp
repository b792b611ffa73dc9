/*
 * Stores each item as one file in a folder kept open by descriptor; reads, writes, deletes and
 * set-asides name the file relative to that descriptor, so moving the folder's path does not
 * redirect them. Opening walks down from a root one part at a time and checks every folder below
 * it. A write fills a temporary file and renames it over the item, so the item's name holds either
 * the old data or the new, not a part. These operations run under one mutex and ask the failure
 * hook before they touch the disk.
 */
#include "platform/keychain/keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

namespace zorb::keychain {

namespace {

Error failure(std::string what) { return Error(std::string(kKeychainDomain), std::move(what), kIoFailure); }

// Reads errno, so callers build the error before they close or unlink anything, as those calls may
// overwrite it.
Error ioError(const std::string& what) { return failure(what + ": " + std::strerror(errno)); }

std::string itemName(std::string_view key) { return "keychain item \"" + std::string(key) + "\""; }

Error notFound(std::string_view key) {
  return Error(std::string(kKeychainDomain), "no item for key \"" + std::string(key) + "\"", kItemNotFound);
}

// A write may take only part of the data; the rest is tried again, as is a call interrupted by a
// signal. Empty data succeeds without a write.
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

// Why a file or folder found in the keychain cannot be used; none when it can.
std::optional<std::string> unusable(const struct stat& info, bool folder) {
  if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
    return folder ? "is not a folder" : "is not a regular file";
  }
  if (info.st_uid != ::geteuid()) return "is not owned by this user";
  if (!folder && static_cast<std::uintmax_t>(info.st_size) > kMaxItemSize) {
    return "is larger than " + std::to_string(kMaxItemSize) + " bytes";
  }
  return std::nullopt;
}

// Opens the folder `name` in `parent` (creating it), refusing a link or a
// folder of another user.
Result<int> openFolderIn(int parent, const std::string& name, const std::filesystem::path& shown) {
  // An entry that already exists is accepted here; the open and the checks on the descriptor
  // decide whether it can be used.
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return ioError("cannot create " + shown.string());
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) return failure(shown.string() + " is not a folder (a link or a file)");
    return ioError("cannot open " + shown.string());
  }
  struct stat info {};
  // Inspects the opened descriptor, not the name, so what is checked is what later gets used even
  // if the name is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    Error error = ioError("cannot inspect " + shown.string());
    ::close(fd);
    return error;
  }
  if (auto why = unusable(info, true)) {
    ::close(fd);
    return failure(shown.string() + " " + *why);
  }
  return fd;
}

std::string utcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

}  // namespace

// Escapes every byte outside letters, digits, '_' and '-' as '%' and two hex digits: "a/b" becomes
// "item-a%2Fb", so a key cannot name another folder. '%' is itself escaped, which keeps different
// keys from sharing a file. The prefix keeps items apart from the temporary, lock and set-aside
// files.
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

Result<std::shared_ptr<Keychain>> Keychain::open(const std::filesystem::path& folder) {
  // Only the last part gets the strict folder checks; the parent is the root. A path ending in a
  // slash has an empty last part and is refused.
  return open(folder.parent_path(), folder.filename());
}

Result<std::shared_ptr<Keychain>> Keychain::open(const std::filesystem::path& root,
                                                 const std::filesystem::path& relative) {
  std::error_code ec;
  const std::filesystem::path base = root.empty() ? std::filesystem::path(".") : root;
  std::filesystem::create_directories(base, ec);
  if (ec) return failure("cannot create " + base.string() + ": " + ec.message());
  // Links are followed in the root, unlike in the parts below it.
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ioError("cannot open " + base.string());
  std::filesystem::path shown = base;
  bool any = false;
  for (const auto& part : relative) {
    const std::string name = part.string();
    // Skipping "/" means that an absolute `relative` is still taken as lying under the root.
    if (name.empty() || name == "." || name == "/") continue;
    shown /= part;
    // Refused even where the path would stay inside, as in "a/../b"; by then "a" has been created.
    if (name == "..") {
      ::close(fd);
      return failure(shown.string() + " leaves its root");
    }
    Result<int> next = openFolderIn(fd, name, shown);
    ::close(fd);
    if (!next) return next.error();
    // One descriptor is held at a time: the parent is closed once its child has been opened or
    // refused.
    fd = *next;
    any = true;
  }
  // Without this check the root itself would become the keychain folder and have its permissions
  // narrowed.
  if (!any) {
    ::close(fd);
    return failure("no service folder under " + base.string());
  }
  // Owner only, also when the folder was found open to others.
  if (::fchmod(fd, 0700) != 0) {
    Error error = ioError("cannot protect " + shown.string());
    ::close(fd);
    return error;
  }
  // The keychain takes over the descriptor and closes it when destroyed.
  return std::shared_ptr<Keychain>(new Keychain(shown, fd));
}

Keychain::~Keychain() { ::close(folderFd_); }

// Reads the hook without locking; callers already hold the mutex, which also guards its
// replacement.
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
  if (auto failed = injectedFailure(Operation::Read, key)) return *failed;
  const std::string name = fileNameForKey(key);
  const std::string shown = itemName(key) + " (" + (folder_ / name).string() + ")";
  // Not following a link, and not waiting for a writer of a FIFO.
  int fd = ::openat(folderFd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return notFound(key);
    if (errno == ELOOP) return failure(shown + " is a symbolic link");
    return ioError("cannot read " + shown);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    Error error = ioError("cannot inspect " + shown);
    ::close(fd);
    return error;
  }
  if (auto why = unusable(info, false)) {
    ::close(fd);
    return failure(shown + " " + *why);
  }
  // Narrows an item open to group or others: 0644 & 077 is 044, so the mode becomes 0600. The read
  // goes on even if that fails.
  if ((info.st_mode & 077) != 0) (void)::fchmod(fd, 0600);
  std::string data;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Error error = ioError("cannot read " + shown);
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    // The size is checked again while reading, because the file can grow after it was inspected.
    if (data.size() + static_cast<std::size_t>(n) > kMaxItemSize) {
      ::close(fd);
      return failure(shown + " is larger than " + std::to_string(kMaxItemSize) + " bytes");
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

Result<void> Keychain::setData(std::string_view key, std::string_view data) {
  std::lock_guard lock(mutex_);
  if (auto failed = injectedFailure(Operation::Write, key)) return *failed;
  if (data.size() > kMaxItemSize) {
    return failure(itemName(key) + " of " + std::to_string(data.size()) + " bytes is larger than " +
                   std::to_string(kMaxItemSize));
  }
  const std::string target = fileNameForKey(key);
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string temporary = ".tmp-" + std::to_string(random());
  // With O_EXCL a name already in use makes the write fail instead of overwriting that file.
  int fd = ::openat(folderFd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return ioError("cannot create " + (folder_ / temporary).string());
  // The data is synced before the rename, or a crash could leave the item's name on a file whose
  // bytes never reached the disk.
  if (!writeAll(fd, data) || ::fsync(fd) != 0) {
    Error error = ioError("cannot write " + (folder_ / temporary).string());
    ::close(fd);
    ::unlinkat(folderFd_, temporary.c_str(), 0);
    return error;
  }
  ::close(fd);
  // Both names are in the same folder, so the rename replaces the old item in one step; until then
  // a failure leaves it untouched.
  if (::renameat(folderFd_, temporary.c_str(), folderFd_, target.c_str()) != 0) {
    Error error = ioError("cannot replace " + itemName(key) + " (" + (folder_ / target).string() + ")");
    ::unlinkat(folderFd_, temporary.c_str(), 0);
    return error;
  }
  ::fsync(folderFd_);
  return {};
}

Result<void> Keychain::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto failed = injectedFailure(Operation::Delete, key)) return *failed;
  const std::string name = fileNameForKey(key);
  if (::unlinkat(folderFd_, name.c_str(), 0) != 0) {
    if (errno == ENOENT) return notFound(key);
    return ioError("cannot delete " + itemName(key) + " (" + (folder_ / name).string() + ")");
  }
  return {};
}

Result<std::filesystem::path> Keychain::setAside(std::string_view key) {
  std::lock_guard lock(mutex_);
  // Setting aside counts as a delete for the hook, since the key has no item afterwards.
  if (auto failed = injectedFailure(Operation::Delete, key)) return *failed;
  const std::string name = fileNameForKey(key);
  struct stat info {};
  if (::fstatat(folderFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return notFound(key);
    return ioError("cannot inspect " + itemName(key));
  }
  const std::string stem = "aside-" + name + "-" + utcStamp();
  std::string aside = stem;
  // The stamp counts whole seconds, so a second set-aside of the key within one second gets "-2"
  // and a third "-3"; a rename onto a taken name would replace the earlier copy.
  for (int n = 2; ::fstatat(folderFd_, aside.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0; ++n) {
    aside = stem + "-" + std::to_string(n);
  }
  if (::renameat(folderFd_, name.c_str(), folderFd_, aside.c_str()) != 0) {
    return ioError("cannot set aside " + itemName(key));
  }
  ::fsync(folderFd_);
  return folder_ / aside;
}

Result<std::optional<foundation::FileLock>> Keychain::tryLock(std::string_view key) const {
  // The lock has a file of its own, such as ".lock-item-token" for the key "token", because each
  // write puts a new file in the item's place.
  return foundation::FileLock::tryAcquire(folder_ / (".lock-" + fileNameForKey(key)));
}

}  // namespace zorb::keychain

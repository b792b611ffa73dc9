// A keychain stand-in: data items per key, each kept in its own file.
//
// Items of one service live in one folder (mode 0700) as files of mode 0600,
// written to a temporary file and renamed into place, so an item is either
// the old or the new value, never a mix. Keys may hold any text: file names
// are percent-encoded from them and can never leave the folder. Items are not
// encrypted at rest; file permissions are the only protection.
//
// The folder is opened once and every item is reached through it, without
// following symbolic links: the service folder (and every folder between the
// root it is opened under and it) must be a real folder owned by the user,
// and an item must be a regular file owned by the user, of at most
// `kMaxItemSize` bytes. Anything else (a link, a FIFO, a device, a huge
// file) is refused with `kIoFailure` and never read or followed. A folder or
// an item found readable by others is tightened to 0700 / 0600.
//
// A missing item is reported with `kItemNotFound`, distinct from a failure to
// read or write (`kIoFailure`), since callers treat the two differently.
// Errors name the item's key.
//
// An item its owner cannot use can be set aside: its file is renamed in the
// folder ("aside-<item file>-<UTC time>"), kept for inspection, and the key
// reads as missing from then on.
//
// Processes sharing a keychain can serialise work on a key with
// `tryLock`, an advisory lock held across processes.
//
// Thread safety: any thread; operations on one Keychain are serialised.
//
// Example:
//   auto keychain = Keychain::open(home, "Keychain/app.zorb");
//   keychain->setString("authlessAccount", json);
//   auto stored = keychain->getString("authlessAccount");  // kItemNotFound if absent
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/file_lock.h"
#include "platform/runtime/result.h"

namespace zorb::keychain {

inline constexpr std::string_view kKeychainDomain = "keychain";
enum KeychainErrorCode : int {
  kItemNotFound = 1,
  kIoFailure = 2,
};

// The largest item stored or read.
inline constexpr std::size_t kMaxItemSize = 1024 * 1024;

enum class Operation { Read, Write, Delete };

class Keychain {
 public:
  // Opens (creating when needed) the folder `relative` under `root`. `root`
  // itself is taken as it is; each folder below it must be a real folder.
  static Result<std::shared_ptr<Keychain>> open(const std::filesystem::path& root,
                                                const std::filesystem::path& relative);
  // The same for a service folder directly under its parent.
  static Result<std::shared_ptr<Keychain>> open(const std::filesystem::path& folder);

  ~Keychain();
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  Result<std::string> getData(std::string_view key) const;
  Result<std::string> getString(std::string_view key) const { return getData(key); }
  // Stores `data` under `key`, replacing any item there.
  Result<void> setData(std::string_view key, std::string_view data);
  Result<void> setString(std::string_view key, std::string_view value) { return setData(key, value); }
  // Deletes the item; fails with kItemNotFound when there is none.
  Result<void> remove(std::string_view key);
  // Renames the item's file aside (see above); the path it now has. Fails
  // with kItemNotFound when there is none.
  Result<std::filesystem::path> setAside(std::string_view key);

  // The advisory lock of `key` across processes when it is free now; none
  // while another holder has it.
  Result<std::optional<foundation::FileLock>> tryLock(std::string_view key) const;

  // Lets tests make operations fail: when the hook returns an error for an
  // operation and key, that operation fails with it and changes nothing.
  using FailureHook = std::function<std::optional<Error>(Operation, std::string_view key)>;
  void setFailureHook(FailureHook hook);

  const std::filesystem::path& folder() const { return folder_; }

  // The file name an item's key is stored under.
  static std::string fileNameForKey(std::string_view key);

 private:
  Keychain(std::filesystem::path folder, int folderFd) : folder_(std::move(folder)), folderFd_(folderFd) {}
  std::optional<Error> injectedFailure(Operation operation, std::string_view key) const;

  std::filesystem::path folder_;
  int folderFd_;
  mutable std::mutex mutex_;
  FailureHook failureHook_;
};

}  // namespace zorb::keychain

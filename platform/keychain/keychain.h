// A keychain stand-in: data items per key, each kept in its own file.
//
// Items of one service live in one folder (mode 0700) as files of mode 0600,
// written to a temporary file and renamed into place, so an item is either
// the old or the new value, never a mix. Keys may hold any text: file names
// are percent-encoded from them and can never leave the folder. Items are not
// encrypted at rest; file permissions are the only protection.
//
// A missing item is reported with `kItemNotFound`, distinct from a failure to
// read or write (`kIoFailure`), since callers treat the two differently.
//
// Thread safety: any thread; operations on one Keychain are serialised.
//
// Example:
//   auto keychain = Keychain::open(home / "keychain" / "app.zorb");
//   keychain->setString("authlessAccount", json);
//   auto stored = keychain->getString("authlessAccount");  // kItemNotFound if absent
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::keychain {

inline constexpr std::string_view kKeychainDomain = "keychain";
enum KeychainErrorCode : int {
  kItemNotFound = 1,
  kIoFailure = 2,
};

enum class Operation { Read, Write, Delete };

class Keychain {
 public:
  // Opens (creating when needed) the folder of one service.
  static Result<std::shared_ptr<Keychain>> open(std::filesystem::path folder);

  Result<std::string> getData(std::string_view key) const;
  Result<std::string> getString(std::string_view key) const { return getData(key); }
  // Stores `data` under `key`, replacing any item there.
  Result<void> setData(std::string_view key, std::string_view data);
  Result<void> setString(std::string_view key, std::string_view value) { return setData(key, value); }
  // Deletes the item; fails with kItemNotFound when there is none.
  Result<void> remove(std::string_view key);

  // Lets tests make operations fail: when the hook returns an error for an
  // operation and key, that operation fails with it and changes nothing.
  using FailureHook = std::function<std::optional<Error>(Operation, std::string_view key)>;
  void setFailureHook(FailureHook hook);

  const std::filesystem::path& folder() const { return folder_; }

  // The file name an item's key is stored under.
  static std::string fileNameForKey(std::string_view key);

 private:
  explicit Keychain(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<Error> injectedFailure(Operation operation, std::string_view key) const;

  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  FailureHook failureHook_;
};

}  // namespace zorb::keychain

// AppHome: the app's folders on disk, all under one root.
//
// The root is $ZORB_HOME when set, else $XDG_DATA_HOME/zorb, else
// ~/.local/share/zorb. Under it: "Documents" (the user's files and records
// the app keeps), "Caches" (anything that can be rebuilt) and "tmp" (scratch
// files, cleaned up by the app). Opening creates the folders and checks that
// the root is writable, so an unusable home is one clear error at start-up
// instead of failures scattered over later writes.
//
// An immutable value; safe to share across threads.
//
// Example:
//   Result<AppHome> home = AppHome::fromEnvironment();
//   if (!home) return home.error();   // "io(13): home /srv/zorb is not writable: Permission denied"
//   auto settings = home->documents() / "settings.json";
#pragma once

#include <filesystem>

#include "platform/runtime/result.h"

namespace zorb::foundation {

class AppHome {
 public:
  // Opens the home named by the environment (see above).
  static Result<AppHome> fromEnvironment();
  // Opens the home at `root`, creating it and its folders as needed.
  static Result<AppHome> open(const std::filesystem::path& root);
  // The root the environment names, without touching the disk; an error when
  // neither ZORB_HOME, XDG_DATA_HOME nor HOME is set.
  static Result<std::filesystem::path> rootFromEnvironment();

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path documents() const { return root_ / "Documents"; }
  std::filesystem::path caches() const { return root_ / "Caches"; }
  std::filesystem::path temporary() const { return root_ / "tmp"; }

 private:
  explicit AppHome(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;
};

}  // namespace zorb::foundation

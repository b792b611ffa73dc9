/*
 * Turns environment variables into a root path, then creates the folder set under it and proves by
 * a write that it is usable. A failed lookup comes back before the disk is touched; otherwise the
 * path goes on to open, which returns the finished value. Each error carries an errno-style code,
 * ENOENT when no variable helps.
 */
#include "platform/foundation/app_home.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/file_utils.h"

namespace zorb::foundation {
namespace fs = std::filesystem;

namespace {
// An empty variable counts as unset, so ZORB_HOME="" falls through to XDG_DATA_HOME instead of
// giving an empty root.
const char* nonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}
}  // namespace

Result<fs::path> AppHome::rootFromEnvironment() {
  if (const char* home = nonEmptyEnv("ZORB_HOME")) return fs::path(home);
  if (const char* data = nonEmptyEnv("XDG_DATA_HOME")) return fs::path(data) / "zorb";
  if (const char* user = nonEmptyEnv("HOME")) return fs::path(user) / ".local" / "share" / "zorb";
  return Error(std::string(kIoErrorDomain), "no home folder: set ZORB_HOME, XDG_DATA_HOME or HOME", ENOENT);
}

Result<AppHome> AppHome::fromEnvironment() {
  Result<fs::path> root = rootFromEnvironment();
  if (!root) return root.error();
  return open(*root);
}

Result<AppHome> AppHome::open(const fs::path& root) {
  AppHome home(root);
  // The root comes first because the other three lie inside it. The first failure ends the loop
  // and leaves folders already made in place.
  for (const fs::path& folder : {home.root(), home.documents(), home.caches(), home.temporary()}) {
    if (Result<void> made = createFolder(folder); !made) {
      return Error(std::string(kIoErrorDomain), "home " + root.string() + " is not usable: " + made.error().message(),
                   made.error().code());
    }
  }
  // Directory permission bits do not tell the whole story (read-only mounts,
  // root in a container); writing a probe file does.
  const fs::path probe = temporaryFileName(home.temporary(), ".probe-");
  if (Result<void> wrote = writeFileAtomically(probe, "ok"); !wrote) {
    return Error(std::string(kIoErrorDomain),
                 "home " + root.string() + " is not writable: " + std::strerror(wrote.error().code()),
                 wrote.error().code());
  }
  ::unlink(probe.c_str());
  return home;
}

}  // namespace zorb::foundation

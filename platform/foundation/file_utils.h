// File utilities: atomic writes, whole-file reads, folder listing, removal,
// folder creation and fresh temporary names, with failures as values.
//
// Errors have the domain "io", the errno value as code and a message naming
// the operation and the path. Functions are safe on any thread; two writers of
// the same path race as they would on any file system (the last rename wins,
// and neither leaves a torn file).
//
// Example:
//   Result<void> saved = writeFileAtomically(home.documents() / "state.json", text);
//   Result<std::string> back = readFile(home.documents() / "state.json");
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::foundation {

inline constexpr std::string_view kIoErrorDomain = "io";

// Writes a temporary file beside `path`, flushes it to disk, renames it over
// `path` and flushes the folder: a reader (or a crash at any moment) sees the
// old content or the new, never a mix. The file gets mode 0600.
Result<void> writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The whole file. A missing file is an error with code ENOENT.
Result<std::string> readFile(const std::filesystem::path& path);

// The whole file, when it is a regular file of at most `maxBytes` bytes.
// Opened without following a symbolic link and without waiting for a
// writer, so a link (ELOOP), a FIFO, a device or a folder (EINVAL) is
// refused at once and never read; a larger file is refused with EFBIG. A
// missing file is an error with code ENOENT.
Result<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// Copies the regular file `from` into a new file `to` (mode 0600) and
// flushes it to disk. `from` is opened as readRegularFile opens it (a link,
// FIFO, device or folder is refused); an existing `to` is an error
// (EEXIST). On any failure, a full disk (ENOSPC) among them, nothing is left
// at `to`.
Result<void> copyFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes `bytes` into a new file `name` in `folder`; when that name is
// taken (by a file, a folder or a symbolic link, perhaps another process's
// file made a moment before), into "<stem>-2<extension>", then "-3" and so
// on. Each name is created with O_CREAT|O_EXCL|O_NOFOLLOW, so an entry that
// exists is never followed, replaced or written into. The file gets mode
// 0644 (less the umask). The path written; on failure (EEXIST once 10,000
// names are taken) nothing is left behind.
Result<std::filesystem::path> writeNewFile(const std::filesystem::path& folder, std::string_view name,
                                           std::string_view bytes);

// Names of the entries of a folder, dot-files left out, in byte order.
Result<std::vector<std::string>> listFolder(const std::filesystem::path& folder);

// Removes a file or a whole folder tree. A missing path is an error (ENOENT).
Result<void> removeItem(const std::filesystem::path& path);

// Creates the folder and any missing parents; an existing folder is fine.
Result<void> createFolder(const std::filesystem::path& folder);

bool fileExists(const std::filesystem::path& path);

// A path in `folder` that does not exist yet: "<prefix><random hex><suffix>".
std::filesystem::path temporaryFileName(const std::filesystem::path& folder, std::string_view prefix = "tmp-",
                                        std::string_view suffix = "");

// An "io" error for errno value `code`.
Error ioError(int code, std::string_view operation, const std::filesystem::path& path);

}  // namespace zorb::foundation

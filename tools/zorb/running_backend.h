// The development backend of a program already running on the home: the
// program that keeps the home's development backend state (and holds its
// lock) says where that backend listens in a file beside the lock, so that
// a second program on the same home talks to the same backend, which knows
// the home's accounts, instead of one of its own that would not.
//
// The file is written atomically, for the owner alone, and read only when
// it is a regular file of this user that no one else may write, naming
// loopback addresses; it is removed when its program stops keeping the
// state.
//
// Plain functions; any thread.
//
//   auto running = findRunningBackend(home / "devbackend", 5s);
//   if (running && *running) { ... use (*running)->backend ... }
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/runtime/result.h"
#include "tools/zorb/backend_origin.h"

namespace zorb::tools {

// The file beside the state's lock.
inline constexpr const char* kRunningBackendFile = "backend.json";

struct RunningBackend {
  BackendOrigin backend;
  // Its realtime voice socket ("ws://127.0.0.1:PORT/realtime").
  std::string voiceURL;
};

// Says where this program's backend listens, in `folder`; the file goes
// when withdrawRunningBackend is called.
Result<void> announceRunningBackend(const std::filesystem::path& folder, const RunningBackend& running);
void withdrawRunningBackend(const std::filesystem::path& folder);

// None when no program keeps the state in `folder` (its lock is free); the
// running program's backend when one does and says where it listens
// (waiting up to `wait` for it to say so, as it may be starting); an error
// saying why not otherwise.
Result<std::optional<RunningBackend>> findRunningBackend(const std::filesystem::path& folder,
                                                         std::chrono::milliseconds wait);

// Reads the file in `folder` now; an error saying why it names no running
// backend of this user on loopback.
Result<RunningBackend> readRunningBackend(const std::filesystem::path& folder);

}  // namespace zorb::tools

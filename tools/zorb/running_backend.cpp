#include "tools/zorb/running_backend.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/foundation/file_lock.h"
#include "platform/foundation/file_utils.h"
#include "platform/foundation/url_components.h"
#include "tools/devbackend/state_keeper.h"

namespace zorb::tools {

namespace {

constexpr std::size_t kMaxFileBytes = 4096;
constexpr const char* kLockFile = devbackend::kStateLockFile;

Error problem(std::string message) { return Error("zorb", std::move(message)); }

bool isLoopback(const std::string& host) { return host == "127.0.0.1" || host == "[::1]" || host == "::1"; }

}  // namespace

Result<void> announceRunningBackend(const std::filesystem::path& folder, const RunningBackend& running) {
  const nlohmann::json record = {{"backend", running.backend.base() + ":" + std::to_string(running.backend.port)},
                                 {"voice", running.voiceURL}};
  return foundation::writeFileAtomically(folder / kRunningBackendFile, record.dump());
}

void withdrawRunningBackend(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove(folder / kRunningBackendFile, ec);
}

Result<RunningBackend> readRunningBackend(const std::filesystem::path& folder) {
  const auto file = folder / kRunningBackendFile;
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    return problem(errno == ENOENT ? file.string() + " is missing" : file.string() + " cannot be read");
  }
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return problem(file.string() + " is not a file of this user's that only they may write");
  }
  Result<std::string> text = foundation::readRegularFile(file, kMaxFileBytes);
  if (!text) return problem(file.string() + " cannot be read (" + text.error().message() + ")");
  const nlohmann::json record = nlohmann::json::parse(*text, nullptr, false);
  if (!record.is_object() || !record.contains("backend") || !record["backend"].is_string() ||
      !record.contains("voice") || !record["voice"].is_string()) {
    return problem(file.string() + " does not name a backend");
  }
  Result<BackendOrigin> origin = parseBackendOrigin(record["backend"].get<std::string>());
  if (!origin || origin->scheme != "http" || !isLoopback(origin->host)) {
    return problem(file.string() + " names a backend that is not on this machine's loopback");
  }
  const std::string voice = record["voice"].get<std::string>();
  Result<foundation::UrlComponents> voiceURL = foundation::UrlComponents::parse(voice);
  if (!voiceURL || voiceURL->scheme() != "ws" || !isLoopback(voiceURL->percentEncodedHost().value_or(""))) {
    return problem(file.string() + " names a voice socket that is not on this machine's loopback");
  }
  return RunningBackend{std::move(*origin), voice};
}

Result<std::optional<RunningBackend>> findRunningBackend(const std::filesystem::path& folder,
                                                         std::chrono::milliseconds wait) {
  if (!foundation::fileExists(folder / kLockFile)) return std::optional<RunningBackend>();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    Result<std::optional<foundation::FileLock>> lock = foundation::FileLock::tryAcquire(folder / kLockFile);
    if (!lock) {
      return problem("the development backend's state in " + folder.string() + " cannot be locked (" +
                     lock.error().message() + ")");
    }
    // Free: no program keeps the state; the caller's own backend will.
    if (*lock) return std::optional<RunningBackend>();
    Result<RunningBackend> running = readRunningBackend(folder);
    if (running) return std::optional<RunningBackend>(std::move(*running));
    if (std::chrono::steady_clock::now() >= deadline) {
      return problem("another program keeps the development backend's state in " + folder.string() +
                     " but does not say where its backend listens: " + running.error().message());
    }
    // The program holding the lock may be starting its backend still.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace zorb::tools

// VirtualSoundServer: a private PulseAudio server for places without a
// desktop's: one null sink ("zorb_out", 44.1 kHz stereo, which drops what
// is played on its own clock) whose monitor is the default source, so what
// the app plays can be recorded back.
//
// The server runs from `pulseaudio` on PATH, in a runtime directory of its
// own, listening only on a socket there (`address`); it ends when the thread
// that started it ends, and is stopped when the value goes. `loadModule`
// and `unloadModule` change its devices while it runs (a source that plays
// a file, a device unplugged); `kill` ends it at once, as a crashing server.
//
// Threading: start and destroy on one thread; that thread must live as long
// as the server does. The other methods may be called from any thread.
//
//   auto server = VirtualSoundServer::start();
//   SoundServerDevices devices;
//   devices.server = (*server)->address();
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::audio {

class VirtualSoundServer {
 public:
  // True when the `pulseaudio` program is on PATH.
  static bool isInstalled();
  // Starts the server and waits up to ten seconds for its socket to answer.
  static Result<std::unique_ptr<VirtualSoundServer>> start();
  ~VirtualSoundServer();
  VirtualSoundServer(const VirtualSoundServer&) = delete;
  VirtualSoundServer& operator=(const VirtualSoundServer&) = delete;

  // "unix:<runtime directory>/native".
  std::string address() const { return "unix:" + (directory_ / "native").string(); }
  const std::filesystem::path& directory() const { return directory_; }
  static constexpr const char* kSink = "zorb_out";

  // The loaded module's index.
  Result<std::uint32_t> loadModule(const std::string& name, const std::string& arguments);
  Result<void> unloadModule(std::uint32_t index);
  // The null sink's module (unloading it unplugs the loudspeaker).
  std::uint32_t sinkModule() const { return sinkModule_; }
  // Ends the server at once; a second call does nothing.
  void kill();

 private:
  VirtualSoundServer(int pid, std::filesystem::path directory) : pid_(pid), directory_(std::move(directory)) {}
  int pid_;
  std::filesystem::path directory_;
  std::uint32_t sinkModule_ = 0;
};

}  // namespace zorb::audio

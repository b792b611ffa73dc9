// AudioSession: the app-wide audio session: its category, mode and category
// options, whether it is active, the route's names, the system volume, and
// the interruptions and media resets the system announces.
//
// Here the "system" is this process: every setting is stored, and hooks let
// a test (or the headless tools) make the next call fail, change the route
// or the volume, or announce an interruption or a media reset.
//
// Threading: every method may be called from any thread; the subjects
// deliver on the thread that called the hook.
// Ownership: one per app, passed to what configures it.
//
//   AudioSession session;
//   session.setCategory("playAndRecord", "voiceChat", 44);
//   session.setActive(true, AudioSession::kNotifyOthersOnDeactivation);
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"

namespace zorb::audio {

class AudioSession {
 public:
  // Category option bits, with the platform's raw values.
  static constexpr std::uint32_t kMixWithOthers = 1;
  static constexpr std::uint32_t kAllowBluetooth = 4;
  static constexpr std::uint32_t kDefaultToSpeaker = 8;
  static constexpr std::uint32_t kAllowBluetoothA2DP = 32;
  // Activation option.
  static constexpr std::uint32_t kNotifyOthersOnDeactivation = 1;

  enum class Interruption { began, ended };

  std::string category() const;
  std::string mode() const;
  std::uint32_t options() const;
  bool isActive() const;

  Result<void> setCategory(const std::string& category, const std::string& mode, std::uint32_t options);
  Result<void> setActive(bool active, std::uint32_t options = 0);

  std::vector<std::string> outputRouteNames() const;
  float outputVolume() const;

  // Hooks.
  void failNextSetCategory(Error error);
  void failNextActivation(Error error);
  void setOutputRouteNames(std::vector<std::string> names);
  void setOutputVolume(float volume);
  void interrupt(Interruption phase) const { interruptions.send(phase); }
  void resetMediaServices() const { mediaServicesReset.send(true); }

  runtime::PassthroughSubject<Interruption> interruptions;
  runtime::PassthroughSubject<bool> mediaServicesReset;

 private:
  mutable std::mutex mutex_;
  std::string category_ = "soloAmbient";
  std::string mode_ = "default";
  std::uint32_t options_ = 0;
  bool active_ = false;
  std::optional<Error> categoryFailure_;
  std::optional<Error> activationFailure_;
  std::vector<std::string> routes_{"Speaker"};
  float volume_ = 0.5f;
};

}  // namespace zorb::audio

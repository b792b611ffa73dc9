/*
 * Keeps the session's settings in memory under one mutex and returns copies of them. The two
 * failure hooks each arm one error, which the next matching call returns and clears; that call
 * changes no setting, and the one after it succeeds.
 */
#include "platform/audio/audio_session.h"

namespace zorb::audio {

std::string AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

std::string AudioSession::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

std::uint32_t AudioSession::options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

bool AudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

Result<void> AudioSession::setCategory(const std::string& category, const std::string& mode, std::uint32_t options) {
  std::lock_guard lock(mutex_);
  // The exchange reads and disarms the error in one step. Returning before the assignments leaves
  // category, mode and options as they were.
  if (auto failure = std::exchange(categoryFailure_, std::nullopt)) return *failure;
  category_ = category;
  mode_ = mode;
  options_ = options;
  return {};
}

// The options are accepted but have no effect here. An armed error applies to deactivation as well
// as activation.
Result<void> AudioSession::setActive(bool active, std::uint32_t) {
  std::lock_guard lock(mutex_);
  if (auto failure = std::exchange(activationFailure_, std::nullopt)) return *failure;
  active_ = active;
  return {};
}

std::vector<std::string> AudioSession::outputRouteNames() const {
  std::lock_guard lock(mutex_);
  return routes_;
}

float AudioSession::outputVolume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

void AudioSession::failNextSetCategory(Error error) {
  std::lock_guard lock(mutex_);
  // Arming again before the error is used replaces it; errors do not queue up.
  categoryFailure_ = std::move(error);
}

void AudioSession::failNextActivation(Error error) {
  std::lock_guard lock(mutex_);
  activationFailure_ = std::move(error);
}

void AudioSession::setOutputRouteNames(std::vector<std::string> names) {
  std::lock_guard lock(mutex_);
  routes_ = std::move(names);
}

void AudioSession::setOutputVolume(float volume) {
  std::lock_guard lock(mutex_);
  volume_ = volume;
}

}  // namespace zorb::audio

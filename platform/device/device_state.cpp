/*
 * Keeps one process-wide record of battery, low-power and thermal values, which setters write and
 * getters read under a single mutex. The monitoring flag masks battery values only when they are
 * read, so a level set while monitoring is off is stored and shows up once it is turned on.
 */
#include "platform/device/device_state.h"

namespace zorb::device {

DeviceState& DeviceState::current() {
  static DeviceState state;
  return state;
}

void DeviceState::setBatteryMonitoringEnabled(bool on) {
  std::lock_guard lock(mutex_);
  monitoring_ = on;
}

bool DeviceState::isBatteryMonitoringEnabled() const {
  std::lock_guard lock(mutex_);
  return monitoring_;
}

float DeviceState::batteryLevel() const {
  std::lock_guard lock(mutex_);
  return monitoring_ ? level_ : -1.0f;
}

BatteryState DeviceState::batteryState() const {
  std::lock_guard lock(mutex_);
  return monitoring_ ? state_ : BatteryState::unknown;
}

bool DeviceState::isLowPowerModeEnabled() const {
  std::lock_guard lock(mutex_);
  return lowPower_;
}

ThermalState DeviceState::thermalState() const {
  std::lock_guard lock(mutex_);
  return thermal_;
}

void DeviceState::setBattery(float level, BatteryState state) {
  std::lock_guard lock(mutex_);
  level_ = level;
  state_ = state;
}

void DeviceState::setLowPowerMode(bool on) {
  std::lock_guard lock(mutex_);
  lowPower_ = on;
}

void DeviceState::setThermalState(ThermalState state) {
  std::lock_guard lock(mutex_);
  thermal_ = state;
}

// Repeats the member initializers in the header, so a changed default has to be changed in both
// places.
void DeviceState::reset() {
  std::lock_guard lock(mutex_);
  monitoring_ = false;
  level_ = 1.0f;
  state_ = BatteryState::full;
  lowPower_ = false;
  thermal_ = ThermalState::nominal;
}

}  // namespace zorb::device

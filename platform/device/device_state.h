// DeviceState: the device's battery, low-power mode and thermal state.
//
// A headless machine has no battery sensor: the values are set by tests and
// program flags. While battery monitoring is off the level reads −1 and the
// state unknown, as on a phone.
//
// Threading: every method may be called from any thread.
//   DeviceState::current().setLowPowerMode(true);
#pragma once

#include <mutex>

namespace zorb::device {

enum class BatteryState { unknown, unplugged, charging, full };
enum class ThermalState { nominal = 0, fair = 1, serious = 2, critical = 3 };

class DeviceState {
 public:
  static DeviceState& current();

  void setBatteryMonitoringEnabled(bool on);
  bool isBatteryMonitoringEnabled() const;
  // −1 while monitoring is off.
  float batteryLevel() const;
  // unknown while monitoring is off.
  BatteryState batteryState() const;
  bool isLowPowerModeEnabled() const;
  ThermalState thermalState() const;

  void setBattery(float level, BatteryState state);
  void setLowPowerMode(bool on);
  void setThermalState(ThermalState state);
  // Back to a full, plugged-in, cool device with monitoring off.
  void reset();

 private:
  mutable std::mutex mutex_;
  bool monitoring_ = false;
  float level_ = 1.0f;
  BatteryState state_ = BatteryState::full;
  bool lowPower_ = false;
  ThermalState thermal_ = ThermalState::nominal;
};

}  // namespace zorb::device

// WeatherUnitStore: the user's weather temperature unit, one Boolean under
// "weatherIsFahrenheit" in the app's key-value store (absent means
// Fahrenheit). Observable: every weather card that reads it re-evaluates
// when it changes, whoever changed it, so all cards on screen follow.
//
// Lives on the main loop. Without a store it keeps the unit in memory.
//
//   auto units = std::make_shared<WeatherUnitStore>(defaults);
//   node.environmentObject(units);
//   units->setFahrenheit(false);
#pragma once

#include <memory>

#include "platform/foundation/user_defaults.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/state.h"

namespace zorb::weather {

class WeatherUnitStore : public ui::ObservableObject {
 public:
  static constexpr const char* kKey = "weatherIsFahrenheit";

  // `defaults` may be null (the unit then lives in memory only).
  explicit WeatherUnitStore(std::shared_ptr<foundation::UserDefaults> defaults);

  bool isFahrenheit() const;
  void setFahrenheit(bool fahrenheit);

 private:
  std::shared_ptr<foundation::UserDefaults> defaults_;
  bool memory_ = true;
  runtime::Cancellable observation_;
};

}  // namespace zorb::weather

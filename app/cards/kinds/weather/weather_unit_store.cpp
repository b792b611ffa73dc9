/*
 * Keeps one Boolean in the key-value store or, without one, in memory, and announces changes
 * through the store's observer or straight from the setter.
 */
#include "app/cards/kinds/weather/weather_unit_store.h"

#include "platform/ui/views/ui_thread.h"

namespace zorb::weather {

WeatherUnitStore::WeatherUnitStore(std::shared_ptr<foundation::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {
  if (defaults_) {
    observation_ = defaults_->observe(kKey, [this](const std::optional<foundation::DefaultsValue>&) {
      objectWillChange();
    });
  }
}

bool WeatherUnitStore::isFahrenheit() const {
  ZORB_ASSERT_UI_THREAD();
  if (!defaults_) return memory_;
  // Asking contains first tells a stored false from an absent key, which reads as true.
  return defaults_->contains(kKey) ? defaults_->boolValue(kKey) : true;
}

void WeatherUnitStore::setFahrenheit(bool fahrenheit) {
  ZORB_ASSERT_UI_THREAD();
  if (defaults_) {
    // The store's observer tells the readers.
    defaults_->set(kKey, fahrenheit);
    return;
  }
  memory_ = fahrenheit;
  objectWillChange();
}

}  // namespace zorb::weather

/*
 * Counts wrong PIN entries in a row and turns the count into a moment until which checks stay
 * shut.
 */
#include "app/shell/settings/kids_mode_pin_guard.h"

#include "platform/ui/views/ui_thread.h"

#include <algorithm>

namespace zorb::shell::settings {

std::optional<std::chrono::seconds> KidsModePinGuard::wait(runtime::Clock::TimePoint now) const {
  ZORB_ASSERT_UI_THREAD();
  if (!until_ || now >= *until_) return std::nullopt;
  // Rounded up, so 200 ms left reads as 1 second and not 0.
  return std::chrono::ceil<std::chrono::seconds>(*until_ - now);
}

void KidsModePinGuard::failed(runtime::Clock::TimePoint now) {
  ZORB_ASSERT_UI_THREAD();
  ++failures_;
  if (failures_ <= 3) return;
  // Failure 4 gives 0 doublings (30 s), failure 6 gives 2 (120 s), and failure 9 gives 5, cut from
  // 960 s to 900 s.
  const int doublings = std::min(failures_ - 4, 5);  // 30 s << 5 = 16 min, capped below
  const auto delay = std::min<std::chrono::seconds>(std::chrono::seconds(30) * (1 << doublings), std::chrono::minutes(15));
  until_ = now + delay;
}

void KidsModePinGuard::succeeded() {
  ZORB_ASSERT_UI_THREAD();
  failures_ = 0;
  until_.reset();
}

}  // namespace zorb::shell::settings

#include "platform/ui/views/view_appearance.h"

#include <algorithm>

#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_change_journal.h"

namespace zorb::ui {

View& ViewAppearance::self() { return static_cast<View&>(*this); }
const View& ViewAppearance::self() const { return static_cast<const View&>(*this); }

void ViewAppearance::setAlpha(double a) {
  ZORB_ASSERT_UI_THREAD();
  const double next = std::clamp(a, 0.0, 1.0);
  if (next != alpha_ && ViewChangeJournal::listening()) ViewChangeJournal::noteChange(self());
  alpha_ = next;
}

Color ViewAppearance::tintColor() const {
  for (const View* v = &self(); v; v = v->superview()) {
    if (v->tintColor_) return *v->tintColor_;
  }
  return Color::system(SystemColor::systemBlue);
}

void ViewAppearance::setTintColor(std::optional<Color> c) { tintColor_ = std::move(c); }

void ViewAppearance::setBackgroundColor(const std::optional<Color>& c) {
  if (ViewChangeJournal::listening() && c != backgroundColor_) ViewChangeJournal::noteChange(self());
  backgroundColor_ = c;
}

}  // namespace zorb::ui

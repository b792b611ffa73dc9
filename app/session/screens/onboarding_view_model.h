// OnboardingViewModel: the onboarding screen's own observable object. It
// holds nothing and never announces a change; the screen keeps one for its
// lifetime.
//
// Lives on the main loop.
#pragma once

#include "platform/ui/declarative/state.h"

namespace zorb::session::screens {

class OnboardingViewModel : public ui::ObservableObject {};

}  // namespace zorb::session::screens

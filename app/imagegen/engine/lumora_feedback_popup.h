// The feedback popup on image generation: an alert with one text field,
// "Cancel" (records nothing) and "Ok" (records the typed text, an empty one
// too, as "image_tab_user_satisfaction_feedback"). It is presented, animated,
// on the top-most controller of the window, over whatever screen is shown;
// without a window or a root controller nothing happens. The feedback is
// the user's own words, so it goes to product analytics only.
//
// Threading: main loop.
//
//   presentLumoraFeedbackPopup(window, [&](std::string text) { productAnalytics.log(name, text); });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/window.h"

namespace zorb::imagegen {

inline constexpr const char* kFeedbackEventName = "image_tab_user_satisfaction_feedback";

void presentLumoraFeedbackPopup(const std::shared_ptr<ui::Window>& window,
                                std::function<void(const std::string& feedback)> recordFeedback);

}  // namespace zorb::imagegen

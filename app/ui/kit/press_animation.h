// Press feedback shared by CustomButton and ZBButton: while a finger is down
// the view shrinks to 98 % and dims to half opacity; on release it springs
// back. Both motions use one stiff spring (mass 0.25, stiffness 400,
// damping 50) whose settling time alone decides how long they run. A new
// touch starts another motion without stopping the running one.
//
// Lives on the main loop. The animation holds the view weakly: a view gone
// before it runs is left alone. A view outside any window takes the end
// values at once.
//
//   pressAnimation(*this, PressPhase::down);
#pragma once

#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {

enum class PressPhase { down, up };

// The spring of both motions.
ui::AnimationParameters pressAnimationParameters();
// Scale while pressed.
inline constexpr double kPressedScale = 0.98;
// Opacity while pressed.
inline constexpr double kPressedAlpha = 0.5;

void pressAnimation(ui::View& view, PressPhase phase);

}  // namespace zorb::appui

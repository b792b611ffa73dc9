// The multi-agent progress card and its rows:
//  - ZorbBrontalAgentsView: the mode's title, a status line (a pulsing
//    green dot and RUNNING, DONE, ..., and the minutes remaining when an
//    estimate exists) and one row per agent, revealed one by one 0.15 s
//    apart from 0.6 s after the card shows (all at once when any agent has
//    progress; 16 at most). A tap expands or collapses the card; it
//    collapses for good once the run has finished.
//  - ZorbBrontalAgentView: one agent's strip of dots: one line collapsed,
//    four with a label ("AGENT 00" without a name) expanded. An agent
//    without progress first plays its intro (flashing 1.5 s, initializing
//    3.5 s, the sweep 1 s) and then shows its progress; an agent whose
//    intro began before (its id in the shared set) shows its progress at
//    once.
//  - PulsingContainerView: content whose opacity follows a sine of period
//    `duration` between the two opacities.
//
// Declarative nodes; built and run on the main loop (the window's timeline
// drives the intro, the reveal, the grids and the minute timer).
//
//   Node card = ZorbBrontalAgentsView(idsBinding, state.zorbBrontalAgentsState, state.isFinished, state.messageState);
#pragma once

#include <functional>
#include <set>
#include <string>

#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/state.h"

namespace zorb::conversation {

// The agent's name, or "AGENT " and the two-digit index.
std::string brontalAgentLabel(const ZorbBrontalAgent& agent, int index);
// "RUNNING", "FAILED", "CANCELLED" or "DONE".
std::string brontalStatusText(const models::Message::State& state);
// Whole minutes from `now` to `estimate`, never below 0.
long long brontalMinutesRemaining(models::Date estimate, models::Date now);
// "~1 min remaining", "~7 mins remaining".
std::string brontalMinutesRemainingText(long long minutes);

ui::Node PulsingContainerView(double minOpacity, double maxOpacity, double duration, ui::Node content);

ui::Node ZorbBrontalAgentView(bool isFinished, bool isExpanded, int index, ZorbBrontalAgent agent,
                              ui::Binding<bool> hasStartedAnimation);

ui::Node ZorbBrontalAgentsView(ui::Binding<std::set<std::string>> hasStartedAnimationAgentIDs,
                               ZorbBrontalAgentsState zorbBrontalAgentsState, bool isFinished,
                               models::Message::State messageState);

}  // namespace zorb::conversation

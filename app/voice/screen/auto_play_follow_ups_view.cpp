/*
 * Builds a horizontally scrolling row of chips, voice follow-ups first and companion suggestions
 * after them, with each chip's tap calling the handler for its kind.
 */
#include "app/voice/screen/auto_play_follow_ups_view.h"

#include "app/input/toolbar/suggestion_chip.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

ui::Node AutoPlayFollowUpsView(AutoPlayFollowUpsOptions options) {
  std::vector<ui::Node> chips;
  for (const auto& f : options.followUps) {
    if (!f) continue;
    // The tap runs after this function has returned and its options are gone, so the chip keeps
    // its own copies of the handler and of the shared pointer to the suggestion.
    auto action = options.action;
    auto suggestion = f;
    chips.push_back(input::SuggestionChip(Text(f->label).lineLimit(1), [action, suggestion] {
      if (action) action(*suggestion);
    }, 10, 14, f->label).accessibilityIdentifier("voiceFollowUp." + f->label));
  }
  for (const auto& c : options.characterFollowUps) {
    auto action = options.characterAction;
    chips.push_back(input::SuggestionChip(Text(c.label).lineLimit(1), [action, c] {
      if (action) action(c);
    }, 10, 14, c.label).accessibilityIdentifier("voiceFollowUp." + c.label));
  }
  return ScrollView(ui::ScrollAxis::horizontal,
                    HStack({.spacing = options.horizontalSpacing}, chips).padding(ui::Edge::horizontal, options.horizontalPadding),
                    false)
      .fixedSize(false, true);
}

}  // namespace zorb::voice

// ZorbEnhancedThinkingView: the thinking display at the top of a reply. It
// follows the reply's thinking state and shows the multi-agent card (in
// the multi-agent mode, revealed 0.3 s after it comes on screen), the
// card-style preview (when the state asks for it), or its own display:
// ZorbEnhancedThinkingNormalView, a tappable header ("Thinking", the
// current research step's header, or "Thoughts" once finished) above the
// streamed raw trace, which turns into a compact bordered card with a
// progress ring and the newest lines once a step header exists
// (`delayUntilCard` after it comes on screen, or at the first header after
// that). Finished, only "Thoughts" and the chevron remain. The shown
// display sends its size on the wrapper's `size` subject.
//
// Declarative nodes; built and run on the main loop (the window's timeline
// carries the delays).
//
//   Node header = ZorbEnhancedThinkingView(wrapper, [&] { presentReasoning(); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

enum class EnhancedThinkingDisplay { brontal, cardPreview, normal };
EnhancedThinkingDisplay enhancedThinkingDisplay(const ZorbThinkingViewModel& model);

// The last research item's header when it is not empty.
std::optional<std::string> enhancedThinkingStepHeader(const ZorbThinkingViewModel& model);
// "Thoughts" once finished; the step header in card mode; else "Thinking".
std::string enhancedThinkingTitle(const ZorbThinkingViewModel& model, bool isCard);
// The raw trace as frozen when the display turns into the card: white space
// and line breaks trimmed at both ends.
std::string frozenThinkingTrace(const std::string& rawThinkingTrace);

ui::Node ZorbEnhancedThinkingNormalView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper,
                                        std::function<void()> action, double delayUntilCard = 1.8);

ui::Node ZorbEnhancedThinkingView(std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper, std::function<void()> action);

}  // namespace zorb::conversation

// What the message cells use of the reasoning views that are not built
// yet: the enhanced thinking view and the reasoning sheet are plain
// stand-ins that show the state they are
// given; the karaoke text view of voice replies is built in full here. The
// display lines of a trace live in app/conversation/reasoning.
//
// The views live on the main loop.
//
//   auto sheet = makeReasoningSheet(wrapper);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/conversation/reasoning/survey_inline_view.h"
#include "app/conversation/reasoning/thinking_trace_lines.h"
#include "app/conversation/reasoning/zorb_thinking_view.h"
#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "app/models/message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class DisplayLink;
}

namespace zorb::conversation {


// The enhanced thinking view in a hosting controller: a rounded box with
// the title, the agents' progress or the trace's last lines, that sends its
// measured size to the wrapper and redraws whenever the wrapper's view
// model changes. `action` asks for the full reasoning. Stand-in.
std::shared_ptr<ui::HostingController> makeEnhancedThinkingController(
    const std::shared_ptr<ZorbThinkingViewModelWrapper>& wrapper, std::function<void()> action);

// The reasoning sheet over a wrapper. Stand-in.
std::shared_ptr<ui::HostingController> makeReasoningSheet(const std::shared_ptr<ZorbThinkingViewModelWrapper>& wrapper);

// The text view of a voice reply: the whole transcript, the part spoken so
// far in the label colour and the rest faint; newly spoken and newly heard
// parts fade in over `animationDuration`.
class KaraokeUITextView : public ui::AttributedTextView {
 public:
  struct AnimatedRange {
    ui::TextRange range;
    double startTime = 0;
  };
  KaraokeUITextView();
  std::string className() const override { return "KaraokeUITextView"; }

  std::shared_ptr<ui::DisplayLink> displayLink;
  std::size_t textLength = 0;
  std::vector<AnimatedRange> textAnimatedRanges;
  std::vector<AnimatedRange> transcriptAnimatedRanges;
  double animationDuration = 0.5;
  static constexpr double kUnspokenAlpha = 0.25;

  // Shows `transcript` with its first `n` UTF-16 units (at most its length)
  // spoken.
  void setText(std::size_t n, const std::string& transcript);
  // Marks the units up to `n` spoken (fading in) and appends the part of
  // `transcript` not shown yet (fading in to the unspoken alpha).
  void appendText(std::size_t n, const std::string& transcript);
  // One frame of the fades at `now`; the link stops once all are done.
  void step(double now);

 private:
  // The last transcript given and its length in UTF-16 units: a transcript
  // that only grew is converted from where the last one ended, so a frame
  // costs what arrived, not the whole transcript.
  std::string transcript_;
  std::size_t transcriptUnits_ = 0;
  // The transcript's UTF-16 units from `from` on, and its whole length.
  std::pair<std::u16string, std::size_t> transcriptFrom(std::size_t from, const std::string& transcript);
};

}  // namespace zorb::conversation

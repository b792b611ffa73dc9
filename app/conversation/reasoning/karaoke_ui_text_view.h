// KaraokeUITextView: the text view of a voice reply: the whole transcript,
// the part spoken so far in the label colour and the rest faint; newly
// spoken and newly heard parts fade in over `animationDuration`, driven by a
// display link on the window's timeline while a fade runs.
//
// A view: made and changed on the main loop.
//
//   auto view = std::make_shared<KaraokeUITextView>();
//   view->setText(0, transcript);
//   view->appendText(spokenUnits, transcript);
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/views/attributed_text_view.h"

namespace zorb::ui {
class DisplayLink;
}

namespace zorb::conversation {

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

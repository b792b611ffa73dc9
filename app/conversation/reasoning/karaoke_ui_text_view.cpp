/*
 * Shows a transcript whose spoken part is opaque and whose remainder is faint, and fades changes
 * in. setText lays down both parts at once, while appendText records which ranges became spoken or
 * arrived, each with its start time. step then computes the alpha of every recorded range from the
 * current time, writes it into the text and drops finished ranges. appendText starts a display
 * link that calls step, and step ends the link when no fade is left. All positions are UTF-16
 * units, not bytes.
 */
#include "app/conversation/reasoning/karaoke_ui_text_view.h"

#include <algorithm>
#include <string_view>

#include "platform/ui/animation/display_link.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

KaraokeUITextView::KaraokeUITextView() {
  font = ui::Font::preferred(ui::TextStyle::body);
  isEditable = false;
  isSelectable = true;
  isScrollEnabled = false;
  setUserInteractionEnabled(true);
  setBackgroundColor(ui::Color::clear());
  lineFragmentPadding = 0;
  textContainerInset = {0, 0, 0, 0};
  adjustsFontForContentSizeCategory = true;
}

namespace {

ui::TextAttributes karaokeAttributes(double alpha) {
  ui::TextAttributes a;
  a.font = ui::Font::preferred(ui::TextStyle::body);
  a.foregroundColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(alpha);
  return a;
}

// Reads the same timeline that drives the display link, so start times and frame times can be
// compared. Outside a window it gives 0.
double mediaTime(ui::View& view) {
  if (ui::Window* w = view.window()) return w->timeline().now();
  return 0;
}

}  // namespace

void KaraokeUITextView::setText(std::size_t n, const std::string& transcript) {
  ui::AttributedString text(transcript, karaokeAttributes(kUnspokenAlpha));
  // Clamped, so the attribute range cannot reach past the end of the text.
  const std::size_t spoken = std::min(n, text.length());
  text.setAttributes(karaokeAttributes(1), {0, spoken});
  transcript_ = transcript;
  transcriptUnits_ = text.length();
  setAttributedText(std::move(text));
  textLength = n;
}

std::pair<std::u16string, std::size_t> KaraokeUITextView::transcriptFrom(std::size_t from,
                                                                           const std::string& transcript) {
  const std::size_t known = transcript_.size();
  // The new part converts on its own when it starts a character: the
  // last transcript is a prefix and the cut is no continuation byte.
  const bool grew = transcript.size() >= known && std::string_view(transcript).substr(0, known) == transcript_ &&
                    (known == transcript.size() || (static_cast<unsigned char>(transcript[known]) & 0xC0) != 0x80);
  // The short way needs `from` at or past the end of the last transcript, because the units before
  // that point are not kept and could not be returned.
  if (grew && from >= transcriptUnits_) {
    std::u16string added = ui::toUtf16(std::string_view(transcript).substr(known));
    transcriptUnits_ += added.size();
    transcript_.append(transcript, known, std::string::npos);
    // How far `from` lies inside the added part. With 10 units known, 3 added and `from` at 10,
    // the skip is 10 - (13 - 3) = 0 and all three are returned; with `from` at 12 only the last
    // one is.
    const std::size_t skip = from - (transcriptUnits_ - added.size());
    return {skip < added.size() ? added.substr(skip) : std::u16string(), transcriptUnits_};
  }
  // A transcript that changed in its earlier part is converted whole. Still only the units from
  // `from` on are returned, so appendText adds to what is shown and does not rewrite it.
  std::u16string all = ui::toUtf16(transcript);
  transcript_ = transcript;
  transcriptUnits_ = all.size();
  return {from < all.size() ? all.substr(from) : std::u16string(), transcriptUnits_};
}

void KaraokeUITextView::appendText(std::size_t n, const std::string& transcript) {
  const double now = mediaTime(*this);
  const std::size_t shown = attributedText().length();
  auto [unshown, transcriptLength] = transcriptFrom(shown, transcript);
  // Speech that runs ahead of the transcript waits for a later call with enough text. Otherwise
  // only the newly spoken units fade: with 5 spoken before and n at 9, the range starts at 5 and
  // is 4 long.
  if (transcriptLength >= n && n > textLength) {
    textAnimatedRanges.push_back({{textLength, n - textLength}, now});
    textLength = n;
  }
  if (transcriptLength > shown) {
    // Appended fully transparent; its fade begins there and rises to the unspoken alpha.
    ui::AttributedString rest = ui::AttributedString::fromUtf16(std::move(unshown), karaokeAttributes(0));
    editText([&](ui::AttributedString& text) { text.append(rest); });
    transcriptAnimatedRanges.push_back({{shown, transcriptLength - shown}, now});
  }
  // Applies the starting alphas now instead of a frame later, and must follow the append so that
  // the new ranges lie inside the text.
  step(now);
  if (ui::Window* w = window(); w && !displayLink) {
    // The link gets a weak pointer, since the view owns the link. One link serves all fades, so a
    // running one is kept.
    std::weak_ptr<KaraokeUITextView> weak = std::static_pointer_cast<KaraokeUITextView>(sharedSelf());
    displayLink = ui::DisplayLink::make<KaraokeUITextView>(
        w->timeline(), weak, [](KaraokeUITextView& v, double t) { v.step(t); });
    displayLink->start();
  }
}

void KaraokeUITextView::step(double now) {
  // Keeps the divisions below defined when animationDuration is zero or negative.
  const double duration = std::max(animationDuration, 1e-6);
  bool running = false;
  editText(
      [&](ui::AttributedString& text) {
        const std::size_t length = text.length();
        for (const auto& r : transcriptAnimatedRanges) {
          const double f = std::clamp((now - r.startTime) / duration, 0.0, 1.0);
          running = running || f < 1;
          const std::size_t end = std::min(length, r.range.location + r.range.length);
          if (r.range.location < end) text.setAttributes(karaokeAttributes(kUnspokenAlpha * f), {r.range.location, end - r.range.location});
        }
        // Runs after the arrival fades so that a unit in both lists ends up with the spoken alpha.
        // Halfway through, the first loop writes 0.25 * 0.5 = 0.125 and this one 0.25 + 0.75 * 0.5
        // = 0.625.
        for (const auto& r : textAnimatedRanges) {
          const double f = std::clamp((now - r.startTime) / duration, 0.0, 1.0);
          running = running || f < 1;
          const std::size_t end = std::min(length, r.range.location + r.range.length);
          if (r.range.location < end) {
            text.setAttributes(karaokeAttributes(kUnspokenAlpha + (1 - kUnspokenAlpha) * f),
                               {r.range.location, end - r.range.location});
          }
        }
      },
      false);
  // Erased only after the edit above, where a finished range has its fraction clamped to 1; even a
  // late frame therefore leaves the exact final alpha.
  std::erase_if(transcriptAnimatedRanges, [&](const AnimatedRange& r) { return now - r.startTime >= duration; });
  std::erase_if(textAnimatedRanges, [&](const AnimatedRange& r) { return now - r.startTime >= duration; });
  if (!running && displayLink) {
    displayLink->invalidate();
    // Cleared so that the next appendText makes a new link.
    displayLink.reset();
  }
}

}  // namespace zorb::conversation

/*
 * Cuts transcript phrases into timed captions and spreads them over a table with one slot per
 * step, each slot holding the index of the caption to show, or nothing. The constructor fills the
 * table once; lookups by recording time, clip time or frame round to a step the same way and end
 * in captionAtStep. The order of the captions matters, since a later one takes slots from an
 * earlier one. startPoint is read at lookup time, so changing it shifts the clip lookups without a
 * rebuild.
 */
#include "app/companions/screens/caption_map.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/unicode_text.h"

namespace zorb::companions {

namespace {

constexpr const char* kNoBreakSpace = "\u00A0";

std::size_t length(const std::string& text) { return foundation::graphemeCount(text); }

// The UTF-8 text of a UTF-16 range of `text16`, empty when out of range.
std::string word(const std::u16string& text16, const Transcript::Phrase::Segment::TextRange& range) {
  // substr throws for a start past the end, so that is caught here; a length running past the end
  // is simply cut short.
  if (range.location >= text16.size()) return {};
  return foundation::utf16ToUtf8(std::u16string_view(text16).substr(range.location, range.length));
}

void keepLastWordsTogether(std::string& text) {
  const auto space = text.rfind(' ');
  if (space != std::string::npos) text.replace(space, 1, kNoBreakSpace);
}

// Spans never run backwards: a word spoken before the caption it closes
// (segments out of time order) ends that caption where it began.
Transcript::Phrase::Segment::TimeRange span(double lower, double upper) {
  return {lower, std::max(lower, upper)};
}

}  // namespace

std::vector<Caption> captions(const Transcript& transcript, int maxLength) {
  // Clamped before the cast: a negative length would turn into a huge unsigned limit and no phrase
  // would ever be cut.
  const auto limit = static_cast<std::size_t>(std::max(1, maxLength));
  std::vector<Caption> result;
  for (const auto& phrase : transcript.phrases) {
    const auto& segments = phrase.segments;
    if (length(phrase.text) <= limit) {
      result.push_back({phrase.text, segments.empty() ? span(0, 0)
                                                      : span(segments.front().timeRange.lower,
                                                             segments.back().timeRange.upper)});
      continue;
    }
    // Word times come only from segments, and front() below needs at least one. The empty span
    // gets no steps in CaptionMap.
    if (segments.empty()) {
      result.push_back({"", span(0, 0)});
      continue;
    }
    const std::u16string text16 = foundation::utf8ToUtf16(phrase.text);
    std::string current;
    std::size_t l = 0;
    double start = segments.front().timeRange.lower;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto& segment = segments[i];
      const std::string w = word(text16, segment.textRange);
      const std::size_t n = length(w);
      if (l + n <= limit) {
        current += w;
        l += n;
      } else {
        // The word joins if that leaves the caption nearer the limit than closing it now. With
        // limit 10 and l 6, a word of 6 overshoots by 2 against a room of 4 and joins; a word of 8
        // overshoots by 4 and starts the next caption. Once l is past the limit, no further word
        // can join.
        const std::size_t overshoot = l + n - limit;
        const std::size_t room = limit > l ? limit - l : l - limit;
        if (overshoot < room) {
          current += w;
          l += n;
        } else {
          // The caption lasts until the next word starts, so a pause between the two words leaves
          // no gap on screen.
          result.push_back({current, span(start, segment.timeRange.lower)});
          current = w;
          l = n;
          start = segment.timeRange.lower;
        }
      }
      if (i + 1 < segments.size()) {
        current += ' ';
        l += 1;
      }
    }
    result.push_back({current, span(start, segments.back().timeRange.upper)});
  }
  for (auto& caption : result) keepLastWordsTogether(caption.text);
  return result;
}

namespace {

// Rounds halves away from zero, as the platform's media times do; nothing
// for values a step index cannot hold.
std::optional<long long> roundedSteps(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 9e15) return std::nullopt;
  return std::llround(value);
}

}  // namespace

CaptionMap::CaptionMap(std::vector<Caption> captions, int timescale, double recordingSeconds)
    : captions_(std::move(captions)), timescale_(std::max(1, timescale)), recordingSteps_(0) {
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    const auto& time = captions_[i].time;
    // An empty span must be dropped here: it would write no slots, yet the clearing below could
    // still blank the caption around it.
    if (time.lower == time.upper) continue;
    const auto s = roundedSteps(time.lower * timescale_);
    const auto e = roundedSteps(time.upper * timescale_);
    // Reversed spans and spans too long for any clip have no steps; a
    // caption that began before the recording shows from its start.
    if (!s || !e || *e <= 0 || *s > *e || *e > 24LL * 3600 * timescale_) continue;
    const auto end = static_cast<std::size_t>(*e);
    const auto first = static_cast<std::size_t>(std::max(0LL, *s));
    if (table_.size() < end) table_.resize(end);
    // Read before the slots are overwritten, to know which caption is being interrupted. At
    // timescale 30, a caption over 0 to 2 s fills steps 0 to 59; a later one over 0.5 to 1 s takes
    // 15 to 29, and steps 30 to 59 are then cleared.
    const std::optional<int> previous = table_[end - 1];
    for (std::size_t k = first; k < end; ++k) table_[k] = static_cast<int>(i);
    if (previous && table_.size() > end) {
      for (std::size_t k = end; k < table_.size() && table_[k] == previous; ++k) table_[k].reset();
    }
  }
  const auto steps = roundedSteps(recordingSeconds * timescale_);
  recordingSteps_ = steps && *steps > 0 ? *steps : static_cast<long long>(table_.size());
}

std::optional<std::string> CaptionMap::captionAtStep(long long step) const {
  if (step < 0 || step >= static_cast<long long>(table_.size())) return std::nullopt;
  const auto& index = table_[static_cast<std::size_t>(step)];
  if (!index) return std::nullopt;
  return captions_[static_cast<std::size_t>(*index)].text;
}

std::optional<std::string> CaptionMap::captionAtSeconds(double seconds) const {
  const auto step = roundedSteps(timescale_ * seconds);
  if (!step) return std::nullopt;
  return captionAtStep(*step);
}

long long CaptionMap::startOffsetSteps() const {
  return roundedSteps(startPoint * static_cast<double>(recordingSteps_)).value_or(0);
}

std::optional<std::string> CaptionMap::captionAtVideoTime(double seconds) const {
  const auto step = roundedSteps(seconds * timescale_);
  if (!step) return std::nullopt;
  // With startPoint 0.25 and a 20 s recording at timescale 30, the offset is 150 of 600 steps, so
  // clip second 1 reads step 180, second 6 of the recording.
  return captionAtStep(*step + startOffsetSteps());
}

std::vector<ClipCaption> CaptionMap::captionsOnFrames(double clipSeconds, int framesPerSecond) const {
  std::vector<ClipCaption> shown;
  const int frames = static_cast<int>(std::ceil(clipSeconds * framesPerSecond));
  for (int frame = 0; frame < frames; ++frame) {
    auto text = captionAtVideoTime(static_cast<double>(frame) / framesPerSecond);
    if (!text) continue;
    // A frame without a caption breaks the run, so the same text after a gap starts a new entry.
    if (!shown.empty() && shown.back().text == *text && shown.back().lastFrame == frame - 1) {
      shown.back().lastFrame = frame;
    } else {
      shown.push_back({frame, frame, *text});
    }
  }
  return shown;
}

}  // namespace zorb::companions

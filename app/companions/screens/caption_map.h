// Captions of a companion clip and the map that tells which one shows when.
//
// `captions(transcript, maxLength)` cuts each phrase into captions of about
// `maxLength` user-perceived characters at word boundaries, each spanning the
// time of its words; in every caption the last space becomes a no-break
// space, so a wrapped caption keeps its last two words together.
//
// CaptionMap indexes captions by steps of 1/timescale seconds: a later
// caption overwrites the steps it covers, and a caption it interrupts does
// not come back after it. It answers by seconds from the start of the
// recording (the live caption under the preview) and by time from the start
// of the exported clip (the burned-in captions), the latter shifted by the
// clip's trim start: `startPoint` (a fraction of the recording) times the
// recording's length in steps, so a trimmed clip stays in step with its
// speech however early the last caption ends.
//
// A value; any thread.
//
//   CaptionMap map(captions(transcript, 30), 30, recordingSeconds);
//   map.startPoint = 0.25;
//   auto text = map.captionAtVideoTime(1.0);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/companions/screens/transcript.h"

namespace zorb::companions {

struct Caption {
  std::string text;
  Transcript::Phrase::Segment::TimeRange time;  // seconds from the recording's start
  bool operator==(const Caption&) const = default;
};

// `maxLength` at least 1.
std::vector<Caption> captions(const Transcript& transcript, int maxLength);

// A caption as the exported clip shows it, from its first to its last frame.
struct ClipCaption {
  int firstFrame = 0;
  int lastFrame = 0;
  std::string text;
  bool operator==(const ClipCaption&) const = default;
};

class CaptionMap {
 public:
  // `recordingSeconds` is the recording's length; 0 when unknown, then the
  // step table's length stands for it.
  CaptionMap(std::vector<Caption> captions, int timescale, double recordingSeconds = 0);

  const std::vector<Caption>& captions() const { return captions_; }
  const std::vector<std::optional<int>>& captionIndexForTime() const { return table_; }
  int timescale() const { return timescale_; }

  // Where the exported clip starts, a fraction (0 to 1) of the recording.
  double startPoint = 0;

  // The caption visible at `seconds` from the recording's start.
  std::optional<std::string> captionAtSeconds(double seconds) const;
  // The caption visible at `seconds` from the exported clip's start.
  std::optional<std::string> captionAtVideoTime(double seconds) const;
  // The exported clip's first step in the recording.
  long long startOffsetSteps() const;
  // The captions an exported clip of `clipSeconds` shows at
  // `framesPerSecond`, frame by frame from its start: one for each run of
  // frames that shows the same caption.
  std::vector<ClipCaption> captionsOnFrames(double clipSeconds, int framesPerSecond) const;

 private:
  std::optional<std::string> captionAtStep(long long step) const;

  std::vector<Caption> captions_;
  std::vector<std::optional<int>> table_;
  int timescale_;
  long long recordingSteps_;
};

}  // namespace zorb::companions

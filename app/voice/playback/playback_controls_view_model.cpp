/*
 * Turns drag positions and timer ticks into the subjects that describe the trim bar. Loading a
 * clip sets the duration, shortens a selection that would be too long and starts the tick; a
 * handle drag clamps its edge against the other edge and pulls the playhead along when it would
 * fall outside. Edges and playhead are fractions of the clip and become seconds when multiplied by
 * the duration. A drag sets isDragging, and until endDrag clears it the tick leaves the playhead
 * to the finger.
 */
#include "app/voice/playback/playback_controls_view_model.h"

#include <algorithm>
#include <cmath>

#include "app/models/voice_mode_config.h"
#include "platform/foundation/json_document.h"

namespace zorb::voice {

namespace {

// Seeks land on the player's time scale of 600 steps a second.
double onTimeScale(double seconds) { return std::round(seconds * 600) / 600; }

}  // namespace

std::vector<float> PlaybackControlsViewModel::placeholderWaveform() {
  std::vector<float> bars(16);
  for (std::size_t i = 0; i < bars.size(); ++i) bars[i] = i % 5 == 0 ? 1.0F : 0.5F;
  return bars;
}

PlaybackControlsViewModel::PlaybackControlsViewModel(runtime::MainLoop& loop,
                                                     const std::optional<foundation::Json>& voiceModeConfig,
                                                     PlayerFactory makePlayer)
    : loop_(loop), makePlayer_(std::move(makePlayer)) {
  if (voiceModeConfig) {
    // A config that does not decode leaves the default (its line goes nowhere).
    auto config = models::VoiceModeConfig::fromDynamicConfig(*voiceModeConfig, [](int, std::string_view) {});
    if (config) maxSeconds_ = config->maxExportSecondsOrDefault();
  }
}

PlaybackControlsViewModel::~PlaybackControlsViewModel() { timeObserver_.cancel(); }

// The result can exceed 1 for a clip shorter than the limit (135 s over 60 s gives 2.25), so the
// drag methods clamp it to the clip. Before a duration is known the whole clip may be selected.
double PlaybackControlsViewModel::maximumSelectionFraction() const {
  loop_.assertCurrent();
  return duration.value() == 0 ? 1 : maxSeconds_ / duration.value();
}

double PlaybackControlsViewModel::minimumSelectionFraction() const {
  loop_.assertCurrent();
  return duration.value() == 0 ? 0 : std::min(0.1 * maxSeconds_ / duration.value(), 0.1);
}

void PlaybackControlsViewModel::load(const std::filesystem::path& clip) {
  loop_.assertCurrent();
  // The old tick stops before its player is replaced.
  timeObserver_.cancel();
  player_ = makePlayer_ ? makePlayer_(clip) : nullptr;
  if (!player_) return;
  auto seconds = player_->loadDuration();
  // An unplayable clip: no duration, no ticks, nothing said.
  if (!seconds || !(*seconds > 0)) return;
  duration.send(*seconds);
  // A 300 s clip under the 135 s limit gets end = 0.45; a clip within the limit keeps its end.
  if (duration.value() > maxSeconds_) end.send(maxSeconds_ / duration.value());
  timeObserver_ = loop_.scheduleTimer(std::chrono::milliseconds(100), true, [this] { tick(); });
}

void PlaybackControlsViewModel::tick() {
  if (!player_ || !player_->isPlaying()) return;
  currentTime.send(player_->currentTime());
  // The time still advances during a drag, but the playhead and the stop at the selection's end
  // wait until the drag is over.
  if (isDragging.value()) return;
  currentPosition.send(duration.value() > 0 ? currentTime.value() / duration.value() : 0);
  if (currentPosition.value() >= end.value()) {
    player_->pause();
    isPlaying.send(false);
  }
}

void PlaybackControlsViewModel::seek(double seconds) {
  const double time = onTimeScale(seconds);
  if (player_) player_->seek(time);
  currentTime.send(time);
}

void PlaybackControlsViewModel::play() {
  loop_.assertCurrent();
  // Playing from the end of the selection starts over at its beginning. This seek changes the time
  // only; the playhead follows with the next tick.
  if (currentPosition.value() >= end.value()) seek(start.value() * duration.value());
  if (player_) player_->play();
  isPlaying.send(true);
}

void PlaybackControlsViewModel::togglePlayback() {
  loop_.assertCurrent();
  if (isPlaying.value()) {
    if (player_) player_->pause();
    isPlaying.send(false);
  } else {
    play();
  }
}

void PlaybackControlsViewModel::dragStartHandle(double locationX, double width) {
  loop_.assertCurrent();
  const double f = width > 0 ? locationX / width : 0;
  isDragging.send(true);
  const double lower = std::max(end.value() - maximumSelectionFraction(), 0.0);
  const double upper = end.value() - minimumSelectionFraction();
  // The lower bound is applied last, so it wins when the minimum length does not fit before the
  // end. With end = 0.45 and a minimum of 0.045, a drag to 0.5 stops at 0.405.
  start.send(std::max(lower, std::min(f, upper)));
  if (currentPosition.value() < start.value()) {
    currentPosition.send(start.value());
    seek(start.value() * duration.value());
  }
}

void PlaybackControlsViewModel::dragEndHandle(double locationX, double width) {
  loop_.assertCurrent();
  const double f = width > 0 ? locationX / width : 0;
  isDragging.send(true);
  const double upper = std::min(start.value() + maximumSelectionFraction(), 1.0);
  const double lower = start.value() + minimumSelectionFraction();
  // Here the upper bound wins: near the end of the clip the selection may become shorter than the
  // minimum, but end never passes 1.
  end.send(std::min(std::max(f, lower), upper));
  if (currentPosition.value() > end.value()) {
    currentPosition.send(end.value());
    seek(end.value() * duration.value());
  }
}

void PlaybackControlsViewModel::dragPlayhead(double locationX, double width) {
  loop_.assertCurrent();
  const double f = width > 0 ? locationX / width : 0;
  isDragging.send(true);
  currentPosition.send(std::max(start.value(), std::min(f, end.value())));
  seek(currentPosition.value() * duration.value());
}

// Takes the range as given, without the limits the drags apply, so the caller passes fractions of
// the clip with the start below the end.
void PlaybackControlsViewModel::setTrimRange(std::vector<float> bars, double newStart, double newEnd) {
  loop_.assertCurrent();
  waveform.send(std::move(bars));
  end.send(newEnd);
  start.send(newStart);
  currentPosition.send(newStart);
}

}  // namespace zorb::voice

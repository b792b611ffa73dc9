// PlaybackControlsViewModel: the state of the clip trim bar: the player, the
// waveform, the selection (`start`, `end`, fractions of the clip), the
// playhead and the play state. The selection is never longer than the
// configured maximum export length (`maxExportSeconds` of "voice_mode_config",
// 135 s without it) nor shorter than the smaller of a tenth of that length
// and a tenth of the clip, except where pressed against an end of the clip.
//
// While the player plays, a tick every 0.1 s moves `currentTime` and (when
// not dragging) the playhead, and pauses at `end`.
//
// Threading: main loop. Ownership: made by the clip-sharing sheet, which
// reads the selection back.
//
//   PlaybackControlsViewModel model(loop, config, makePlayer);
//   model.load("clip.mp4");
//   model.dragEndHandle(200, 300);
//   model.togglePlayback();
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/voice/playback/clip_player.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class PlaybackControlsViewModel {
 public:
  using PlayerFactory = std::function<std::unique_ptr<ClipPlayer>(const std::filesystem::path& clip)>;
  static constexpr double kDefaultMaxSeconds = 135;

  // `voiceModeConfig` is the dynamic config "voice_mode_config" (none when
  // the flag client has none).
  PlaybackControlsViewModel(runtime::MainLoop& loop, const std::optional<foundation::Json>& voiceModeConfig,
                            PlayerFactory makePlayer);
  ~PlaybackControlsViewModel();
  PlaybackControlsViewModel(const PlaybackControlsViewModel&) = delete;
  PlaybackControlsViewModel& operator=(const PlaybackControlsViewModel&) = delete;

  static std::vector<float> placeholderWaveform();

  void load(const std::filesystem::path& clip);
  void play();
  void togglePlayback();
  void dragStartHandle(double locationX, double width);
  void dragEndHandle(double locationX, double width);
  void dragPlayhead(double locationX, double width);
  void endDrag() { isDragging.send(false); }
  void setTrimRange(std::vector<float> waveform, double start, double end);

  double maxSeconds() const { return maxSeconds_; }
  double maximumSelectionFraction() const;
  double minimumSelectionFraction() const;
  bool hasPlayer() const { return player_ != nullptr; }
  ClipPlayer* player() { return player_.get(); }

  runtime::CurrentValueSubject<std::vector<float>> waveform{placeholderWaveform()};
  runtime::CurrentValueSubject<double> currentTime{0};
  runtime::CurrentValueSubject<double> duration{0};
  runtime::CurrentValueSubject<bool> isPlaying{false};
  runtime::CurrentValueSubject<double> start{0};
  runtime::CurrentValueSubject<double> end{1.0};
  runtime::CurrentValueSubject<bool> isDragging{false};
  runtime::CurrentValueSubject<double> currentPosition{0};

 private:
  void tick();
  void seek(double seconds);

  runtime::MainLoop& loop_;
  PlayerFactory makePlayer_;
  double maxSeconds_ = kDefaultMaxSeconds;
  std::unique_ptr<ClipPlayer> player_;
  runtime::Cancellable timeObserver_;
};

}  // namespace zorb::voice

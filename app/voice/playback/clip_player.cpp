/*
 * Turns a clip into sound that the engine's file player can play. The factory reads the duration,
 * decodes the audio or makes silence of the same length, and passes it on as the bytes of a
 * temporary WAV file. Failures are kept in the object: as an error in place of the duration, or as
 * a null player_, which the playback methods check for.
 */
#include "app/voice/playback/clip_player.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/audio/audio_file.h"
#include "platform/audio/pcm_buffer.h"
#include "platform/media/media_reader.h"

namespace zorb::voice {

namespace {

// The file player takes a sound file's bytes: the clip's sound goes through
// a WAV file of its own, removed once read.
Result<std::vector<std::uint8_t>> wavBytes(const audio::PcmBuffer& sound) {
  // Process id and counter together keep file names apart when clips are made at the same time, in
  // one process or several.
  static std::atomic<int> counter{0};
  const auto path = std::filesystem::temp_directory_path() /
                    ("zorb-clip-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".wav");
  if (auto written = audio::AudioFile::write(path.string(), sound); !written) return written.error();
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Given an error code, remove does not throw, so a file that cannot be deleted does not cost the
  // bytes already read.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return bytes;
}

}  // namespace

std::unique_ptr<MediaClipPlayer> MediaClipPlayer::make(audio::AudioEngine& engine, const std::filesystem::path& clip) {
  auto reader = media::MediaReader::open(clip);
  if (!reader) return std::unique_ptr<MediaClipPlayer>(new MediaClipPlayer(reader.error()));
  const media::MediaInfo info = (*reader)->info();
  const double seconds = info.durationSeconds > 0 ? info.durationSeconds : info.audioDurationSeconds;
  // Written as a negation so that a NaN duration is refused along with zero and negative ones.
  if (!(seconds > 0)) {
    return std::unique_ptr<MediaClipPlayer>(new MediaClipPlayer(Error("clip", "The clip has no duration.", 1)));
  }
  std::unique_ptr<MediaClipPlayer> player(new MediaClipPlayer(seconds));
  std::shared_ptr<audio::PcmBuffer> sound;
  constexpr double kSilenceRate = 8000;
  if (info.hasAudio && info.audioSampleRate > 0) {
    if (auto samples = (*reader)->decodeAudio(); samples && !samples->empty()) {
      sound = audio::PcmBuffer::mono(info.audioSampleRate, *samples);
    }
  }
  // Also reached when decoding fails or yields no samples. A clip of 2.5 seconds gets 2.5 * 8000 =
  // 20000 zero samples.
  if (!sound) {
    std::vector<float> silence(static_cast<std::size_t>(seconds * kSilenceRate), 0.0F);
    sound = audio::PcmBuffer::mono(kSilenceRate, silence);
  }
  if (auto bytes = wavBytes(*sound)) {
    // If either step fails, player_ stays null: the duration still loads, but play does nothing
    // and the time stays 0.
    if (auto made = audio::AudioFilePlayer::make(engine, *bytes)) player->player_ = std::move(*made);
  }
  return player;
}

double MediaClipPlayer::currentTime() const { return player_ ? player_->currentTime() : 0; }
bool MediaClipPlayer::isPlaying() const { return player_ && player_->isPlaying(); }
void MediaClipPlayer::play() {
  if (player_) player_->play();
}
void MediaClipPlayer::pause() {
  if (player_) player_->pause();
}
void MediaClipPlayer::seek(double seconds) {
  if (player_) player_->setCurrentTime(seconds);
}

}  // namespace zorb::voice

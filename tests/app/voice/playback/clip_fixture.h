// Clips for the trim bar's tests: silent WAV files of a chosen length, and
// a player on a virtual audio engine driven by the test's loop.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/audio_file.h"
#include "platform/audio/pcm_buffer.h"

namespace zorb::voice::testing {

inline std::filesystem::path writeClip(const std::filesystem::path& dir, double seconds) {
  std::filesystem::create_directories(dir);
  const auto path = dir / ("clip-" + std::to_string(static_cast<int>(seconds)) + ".wav");
  if (!std::filesystem::exists(path)) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 2000), 0.0F);
    (void)audio::AudioFile::write(path.string(), *audio::PcmBuffer::mono(2000, samples));
  }
  return path;
}

}  // namespace zorb::voice::testing

#include "platform/media/audio_samples.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_converter.h"

namespace zorb::media {

Result<std::vector<float>> monoSamples(const audio::PcmBuffer& buffer, double rate) {
  const audio::AudioFormat target{rate, 1};
  if (buffer.format() == target) {
    const auto s = buffer.samples(0);
    return std::vector<float>(s.begin(), s.end());
  }
  auto converter = audio::AudioConverter::make(buffer.format(), target);
  if (!converter) return converter.error();
  auto converted = (*converter)->process(buffer);
  if (!converted) return converted.error();
  const auto s = (*converted)->samples(0);
  return std::vector<float>(s.begin(), s.end());
}

bool holdsWhole(std::span<const float> recording, std::span<const float> sound, float tolerance, float loud) {
  const auto first = std::find_if(sound.begin(), sound.end(), [loud](float v) { return std::abs(v) > loud; });
  if (first == sound.end()) return false;
  const std::span<const float> heard(first, sound.end());
  for (std::size_t at = 0; at + heard.size() <= recording.size(); ++at) {
    std::size_t same = 0;
    while (same < heard.size() && std::abs(recording[at + same] - heard[same]) <= tolerance) ++same;
    if (same == heard.size()) return true;
  }
  return false;
}

bool endsInQuiet(std::span<const float> recording, std::size_t count, float level) {
  if (recording.size() < count) return false;
  return std::all_of(recording.end() - static_cast<std::ptrdiff_t>(count), recording.end(),
                     [level](float s) { return std::abs(s) < level; });
}

}  // namespace zorb::media

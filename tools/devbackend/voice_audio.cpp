#include "tools/devbackend/voice_audio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace zorb::devbackend {

std::vector<float> samplesFromPcm16(std::string_view bytes) {
  std::vector<float> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    out[i] = static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)))) / 32768.0f;
  }
  return out;
}

std::vector<float> samplesFromFloat32(std::string_view bytes) {
  std::vector<float> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<std::uint8_t>(bytes[4 * i + static_cast<std::size_t>(b)]);
    out[i] = std::bit_cast<float>(bits);
  }
  return out;
}

std::string pcm16Bytes(std::span<const float> samples) {
  std::string out(samples.size() * 2, '\0');
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float clipped = std::clamp(samples[i], -1.0f, 1.0f);
    const auto value = static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
    const auto bits = static_cast<std::uint16_t>(value);
    out[2 * i] = static_cast<char>(bits & 0xff);
    out[2 * i + 1] = static_cast<char>(bits >> 8);
  }
  return out;
}

std::vector<float> resample(std::span<const float> samples, int fromRate, int toRate) {
  if (fromRate == toRate || samples.empty() || fromRate <= 0 || toRate <= 0) {
    return {samples.begin(), samples.end()};
  }
  const double step = static_cast<double>(fromRate) / toRate;
  const double cutoff = std::min(1.0, static_cast<double>(toRate) / fromRate) * 0.95;
  constexpr int kHalfWidth = 16;
  const auto n = static_cast<std::size_t>(static_cast<double>(samples.size()) / step);
  std::vector<float> out(n);
  const auto count = static_cast<long>(samples.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * step;
    const auto centre = static_cast<long>(std::floor(t));
    double acc = 0;
    for (long k = centre - kHalfWidth + 1; k <= centre + kHalfWidth; ++k) {
      if (k < 0 || k >= count) continue;
      const double d = t - static_cast<double>(k);
      const double x = d * cutoff;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * d / kHalfWidth);
      acc += samples[static_cast<std::size_t>(k)] * sinc * window * cutoff;
    }
    out[i] = static_cast<float>(acc);
  }
  return out;
}

double levelDbfs(std::span<const float> samples) {
  if (samples.empty()) return -120;
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  const double rms = std::sqrt(sum / static_cast<double>(samples.size()));
  return rms <= 1e-6 ? -120 : 20 * std::log10(rms);
}

}  // namespace zorb::devbackend

// Audio routines of the development backend's voice peer: PCM conversions
// between the wire forms (16-bit little-endian, 32-bit float) and float
// samples, and sample-rate conversion with a windowed-sinc filter.
//
// Pure functions; any thread.
//
//   std::vector<float> at16k = resample(samples, 24000, 16000);
//   std::string wire = pcm16Bytes(at16k);
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::devbackend {

// Little-endian 16-bit samples to floats in [-1, 1); a trailing odd byte is ignored.
std::vector<float> samplesFromPcm16(std::string_view bytes);
// Little-endian 32-bit float samples; a trailing partial sample is ignored.
std::vector<float> samplesFromFloat32(std::string_view bytes);
// Floats to little-endian 16-bit samples (scaled by 32767, clipped).
std::string pcm16Bytes(std::span<const float> samples);

// The samples at `toRate` (band-limited below the lower Nyquist frequency).
std::vector<float> resample(std::span<const float> samples, int fromRate, int toRate);

// Root mean square level in dB below full scale; -120 for silence.
double levelDbfs(std::span<const float> samples);

}  // namespace zorb::devbackend

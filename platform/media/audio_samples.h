// Mono float audio as recordings of a call are checked and clips are made
// from it: a buffer as mono samples at one rate, whether a recording holds
// a sound whole, and whether a recording ends in quiet.
//
// Free functions; any thread.
//   auto samples = monoSamples(**AudioFile::read(path), 24000);
//   bool whole = holdsWhole(recording, *samples, 4.0f / 32768);
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/audio/pcm_buffer.h"
#include "platform/runtime/result.h"

namespace zorb::media {

// `buffer`'s audio mixed to mono at `rate` (copied as it is when it already
// is mono at that rate); fails when the converter cannot be made.
Result<std::vector<float>> monoSamples(const audio::PcmBuffer& buffer, double rate);

// Whether `recording` holds `sound` whole: from the sound's first sample
// louder than `loud` to its end, sample by sample, each within `tolerance`.
// A sound without a loud sample is held nowhere.
bool holdsWhole(std::span<const float> recording, std::span<const float> sound, float tolerance,
                float loud = 0.01f);

// Whether the last `count` samples of `recording` are all quieter than
// `level`; a recording shorter than `count` is not.
bool endsInQuiet(std::span<const float> recording, std::size_t count, float level);

}  // namespace zorb::media

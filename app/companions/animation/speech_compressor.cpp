/*
 * Reduces two equally long audio tracks to a small bar waveform plus a start and end fraction of
 * the recording. The asynchronous entry point moves the work onto the executor, and the
 * synchronous one does it: it checks the arguments, takes the end from the character's track and
 * the start from the user's frame energies, then builds the bars. Both limits are sample positions
 * until the last step divides them by the track length.
 */
#include "app/companions/animation/speech_compressor.h"

#include <algorithm>
#include <cmath>

#include "app/ui/float_array.h"

namespace zorb::companions {

Error makeError(SpeechCompressingError error) {
  switch (error) {
    case SpeechCompressingError::speechNotAligned: return Error("speech_compressor", "speechNotAligned", 0);
    case SpeechCompressingError::invalidCompressSize: return Error("speech_compressor", "invalidCompressSize", 1);
    case SpeechCompressingError::invalidMinValue: break;
  }
  return Error("speech_compressor", "invalidMinValue", 2);
}

// The tracks are moved into the job, so the caller's buffers may go away, but the job holds this:
// the compressor must outlive it.
runtime::Task<Result<SpeechCompressedData>> SpeechCompressor::compress(std::vector<float> userSpeech,
                                                                       std::vector<float> characterSpeech,
                                                                       std::int64_t compressSize, float minValue) {
  // Named first: g++ 12 mishandles temporaries with non-trivial members
  // inside a co_await expression.
  auto work = runtime::runOn(executor_, [this, user = std::move(userSpeech), character = std::move(characterSpeech),
                                         compressSize, minValue]() mutable {
    return compressNow(std::move(user), character, compressSize, minValue);
  });
  auto result = co_await work;
  co_return result;
}

Result<SpeechCompressedData> SpeechCompressor::compressNow(std::vector<float> user, const std::vector<float>& character,
                                                           std::int64_t compressSize, float minValue) const {
  const auto n = static_cast<std::int64_t>(user.size());
  if (character.size() != user.size()) return makeError(SpeechCompressingError::speechNotAligned);
  // Also turns away empty tracks, since with n = 0 no size passes both tests. The divisions by n
  // below rely on that.
  if (compressSize <= 0 || compressSize >= n) return makeError(SpeechCompressingError::invalidCompressSize);
  // Written as a negated range so that NaN is rejected too.
  if (!(minValue >= 0 && minValue <= 1)) return makeError(SpeechCompressingError::invalidMinValue);

  // The end: one second after the character's last sample above minValue.
  std::int64_t end = n;
  for (std::int64_t k = n - 1; k >= 0; --k) {
    if (character[k] > minValue) {
      // At 24000 Hz with n = 1200000 and the last such sample at k = 959999, end is 984000, or
      // 0.82 of the track.
      end = std::min(n, k + 1 + sampleRate_);
      break;
    }
  }

  // The start: from the peak-normalised user track's gated frame energies.
  // The waveform uses the raw track, so keep it before scaling.
  std::vector<float> loudest(user.size());
  for (std::size_t i = 0; i < user.size(); ++i) loudest[i] = std::max(user[i], character[i]);
  float peak = 0;
  for (float s : user) peak = std::max(peak, std::abs(s));
  // A silent track has peak 0 and is left unscaled, which avoids dividing by zero.
  if (peak > 0) {
    const float scale = 1.0f / peak;
    for (float& s : user) s *= scale;
  }
  const long frameLength = static_cast<long>(sampleRate_ * 0.025);
  const long hop = static_cast<long>(sampleRate_ * 0.01);
  std::vector<float> energies;
  for (const auto& window : appui::slidingWindows(user, frameLength, hop)) {
    double sum = 0;
    for (float s : window) sum += double(s) * s;
    energies.push_back(window.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / window.size())));
  }
  const auto gated = appui::normalizedAboveThreshold(energies, 2.0f);
  const auto frames = static_cast<std::int64_t>(gated.size());
  // Stays 0 with fewer than 510 frames or when no block is found.
  std::int64_t start = 0;
  // The scan leaves room for its ten-frame block inside the frames.
  for (std::int64_t i = 500; i + 10 <= frames; ++i) {
    float block = 0;
    for (std::int64_t j = i; j < i + 10; ++j) block += gated[j];
    if (block != 0) {
      // At 24000 Hz the hop is 240, so i = 700 gives sample 168000 (7 s); taking off half a second
      // leaves 156000 (6.5 s).
      start = i * hop;
      break;
    }
  }
  start = std::max<std::int64_t>(0, start - sampleRate_ / 2);

  SpeechCompressedData data;
  data.waveform = appui::minMaxNormalized(appui::rmsBuckets(loudest, static_cast<std::size_t>(compressSize)));
  // At minValue 1 the clamp would flatten the bars to 1, so it is skipped.
  if (minValue < 1) {
    for (float& bar : data.waveform) bar = std::clamp(bar, minValue, 1.0f);
  }
  data.speechStartValue = static_cast<double>(start) / n;
  data.speechEndValue = static_cast<double>(end) / n;
  if (static_cast<double>(n) / sampleRate_ < 40.0 || !(data.speechEndValue > data.speechStartValue)) {
    data.speechStartValue = 0.0;
    data.speechEndValue = 1.0;
  }
  return data;
}

}  // namespace zorb::companions

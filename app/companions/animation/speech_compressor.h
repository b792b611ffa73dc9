// SpeechCompressor: turns the user's and the character's review tracks (mono
// floats at 24000 Hz, aligned at their ends, equal lengths) into a short
// waveform for the trim control and a suggested trim: from half a second
// before the user starts speaking (searched from 5 s on) to one second after
// the character's last loud sample. Reviews shorter than 40 s keep 0…1.
//
// Runs on its executor (a serial queue of its own in the app).
//   SpeechCompressor c(executor);
//   auto data = co_await c.compress(mic, character, 50, 0.1f);
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::companions {

struct SpeechCompressedData {
  std::vector<float> waveform;
  double speechStartValue = 0;
  double speechEndValue = 1;
};

enum class SpeechCompressingError { speechNotAligned, invalidCompressSize, invalidMinValue };
// The error value of a case (domain "speech_compressor", code = the case).
Error makeError(SpeechCompressingError error);

class SpeechCompressor {
 public:
  explicit SpeechCompressor(runtime::Executor& executor, std::int64_t sampleRate = 24000)
      : executor_(executor), sampleRate_(sampleRate) {}

  runtime::Task<Result<SpeechCompressedData>> compress(std::vector<float> userSpeech, std::vector<float> characterSpeech,
                                                       std::int64_t compressSize, float minValue);
  // The same on the calling thread.
  Result<SpeechCompressedData> compressNow(std::vector<float> userSpeech, const std::vector<float>& characterSpeech,
                                           std::int64_t compressSize, float minValue) const;

 private:
  runtime::Executor& executor_;
  std::int64_t sampleRate_;
};

}  // namespace zorb::companions

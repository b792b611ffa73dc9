// The voice peer's speech engines: espeak-ng speaks the assistant's replies
// and PocketSphinx transcribes what the user said.
//
// `synthesizeSpeech` gives mono float samples at the asked rate with the time
// at which each word starts. `transcribeSpeech` takes mono samples at any rate
// (they are brought to PocketSphinx's 16 kHz) and gives the words it heard,
// lower case, possibly none. The model folder is $ZORB_POCKETSPHINX_MODEL or
// the system's "en-us" model; it is loaded on first use.
//
// Threading: any thread; each engine serves one call at a time.
//
//   auto speech = synthesizeSpeech("Hello there", 24000);
//   auto heard = transcribeSpeech(speech->samples, speech->sampleRate);
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::devbackend {

struct SpokenWord {
  std::size_t textOffset = 0;  // byte offset of the word in the text
  double startSeconds = 0;
};

struct SynthesizedSpeech {
  std::vector<float> samples;
  int sampleRate = 0;
  std::vector<SpokenWord> words;
};

// `wordsPerMinute` between 80 and 450.
Result<SynthesizedSpeech> synthesizeSpeech(const std::string& text, int sampleRate, int wordsPerMinute = 160);

Result<std::string> transcribeSpeech(std::span<const float> samples, int sampleRate);

}  // namespace zorb::devbackend

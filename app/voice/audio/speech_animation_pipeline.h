// SpeechAnimationPipeline: what the speech synthesizer needs of a companion's
// speech-to-animation pipeline. The synthesizer hands it each chunk of reply
// speech and plays the audio the pipeline releases, in step with the
// animation it generated for it.
//
// The companion layer implements it over its conversation controller (style
// speech, no modifier) and hands it to the synthesizer from above.
//
// Threading: `processAudioDelta` may be called from any thread (the pipeline
// hops to its own executor); each `conversationEventStream()` is a fresh
// subscription for one listener task and may end or fail.
//   pipeline.processAudioDelta("speech-1", samples, 24000);
//   auto events = pipeline.conversationEventStream();
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/async_stream.h"

namespace zorb::voice {

// Audio of a speech ready to be played in step with its animation.
struct PreparedSpeechAudio {
  std::vector<float> audio;
  std::int64_t sampleRate = 24000;
};

namespace speech_animation_event {
struct SpeechInterrupted {
  std::string speechID;
  std::int64_t ms = 0;
};
struct DeltaProcessed {
  std::string speechID;
  PreparedSpeechAudio delta;
};
struct AnimationEnded {
  std::string speechID;
};
}  // namespace speech_animation_event

using SpeechAnimationEvent = std::variant<speech_animation_event::SpeechInterrupted,
                                          speech_animation_event::DeltaProcessed,
                                          speech_animation_event::AnimationEnded>;

class SpeechAnimationPipeline {
 public:
  virtual ~SpeechAnimationPipeline() = default;
  // Appends reply speech (mono floats) to the speech `speechID`.
  virtual void processAudioDelta(std::string speechID, std::vector<float> samples, std::int64_t sampleRate) = 0;
  virtual runtime::AsyncStream<SpeechAnimationEvent> conversationEventStream() = 0;
};

}  // namespace zorb::voice

// CompanionSpeechAnimation: the companion's conversation controller as the
// speech synthesizer's animation pipeline. Reply speech goes to the
// controller on its executor (style speech, no modifier); each event stream
// is the controller's, carried over into the synthesizer's event types.
//
// Threading: `processAudioDelta` and `conversationEventStream` from any
// thread; the forwarding runs on the controller's executor.
// Ownership: borrows the controller and its executor, both of which must
// outlive this object; destroying it stops the forwarding.
//   CompanionSpeechAnimation pipeline(executor, controller);
//   ZorbSpeechSynthesizer synth(loop, engine, session, {.animationController = &pipeline});
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/companions/animation/animation_conversation_controller.h"
#include "app/voice/audio/speech_animation_pipeline.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

class CompanionSpeechAnimation : public voice::SpeechAnimationPipeline {
 public:
  CompanionSpeechAnimation(runtime::Executor& executor, AnimationConversationController& controller);
  ~CompanionSpeechAnimation() override;
  CompanionSpeechAnimation(const CompanionSpeechAnimation&) = delete;
  CompanionSpeechAnimation& operator=(const CompanionSpeechAnimation&) = delete;

  void processAudioDelta(std::string speechID, std::vector<float> samples, std::int64_t sampleRate) override;
  runtime::AsyncStream<voice::SpeechAnimationEvent> conversationEventStream() override;

  // Converts one controller event.
  static voice::SpeechAnimationEvent convert(const AnimationConversationEvent& event);

 private:
  runtime::Executor& executor_;
  AnimationConversationController& controller_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  std::mutex mutex_;
  std::vector<runtime::TaskHandle<void>> forwards_;
};

}  // namespace zorb::companions

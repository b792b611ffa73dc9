/*
 * Passes speech audio to the conversation controller and brings its animation events back as voice
 * events. Audio deltas are posted to the executor, while each event subscription starts a forward
 * task that pulls, converts and yields one event at a time. Posted deltas check the shared alive_
 * flag; the forwarding tasks live through the handles in forwards_.
 */
#include "app/companions/animation/companion_speech_animation.h"

#include <iostream>
#include <utility>

namespace zorb::companions {

namespace {

// Ends when the consumer has terminated its stream, or when the source ends, in which case the
// source's error, if it has one, is passed on.
runtime::Task<void> forward(runtime::AsyncStream<AnimationConversationEvent> from,
                            runtime::AsyncStream<voice::SpeechAnimationEvent>::Continuation to) {
  while (auto event = co_await from.next()) {
    if (to.yield(CompanionSpeechAnimation::convert(*event)) == runtime::YieldResult::terminated) co_return;
  }
  if (from.error()) {
    to.finish(*from.error());
  } else {
    to.finish();
  }
}

}  // namespace

CompanionSpeechAnimation::CompanionSpeechAnimation(runtime::Executor& executor,
                                                   AnimationConversationController& controller)
    : executor_(executor), controller_(controller) {}

CompanionSpeechAnimation::~CompanionSpeechAnimation() {
  // Lowered first, so a posted delta that starts later returns before it uses this.
  alive_->store(false);
  std::lock_guard lock(mutex_);
  forwards_.clear();
}

voice::SpeechAnimationEvent CompanionSpeechAnimation::convert(const AnimationConversationEvent& event) {
  namespace in = animation_conversation_event;
  namespace out = voice::speech_animation_event;
  if (const auto* e = std::get_if<in::OnAudioSpeechInterrupted>(&event)) return out::SpeechInterrupted{e->speechID, e->ms};
  if (const auto* e = std::get_if<in::OnAudioDeltaProcessed>(&event)) {
    return out::DeltaProcessed{e->speechID, {e->delta.audio, e->delta.sampleRate}};
  }
  // std::get throws for another alternative, so a new controller event needs its own branch above.
  return out::AnimationEnded{std::get<in::OnAnimationEnded>(event).speechID};
}

void CompanionSpeechAnimation::processAudioDelta(std::string speechID, std::vector<float> samples,
                                                 std::int64_t sampleRate) {
  // The closure holds its own reference to the flag, which therefore outlives this object.
  executor_.post([this, alive = alive_, speechID = std::move(speechID), samples = std::move(samples), sampleRate] {
    if (!alive->load()) return;
    auto processed =
        controller_.processAudioDelta(speechID, samples, sampleRate, AnimationStyle::speech, AnimationModifier::none());
    if (!processed) std::cerr << "Companion speech refused: " << processed.error().describe() << '\n';
  });
}

runtime::AsyncStream<voice::SpeechAnimationEvent> CompanionSpeechAnimation::conversationEventStream() {
  auto [stream, feed] = runtime::AsyncStream<voice::SpeechAnimationEvent>::make();
  // The controller's stream is requested here, during the call, not when the task first runs.
  auto handle = runtime::spawn(executor_, forward(controller_.conversationEventStream(), feed));
  std::lock_guard lock(mutex_);
  forwards_.push_back(std::move(handle));
  return std::move(stream);
}

}  // namespace zorb::companions

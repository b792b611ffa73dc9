/*
 * Feeds counted amounts of audio into an AudioGenerationProcessor on a virtual-time loop and
 * checks the events that come out. The fixture's make() builds the processor and attaches a
 * collector to its event stream, so it has to run before append(). Audio at 24000 Hz shrinks to
 * 5/8 of its length, and a batch spans 6000 leading samples, 4000 per step and 5000 trailing ones.
 * Several tests stop one resampler frame short of a step and then supply it; others cover
 * finishing, reset, interruption and a rate change.
 */
#include <gtest/gtest.h>

#include "app/companions/animation/audio_generation_processor.h"
#include "companion_test_support.h"
#include "platform/runtime/clock.h"

namespace zorb::companions {
namespace {

using Batch = AudioBatch;
using Skip = audio_generation_event::SkipBatch;
using Finish = audio_generation_event::FinishBatch;

class AudioGenerationProcessorTest : public ::testing::Test {
 protected:
  void make(float speed = 1.0f) {
    auto made = AudioGenerationProcessor::make(loop_, 24000, speed);
    ASSERT_TRUE(made.ok());
    processor_ = std::move(*made);
    // The collector only spawns its reading task here; running the loop afterwards gives that task
    // a turn before audio arrives.
    events_ = std::make_unique<testing::Collector<AudioGenerationEvent>>(loop_, processor_->generationEventsStream());
    loop_.runUntilIdle();
  }
  void append(std::size_t count, std::int64_t rate = 24000, float value = 0.25f) {
    ASSERT_TRUE(processor_->appendAudio("s1", std::vector<float>(count, value), rate, false).ok());
    loop_.runUntilIdle();
  }
  std::vector<Batch> batches() { return events_->only<Batch>(); }

  // Members are destroyed in reverse order, so the collector and processor go before the loop and
  // clock they were built on.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::unique_ptr<AudioGenerationProcessor> processor_;
  std::unique_ptr<testing::Collector<AudioGenerationEvent>> events_;
};

TEST_F(AudioGenerationProcessorTest, FirstBatchWaitsForThreeStepsAndLaterOnesForTwo) {
  make();
  // Three steps need 3 * 4000 + 5000 = 17000 new samples behind the 6000 leading ones. 27192 * 5 /
  // 8 = 16995 is one frame of 5 short, which 8 more input samples supply.
  append(27192);  // 16995 resampled
  EXPECT_TRUE(batches().empty());
  append(8);  // 17000
  ASSERT_EQ(batches().size(), 1u);
  EXPECT_EQ(batches()[0].audioData.size(), 23000u);
  // Only the audio the batch advances past is released: 12000 resampled samples are 12000 * 8 / 5
  // = 19200 input samples.
  EXPECT_EQ(batches()[0].originalAudio.size(), 19200u);
  EXPECT_TRUE(batches()[0].isFirstGeneration);
  EXPECT_FALSE(batches()[0].isLastGeneration);
  EXPECT_EQ(processor_->nextSampleIndexStart(), 12000);
  // The cut leaves 23000 - 12000 = 11000 samples as overlap, so two further steps need just 8000
  // more, or 12800 input samples.
  append(12792);
  EXPECT_EQ(batches().size(), 1u);
  append(8);  // 8000 more resampled
  ASSERT_EQ(batches().size(), 2u);
  EXPECT_EQ(batches()[1].audioData.size(), 19000u);
  EXPECT_FALSE(batches()[1].isFirstGeneration);
  EXPECT_EQ(processor_->nextSampleIndexStart(), 20000);
}

TEST_F(AudioGenerationProcessorTest, VoiceSpeedSetsTheWaits) {
  make(3.0f);
  append(46392);  // 28995 resampled: 5 steps, one frame short of 6
  EXPECT_TRUE(batches().empty());
  append(8);
  ASSERT_EQ(batches().size(), 1u);
  EXPECT_EQ(batches()[0].audioData.size(), 6000u + 6 * 4000 + 5000);
}

TEST_F(AudioGenerationProcessorTest, OneCallCutsOneBatchWithEveryStep) {
  make();
  // (50000 - 5000) / 4000 gives 11 whole steps; all go into one batch instead of stopping at the
  // minimum of three.
  append(80000);  // 50000 resampled: 11 steps available
  ASSERT_EQ(batches().size(), 1u);
  EXPECT_EQ(batches()[0].audioData.size(), 6000u + 11 * 4000 + 5000);
}

TEST_F(AudioGenerationProcessorTest, FinishingPadsTheTailIntoOneLastBatch) {
  make();
  append(1600);  // 1000 resampled
  processor_->finishAudio("s1");
  loop_.runUntilIdle();
  ASSERT_EQ(events_->items().size(), 2u);
  auto last = std::get<Batch>(events_->items()[0]);
  // 39000 equals 6000 + 7 * 4000 + 5000, though only 1000 samples came from speech. Padding is not
  // counted in originalAudio, which stays at 1600.
  EXPECT_EQ(last.audioData.size(), 39000u);
  EXPECT_TRUE(last.isFirstGeneration);
  EXPECT_TRUE(last.isLastGeneration);
  EXPECT_EQ(last.originalAudio.size(), 1600u);
  EXPECT_EQ(std::get<Finish>(events_->items()[1]).speechID, "s1");
}

TEST_F(AudioGenerationProcessorTest, FinishingWithoutAudioSendsOnlyTheFinish) {
  make();
  processor_->finishAudio("s1");
  loop_.runUntilIdle();
  ASSERT_EQ(events_->items().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Finish>(events_->items()[0]));
}

TEST_F(AudioGenerationProcessorTest, ResetSkipsOnlyAnUnfinishedSpeechWithAudio) {
  make();
  processor_->reset();
  append(100);
  // Only this reset finds pending audio; the one before append() and the repeat after it add no
  // event.
  processor_->reset();
  processor_->reset();
  loop_.runUntilIdle();
  EXPECT_EQ(events_->only<Skip>().size(), 1u);
  EXPECT_EQ(processor_->paddedLength(), 6000u);
}

TEST_F(AudioGenerationProcessorTest, InterruptSendsSilenceAndALaterInterruptReplacesIt) {
  make();
  append(100);
  processor_->interrupt("s1");
  // The loop has not run since the first interrupt, so its silence is still undelivered and gets
  // replaced, while the skip for the dropped audio remains.
  processor_->interrupt("s2");
  loop_.runUntilIdle();
  ASSERT_EQ(events_->items().size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Skip>(events_->items()[0]));
  auto silence = std::get<InterruptAudioGeneration>(events_->items()[1]);
  EXPECT_EQ(silence.speechID, "s2");
  EXPECT_EQ(silence.audioData, std::vector<float>(27000, 0.0f));
  EXPECT_TRUE(silence.isFirstGeneration);
}

TEST_F(AudioGenerationProcessorTest, ReleasedInputJoinsToTheWholeSpeech) {
  make();
  std::vector<float> input(100000);
  // A ramp makes each sample unique, and floats hold these integers exactly, so a lost, repeated
  // or reordered sample breaks the equality.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i);
  // Chunk sizes run 1, 4, 13, 40 and so on, at most 7919, so cuts fall at uneven places off the
  // resampler's grid of 8.
  for (std::size_t at = 0, chunk = 1; at < input.size(); at += chunk, chunk = chunk * 3 % 7919 + 1) {
    const auto n = std::min(chunk, input.size() - at);
    ASSERT_TRUE(processor_->appendAudio("s1", std::span<const float>(input).subspan(at, n), 24000, false).ok());
  }
  processor_->finishAudio("s1");
  loop_.runUntilIdle();
  std::vector<float> joined;
  for (const auto& b : batches()) joined.insert(joined.end(), b.originalAudio.begin(), b.originalAudio.end());
  EXPECT_EQ(joined, input);
}

TEST_F(AudioGenerationProcessorTest, ANewRateRebuildsTheResamplerAndLowRatesAreRefused) {
  make();
  append(48000 * 2, 48000);
  ASSERT_FALSE(batches().empty());
  EXPECT_EQ(batches().back().originalSampleRate, 48000);
  EXPECT_EQ(processor_->resampler().origFreq(), 48000);
  // A refused rate must leave the working resampler in place, hence the second look at origFreq().
  auto refused = processor_->appendAudio("s1", std::vector<float>(10), 2000, false);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(processor_->resampler().origFreq(), 48000);
}

}  // namespace
}  // namespace zorb::companions

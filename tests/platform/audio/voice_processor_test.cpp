#include "platform/audio/voice_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/devbackend/speech_engines.h"

namespace zorb::audio {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kFrame = kRate / 100;
constexpr std::size_t kEchoDelay = kRate / 50;  // 20 ms from loudspeaker to microphone
constexpr float kEchoGain = 0.5f;

std::vector<float> speech(const std::string& text) {
  auto spoken = devbackend::synthesizeSpeech(text, kRate);
  EXPECT_TRUE(spoken.ok()) << spoken.error().describe();
  return spoken.ok() ? spoken->samples : std::vector<float>{};
}

double energy(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < std::min(to, samples.size()); ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum;
}

// A call on a loudspeaker: what the far end says plays and comes back to the
// microphone through the echo path, over what the near end says. The
// processor sees it as a device would, a 10 ms piece of reference and then
// the capture of that piece.
struct Call {
  std::vector<float> played;
  std::vector<float> nearEnd;

  // Appends `seconds` of both sides: `far` plays (silence once it ends) and
  // `near` is spoken (silence once it ends).
  void add(double seconds, const std::vector<float>& far, const std::vector<float>& near) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < n; ++i) {
      played.push_back(i < far.size() ? far[i] : 0.0f);
      nearEnd.push_back(i < near.size() ? near[i] : 0.0f);
    }
  }
  std::vector<float> echo() const {
    std::vector<float> out(played.size(), 0.0f);
    for (std::size_t i = kEchoDelay; i < played.size(); ++i) out[i] = played[i - kEchoDelay] * kEchoGain;
    return out;
  }
  std::vector<float> captured() const {
    std::vector<float> out = echo();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += nearEnd[i];
    return out;
  }
  // The processor's output, moved back by its two frames of delay (see its
  // header) so that it lines up with the capture; the processor's counts
  // are taken at the end of each second.
  std::vector<float> process(VoiceProcessor& processor, std::vector<std::uint64_t>* cancelledAtEachSecond = nullptr,
                             std::vector<std::uint64_t>* suppressedAtEachSecond = nullptr) const {
    std::vector<float> out = captured();
    for (std::size_t at = 0; at + kFrame <= out.size(); at += kFrame) {
      processor.pushReference(std::span(played).subspan(at, kFrame));
      processor.process(std::span(out).subspan(at, kFrame));
      if ((at + kFrame) % kRate != 0) continue;
      if (cancelledAtEachSecond) cancelledAtEachSecond->push_back(processor.framesCancelled());
      if (suppressedAtEachSecond) suppressedAtEachSecond->push_back(processor.framesSuppressed());
    }
    out.erase(out.begin(), out.begin() + 2 * kFrame);
    return out;
  }
};

struct VoiceProcessorTest : ::testing::Test {
  std::vector<float> reply = speech("The weather tomorrow looks bright and warm, with a light breeze from the west.");
  std::vector<float> question = speech("What should I wear for a walk in the park?");
};

TEST_F(VoiceProcessorTest, TheCaptureGoesThroughUntouchedOnceTheLoudspeakerHasBeenSilentPastTheTail) {
  ASSERT_GT(reply.size(), static_cast<std::size_t>(3 * kRate));
  Call call;
  call.add(3, reply, {});
  call.add(1, {}, {});        // nobody speaks: the microphone hands zeros
  call.add(4, {}, question);  // then the person speaks up into the silence
  VoiceProcessor processor(kRate);
  std::vector<std::uint64_t> cancelled;
  std::vector<std::uint64_t> suppressed;
  const std::vector<float> out = call.process(processor, &cancelled, &suppressed);

  // The canceller works through the reply and at most the tail after it,
  // then not at all; the suppressor rests through the zeros only.
  EXPECT_GT(cancelled[2], 250u);
  EXPECT_LE(cancelled[3], cancelled[2] + VoiceProcessor::kTailFrames + 1);
  EXPECT_EQ(cancelled.back(), cancelled[3]);
  EXPECT_LT(suppressed[3], suppressed[2] + 100);
  EXPECT_GT(suppressed[4], suppressed[3] + 50);
  // The zeros come out as zeros, and what the person says reaches the
  // output whole, from its first word.
  const std::vector<float> captured = call.captured();
  const std::size_t from = 3 * kRate + 2 * kFrame * VoiceProcessor::kTailFrames;
  double largest = 0;
  for (std::size_t i = from; i < out.size(); ++i) largest = std::max(largest, std::fabs(static_cast<double>(out[i] - captured[i])));
  EXPECT_LT(largest, 2.0 / 32767) << "the question was changed on its way";
  EXPECT_TRUE(std::all_of(out.begin() + 3 * kRate + kRate / 2, out.begin() + 4 * kRate, [](float v) { return v == 0; }));
  EXPECT_GT(energy(out, 4 * kRate, out.size()), 0.98 * energy(captured, 4 * kRate, out.size()));
}

TEST_F(VoiceProcessorTest, TheEchoIsCancelledFromTheFirstFrameWhenTheLoudspeakerSoundsAgain) {
  ASSERT_GT(reply.size(), static_cast<std::size_t>(3 * kRate));
  // The reply, a pause long past the tail, then the reply again: the echo
  // path learnt in the first is still known in the second.
  Call call;
  call.add(3, reply, {});
  call.add(2, {}, {});
  call.add(3, reply, {});
  VoiceProcessor processor(kRate);
  std::vector<std::uint64_t> cancelled;
  const std::vector<float> out = call.process(processor, &cancelled);
  EXPECT_EQ(cancelled[4], cancelled[3]);
  EXPECT_GT(cancelled[5], cancelled[4] + 90);

  // Over the first quarter second of the second reply the echo is cancelled
  // at once, far better than by a canceller that starts afresh.
  Call fresh;
  fresh.add(3, reply, {});
  VoiceProcessor freshProcessor(kRate);
  const std::vector<float> freshOut = fresh.process(freshProcessor);
  const std::vector<float> echo = call.echo();
  const std::size_t resume = 5 * kRate;
  const std::size_t span = kRate / 4;
  const double raw = energy(echo, resume, resume + span);
  ASSERT_GT(raw, 0);
  const double resumed = energy(out, resume, resume + span) / raw;
  const double afresh = energy(freshOut, 0, span) / raw;
  const double adapted = energy(out, 3 * kRate - span, 3 * kRate) / energy(echo, 3 * kRate - span, 3 * kRate);
  std::printf("echo left over the first quarter second: resumed %.4f, afresh %.4f; at the end of the first reply %.4f\n",
              resumed, afresh, adapted);
  EXPECT_LT(resumed, 0.05);
  EXPECT_LT(resumed, afresh / 4);
}

}  // namespace
}  // namespace zorb::audio

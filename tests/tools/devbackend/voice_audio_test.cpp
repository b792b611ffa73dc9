// The development backend's voice detector on tones and silence, espeak-ng's
// speech heard by PocketSphinx, and the sample conversions.
#include "tools/devbackend/voice_activity_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tools/devbackend/speech_engines.h"
#include "tools/devbackend/voice_audio.h"
#include "voice_test_audio.h"

namespace zorb::devbackend {
namespace {

using testing::joined;
using testing::overlap;
using testing::silence;
using testing::tone;

TEST(VoiceActivityDetector, FindsToneBurstsAndIgnoresSilenceAndWhispers) {
  static const struct {
    const char* what;
    std::vector<float> audio;
    std::size_t utterances;
  } cases[] = {
      {"silence", silence(3), 0},
      {"a tone below the threshold", joined({silence(0.5), tone(1, -55), silence(1)}), 0},
      {"one burst", joined({silence(0.5), tone(1, -12), silence(1)}), 1},
      {"a short pause inside one turn", joined({silence(0.5), tone(0.6, -12), silence(0.3), tone(0.6, -12), silence(1)}), 1},
      {"two turns", joined({silence(0.5), tone(0.6, -12), silence(0.8), tone(0.6, -12), silence(1)}), 2},
      {"a click too short to start", joined({silence(0.5), tone(0.03, -6), silence(1)}), 0},
  };
  for (const auto& c : cases) {
    VoiceActivityDetector vad(24000);
    std::vector<VoiceActivityDetector::Change> changes;
    // Fed in uneven pieces, as audio arrives.
    for (std::size_t at = 0; at < c.audio.size(); at += 1234) {
      auto more = vad.process({c.audio.data() + at, std::min<std::size_t>(1234, c.audio.size() - at)});
      changes.insert(changes.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    std::size_t stops = 0;
    for (const auto& change : changes) stops += change.stopped;
    EXPECT_EQ(stops, c.utterances) << c.what;
    EXPECT_EQ(changes.size(), 2 * c.utterances) << c.what;
  }
  // Timing of one burst: it starts within 100 ms of the onset and stops half a
  // second after the end; the utterance holds the pre-roll and the tone.
  VoiceActivityDetector vad(24000);
  const auto changes = vad.process(joined({silence(0.5), tone(1, -12), silence(1)}));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_NEAR(changes[0].atSeconds, 0.55, 0.06);
  EXPECT_NEAR(changes[1].atSeconds, 2.0, 0.06);
  EXPECT_NEAR(static_cast<double>(changes[1].utterance.size()) / 24000, 1.9, 0.1);
}

TEST(SpeechEngines, EspeakSpeaksAt24kHzWithWordTimesAndPocketSphinxHearsIt) {
  const std::string sentence = "tell me a story about the ocean";
  auto speech = synthesizeSpeech(sentence, 24000, 130);
  ASSERT_TRUE(speech) << speech.error().describe();
  EXPECT_EQ(speech->sampleRate, 24000);
  const double seconds = static_cast<double>(speech->samples.size()) / 24000;
  EXPECT_GT(seconds, 1.0);
  EXPECT_LT(seconds, 5.0);
  ASSERT_EQ(speech->words.size(), 7u);
  for (std::size_t i = 1; i < speech->words.size(); ++i) EXPECT_GT(speech->words[i].startSeconds, speech->words[i - 1].startSeconds);
  EXPECT_EQ(speech->words[5].textOffset, sentence.find("the"));
  EXPECT_GT(levelDbfs(speech->samples), -30);

  auto heard = transcribeSpeech(speech->samples, speech->sampleRate);
  ASSERT_TRUE(heard) << heard.error().describe();
  EXPECT_GE(overlap(*heard, sentence), 2u) << "heard: " << *heard;
}

TEST(VoiceAudio, PcmRoundTripsAndResamplingKeepsDurationAndPitch) {
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.999f, -1.0f};
  const auto back = samplesFromPcm16(pcm16Bytes(samples));
  ASSERT_EQ(back.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(back[i], samples[i], 1e-4);
  EXPECT_EQ(samplesFromPcm16("\x01").size(), 0u);

  const auto at24 = tone(1, -6, 24000, 300);
  const auto at16 = resample(at24, 24000, 16000);
  EXPECT_NEAR(static_cast<double>(at16.size()), 16000, 2);
  EXPECT_NEAR(levelDbfs(at16), -6, 0.5);
  // A tone above the new Nyquist frequency is filtered away.
  EXPECT_LT(levelDbfs(resample(tone(1, -6, 24000, 10000), 24000, 16000)), -30);
}

}  // namespace
}  // namespace zorb::devbackend

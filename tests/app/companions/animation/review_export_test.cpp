// The review ring, the speech compressor and the review controller over the
// engine plug-in, exporting trimmed clips.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "app/companions/animation/animation_review_controller.h"
#include "engine_harness.h"
#include "platform/media/media_reader.h"

namespace zorb::companions {
namespace {

using testing::EngineHarness;

// Each sample equals its index plus the start value. Floats hold whole numbers exactly up to 2^24,
// far above the lengths used here, so equality is reliable.
std::vector<float> sampleRamp(std::size_t n, float from = 0) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = from + static_cast<float>(i);
  return out;
}

TEST(CircularBufferTest, KeepsTheNewestSamplesInOrder) {
  CircularBuffer ring(1'442'048, 24000);
  // One write larger than the ring keeps only its tail: the first 1500000 - 1442048 = 57952
  // samples are dropped.
  ring.write(sampleRamp(1'500'000));
  auto held = ring.readAll();
  ASSERT_EQ(held.size(), 1'442'048u);
  EXPECT_EQ(held.front(), 1'500'000.0f - 1'442'048.0f);
  EXPECT_EQ(held.back(), 1'499'999.0f);

  CircularBuffer small(1'442'048, 24000);
  const std::size_t total = 1'442'048 + 10;
  // The ring's size is not a multiple of 4801, so the last chunk runs over the end of the store
  // and has to be split. Ten samples too many push out exactly the first ten.
  for (std::size_t at = 0; at < total; at += 4801) {
    small.write(sampleRamp(std::min<std::size_t>(4801, total - at), static_cast<float>(at)));
  }
  held = small.readAll();
  ASSERT_EQ(held.size(), 1'442'048u);
  for (std::size_t i = 0; i < held.size(); ++i) ASSERT_EQ(held[i], static_cast<float>(i + 10)) << i;
  small.clear();
  EXPECT_EQ(small.count(), 0);
  EXPECT_TRUE(small.readAll().empty());

  // The store follows what was written: nothing before, a second's worth
  // after a second, and what was written in order however it grew.
  CircularBuffer lazy(1'442'048, 24000);
  EXPECT_EQ(lazy.storeSize(), 0u);
  for (std::size_t at = 0; at < 24'000; at += 480) lazy.write(sampleRamp(480, static_cast<float>(at)));
  // Twice the content is allowed, which leaves the store room to grow in steps ahead of the
  // writes.
  EXPECT_LE(lazy.storeSize(), 2u * 24'000);
  held = lazy.readAll();
  ASSERT_EQ(held.size(), 24'000u);
  for (std::size_t i = 0; i < held.size(); ++i) ASSERT_EQ(held[i], static_cast<float>(i)) << i;
}

// The checks have an order: unequal lengths give code 0 even when the size or minimum is also bad,
// as in the second row. Then a bar count of zero or of as many as the samples gives 1, and a
// minimum outside 0 to 1 gives 2.
TEST(SpeechCompressorTest, RefusesBadInput) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  SpeechCompressor c(loop);
  std::vector<float> a(1000), b(999);
  static const struct {
    std::size_t userLength, characterLength;
    std::int64_t size;
    float minValue;
    int code;
  } cases[] = {{1000, 999, 50, 0.1f, 0}, {1000, 999, 0, 2.0f, 0}, {1000, 1000, 0, 0.1f, 1},
               {1000, 1000, 1000, 0.1f, 1}, {1000, 1000, 50, -0.1f, 2}, {1000, 1000, 50, 1.5f, 2}};
  for (const auto& k : cases) {
    auto r = c.compressNow(std::vector<float>(k.userLength), std::vector<float>(k.characterLength), k.size, k.minValue);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code(), k.code);
  }
}

TEST(SpeechCompressorTest, SuggestsTheTrimAroundTheSpeech) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  SpeechCompressor c(loop);
  const std::size_t n = 50 * 24000;
  std::vector<float> user(n, 0.0f), character(n, 0.0f);
  // The user's speech first reaches a frame at frame 520 (frames are 600
  // samples every 240: frame 519 ends at sample 125160); the character's
  // last loud sample is at 30 s.
  for (std::size_t i = 125200; i < 125200 + 24000; ++i) user[i] = 0.5f * std::sin(i * 0.3f);
  character[30 * 24000] = 0.5f;
  auto r = c.compressNow(user, character, 50, 0.1f);
  ASSERT_TRUE(r.ok());
  // 110640 is the start of frame 461, which is 59 frames or 0.59 s ahead of frame 520, so the trim
  // begins a little before the speech.
  EXPECT_DOUBLE_EQ(r->speechStartValue, 110640.0 / n);
  // One past the loud sample, plus one second of 24000 samples.
  EXPECT_DOUBLE_EQ(r->speechEndValue, (30.0 * 24000 + 1 + 24000) / n);
  ASSERT_EQ(r->waveform.size(), 50u);
  for (float bar : r->waveform) EXPECT_GE(bar, 0.1f);

  // A minimum of 1 is accepted but does not lift the bars: silent stretches stay at 0.
  auto plain = c.compressNow(user, character, 50, 1.0f);
  EXPECT_EQ(*std::min_element(plain->waveform.begin(), plain->waveform.end()), 0.0f);

  // A loud sample less than a second before the end gives an end of exactly 1.
  character[n - 100] = 0.9f;
  // The last loud sample plus one second would lie beyond the end, so the value is capped.
  EXPECT_DOUBLE_EQ(c.compressNow(user, character, 50, 0.1f)->speechEndValue, 1.0);
  // Shorter than 40 s: the whole range, whatever the content.
  const std::size_t shortN = static_cast<std::size_t>(39.9 * 24000);
  // The user's speech is still in this range and would move the start if the length were not
  // checked first.
  auto shortRange = c.compressNow(std::vector<float>(user.begin(), user.begin() + shortN),
                                  std::vector<float>(shortN, 0.0f), 50, 0.1f);
  EXPECT_EQ(shortRange->speechStartValue, 0.0);
  EXPECT_EQ(shortRange->speechEndValue, 1.0);
}

// Steps the loop until the condition holds. Each step moves virtual time by 4 ms and also sleeps
// for real, so that work on other threads can progress. The default limit is 400 virtual seconds,
// so a stuck export fails the test instead of hanging it.
template <class Done>
bool pumpUntil(EngineHarness& h, Done done, int steps = 100000) {
  for (int i = 0; i < steps; ++i) {
    if (done()) return true;
    h.loop.advance(std::chrono::milliseconds(4));
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return done();
}

runtime::Task<void> prepareInto(AnimationReviewController& c, std::optional<Result<void>>& out) {
  out = co_await c.prepareReview();
}

// The flag says only that the export has ended, not how; the controller's share state tells
// whether there is a clip.
runtime::Task<void> exportInto(AnimationReviewController& c, bool& done) {
  co_await c.exportVideo(nullptr);
  done = true;
}

class ReviewExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() / ("companion-review-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    auto settings = EngineHarness::defaultSettings();
    settings.temporaryDirectory = folder_;
    h = std::make_unique<EngineHarness>(settings);
    review = std::make_unique<AnimationReviewController>(h->loop, *h->manager, h->loop);
    h->loop.runUntilIdle();
  }
  void TearDown() override {
    // The controller refers to the harness's loop and manager, so it has to go first; the folder
    // goes last, when nothing can write to it.
    review.reset();
    h.reset();
    std::filesystem::remove_all(folder_);
  }
  Result<void> prepare() {
    // The task writes into this local, so it must finish before the function returns; running the
    // loop once is expected to be enough.
    std::optional<Result<void>> out;
    auto task = runtime::spawn(h->loop, prepareInto(*review, out));
    h->loop.runUntilIdle();
    EXPECT_TRUE(out);
    return out ? *out : Error("test", "not finished");
  }
  // Microphone chunks of a 440 Hz tone, as the voice session sends them.
  void speakIntoMicrophone(double seconds) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * 24000); ++i) {
      // An amplitude of 12000 is about 0.37 of full scale, which gives an RMS near 0.26 for the
      // tests that measure it.
      const auto v = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 440 * i / 24000.0));
      // Low byte first, the order the controller reads samples in.
      bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
      bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
    }
    review->appendMicrophoneAudio(bytes);
  }
  // Exports and gives the RMS of the clip's decoded audio, or -1 without a clip.
  double exportAndMeasure() {
    bool done = false;
    auto task = runtime::spawn(h->loop, exportInto(*review, done));
    EXPECT_TRUE(pumpUntil(*h, [&] { return done; }));
    // An ended export without a ready clip counts as none. A silent clip measures about 0, so a
    // result of at least 0 means that a clip was delivered and could be decoded.
    if (review->shareState() != AnimationReviewController::ShareState::videoReady) return -1;
    auto reader = media::MediaReader::open(*review->videoURL());
    if (!reader) return -1;
    auto audio = (*reader)->decodeAudio();
    if (!audio || audio->empty()) return -1;
    double sum = 0;
    for (float s : *audio) sum += double(s) * s;
    return std::sqrt(sum / audio->size());
  }

  std::filesystem::path folder_;
  std::unique_ptr<EngineHarness> h;
  std::unique_ptr<AnimationReviewController> review;
};

TEST_F(ReviewExportTest, MicrophoneChunksFillTheRingOutsideShareMode) {
  // 4801 bytes are 2400 samples and one byte over, which is dropped.
  std::vector<std::uint8_t> odd(4801, 0);
  review->appendMicrophoneAudio(odd);
  EXPECT_EQ(review->micBuffer().count(), 2400);
  // The highest and the lowest 16-bit sample, low byte first. Microphone audio is divided by
  // 32768, so only the negative end reaches full scale.
  std::vector<std::uint8_t> full = {0xff, 0x7f, 0x00, 0x80};
  review->micBuffer().clear();
  review->appendMicrophoneAudio(full);
  auto held = review->micBuffer().readAll();
  EXPECT_FLOAT_EQ(held[0], 32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(held[1], -1.0f);
}

TEST_F(ReviewExportTest, ReviewsOpenOnceAndOnlyWithTheCharacterShown) {
  EXPECT_FALSE(prepare().ok()) << "no character shown";
  h->show();
  ASSERT_TRUE(prepare().ok());
  EXPECT_FALSE(prepare().ok()) << "already open";
  // Opening the review made the microphone track as long as the character's audio, so any sample
  // taken in now would make the two lengths differ.
  review->appendMicrophoneAudio(std::vector<std::uint8_t>(480, 1));
  EXPECT_EQ(review->micBuffer().readAll().size(), h->bridge().getReviewAudioSamples().size())
      << "share mode takes no microphone audio";
  review->endReview();
  EXPECT_TRUE(prepare().ok());
}

TEST_F(ReviewExportTest, TheMicrophoneTrackIsAlignedToTheCharacterAtTheEnd) {
  h->show();
  h->advance(std::chrono::seconds(44));  // a 45-second review
  speakIntoMicrophone(30);
  ASSERT_TRUE(prepare().ok());
  const auto character = h->bridge().getReviewAudioSamples().size();
  const auto mic = review->micBuffer().readAll();
  ASSERT_EQ(mic.size(), character);
  // The voice fills the last 30 s and zeros fill the front, so the two tracks end together.
  const std::size_t padding = character - 30 * 24000;
  EXPECT_TRUE(std::all_of(mic.begin(), mic.begin() + static_cast<std::ptrdiff_t>(padding), [](float s) { return s == 0; }));
  // Looks a little way into the tone, because its very first sample is a sine of 0 and would be
  // zero anyway.
  EXPECT_NE(mic[padding + 100], 0.0f);
}

TEST_F(ReviewExportTest, SeekingStaysInsideTheTrim) {
  h->show();
  ASSERT_TRUE(prepare().ok());
  review->setTrim(0.1, 0.9);
  // A position past the end of the trim goes to its start, not to its end, and so does one before
  // the start.
  review->seek(1.2);
  EXPECT_DOUBLE_EQ(review->reviewProgress(), 0.1);
  review->seek(0.05);
  EXPECT_DOUBLE_EQ(review->reviewProgress(), 0.1);
  review->seek(0.5);
  EXPECT_DOUBLE_EQ(review->reviewProgress(), 0.5);
  // The position of 0.5 is now outside the trim, and moving the end brings the view to the new end
  // at 0.4.
  review->setTrim(0.1, 0.4);
  EXPECT_DOUBLE_EQ(review->reviewProgress(), 0.4) << "shows the end being dragged";
  // The engine is moved as well; its progress is a float, hence the tolerance.
  EXPECT_NEAR(h->bridge().getReviewProgress(), 0.4, 1e-6);
}

TEST_F(ReviewExportTest, ExportMixesTheUsersVoiceOnlyWhenAskedAndOnlyWhatTheRingHolds) {
  h->show();
  h->advance(std::chrono::seconds(4));
  speakIntoMicrophone(5);
  ASSERT_TRUE(prepare().ok());
  review->setTrim(0.2, 0.6);
  const double silent = exportAndMeasure();
  EXPECT_GE(silent, 0);
  // Not compared with zero, since decoded audio need not be exactly silent.
  EXPECT_LT(silent, 0.01) << "the character was silent and the voice not asked for";

  review->setExportUserAudio(true);
  const double mixed = exportAndMeasure();
  // The tone's RMS is about 0.26, so the limit leaves room for losses in mixing and encoding while
  // staying far above the silent clip.
  EXPECT_GT(mixed, 0.15) << "the user's tone is in the clip";

  // A scene change empties the ring; the export mixes what is left and still delivers.
  h->manager->loadCharacter(2, std::nullopt);
  h->advance(std::chrono::seconds(1));
  EXPECT_EQ(review->micBuffer().count(), 0);
  // Goes back to the scene under review, with the ring still empty, before exporting again.
  h->manager->loadCharacter(1, std::nullopt);
  h->advance(std::chrono::seconds(1));
  EXPECT_GE(exportAndMeasure(), 0);
}

TEST_F(ReviewExportTest, EndingTheReviewDuringAnExportCancelsIt) {
  h->show();
  h->advance(std::chrono::seconds(4));
  ASSERT_TRUE(prepare().ok());
  bool done = false;
  auto task = runtime::spawn(h->loop, exportInto(*review, done));
  // Runs the loop without moving time, so the export has begun but cannot be done yet.
  h->loop.runUntilIdle();
  EXPECT_EQ(review->shareState(), AnimationReviewController::ShareState::videoPreparing);
  review->endReview();
  EXPECT_EQ(review->shareState(), AnimationReviewController::ShareState::review);
  // The cancelled export must still run to its end, because its task writes to a local of this
  // test. Its late finish must not bring back a ready state or leave a clip address behind.
  ASSERT_TRUE(pumpUntil(*h, [&] { return done; }));
  EXPECT_EQ(review->shareState(), AnimationReviewController::ShareState::review);
  EXPECT_FALSE(review->videoURL());
}

}  // namespace
}  // namespace zorb::companions

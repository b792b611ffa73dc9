#include "app/companions/screens/speech_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <sstream>

#include "platform/foundation/unicode_text.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"
#include "screens_test_support.h"
#include "tools/devbackend/speech_engines.h"

namespace zorb::companions {
namespace {

using permissions::Permission;
using permissions::PermissionStatus;

struct RecognizerFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  runtime::ThreadPool pool{1, loop};
  permissions::PermissionStore permissions;

  void SetUp() override { permissions.setStatus(Permission::speechRecognition, PermissionStatus::granted); }

  Result<Transcript> recognize(SpeechRecognizer& recognizer, audio::SharedPcmBuffer buffer) {
    auto handle = runtime::spawn(loop, recognizer.recognize(std::move(buffer), pool));
    EXPECT_TRUE(testing::runUntil(loop, [&] { return handle.isDone(); }));
    return handle.result();
  }
};

// The background pool, counting the calls handed to it.
class CountingExecutor : public runtime::Executor {
 public:
  explicit CountingExecutor(runtime::Executor& pool) : pool_(pool) {}
  ~CountingExecutor() override { closeLink(); }

  void post(Job job) override {
    ++calls;
    pool_.post(std::move(job));
  }
  void postAfter(runtime::Clock::Duration delay, Job job) override {
    ++calls;
    pool_.postAfter(delay, std::move(job));
  }
  bool isCurrent() const override { return pool_.isCurrent(); }
  runtime::Clock& clock() const override { return pool_.clock(); }

  std::atomic<int> calls{0};

 private:
  runtime::Executor& pool_;
};

std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

TEST_F(RecognizerFixture, SpeechBecomesTimedWordsInOrderInsideTheBuffer) {
  const std::string said = "the weather is nice today and we can go for a walk in the park";
  auto speech = devbackend::synthesizeSpeech(said, 24000, 140);
  ASSERT_TRUE(speech) << speech.error().describe();
  // A second of silence in front: times count from the buffer's start.
  std::vector<float> samples(24000, 0.0f);
  samples.insert(samples.end(), speech->samples.begin(), speech->samples.end());
  samples.insert(samples.end(), 12000, 0.0f);
  const double length = samples.size() / 24000.0;
  auto recognizer = SpeechRecognizer::create("en_US", permissions);
  ASSERT_TRUE(recognizer);
  auto transcript = recognize(*recognizer, audio::PcmBuffer::mono(24000, samples));
  ASSERT_TRUE(transcript) << transcript.error().describe();
  ASSERT_FALSE(transcript->phrases.empty());

  std::set<std::string> heard;
  double last = 0;
  for (const auto& phrase : transcript->phrases) {
    const std::u16string text16 = foundation::utf8ToUtf16(phrase.text);
    std::u16string joined;
    for (const auto& segment : phrase.segments) {
      ASSERT_GT(segment.textRange.length, 0u);
      ASSERT_LE(segment.textRange.location + segment.textRange.length, text16.size());
      EXPECT_LE(segment.timeRange.lower, segment.timeRange.upper);
      EXPECT_GE(segment.timeRange.lower, last - 1e-9);
      EXPECT_LE(segment.timeRange.upper, length + 0.05);
      last = segment.timeRange.lower;
      if (!joined.empty()) joined += u' ';
      joined += text16.substr(segment.textRange.location, segment.textRange.length);
    }
    EXPECT_EQ(joined, text16);
    for (const auto& w : wordsOf(phrase.text)) heard.insert(w);
  }
  EXPECT_GE(transcript->phrases.front().segments.front().timeRange.lower, 0.8);
  int known = 0;
  for (const auto& w : wordsOf(said)) known += heard.count(w) ? 1 : 0;
  EXPECT_GE(known * 2, static_cast<int>(wordsOf(said).size())) << "heard too little";
}

// Two sentences five seconds apart, recognised twice by one recognizer:
// each word is timed from the start of its own buffer, whatever utterances
// or buffers the decoder went through before.
TEST_F(RecognizerFixture, EveryPhraseIsTimedFromItsBuffersStartOnEveryCall) {
  auto first = devbackend::synthesizeSpeech("hello there my friend how are you doing today", 24000, 150);
  auto second = devbackend::synthesizeSpeech("the weather is lovely and warm this afternoon", 24000, 150);
  ASSERT_TRUE(first && second);
  std::vector<float> samples(24000 * 14, 0.0f);
  std::copy(first->samples.begin(), first->samples.end(), samples.begin() + 24000);
  std::copy(second->samples.begin(), second->samples.end(), samples.begin() + 24000 * 8);
  auto recognizer = SpeechRecognizer::create("en_US", permissions);
  ASSERT_TRUE(recognizer);
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    auto transcript = recognize(*recognizer, audio::PcmBuffer::mono(24000, samples));
    ASSERT_TRUE(transcript) << transcript.error().describe();
    ASSERT_EQ(transcript->phrases.size(), 2u) << "one phrase a sentence";
    const auto& one = transcript->phrases[0].segments;
    const auto& two = transcript->phrases[1].segments;
    EXPECT_NEAR(one.front().timeRange.lower, 1.0, 0.4);
    EXPECT_LT(one.back().timeRange.upper, 8.0);
    EXPECT_NEAR(two.front().timeRange.lower, 8.0, 0.4);
    EXPECT_LE(two.back().timeRange.upper, 14.05);
  }
}

TEST_F(RecognizerFixture, SilenceAndEmptyBuffersGiveNoPhrases) {
  auto recognizer = SpeechRecognizer::create("en", permissions);
  ASSERT_TRUE(recognizer);
  for (std::size_t n : {std::size_t{0}, std::size_t{48000}}) {
    auto transcript = recognize(*recognizer, audio::PcmBuffer::mono(24000, std::vector<float>(n, 0.0f)));
    ASSERT_TRUE(transcript) << n;
    EXPECT_TRUE(transcript->phrases.empty()) << n;
  }
}

TEST_F(RecognizerFixture, OnlyInstalledLanguagesAndGrantedPermissionRecognise) {
  for (const char* locale : {"fr_FR", "de", "", "ja-JP"}) {
    EXPECT_EQ(SpeechRecognizer::create(locale, permissions), nullptr) << locale;
  }
  EXPECT_EQ(SpeechRecognizer::create("en_US", permissions, {.acousticModel = "/nonexistent"}), nullptr);
  auto recognizer = SpeechRecognizer::create("en-GB", permissions);
  ASSERT_TRUE(recognizer);
  for (auto status : {PermissionStatus::denied, PermissionStatus::restricted, PermissionStatus::undetermined}) {
    permissions.setStatus(Permission::speechRecognition, status);
    auto transcript = recognize(*recognizer, audio::PcmBuffer::mono(24000, std::vector<float>(2400, 0.1f)));
    ASSERT_FALSE(transcript);
    EXPECT_TRUE(SpeechRecognizer::is(transcript.error(), SpeechRecognizer::Failure::notAuthorized));
  }
  EXPECT_EQ(permissions.promptCount(Permission::speechRecognition), 0);
}

TEST_F(RecognizerFixture, CancellingTheCallerStopsRecognition) {
  auto recognizer = SpeechRecognizer::create("en", permissions);
  ASSERT_TRUE(recognizer);
  std::vector<float> noise(24000 * 120);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = 0.2f * static_cast<float>(std::sin(i * 0.3) * std::sin(i * 0.0007));
  CountingExecutor counted(pool);
  auto handle = runtime::spawn(loop, recognizer->recognize(audio::PcmBuffer::mono(24000, noise), counted));
  loop.runUntilIdle();
  handle.cancel();
  ASSERT_TRUE(testing::runUntil(loop, [&] { return handle.isDone(); }));
  // The two minutes take 120 calls of a second each; the cancelled task stops
  // after the current one, with the set-up, the start and the abandoning
  // besides.
  EXPECT_LE(counted.calls.load(), 5);
  ASSERT_FALSE(handle.result());
  EXPECT_TRUE(handle.result().error().isCancelled());
}

TEST_F(RecognizerFixture, AskingForPermissionAnswersThroughThePrompt) {
  static const struct {
    PermissionStatus status;
    bool answer;
    bool granted;
    int prompts;
  } cases[] = {
      {PermissionStatus::undetermined, true, true, 1},
      {PermissionStatus::undetermined, false, false, 1},
      {PermissionStatus::granted, false, true, 0},
      {PermissionStatus::denied, true, false, 0},
      {PermissionStatus::restricted, true, false, 0},
  };
  for (const auto& c : cases) {
    permissions::PermissionStore store;
    store.setStatus(Permission::speechRecognition, c.status);
    store.setPromptAnswer(Permission::speechRecognition, c.answer);
    auto handle = runtime::spawn(loop, SpeechRecognizer::requestAuthorization(store, loop));
    ASSERT_TRUE(testing::runUntil(loop, [&] { return handle.isDone(); }));
    EXPECT_EQ(handle.result(), c.granted);
    EXPECT_EQ(store.promptCount(Permission::speechRecognition), c.prompts);
  }
}

}  // namespace
}  // namespace zorb::companions

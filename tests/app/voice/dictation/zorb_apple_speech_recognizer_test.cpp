#include "app/voice/dictation/zorb_apple_speech_recognizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/devbackend/speech_engines.h"

namespace zorb::voice {
namespace {

using Input = ZorbSpeechRecognizerInputEvent;
using Output = ZorbSpeechRecognizerOutputEvent;
namespace fs = std::filesystem;

constexpr const char* kGrammar =
    "#JSGF V1.0;\n"
    "grammar commands;\n"
    "public <command> = turn the lights on | turn the lights off | call my mother | play some music | "
    "what time is it;\n";

TEST(FullTranscriptTest, SegmentsGetSentenceEnds) {
  static const struct {
    std::vector<std::string> segments;
    std::string text;
  } cases[] = {
      {{""}, ""},
      {{"hello world"}, "hello world."},
      {{"  is it raining? "}, "is it raining?"},
      {{"wow!"}, "wow!"},
      {{"well,"}, "well,."},
      {{"first", "second."}, "first. second."},
      {{"closed", ""}, "closed. "},  // a closed segment leaves a trailing space
      {{"", "after", ""}, " after. "},
  };
  for (const auto& c : cases) EXPECT_EQ(ZorbAppleSpeechRecognizer::fullTranscript(c.segments), c.text);
}

struct OnDeviceFixture : ::testing::Test {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::vector<std::string> logLines;
  std::vector<Output> outputs;
  runtime::Cancellable subscription;
  fs::path caches = fs::temp_directory_path() / ("zorb-sphinx-" + std::to_string(::getpid()));

  void TearDown() override { fs::remove_all(caches); }

  std::unique_ptr<ZorbAppleSpeechRecognizer> make(ZorbAppleSpeechRecognizer::Settings settings) {
    settings.cachesDirectory = caches.string();
    settings.log = [this](std::string_view line, telemetry::LogLevel) { logLines.emplace_back(line); };
    auto recognizer = std::make_unique<ZorbAppleSpeechRecognizer>(loop, std::move(settings));
    subscription = recognizer->output().sink([this](const Output& o) { outputs.push_back(o); });
    return recognizer;
  }

  // Speaks `text` into the recognizer as 48 kHz capture buffers of 8196
  // frames, with silence around it.
  static void speak(ZorbAppleSpeechRecognizer& recognizer, const std::string& text) {
    auto speech = devbackend::synthesizeSpeech(text, 48000, 140);
    ASSERT_TRUE(speech.ok()) << speech.error().describe();
    std::vector<float> samples(24000, 0.0f);
    samples.insert(samples.end(), speech->samples.begin(), speech->samples.end());
    samples.insert(samples.end(), 48000, 0.0f);
    for (std::size_t at = 0; at < samples.size(); at += 8196) {
      const std::size_t n = std::min<std::size_t>(8196, samples.size() - at);
      recognizer.input().send(Input::bufferData(audio::PcmBuffer::mono(48000, {samples.data() + at, n})));
    }
  }

  std::string lastTranscript() const {
    for (auto it = outputs.rbegin(); it != outputs.rend(); ++it) {
      if (const auto* t = it->get<Output::Transcript>()) return t->text;
    }
    return "<none>";
  }
  int startedCount() const {
    int n = 0;
    for (const auto& o : outputs) n += o.get<Output::Started>() ? 1 : 0;
    return n;
  }
};

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A second dictation reports only its own words: the controller puts the
// composer's text (which holds the first dictation) in front of it.
TEST_F(OnDeviceFixture, GrammarRecognitionIsExactAndEachDictationStartsEmpty) {
  ZorbAppleSpeechRecognizer::Settings settings;
  settings.grammar = kGrammar;
  auto recognizer = make(settings);
  ASSERT_TRUE(recognizer->isAvailable());

  recognizer->input().send(Input::start());
  EXPECT_EQ(startedCount(), 1);
  speak(*recognizer, "play some music");
  recognizer->input().send(Input::finish());
  EXPECT_EQ(trimmed(lastTranscript()), "play some music.");

  recognizer->input().send(Input::start());
  speak(*recognizer, "call my mother");
  recognizer->input().send(Input::finish());
  EXPECT_EQ(trimmed(lastTranscript()), "call my mother.");
  EXPECT_EQ(startedCount(), 2);
}

TEST_F(OnDeviceFixture, FreeSpeechWithTheModelAssetSharesWords) {
  ZorbAppleSpeechRecognizer::Settings settings;
  settings.modelAssetLanguageModel = settings.defaultLanguageModel;
  settings.modelAssetDictionary = settings.defaultDictionary;
  auto recognizer = make(settings);
  recognizer->input().send(Input::start());
  EXPECT_TRUE(recognizer->speechModelLoaded());
  EXPECT_TRUE(fs::exists(caches / "LM"));
  EXPECT_TRUE(fs::exists(caches / "Vocab"));
  const std::string said = "the weather is nice today and i would like to go outside";
  speak(*recognizer, said);
  recognizer->input().send(Input::finish());

  std::set<std::string> expected, heard;
  std::istringstream a(said), b(lastTranscript());
  for (std::string w; a >> w;) expected.insert(w);
  for (std::string w; b >> w;) {
    while (!w.empty() && (w.back() == '.' || w.back() == '?' || w.back() == '!')) w.pop_back();
    heard.insert(w);
  }
  int shared = 0;
  for (const auto& w : heard) shared += expected.count(w) ? 1 : 0;
  // PocketSphinx's general model hears synthetic speech roughly: a few of
  // the words, not all.
  EXPECT_GE(shared, 3) << "heard: " << lastTranscript();
  // A second start does not prepare the model again.
  logLines.clear();
  fs::remove(caches / "LM");
  recognizer->input().send(Input::start());
  EXPECT_FALSE(fs::exists(caches / "LM"));
  EXPECT_EQ(startedCount(), 2);
}

TEST_F(OnDeviceFixture, OtherLanguagesAreUnavailable) {
  ZorbAppleSpeechRecognizer::Settings settings;
  settings.languageCode = "de";
  auto recognizer = make(settings);
  EXPECT_FALSE(recognizer->isAvailable());
  recognizer->input().send(Input::start());
  EXPECT_EQ(logLines, (std::vector<std::string>{"Failed to start speech recognizer", "Speech recognizer is unavailable"}));
  EXPECT_TRUE(outputs.empty());
}

TEST_F(OnDeviceFixture, BrokenModelsAreLoggedAndNothingIsLost) {
  fs::create_directories(caches);
  const auto junk = caches / "junk.lm.bin";
  std::ofstream(junk) << "not a language model";
  {
    // A broken asset: recognition goes on with the general model.
    ZorbAppleSpeechRecognizer::Settings settings;
    settings.modelAssetLanguageModel = junk.string();
    settings.modelAssetDictionary = junk.string();
    settings.grammar = kGrammar;
    auto recognizer = make(settings);
    recognizer->input().send(Input::start());
    EXPECT_EQ(logLines, std::vector<std::string>{"Failed to load custom Zorb speech data"});
    EXPECT_FALSE(recognizer->speechModelLoaded());
    EXPECT_EQ(startedCount(), 1);
  }
  {
    // A broken acoustic model: the recognizer becomes unavailable.
    logLines.clear();
    outputs.clear();
    ZorbAppleSpeechRecognizer::Settings settings;
    settings.acousticModel = caches.string();
    auto recognizer = make(settings);
    recognizer->input().send(Input::start());
    EXPECT_EQ(logLines, std::vector<std::string>{"Speech recognizer is unavailable"});
    EXPECT_FALSE(recognizer->isAvailable());
    EXPECT_TRUE(outputs.empty());
  }
}

TEST_F(OnDeviceFixture, FinishWithoutStartAndOddBuffersDoNothing) {
  auto recognizer = make({});
  recognizer->input().send(Input::finish());
  recognizer->input().send(Input::bufferData(audio::PcmBuffer::mono(48000, std::vector<float>(100, 0.1f))));
  recognizer->input().send(Input::audioData("ignored"));
  EXPECT_TRUE(outputs.empty());
  recognizer->input().send(Input::start());
  std::vector<float> odd(8196, std::numeric_limits<float>::quiet_NaN());
  recognizer->input().send(Input::bufferData(audio::PcmBuffer::mono(48000, odd)));
  recognizer->input().send(Input::bufferData(std::make_shared<audio::PcmBuffer>(audio::AudioFormat{0, 1}, 10)));
  recognizer->input().send(Input::finish());
  EXPECT_EQ(trimmed(lastTranscript()), "");
}

}  // namespace
}  // namespace zorb::voice

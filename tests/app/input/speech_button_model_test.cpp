/*
 * Drives the microphone button's model with a scripted recognizer on a virtual clock, so that
 * delays of a second are checked exactly and without waiting. Words flow from the recognizer's
 * transcript through the model to the composer's text field model, and they reach the composition
 * once a text view echoes them back as current text. The recognizer and the model share one main
 * loop, so advancing it fires the word timers and the model's own delays in one timeline. A test
 * that swaps the recognizer has to build the model again.
 */
#include "app/input/speech_button_model.h"

#include <gtest/gtest.h>

#include "tests/app/input/scripted_dictation_recognizer.h"

namespace zorb::input {
namespace {

using namespace std::chrono_literals;
using Status = SpeechPermissionStatus;

// The microphone button on the scripted recognizer and the virtual clock.
class SpeechButtonModelTest : public ::testing::Test {
 protected:
  // Both permissions are granted before the model is made, so a press starts dictation instead of
  // opening the sheet.
  void SetUp() override {
    permissions_->micPermissionStatus.send(Status::granted);
    permissions_->speechPermissionStatus.send(Status::granted);
    mic_ = make();
  }
  // Hands over whatever recognizer_ holds at this call, so replacing recognizer_ later has no
  // effect on an existing mic_. The gate closure looks in gates_ each time it is asked, so gates
  // may change after the model is made.
  std::shared_ptr<SpeechButtonModel> make() {
    return SpeechButtonModel::create({.loop = loop_,
                                      .recognizer = recognizer_,
                                      .permissions = permissions_,
                                      .compositionManager = composer_,
                                      .voicePresented = voice_,
                                      .gate = [this](const std::string& g) { return gates_.contains(g); },
                                      .playHaptic = [this] { ++haptics_; }});
  }
  void hold() { mic_->pressChanged(true); }
  void release() {
    mic_->pressChanged(false);
    mic_->released();
  }
  // No clock time passes between press and release, so the finger is up before the 100 ms at which
  // a held press starts the recognizer.
  void tap() {
    hold();
    release();
  }
  std::string text() const { return composer_->composition().text; }
  void advance(runtime::MainLoop::Duration d) { loop_.advance(d); }

  // Declaration order matters here: the loop is built from the clock, the recognizer from the loop
  // and the composer from the clock.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<ScriptedDictationRecognizer> recognizer_ =
      std::make_shared<ScriptedDictationRecognizer>(loop_, std::vector<std::string>{"turn", "on", "the", "lights"});
  std::shared_ptr<SpeechPermissionModel> permissions_ = std::make_shared<SpeechPermissionModel>();
  std::shared_ptr<CompositionManager> composer_ = CompositionManager::create({.clock = clock_, .assets = nullptr});
  runtime::PassthroughSubject<bool> voice_;
  std::set<std::string> gates_;
  int haptics_ = 0;
  std::shared_ptr<SpeechButtonModel> mic_;
};

// The text view echoes what it is told to show, as the real one does.
class EchoingTextView {
 public:
  explicit EchoingTextView(CompositionManager& composer) {
    sub_ = composer.resizableTextFieldModel().updateText.sink(
        [&composer](const std::string& t) { composer.resizableTextFieldModel().currentText.send(t); });
  }

 private:
  runtime::Cancellable sub_;
};

TEST_F(SpeechButtonModelTest, HoldSpeakReleaseStopsOneSecondLaterWithTheText) {
  EchoingTextView view(*composer_);
  std::vector<bool> announced;
  auto sub = mic_->transcribing().sink([&](bool on) { announced.push_back(on); });
  hold();
  advance(100ms);
  EXPECT_TRUE(mic_->isTranscribing());
  // The recognizer started at 100 ms, so its words fall at 600, 1100, 1600 and 2100 ms; the clock
  // now reads 1100.
  advance(1s);  // "turn on"
  release();
  advance(900ms);
  EXPECT_TRUE(mic_->isTranscribing());
  // The fourth word and the delayed stop both fall due at 2100 ms, and the expected text needs the
  // word to run first.
  advance(100ms);
  EXPECT_FALSE(mic_->isTranscribing());
  EXPECT_EQ(text(), "turn on the lights");  // the words of the one-second tail count
  // The first false is the value delivered on subscribing, before the hold.
  EXPECT_EQ(announced, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(haptics_, 2);  // start and end
}

TEST_F(SpeechButtonModelTest, AQuickTapKeepsListeningUntilTheNextTap) {
  tap();
  EXPECT_TRUE(mic_->transcriptionStarted());
  advance(3s);
  EXPECT_TRUE(mic_->isTranscribing());
  hold();  // no second start while transcribing
  release();
  loop_.runUntilIdle();
  EXPECT_FALSE(mic_->isTranscribing());
  EXPECT_FALSE(mic_->transcriptionStarted());
  EXPECT_EQ(recognizer_->starts, 1);
}

TEST_F(SpeechButtonModelTest, ContinuousDictationKeepsTheTypedTextInFront) {
  static const struct {
    bool gatesOn;
    const char* expected;
  } cases[] = {{false, "turn"}, {true, "Please turn"}};
  for (const auto& c : cases) {
    recognizer_ =
        std::make_shared<ScriptedDictationRecognizer>(loop_, std::vector<std::string>{"turn", "on", "the", "lights"});
    mic_ = make();
    composer_->resetComposition();
    composer_->resizableTextFieldModel().currentText.send("Please");
    gates_.clear();
    if (c.gatesOn) gates_ = {"ios_show_continuous_dictation_enabled", "orda_dictation_enabled"};
    tap();
    advance(600ms);
    EXPECT_EQ(composer_->composition().text, "Please") << "the text view has not echoed yet";
    std::string shown;
    auto sub = composer_->resizableTextFieldModel().updateText.sink([&](const std::string& t) { shown = t; });
    // The first word went out before the sink was attached, so sending the same transcript again
    // makes the model write the field where the sink can see it.
    recognizer_->transcript.send(recognizer_->transcript.value());  // re-announce the current transcript
    EXPECT_EQ(shown, c.expected);
    tap();
    loop_.runUntilIdle();
    EXPECT_FALSE(mic_->isTranscribing());
  }
}

TEST_F(SpeechButtonModelTest, AnEmptyTranscriptNeverClearsTheComposer) {
  composer_->resizableTextFieldModel().currentText.send("keep me");
  int updates = 0;
  auto sub = composer_->resizableTextFieldModel().updateText.sink([&](const std::string&) { ++updates; });
  // The scripted recognizer sends an empty transcript whenever a dictation starts, so passing it
  // on would wipe typed text at each start.
  recognizer_->transcript.send("");
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(text(), "keep me");
}

TEST_F(SpeechButtonModelTest, AMissingPermissionOpensTheSheetAndGrantingStartsWithoutAnotherPress) {
  permissions_->speechPermissionStatus.send(Status::undetermined);
  hold();
  advance(200ms);
  EXPECT_TRUE(mic_->presentPermissionSheet());
  EXPECT_EQ(recognizer_->starts, 0);
  permissions_->speechPermissionStatus.send(Status::granted);
  advance(100ms);
  EXPECT_EQ(recognizer_->starts, 1);
}

TEST_F(SpeechButtonModelTest, OpeningTheVoiceModeEndsTheDictationAndTapMode) {
  tap();
  advance(500ms);
  voice_.send(true);
  loop_.runUntilIdle();
  EXPECT_FALSE(mic_->isTranscribing());
  EXPECT_FALSE(mic_->transcriptionStarted());
}

TEST_F(SpeechButtonModelTest, AnUnavailableEngineHidesTheButton) {
  recognizer_->available = false;
  EXPECT_FALSE(mic_->isVisible());
  auto plain = SpeechButtonModel::create({.loop = loop_, .compositionManager = composer_});
  EXPECT_FALSE(plain->isVisible());
}

// A delayed stop ends only its own dictation.
TEST_F(SpeechButtonModelTest, AStaleDelayedStopDoesNotEndALaterDictation) {
  recognizer_ = std::make_shared<ScriptedDictationRecognizer>(loop_, std::vector<std::string>{"hello", "there"},
                                                              200ms, 600ms);
  mic_ = make();
  hold();
  advance(400ms);  // started at 100 ms, "hello" at 300 ms
  release();       // stop scheduled for 1400 ms
  advance(400ms);  // the engine ends by itself at 700 ms
  EXPECT_FALSE(mic_->isTranscribing());
  tap();           // a new dictation starts at 900 ms, in tap mode
  // The second dictation runs from 900 to 1500 ms; the clock now reads 1450, inside the 100 ms in
  // which only a stale stop could have ended it.
  advance(650ms);  // past the old stop at 1400 ms, before this one ends by itself
  EXPECT_TRUE(mic_->isTranscribing());
  // The engine's own end does not pass through finishDictation, so zero shows that the old stop
  // never reached the recognizer.
  EXPECT_EQ(recognizer_->finishes, 0);
}

}  // namespace
}  // namespace zorb::input

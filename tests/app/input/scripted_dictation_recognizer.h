// ScriptedDictationRecognizer: a dictation recognizer that "hears" a fixed
// script on the main loop's clock: each started dictation recognises the
// script's words one by one, `wordInterval` apart, and ends by itself after
// `maxDuration` like a real engine. Used by the tests and by the app
// program's renders, where no microphone exists.
//
// Lives on the main loop.
//
//   ScriptedDictationRecognizer recognizer(loop, {"turn", "on", "the", "lights"});
//   recognizer.startDictation("");
//   loop.advance(1s);   // transcript "turn on"
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/input/dictation_recognizer.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::input {

class ScriptedDictationRecognizer final : public DictationRecognizer {
 public:
  ScriptedDictationRecognizer(runtime::MainLoop& loop, std::vector<std::string> words,
                              runtime::MainLoop::Duration wordInterval = std::chrono::milliseconds(500),
                              runtime::MainLoop::Duration maxDuration = std::chrono::seconds(60))
      : loop_(loop), words_(std::move(words)), wordInterval_(wordInterval), maxDuration_(maxDuration) {}

  bool available = true;
  int starts = 0;
  int finishes = 0;

  bool isAvailable() const override { return available; }

  void startDictation(const std::string& existingText) override {
    ++starts;
    existingText_ = existingText;
    transcript.send(std::string());
    isTranscribing.send(true);
    const int dictation = ++dictation_;
    timers_.clear();
    for (std::size_t i = 0; i < words_.size(); ++i) {
      timers_.push_back(loop_.scheduleTimer(wordInterval_ * static_cast<int>(i + 1), false, [this, i, dictation] {
        if (dictation != dictation_ || !isTranscribing.value()) return;
        const std::string t = transcript.value();
        transcript.send(t.empty() ? words_[i] : t + " " + words_[i]);
      }));
    }
    timers_.push_back(loop_.scheduleTimer(maxDuration_, false, [this, dictation] {
      // Ends by itself; the word timers see it and stay silent.
      if (dictation == dictation_ && isTranscribing.value()) isTranscribing.send(false);
    }));
  }

  void finishDictation() override {
    ++finishes;
    end();
  }

 private:
  void end() {
    timers_.clear();
    if (isTranscribing.value()) isTranscribing.send(false);
  }

  runtime::MainLoop& loop_;
  std::vector<std::string> words_;
  runtime::MainLoop::Duration wordInterval_;
  runtime::MainLoop::Duration maxDuration_;
  int dictation_ = 0;
  runtime::CancellableSet timers_;
};

}  // namespace zorb::input

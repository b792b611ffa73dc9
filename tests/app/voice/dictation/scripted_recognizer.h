// A recognizer that records its input and reports what a test tells it to,
// for tests of the dictation controller.
#pragma once

#include <vector>

#include "app/voice/dictation/zorb_speech_recognizer_type.h"

namespace zorb::voice {

class ScriptedRecognizer final : public ZorbSpeechRecognizerType {
 public:
  explicit ScriptedRecognizer(Kind kind = Kind::apple) : kind_(kind) {
    subscription_ = input_.sink([this](const ZorbSpeechRecognizerInputEvent& e) { received.push_back(e); });
  }

  const runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent>& input() const override { return input_; }
  const runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent>& output() const override { return output_; }
  bool isAvailable() const override { return true; }
  Kind kind() const override { return kind_; }

  template <class T>
  int count() const {
    int n = 0;
    for (const auto& e : received) n += e.get<T>() != nullptr ? 1 : 0;
    return n;
  }
  void send(ZorbSpeechRecognizerOutputEvent event) { output_.send(event); }

  std::vector<ZorbSpeechRecognizerInputEvent> received;

 private:
  Kind kind_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent> input_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent> output_;
  runtime::Cancellable subscription_;
};

}  // namespace zorb::voice

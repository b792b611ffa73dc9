// DictationRecognizer: the dictation controller the composer's microphone
// button drives: whether its engine is available, whether it transcribes,
// the text recognised since the dictation started, the full text (the text
// that stood in the field at the start and the transcript, the non-empty
// ones joined by one space), starting with the existing text and finishing.
// A recognizer may also end a dictation by itself (its maximum duration, an
// engine error): `isTranscribing` then falls to false.
//
// SpeechPermissionModel: the microphone and speech-recognition permissions
// and the request to show the permission sheet.
//
// DictationServices: how a chat screen gets both. The speech work fills it
// with the real engines (its choice by gate); by default the recognizer is
// unavailable, so the microphone button is hidden, and both permissions are
// undetermined.
//
// Live on the main loop.
//
//   auto recognizer = services.makeRecognizer();
//   if (recognizer->isAvailable()) recognizer->startDictation(currentText);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::input {

class DictationRecognizer {
 public:
  virtual ~DictationRecognizer() = default;

  virtual bool isAvailable() const = 0;
  virtual void startDictation(const std::string& existingText) = 0;
  virtual void finishDictation() = 0;

  // The existing text and the transcript, the non-empty ones joined by a space.
  std::string fullText() const {
    const std::string t = transcript.value();
    if (existingText_.empty()) return t;
    if (t.empty()) return existingText_;
    return existingText_ + " " + t;
  }

  runtime::CurrentValueSubject<bool> isTranscribing{false};
  runtime::CurrentValueSubject<std::string> transcript{std::string()};

 protected:
  std::string existingText_;
};

enum class SpeechPermissionStatus { granted, denied, undetermined };

struct SpeechPermissionModel {
  runtime::CurrentValueSubject<SpeechPermissionStatus> micPermissionStatus{SpeechPermissionStatus::undetermined};
  runtime::CurrentValueSubject<SpeechPermissionStatus> speechPermissionStatus{SpeechPermissionStatus::undetermined};
  runtime::PassthroughSubject<bool> presentPermissionSheet;

  bool bothGranted() const {
    return micPermissionStatus.value() == SpeechPermissionStatus::granted &&
           speechPermissionStatus.value() == SpeechPermissionStatus::granted;
  }
};

// A recognizer without engine: never available, never transcribes.
class UnavailableDictationRecognizer final : public DictationRecognizer {
 public:
  bool isAvailable() const override { return false; }
  void startDictation(const std::string&) override {}
  void finishDictation() override {}
};

struct DictationServices {
  std::function<std::shared_ptr<DictationRecognizer>()> makeRecognizer = [] {
    return std::make_shared<UnavailableDictationRecognizer>();
  };
  std::function<std::shared_ptr<SpeechPermissionModel>()> makePermissionModel = [] {
    return std::make_shared<SpeechPermissionModel>();
  };
};

}  // namespace zorb::input

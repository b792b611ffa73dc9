// ZorbSpeechRecognizerType: the interface between the dictation controller
// and a recognizer. The controller pushes audio and commands into `input`;
// the recognizer reports on `output`.
//
// Order for one dictation: `start` in; `started` out once the recognizer
// listens; `transcript` out any number of times, each the whole current text
// replacing the one before; `finish` in; socket recognizers then report
// `finished` when the connection closes.
//
// Threading: recognizers handle input on their main loop (they hop there
// when the controller sends from the capture thread); output may be sent
// from any thread, and the controller moves its handling to the main loop.
// Ownership: each recognizer creates its two subjects and keeps them for its
// lifetime.
//
//   recognizer->input().send(ZorbSpeechRecognizerInputEvent::start());
#pragma once

#include <string>
#include <variant>

#include "platform/audio/pcm_buffer.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"

namespace zorb::voice {

struct ZorbSpeechRecognizerInputEvent {
  struct BufferData {
    audio::SharedPcmBuffer buffer;  // as captured
  };
  struct AudioData {
    std::string bytes;  // 24000 Hz mono in the controller's target format
  };
  struct Start {};
  struct Finish {};
  std::variant<BufferData, AudioData, Start, Finish> value;

  static ZorbSpeechRecognizerInputEvent bufferData(audio::SharedPcmBuffer buffer) { return {BufferData{std::move(buffer)}}; }
  static ZorbSpeechRecognizerInputEvent audioData(std::string bytes) { return {AudioData{std::move(bytes)}}; }
  static ZorbSpeechRecognizerInputEvent start() { return {Start{}}; }
  static ZorbSpeechRecognizerInputEvent finish() { return {Finish{}}; }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
};

struct ZorbSpeechRecognizerOutputEvent {
  struct Failed {
    Error error;
  };
  struct Transcript {
    std::string text;
  };
  struct Started {};
  struct Finished {};
  std::variant<Failed, Transcript, Started, Finished> value;

  static ZorbSpeechRecognizerOutputEvent failed(Error error) { return {Failed{std::move(error)}}; }
  static ZorbSpeechRecognizerOutputEvent transcript(std::string text) { return {Transcript{std::move(text)}}; }
  static ZorbSpeechRecognizerOutputEvent started() { return {Started{}}; }
  static ZorbSpeechRecognizerOutputEvent finished() { return {Finished{}}; }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
};

class ZorbSpeechRecognizerType {
 public:
  // The analytics name of each implementation ("apple", "orda", "deepgram").
  enum class Kind { apple, orda, deepgram };

  virtual ~ZorbSpeechRecognizerType() = default;

  virtual const runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent>& input() const = 0;
  virtual const runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent>& output() const = 0;
  // Whether the recognizer can work now; the composer shows its dictation
  // button only while this is true.
  virtual bool isAvailable() const = 0;
  virtual Kind kind() const = 0;
};

}  // namespace zorb::voice

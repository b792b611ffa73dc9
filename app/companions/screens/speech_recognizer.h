// SpeechRecognizer: turns one audio buffer into a Transcript on the device,
// with PocketSphinx and the installed acoustic model of the locale's
// language. The buffer is brought to the decoder's 16 kHz mono; every
// stretch of speech that PocketSphinx's voice activity detection closes
// becomes one phrase, its words timed in seconds from the buffer's start by
// the decoder's word segments (fillers, silences and sentence marks left
// out), on every call alike. The phrase's text is its
// words joined by single spaces: this decoder adds no punctuation.
//
// Only locales with an installed model have a recognizer: the English ones,
// on the US English model. Recognition needs the speech-recognition
// permission of the given PermissionStore; without it `recognize` fails with
// `notAuthorized` before decoding anything.
//
// Threading: `recognize` is a task on any executor; the decoding runs on the
// given background executor about one second of audio at a time, one call
// after another (the recognizer serves one buffer at a time), and a
// cancelled task stops after the current second. The recognizer must
// outlive the task. Ownership: owns its decoder; borrows the store.
//
//   auto recognizer = SpeechRecognizer::create("en_US", permissions);
//   auto transcript = co_await recognizer->recognize(buffer, pool);
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/companions/screens/transcript.h"
#include "platform/audio/pcm_buffer.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::permissions {
class PermissionStore;
}

namespace zorb::companions {

// The installed US English model's files.
struct SpeechRecognizerModels {
  std::string acousticModel = "/usr/share/pocketsphinx/model/en-us/en-us";
  std::string languageModel = "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin";
  std::string dictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
};

class SpeechRecognizer {
 public:
  enum class Failure { notAuthorized, unknown };
  static constexpr std::string_view kErrorDomain = "speech_recognizer";
  static Error error(Failure failure);
  static bool is(const Error& error, Failure failure);

  using Models = SpeechRecognizerModels;

  // None when the locale's language has no installed model.
  static std::unique_ptr<SpeechRecognizer> create(std::string_view locale, permissions::PermissionStore& permissions,
                                                  Models models = {});
  ~SpeechRecognizer();
  SpeechRecognizer(const SpeechRecognizer&) = delete;
  SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

  // The buffer's speech, or `notAuthorized`, or `unknown` when the decoder
  // cannot start or the buffer holds no audio data; a cancelled task ends
  // with Error::cancelled().
  runtime::Task<Result<Transcript>> recognize(audio::SharedPcmBuffer buffer, runtime::Executor& background);

  // Asks for the permission (the system prompt when undecided) and answers
  // on `executor` whether it is granted.
  static runtime::Task<bool> requestAuthorization(permissions::PermissionStore& permissions,
                                                  runtime::Executor& executor);

 private:
  struct Decoder;
  SpeechRecognizer(permissions::PermissionStore& permissions, Models models);

  permissions::PermissionStore& permissions_;
  Models models_;
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace zorb::companions

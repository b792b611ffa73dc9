// ZorbAppleSpeechRecognizer: dictation recognised on the device, with
// PocketSphinx and its US English acoustic model. Captured buffers are
// brought to 16 kHz 16-bit and decoded as they arrive; each decoded
// hypothesis replaces the segment being recognised, and the end of an
// utterance (PocketSphinx's voice activity turning off) closes the segment.
// It always reports the whole text, each segment ending in a full stop
// unless it ends in ".", "!" or "?".
//
// The app's own language model (a PocketSphinx n-gram model and its
// pronunciation dictionary, the "model asset") is prepared once per
// recognizer, at the first start, into the files "LM" and "Vocab" of the
// caches folder; when the asset is missing or does not load, recognition uses
// the acoustic model's general English language model. A grammar (JSGF text)
// may restrict recognition to its sentences instead.
//
// Not matched by this recognizer: punctuation and formatting inside the
// text (only the sentence ends above), per-result speech metadata (the end of
// a PocketSphinx utterance stands for it), and languages other than English
// (the recognizer is unavailable for them).
//
// A new dictation starts with an empty text: the controller puts the
// composer's text in front of what this recognizer reports, so segments kept
// from an earlier dictation would repeat it.
//
// Threading: lives on the main loop; input events sent from other threads
// hop there. Decoding runs inline on the main loop, one buffer at a time.
// Ownership: owns its decoder; borrows the loop.
//
//   ZorbAppleSpeechRecognizer recognizer(loop, settings);
//   recognizer.input().send(ZorbSpeechRecognizerInputEvent::start());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/telemetry/log_level.h"
#include "app/voice/dictation/zorb_speech_recognizer_type.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class ZorbAppleSpeechRecognizer final : public ZorbSpeechRecognizerType {
 public:
  struct Settings {
    // The device's language code; only "en" has a recognizer.
    std::string languageCode = "en";
    // PocketSphinx's acoustic model folder.
    std::string acousticModel = "/usr/share/pocketsphinx/model/en-us/en-us";
    // The general language model and dictionary, used without the asset.
    std::string defaultLanguageModel = "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin";
    std::string defaultDictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
    // The model asset: an n-gram model and its dictionary; none when absent.
    std::optional<std::string> modelAssetLanguageModel;
    std::optional<std::string> modelAssetDictionary;
    // Where "LM" and "Vocab" are prepared.
    std::string cachesDirectory;
    // A JSGF grammar; when set, only its sentences are recognised.
    std::optional<std::string> grammar;
    // One app log line; the app log when empty.
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  };

  ZorbAppleSpeechRecognizer(runtime::MainLoop& mainLoop, Settings settings);
  ~ZorbAppleSpeechRecognizer() override;
  ZorbAppleSpeechRecognizer(const ZorbAppleSpeechRecognizer&) = delete;
  ZorbAppleSpeechRecognizer& operator=(const ZorbAppleSpeechRecognizer&) = delete;

  const runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent>& input() const override { return input_; }
  const runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent>& output() const override { return output_; }
  bool isAvailable() const override;
  Kind kind() const override { return Kind::apple; }

  const std::vector<std::string>& transcriptionSegments() const { return segments_; }
  bool speechModelLoaded() const { return speechModelLoaded_; }
  bool shouldLoadSpeechModel() const { return shouldLoadSpeechModel_; }
  bool isRecognizing() const { return recognizing_; }
  std::string fullTranscript() const { return fullTranscript(segments_); }
  // Each segment trimmed and closed with "." unless it ends in ".", "!" or
  // "?"; empty ones stay empty; all joined with one space.
  static std::string fullTranscript(const std::vector<std::string>& segments);

 private:
  struct Decoder;
  void handleInputEvent(const ZorbSpeechRecognizerInputEvent& event);
  void loadSpeechModel();
  void startRecognition();
  void finishRecognition();
  void process(const audio::PcmBuffer& buffer);
  void replaceLastSegment(bool closeUtterance);
  void log(std::string_view line, telemetry::LogLevel level) const;

  runtime::MainLoop& loop_;
  Settings settings_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent> input_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent> output_;
  std::vector<std::string> segments_{std::string()};
  bool speechModelLoaded_ = false;
  bool shouldLoadSpeechModel_ = true;
  bool recognizing_ = false;
  bool brokenModel_ = false;
  std::unique_ptr<Decoder> decoder_;
  runtime::Cancellable inputSubscription_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice

/*
 * Turns microphone buffers into a running transcript with PocketSphinx. Input events reach
 * handleInputEvent() on the main loop: a start prepares a decoder and opens an utterance, buffers
 * are resampled and decoded as they come, and a finish closes the utterance. Text is kept as a
 * list of segments, one for each stretch of speech, of which only the last is still rewritten.
 * Each transcript sent is the whole dictation so far, not just what is new. The decoder is kept
 * between dictations and rebuilt only when the choice of language model changes.
 */
#include "app/voice/dictation/zorb_apple_speech_recognizer.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/voice/dictation/recognizer_support.h"
#include "platform/audio/audio_converter.h"

namespace zorb::voice {

namespace {

using Input = ZorbSpeechRecognizerInputEvent;
using Output = ZorbSpeechRecognizerOutputEvent;
namespace fs = std::filesystem;

// In Hz; process() converts to this rate, mono. makeDecoder() passes no rate of its own, so this
// must agree with the one the decoder takes from its defaults and acoustic model.
constexpr double kDecoderRate = 16000;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

// Owns the PocketSphinx handle and frees it once; the `converter` member makes the struct
// non-copyable, so two objects cannot hold the same handle.
struct ZorbAppleSpeechRecognizer::Decoder {
  ps_decoder_t* ps = nullptr;
  bool usesCustomModel = false;
  bool inSpeech = false;
  std::unique_ptr<audio::AudioConverter> converter;
  ~Decoder() {
    if (ps != nullptr) ps_free(ps);
  }
};

namespace {

// A decoder over the acoustic model with the given language model and
// dictionary, or null when PocketSphinx cannot load them.
ps_decoder_t* makeDecoder(const std::string& hmm, const std::string& lm, const std::string& dict) {
  if (!fs::is_directory(hmm) || !fs::is_regular_file(lm) || !fs::is_regular_file(dict)) return nullptr;
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                                 dict.c_str(), "-logfn", "/dev/null", nullptr);
  if (config == nullptr) return nullptr;
  ps_decoder_t* ps = ps_init(config);
  // The decoder keeps its own reference to the configuration, so ours is dropped here whether or
  // not ps_init succeeded.
  cmd_ln_free_r(config);
  return ps;
}

}  // namespace

ZorbAppleSpeechRecognizer::ZorbAppleSpeechRecognizer(runtime::MainLoop& mainLoop, Settings settings)
    : loop_(mainLoop), settings_(std::move(settings)) {
  inputSubscription_ =
      handleInputOnLoop(input_, loop_, alive_, [this](const Input& event) { handleInputEvent(event); });
}

ZorbAppleSpeechRecognizer::~ZorbAppleSpeechRecognizer() {
  // Cleared before the subscription is cancelled, because events already posted to the loop
  // survive the cancel and would call into a destroyed object.
  alive_->store(false);
  inputSubscription_.cancel();
}

void ZorbAppleSpeechRecognizer::log(std::string_view line, telemetry::LogLevel level) const {
  logVoiceLine(settings_.log, line, level);
}

// A failed decoder build in startRecognition() sets `brokenModel_`, which no method here resets,
// so later starts are refused without another try.
bool ZorbAppleSpeechRecognizer::isAvailable() const {
  return settings_.languageCode == "en" && !brokenModel_ && fs::is_directory(settings_.acousticModel);
}

void ZorbAppleSpeechRecognizer::handleInputEvent(const Input& event) {
  if (const auto* buffer = event.get<Input::BufferData>()) {
    if (buffer->buffer) process(*buffer->buffer);
  } else if (event.get<Input::Start>()) {
    startRecognition();
  } else if (event.get<Input::Finish>()) {
    finishRecognition();
  }
  // Audio bytes are for the socket recognizers; this one decodes the buffers.
}

void ZorbAppleSpeechRecognizer::loadSpeechModel() {
  // Lowered before anything can fail, so the preparation is not repeated at each start. Without a
  // usable asset, startRecognition() goes on with the default model.
  shouldLoadSpeechModel_ = false;
  if (settings_.languageCode != "en") {
    log("Failed to start speech recognizer", telemetry::LogLevel::warning);
    return;
  }
  if (!settings_.modelAssetLanguageModel || !settings_.modelAssetDictionary ||
      !fs::is_regular_file(*settings_.modelAssetLanguageModel) || !fs::is_regular_file(*settings_.modelAssetDictionary)) {
    speechModelLoaded_ = false;
    return;
  }
  // Preparing the asset: its two files are copied under the names the
  // decoder reads, and loading them once proves they are usable.
  std::error_code error;
  const fs::path caches(settings_.cachesDirectory);
  fs::create_directories(caches, error);
  const fs::path lm = caches / "LM";
  const fs::path vocab = caches / "Vocab";
  // The error code is tested, not the result of create_directories, which is also false when the
  // directory already exists. After a failure the remaining copies are skipped.
  bool copied = !error;
  copied = copied && fs::copy_file(*settings_.modelAssetLanguageModel, lm, fs::copy_options::overwrite_existing, error);
  copied = copied && fs::copy_file(*settings_.modelAssetDictionary, vocab, fs::copy_options::overwrite_existing, error);
  ps_decoder_t* ps = copied ? makeDecoder(settings_.acousticModel, lm.string(), vocab.string()) : nullptr;
  if (ps == nullptr) {
    log("Failed to load custom Zorb speech data", telemetry::LogLevel::warning);
    speechModelLoaded_ = false;
    return;
  }
  decoder_ = std::make_unique<Decoder>();
  decoder_->ps = ps;
  decoder_->usesCustomModel = true;
  speechModelLoaded_ = true;
}

void ZorbAppleSpeechRecognizer::startRecognition() {
  if (shouldLoadSpeechModel_) loadSpeechModel();
  if (settings_.languageCode != "en" || brokenModel_) {
    log("Speech recognizer is unavailable", telemetry::LogLevel::warning);
    return;
  }
  const bool custom = speechModelLoaded_;
  // A decoder that loadSpeechModel() has just made, or one left from the last dictation, is reused
  // if it is of the wanted kind.
  if (!decoder_ || decoder_->usesCustomModel != custom) {
    const fs::path caches(settings_.cachesDirectory);
    ps_decoder_t* ps = custom ? makeDecoder(settings_.acousticModel, (caches / "LM").string(), (caches / "Vocab").string())
                              : makeDecoder(settings_.acousticModel, settings_.defaultLanguageModel,
                                            settings_.defaultDictionary);
    if (ps == nullptr) {
      brokenModel_ = true;
      decoder_.reset();
      log("Speech recognizer is unavailable", telemetry::LogLevel::warning);
      return;
    }
    decoder_ = std::make_unique<Decoder>();
    decoder_->ps = ps;
    decoder_->usesCustomModel = custom;
    if (settings_.grammar) {
      if (ps_set_jsgf_string(ps, "grammar", settings_.grammar->c_str()) == 0) {
        ps_set_search(ps, "grammar");
      } else {
        log("Speech grammar does not parse; recognizing freely", telemetry::LogLevel::warning);
      }
    }
  }
  // A start during a dictation abandons it: the open utterance is ended, as PocketSphinx needs
  // before another can begin, and its segments are discarded. The list restarts with one empty
  // entry because replaceLastSegment() writes to back(), which must exist.
  if (recognizing_) ps_end_utt(decoder_->ps);
  // Each dictation reports only what was said in it.
  segments_.assign(1, std::string());
  decoder_->converter.reset();
  decoder_->inSpeech = false;
  if (ps_start_utt(decoder_->ps) < 0) {
    log("Speech recognizer is unavailable", telemetry::LogLevel::warning);
    return;
  }
  recognizing_ = true;
  output_.send(Output::started());
}

// A null hypothesis leaves the segment's earlier text in place. Closing appends an empty segment,
// so the next hypothesis fills that one instead of overwriting finished text: {"hello"} becomes
// {"hello", ""}.
void ZorbAppleSpeechRecognizer::replaceLastSegment(bool closeUtterance) {
  int32 score = 0;
  const char* hypothesis = ps_get_hyp(decoder_->ps, &score);
  if (hypothesis != nullptr) segments_.back() = hypothesis;
  if (closeUtterance) segments_.emplace_back();
}

void ZorbAppleSpeechRecognizer::process(const audio::PcmBuffer& buffer) {
  if (!recognizing_ || !decoder_ || !buffer.hasFloatData() || !buffer.format().isValid()) return;
  auto& d = *decoder_;
  // The converter is kept from buffer to buffer and remade only when the input format changes, for
  // example after a switch of microphone.
  if (!d.converter || d.converter->inputFormat() != buffer.format()) {
    auto made = audio::AudioConverter::make(buffer.format(), {kDecoderRate, 1});
    if (!made) return;
    d.converter = std::move(*made);
  }
  auto converted = d.converter->process(buffer);
  if (!converted) return;
  std::vector<std::int16_t> pcm((*converted)->frameLength());
  const auto samples = (*converted)->samples(0);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    // NaN is replaced first, since clamp would let it through and lround has no defined result for
    // it. The clamp keeps the product within 16 bits: 1.7 becomes 1.0 and then 32767, and 0.5
    // gives 16383.5, rounded to 16384.
    const float s = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
    pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  }
  ps_process_raw(d.ps, pcm.data(), pcm.size(), FALSE, FALSE);
  const bool inSpeech = ps_get_in_speech(d.ps) != 0;
  // Only the change from speech to silence closes a segment; silence that merely continues does
  // not, so a long pause adds no empty segments.
  if (d.inSpeech && !inSpeech) {
    // The utterance ended: its final text closes the segment.
    ps_end_utt(d.ps);
    replaceLastSegment(true);
    ps_start_utt(d.ps);
  } else {
    replaceLastSegment(false);
  }
  d.inSpeech = inSpeech;
  output_.send(Output::transcript(fullTranscript()));
}

void ZorbAppleSpeechRecognizer::finishRecognition() {
  if (!recognizing_ || !decoder_) return;
  // Cleared first, so late buffers and a second finish are ignored. The utterance is ended before
  // its hypothesis is read, so that the text is the final one.
  recognizing_ = false;
  ps_end_utt(decoder_->ps);
  replaceLastSegment(false);
  output_.send(Output::transcript(fullTranscript()));
}

// Segments are trimmed, given a full stop unless they already end in '.', '!' or '?', and joined
// by spaces: {"hello", "how are you"} gives "hello. how are you.". An empty segment gets no full
// stop but still its separating space, so {"hello", ""} gives "hello. ".
std::string ZorbAppleSpeechRecognizer::fullTranscript(const std::vector<std::string>& segments) {
  std::string joined;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::string segment = trimmed(segments[i]);
    if (!segment.empty()) {
      const char last = segment.back();
      if (last != '.' && last != '!' && last != '?') segment += '.';
    }
    if (i > 0) joined += ' ';
    joined += segment;
  }
  return joined;
}

}  // namespace zorb::voice

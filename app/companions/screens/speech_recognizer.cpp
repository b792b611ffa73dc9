#include "app/companions/screens/speech_recognizer.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/audio/audio_converter.h"
#include "platform/foundation/unicode_text.h"
#include "platform/permissions/permission_store.h"
#include "platform/runtime/completion.h"

namespace zorb::companions {

namespace fs = std::filesystem;

namespace {

constexpr double kDecoderRate = 16000;
constexpr int kFramesPerSecond = 100;  // PocketSphinx's default frame rate
constexpr std::size_t kChunkSamples = 16000;  // one second a step
constexpr std::size_t kBlockSamples = 1024;   // voice activity is read this often

// "en", "en_US", "en-GB", "en_US.UTF-8": the language part.
std::string languageOf(std::string_view locale) {
  std::string language;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return language;
}

// A word of the dictionary as spoken: "hello(2)" is "hello"; fillers,
// silences and sentence marks are no words.
std::optional<std::string> spokenWord(const char* raw) {
  if (raw == nullptr) return std::nullopt;
  std::string word(raw);
  if (word.empty() || word[0] == '<' || word[0] == '[' || word[0] == '+') return std::nullopt;
  if (const auto paren = word.find('('); paren != std::string::npos && paren > 0) word.resize(paren);
  return word;
}

}  // namespace

struct SpeechRecognizer::Decoder {
  ps_decoder_t* ps = nullptr;
  ~Decoder() {
    if (ps != nullptr) ps_free(ps);
  }
};

Error SpeechRecognizer::error(Failure failure) {
  return failure == Failure::notAuthorized
             ? Error(std::string(kErrorDomain), "speech recognition is not authorized", 1)
             : Error(std::string(kErrorDomain), "speech recognition reported nothing", 2);
}

bool SpeechRecognizer::is(const Error& e, Failure failure) {
  return e.domain() == kErrorDomain && e.code() == (failure == Failure::notAuthorized ? 1 : 2);
}

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::create(std::string_view locale,
                                                           permissions::PermissionStore& permissions,
                                                           Models models) {
  if (languageOf(locale) != "en") return nullptr;
  if (!fs::is_directory(models.acousticModel) || !fs::is_regular_file(models.languageModel) ||
      !fs::is_regular_file(models.dictionary)) {
    return nullptr;
  }
  return std::unique_ptr<SpeechRecognizer>(new SpeechRecognizer(permissions, std::move(models)));
}

SpeechRecognizer::SpeechRecognizer(permissions::PermissionStore& permissions, Models models)
    : permissions_(permissions), models_(std::move(models)) {}

SpeechRecognizer::~SpeechRecognizer() = default;

namespace {

// One decoding run over a 16 kHz buffer: utterances opened and closed by
// voice activity, each closed one read into a phrase. The run is a stream of
// its own: PocketSphinx times segments from the stream's start, across its
// utterances, so every word is timed from the buffer's start however many
// utterances or earlier buffers came before.
class Run {
 public:
  Run(ps_decoder_t* ps, std::vector<std::int16_t> pcm) : ps_(ps), pcm_(std::move(pcm)) {}

  bool start() { return ps_start_stream(ps_) >= 0 && ps_start_utt(ps_) >= 0; }

  // Decodes up to one more second; false once the buffer is used up.
  bool step() {
    const std::size_t end = std::min(pcm_.size(), position_ + kChunkSamples);
    while (position_ < end) {
      const std::size_t n = std::min(kBlockSamples, end - position_);
      ps_process_raw(ps_, pcm_.data() + position_, n, FALSE, FALSE);
      position_ += n;
      const bool inSpeech = ps_get_in_speech(ps_) != 0;
      if (inSpeech_ && !inSpeech) {
        closeUtterance();
        ps_start_utt(ps_);
      }
      inSpeech_ = inSpeech;
    }
    return position_ < pcm_.size();
  }

  Transcript finish() {
    closeUtterance();
    return std::move(transcript_);
  }

 private:
  void closeUtterance() {
    ps_end_utt(ps_);
    Transcript::Phrase phrase;
    std::u16string text16;
    for (ps_seg_t* seg = ps_seg_iter(ps_); seg != nullptr; seg = ps_seg_next(seg)) {
      const auto word = spokenWord(ps_seg_word(seg));
      if (!word) continue;
      int startFrame = 0;
      int endFrame = 0;
      ps_seg_frames(seg, &startFrame, &endFrame);
      if (!text16.empty()) text16 += u' ';
      const std::u16string w = foundation::utf8ToUtf16(*word);
      if (w.empty()) continue;
      Transcript::Phrase::Segment segment;
      segment.textRange = {text16.size(), w.size()};
      const double lower = static_cast<double>(startFrame) / kFramesPerSecond;
      const double upper = static_cast<double>(endFrame + 1) / kFramesPerSecond;
      segment.timeRange = {lower, std::max(lower, upper)};
      text16 += w;
      phrase.segments.push_back(segment);
    }
    if (phrase.segments.empty()) return;
    phrase.text = foundation::utf16ToUtf8(text16);
    transcript_.phrases.push_back(std::move(phrase));
  }

  ps_decoder_t* ps_;
  std::vector<std::int16_t> pcm_;
  std::size_t position_ = 0;
  bool inSpeech_ = false;
  Transcript transcript_;
};

Result<std::vector<std::int16_t>> toDecoderPcm(const audio::PcmBuffer& buffer) {
  if (!buffer.hasFloatData() || !buffer.format().isValid()) return SpeechRecognizer::error(SpeechRecognizer::Failure::unknown);
  std::vector<std::int16_t> pcm;
  if (buffer.frameLength() == 0) return pcm;
  auto converter = audio::AudioConverter::make(buffer.format(), {kDecoderRate, 1});
  if (!converter) return converter.error();
  auto converted = (*converter)->process(buffer);
  if (!converted) return converted.error();
  const auto samples = (*converted)->samples(0);
  pcm.resize(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float s = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
    pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
  }
  return pcm;
}

}  // namespace

runtime::Task<Result<Transcript>> SpeechRecognizer::recognize(audio::SharedPcmBuffer buffer,
                                                              runtime::Executor& background) {
  if (permissions_.status(permissions::Permission::speechRecognition) != permissions::PermissionStatus::granted) {
    co_return error(Failure::notAuthorized);
  }
  if (!buffer) co_return error(Failure::unknown);
  // Each piece of work is a named function object awaited by move: g++ 12
  // releases lambda temporaries of an awaited expression twice.
  auto prepare = [this, buffer]() -> Result<std::vector<std::int16_t>> {
    if (!decoder_) {
      cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", models_.acousticModel.c_str(), "-lm",
                                     models_.languageModel.c_str(), "-dict", models_.dictionary.c_str(),
                                     "-logfn", "/dev/null", nullptr);
      if (config == nullptr) return error(Failure::unknown);
      ps_decoder_t* ps = ps_init(config);
      cmd_ln_free_r(config);
      if (ps == nullptr) return error(Failure::unknown);
      decoder_ = std::make_unique<Decoder>();
      decoder_->ps = ps;
    }
    return toDecoderPcm(*buffer);
  };
  Result<std::vector<std::int16_t>> pcm = co_await runtime::runOn(background, std::move(prepare));
  if (!pcm) co_return pcm.error();
  const auto run = std::make_shared<Run>(decoder_->ps, std::move(*pcm));
  auto start = [run] { return run->start(); };
  const bool started = co_await runtime::runOn(background, std::move(start));
  if (!started) co_return error(Failure::unknown);
  for (;;) {
    const bool cancelled = co_await runtime::isCancelled();
    if (cancelled) {
      auto abandon = [run] { run->finish(); };
      co_await runtime::runOn(background, std::move(abandon));
      co_return Error::cancelled("speech recognition cancelled");
    }
    auto step = [run] { return run->step(); };
    const bool more = co_await runtime::runOn(background, std::move(step));
    if (!more) break;
  }
  auto finish = [run] { return run->finish(); };
  Transcript transcript = co_await runtime::runOn(background, std::move(finish));
  co_return transcript;
}

runtime::Task<bool> SpeechRecognizer::requestAuthorization(permissions::PermissionStore& permissions,
                                                           runtime::Executor& executor) {
  auto granted = co_await runtime::awaitCompletion<bool>([&](runtime::Completion<bool> done) {
    permissions.request(permissions::Permission::speechRecognition, executor,
                        [done](bool ok) mutable { done(ok); });
  });
  co_return granted.value_or(false);
}

}  // namespace zorb::companions

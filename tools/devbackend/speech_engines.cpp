#include "tools/devbackend/speech_engines.h"

#include <espeak-ng/speak_lib.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "tools/devbackend/voice_audio.h"

namespace zorb::devbackend {

namespace {

constexpr const char* kDomain = "speech";

struct EspeakCollector {
  std::vector<short> pcm;
  std::vector<SpokenWord> words;
};

int onSynth(short* wav, int count, espeak_EVENT* events) {
  if (events == nullptr) return 0;
  auto* collector = static_cast<EspeakCollector*>(events->user_data);
  if (collector == nullptr) return 0;
  if (wav != nullptr && count > 0) collector->pcm.insert(collector->pcm.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    if (e->type == espeakEVENT_WORD) {
      collector->words.push_back({static_cast<std::size_t>(std::max(0, e->text_position - 1)), e->audio_position / 1000.0});
    }
  }
  return 0;
}

std::mutex espeakMutex;
int espeakRate = 0;  // 0: not started, -1: failed

std::mutex sphinxMutex;
ps_decoder_t* sphinx = nullptr;
bool sphinxFailed = false;

ps_decoder_t* sphinxDecoder() {
  if (sphinx != nullptr || sphinxFailed) return sphinx;
  const char* configured = std::getenv("ZORB_POCKETSPHINX_MODEL");
  const std::string model = configured != nullptr && *configured != '\0' ? configured
                                                                          : "/usr/share/pocketsphinx/model/en-us";
  const std::string hmm = model + "/en-us";
  const std::string lm = model + "/en-us.lm.bin";
  const std::string dict = model + "/cmudict-en-us.dict";
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                                 dict.c_str(), "-logfn", "/dev/null", nullptr);
  if (config != nullptr) sphinx = ps_init(config);
  if (sphinx == nullptr) sphinxFailed = true;
  return sphinx;
}

}  // namespace

Result<SynthesizedSpeech> synthesizeSpeech(const std::string& text, int sampleRate, int wordsPerMinute) {
  EspeakCollector collector;
  int nativeRate = 0;
  {
    std::lock_guard lock(espeakMutex);
    if (espeakRate == 0) {
      espeakRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
      if (espeakRate <= 0) {
        espeakRate = -1;
      } else {
        espeak_SetSynthCallback(onSynth);
        espeak_SetVoiceByName("en-us");
      }
    }
    if (espeakRate < 0) return Error(kDomain, "espeak-ng did not start");
    espeak_SetParameter(espeakRATE, std::clamp(wordsPerMinute, 80, 450), 0);
    const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                                             nullptr, &collector);
    espeak_Synchronize();
    if (result != EE_OK) return Error(kDomain, "espeak-ng could not speak the text", result);
    nativeRate = espeakRate;
  }
  std::vector<float> samples(collector.pcm.size());
  std::transform(collector.pcm.begin(), collector.pcm.end(), samples.begin(),
                 [](short s) { return static_cast<float>(s) / 32768.0f; });
  SynthesizedSpeech speech;
  speech.samples = resample(samples, nativeRate, sampleRate);
  speech.sampleRate = sampleRate;
  // espeak counts characters from 1 in the text it was given; the offsets
  // here are bytes, which match for the ASCII text of the scripted replies.
  speech.words = std::move(collector.words);
  return speech;
}

Result<std::string> transcribeSpeech(std::span<const float> samples, int sampleRate) {
  std::vector<float> at16k = resample(samples, sampleRate, 16000);
  // Silence on both sides steadies the decoder's level normalisation.
  std::vector<short> pcm(8000, 0);
  pcm.reserve(at16k.size() + 16000);
  for (float s : at16k) pcm.push_back(static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
  pcm.insert(pcm.end(), 8000, 0);
  std::lock_guard lock(sphinxMutex);
  ps_decoder_t* decoder = sphinxDecoder();
  if (decoder == nullptr) return Error(kDomain, "PocketSphinx did not start (is pocketsphinx-en-us installed?)");
  if (ps_start_utt(decoder) < 0) return Error(kDomain, "PocketSphinx could not start an utterance");
  ps_process_raw(decoder, pcm.data(), pcm.size(), FALSE, TRUE);
  ps_end_utt(decoder);
  int32 score = 0;
  const char* hypothesis = ps_get_hyp(decoder, &score);
  return std::string(hypothesis != nullptr ? hypothesis : "");
}

}  // namespace zorb::devbackend

#include "platform/audio/voice_processor.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>

namespace zorb::audio {

struct VoiceProcessor::Speex {
  SpeexEchoState* echo = nullptr;
  SpeexPreprocessState* preprocess = nullptr;
  std::vector<spx_int16_t> captured, played, cleaned;
  ~Speex() {
    if (preprocess != nullptr) speex_preprocess_state_destroy(preprocess);
    if (echo != nullptr) speex_echo_state_destroy(echo);
  }
};

namespace {

spx_int16_t toInt16(float s) {
  if (std::isnan(s)) return 0;
  return static_cast<spx_int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

VoiceProcessor::VoiceProcessor(double sampleRate)
    : frame_(static_cast<std::size_t>(std::max(80.0, sampleRate / 100.0))), speex_(std::make_unique<Speex>()) {
  const int rate = static_cast<int>(sampleRate);
  // A tail of about 128 ms covers a device's own loudspeaker-to-microphone path.
  speex_->echo = speex_echo_state_init(static_cast<int>(frame_), static_cast<int>(frame_ * kTailFrames));
  speex_echo_ctl(speex_->echo, SPEEX_ECHO_SET_SAMPLING_RATE, const_cast<int*>(&rate));
  speex_->preprocess = speex_preprocess_state_init(static_cast<int>(frame_), rate);
  speex_preprocess_ctl(speex_->preprocess, SPEEX_PREPROCESS_SET_ECHO_STATE, speex_->echo);
  // Residual echo is suppressed harder than speex's defaults, and the gain
  // control may lift quiet speech by at most 12 dB, so that it cannot raise
  // what is left of the echo back up during a reply.
  int echoSuppress = -60;
  int echoSuppressActive = -45;
  int agcMaxGain = 12;
  speex_preprocess_ctl(speex_->preprocess, SPEEX_PREPROCESS_SET_ECHO_SUPPRESS, &echoSuppress);
  speex_preprocess_ctl(speex_->preprocess, SPEEX_PREPROCESS_SET_ECHO_SUPPRESS_ACTIVE, &echoSuppressActive);
  speex_preprocess_ctl(speex_->preprocess, SPEEX_PREPROCESS_SET_AGC_MAX_GAIN, &agcMaxGain);
  // Noise suppression starts off: speex's spectral subtraction also eats
  // the harmonics of voiced speech that the recognizers need (PocketSphinx
  // hears synthetic speech far worse through it). Owners may turn it on.
  setNoiseSuppression(false);
  setAutomaticGainControl(false);
  speex_->captured.resize(frame_);
  speex_->played.resize(frame_);
  speex_->cleaned.resize(frame_);
  pendingOut_.assign(frame_, 0.0f);
}

VoiceProcessor::~VoiceProcessor() = default;

void VoiceProcessor::setAutomaticGainControl(bool on) {
  agc_ = on;
  agcApplied_ = on;
  int value = on ? 1 : 0;
  speex_preprocess_ctl(speex_->preprocess, SPEEX_PREPROCESS_SET_AGC, &value);
}

void VoiceProcessor::setNoiseSuppression(bool on) {
  int value = on ? 1 : 0;
  speex_preprocess_ctl(speex_->preprocess, SPEEX_PREPROCESS_SET_DENOISE, &value);
}

void VoiceProcessor::pushReference(std::span<const float> rendered) {
  std::lock_guard lock(referenceMutex_);
  reference_.insert(reference_.end(), rendered.begin(), rendered.end());
  // More than a second of unconsumed reference means capture stopped; keep
  // the newest second so the two sides stay near each other.
  const std::size_t limit = frame_ * 100;
  if (reference_.size() > limit) reference_.erase(reference_.begin(), reference_.end() - static_cast<long>(limit));
}

void VoiceProcessor::processFrame() {
  {
    std::lock_guard lock(referenceMutex_);
    for (std::size_t i = 0; i < frame_; ++i) {
      if (reference_.empty()) {
        speex_->played[i] = 0;
      } else {
        speex_->played[i] = toInt16(reference_.front());
        reference_.pop_front();
      }
    }
  }
  // The gain control holds while the far end plays: lifting the capture
  // then would lift what is left of the echo.
  if (agc_) {
    double sum = 0;
    for (spx_int16_t v : speex_->played) sum += static_cast<double>(v) * v;
    const bool farEndActive = std::sqrt(sum / static_cast<double>(frame_)) > 100.0;  // about -50 dBFS
    if (farEndActive == agcApplied_) {
      agcApplied_ = !farEndActive;
      int value = agcApplied_ ? 1 : 0;
      speex_preprocess_ctl(speex_->preprocess, SPEEX_PREPROCESS_SET_AGC, &value);
    }
  }
  for (std::size_t i = 0; i < frame_; ++i) speex_->captured[i] = toInt16(pendingIn_[i]);
  // Once the loudspeaker has been silent for longer than the tail, nothing
  // it played can still reach the microphone: the capture goes on as it is.
  // The canceller keeps the far end's last frames (the tail's, and the one
  // before them, which its window overlaps); fed silence for all of them,
  // every one is silent and its filter cannot move, so skipping it from then
  // on leaves it just as continuing would have. It keeps what it learnt of
  // the echo path, and the first frame of sound cancels as before. Only its
  // DC filter on the capture pauses with it.
  const bool referenceSilent =
      std::all_of(speex_->played.begin(), speex_->played.end(), [](spx_int16_t v) { return v == 0; });
  silentReferenceFrames_ = referenceSilent ? silentReferenceFrames_ + 1 : 0;
  if (silentReferenceFrames_ <= kTailFrames + 1) {
    speex_echo_cancellation(speex_->echo, speex_->captured.data(), speex_->played.data(), speex_->cleaned.data());
    ++framesCancelled_;
  } else {
    std::copy(speex_->captured.begin(), speex_->captured.end(), speex_->cleaned.begin());
  }
  // Digital silence (a muted microphone, or a device with nothing to
  // record) comes out as silence. Once the suppressor has taken two silent
  // frames in a row, its window and overlap hold only zeros and it would
  // hand back zeros: it does no work until sound comes, which then finds it
  // as it would have. Only its noise and loudness estimates stay where they
  // were rather than settle on the silence.
  const bool cleanedSilent =
      std::all_of(speex_->cleaned.begin(), speex_->cleaned.end(), [](spx_int16_t v) { return v == 0; });
  silentCleanedFrames_ = cleanedSilent ? silentCleanedFrames_ + 1 : 0;
  if (silentCleanedFrames_ <= 2) {
    speex_preprocess_run(speex_->preprocess, speex_->cleaned.data());
    ++framesSuppressed_;
  }
  for (std::size_t i = 0; i < frame_; ++i) pendingOut_.push_back(static_cast<float>(speex_->cleaned[i]) / 32767.0f);
  pendingIn_.erase(pendingIn_.begin(), pendingIn_.begin() + static_cast<long>(frame_));
}

void VoiceProcessor::process(std::span<float> samples) {
  pendingIn_.insert(pendingIn_.end(), samples.begin(), samples.end());
  while (pendingIn_.size() >= frame_) processFrame();
  for (float& s : samples) {
    s = pendingOut_.front();
    pendingOut_.pop_front();
  }
}

}  // namespace zorb::audio

#include "tools/devbackend/voice_activity_detector.h"

#include "tools/devbackend/voice_audio.h"

namespace zorb::devbackend {

VoiceActivityDetector::VoiceActivityDetector(int sampleRate, Options options)
    : sampleRate_(sampleRate), options_(options), frameSize_(static_cast<std::size_t>(sampleRate / 50)) {}

std::vector<VoiceActivityDetector::Change> VoiceActivityDetector::process(std::span<const float> samples) {
  std::vector<Change> changes;
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  std::size_t used = 0;
  while (pending_.size() - used >= frameSize_) {
    frame({pending_.data() + used, frameSize_}, changes);
    used += frameSize_;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  return changes;
}

void VoiceActivityDetector::frame(std::span<const float> samples, std::vector<Change>& changes) {
  const bool loud = levelDbfs(samples) > options_.thresholdDbfs;
  position_ += samples.size();
  const double at = static_cast<double>(position_) / sampleRate_;
  const auto framesOf = [&](std::chrono::milliseconds d) {
    return static_cast<int>(d.count() * sampleRate_ / 1000 / static_cast<long>(frameSize_));
  };
  if (!inSpeech_) {
    history_.insert(history_.end(), samples.begin(), samples.end());
    const auto keep = static_cast<std::size_t>(options_.preRoll.count() * sampleRate_ / 1000) +
                      frameSize_ * static_cast<std::size_t>(options_.startFrames);
    while (history_.size() > keep) history_.pop_front();
    loudRun_ = loud ? loudRun_ + 1 : 0;
    if (loudRun_ >= options_.startFrames) {
      inSpeech_ = true;
      quietRun_ = 0;
      utterance_.assign(history_.begin(), history_.end());
      history_.clear();
      changes.push_back({false, at, {}});
    }
    return;
  }
  utterance_.insert(utterance_.end(), samples.begin(), samples.end());
  quietRun_ = loud ? 0 : quietRun_ + 1;
  if (quietRun_ >= framesOf(options_.silence)) {
    inSpeech_ = false;
    loudRun_ = 0;
    changes.push_back({true, at, std::move(utterance_)});
    utterance_.clear();
  }
}

}  // namespace zorb::devbackend

/*
 * Feeds microphone buffers from the engine's input tap to a sink as encoded bytes. installInputTap
 * reads the capture format, turns on voice processing and installs a tap that calls
 * processCapturedBuffer, which drops, replaces or converts the buffer according to isPlaying and
 * isMuted. The sink and observer are called directly from the tap, while levels cross to the main
 * loop through publishAmplitude.
 */
#include "app/voice/audio/zorb_speech_streamer.h"

#include "app/voice/dictation/recognizer_support.h"
#include "app/voice/audio/pcm_encoding.h"
#include "app/voice/realtime/zorb_speech_error.h"

namespace zorb::voice {

ZorbSpeechStreamer::ZorbSpeechStreamer(runtime::MainLoop& mainLoop, audio::AudioEngine& engine, Services services)
    : loop_(mainLoop), engine_(engine), services_(std::move(services)) {}

ZorbSpeechStreamer::~ZorbSpeechStreamer() { alive_->store(false); }

void ZorbSpeechStreamer::log(std::string_view line, telemetry::LogLevel level) const {
  logVoiceLine(services_.log, line, level);
}

Result<void> ZorbSpeechStreamer::installInputTap(AudioSink sink, MutedFramesObserver mutedFramesObserver) {
  loop_.assertCurrent();
  // tapInstalled_ stays true after a removal, so a later install comes through here again, which
  // also sends isStreaming false. Set isStreaming after installing, not before.
  if (tapInstalled_) removeInputTap();
  auto& input = engine_.inputNode();
  auto& output = engine_.outputNode();
  const audio::AudioFormat captureFormat = input.outputFormat(0);
  if (!captureFormat.isValid()) {
    log("Incorrect inputFormat " + captureFormat.description(), telemetry::LogLevel::error);
    return toError(ZorbSpeechError::inputFormatZeroSampleRate);
  }
  Result<void> processing = Result<void>();
  if (!input.isVoiceProcessingEnabled()) processing = input.setVoiceProcessingEnabled(true);
  if (processing.ok() && !output.isVoiceProcessingEnabled()) processing = output.setVoiceProcessingEnabled(true);
  // A voice processing failure is only logged: the tap is still installed, and the three settings
  // in the other branch are left untouched.
  if (!processing.ok()) {
    log("Error setting up voice processing: " + processing.error().describe(), telemetry::LogLevel::error);
  } else {
    input.setVoiceProcessingAGCEnabled(true);
    input.setVoiceProcessingInputMuted(false);
    input.setVoiceProcessingBypassed(false);
  }
  // Voice processing may change the capture format (to mono); the tap uses
  // the format read before, as the captured buffers are described by it.
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  input.installTap(0, kTapBufferSize, captureFormat,
                   [this, alive, captureFormat, sink = std::move(sink),
                    observer = std::move(mutedFramesObserver)](const audio::SharedPcmBuffer& buffer) {
                     auto token = alive.lock();
                     if (!token || !token->load()) return;
                     processCapturedBuffer(buffer, captureFormat, sink, observer);
                   });
  tapInstalled_ = true;
  return {};
}

void ZorbSpeechStreamer::removeInputTap() {
  loop_.assertCurrent();
  engine_.inputNode().removeTap(0);
  isStreaming.send(false);
  publishAmplitude(0.0f);
}

// Called from the tap and from the main loop alike. The flag is checked when the queued task runs,
// because the streamer may be gone by then.
void ZorbSpeechStreamer::publishAmplitude(float value) {
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  loop_.async([this, alive, value] {
    auto token = alive.lock();
    if (token && token->load()) currentAmplitude.send(value);
  });
}

void ZorbSpeechStreamer::processCapturedBuffer(const audio::SharedPcmBuffer& buffer, audio::AudioFormat captureFormat,
                                               const AudioSink& sink, const MutedFramesObserver& observer) {
  if (!buffer) return;
  // Tested before isMuted, so during a reply a muted session neither uses up its silence count nor
  // calls the observer, and the level keeps its last value.
  if (isPlaying.value()) return;
  if (isMuted.value()) {
    if (observer) {
      observer(static_cast<int>(targetSampleRate * buffer->frameLength() / captureFormat.sampleRate));
    }
    int sent = silentFramesSent_.load();
    // Claims one of two silence slots. A failed exchange reloads sent, so the loop ends with 0 or
    // 1 when a slot was taken and 2 or more when none was left. Starting from a count of 0, two
    // muted buffers send silence and later ones send nothing.
    while (sent <= 1 && !silentFramesSent_.compare_exchange_weak(sent, sent + 1)) {
    }
    if (sent <= 1) {
      // One second of float zeros, whatever the target format.
      if (sink) sink(std::string(static_cast<std::size_t>(targetSampleRate) * 4, '\0'));
      publishAmplitude(0.0f);
    }
    return;
  }
  auto bytes = convertToTargetFormat(*buffer, captureFormat);
  if (!bytes) return;
  if (sink) sink(*bytes);
  // Measured on the buffer as captured, before resampling, and only reached when encoding
  // succeeded.
  publishAmplitude(averageAmplitude(*buffer));
}

std::optional<std::string> ZorbSpeechStreamer::convertToTargetFormat(const audio::PcmBuffer& buffer,
                                                                     audio::AudioFormat captureFormat) const {
  return voice::convertToTargetFormat(buffer, captureFormat, targetSampleRate, targetFormat);
}

std::optional<std::string> ZorbSpeechStreamer::encodeBuffer(const audio::PcmBuffer& buffer) const {
  return voice::encodeBuffer(buffer, targetFormat);
}

float ZorbSpeechStreamer::averageAmplitude(const audio::PcmBuffer& buffer) { return voice::averageAmplitude(buffer); }

}  // namespace zorb::voice

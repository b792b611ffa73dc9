// VoiceManager's audio: restarts after audio interruptions and media
// services resets, the audio session, the microphone stream, the reply's
// playback and its progress, and the audio route.
#include "app/voice/session/voice_manager.h"

#include <chrono>
#include <utility>

#include "app/voice/session/voice_manager_support.h"

namespace zorb::voice {

namespace {

// Wait between the latest restart request and the restart. Requests at 0 ms and 300 ms lead to one
// restart at 800 ms, and the conversation begins again 200 ms after that.
constexpr auto kMediaResetInterval = std::chrono::milliseconds(500);

}  // namespace

// MARK: - Audio interruptions

void VoiceManager::handleMediaServicesReset() {
  logEvent("voice_mode_media_services_reset");
  scheduleMediaRestart();
}

void VoiceManager::handleAudioInterruption(audio::AudioSession::Interruption phase) {
  if (phase == audio::AudioSession::Interruption::began) {
    mediaInterruptedSubject.send(true);
    // Ties the interruption to this session: if `sessionUUID_` has changed by the time it ends,
    // nothing is restarted.
    interruptedSessionID_ = sessionUUID_;
    logEvent("voice_mode_media_services_interrupted");
  } else if (interruptedSessionID_ && *interruptedSessionID_ == sessionUUID_) {
    scheduleMediaRestart();
  }
}

// Covers an interruption whose end is never reported, which the platform allows. If the end is
// reported as well, the shared timer turns two close requests into one restart.
void VoiceManager::handleDidBecomeActive() {
  if (mediaInterruptedSubject.value() && interruptedSessionID_ && *interruptedSessionID_ == sessionUUID_) {
    scheduleMediaRestart();
  }
}

void VoiceManager::scheduleMediaRestart() {
  // Only the latest request runs, the interval after it.
  mediaResetTimer_ = loop_.scheduleTimer(kMediaResetInterval, false, [this] { restartAfterMediaReset(); });
}

void VoiceManager::restartAfterMediaReset() {
  if (services_.hasMainViewModel && services_.finishVoiceConversation) services_.finishVoiceConversation();
  configureAudioObjects();
  // The old conversation is finished and the audio objects are configured before this delay; the
  // new one begins after it. The manager may be gone by then, so the flag is checked before a
  // member is used.
  loop_.asyncAfter(std::chrono::milliseconds(200), [this, alive = alive_] {
    if (!*alive) return;
    if (services_.hasMainViewModel && services_.beginAudioConversation) {
      services_.beginAudioConversation(entryPoint, "mediaServicesReset");
    }
    // Cleared even without a main view model, otherwise `handleDidBecomeActive` could schedule
    // another restart for the same interruption.
    mediaInterruptedSubject.send(false);
  });
}

// MARK: - Audio

void VoiceManager::setUpAudioSession() {
  // Runs on a later loop turn and compares the ID taken now with the current one, so a setup
  // queued for a session that has since been replaced does nothing.
  loop_.async([this, alive = alive_, uuid = sessionUUID_] {
    if (!*alive || uuid != sessionUUID_) return;
    Result<void> configured = audioSession_.setCategory(
        "playAndRecord", "voiceChat", audio::AudioSession::kAllowBluetooth | audio::AudioSession::kDefaultToSpeaker);
    if (configured) configured = audioSession_.setActive(true, audio::AudioSession::kNotifyOthersOnDeactivation);
    if (!configured) {
      logEvent("voice_mode_failed_setup_audio_session", AnalyticsProperties{{"new_voice_mode", true}});
      log("ZorbSpeechViewModel setupAudioSession failed to setup audioSession: " + configured.error().message(),
          LogLevel::error);
      return;
    }
    startMicrophoneStreaming();
  });
}

void VoiceManager::startMicrophoneStreaming() {
  if (!isActiveSession_) return;
  // The format is set before the tap is installed. At 24,000 samples of 2 bytes, one second is
  // 48,000 bytes per channel.
  speechStreamer_->targetSampleRate = 24000;
  speechStreamer_->targetFormat = AudioSampleFormat::int16;
  Result<void> started = speechStreamer_->installInputTap(
      [this, alive = alive_](const std::string& bytes) {
        if (*alive) sendMicrophoneAudio(bytes);
      },
      [this, alive = alive_](int frames) {
        // Silent stretches keep the companion clip's user track in time.
        loop_.async([this, alive, frames] {
          // Checked when the task runs, as the companion, its share mode or the manager can change
          // after it was queued. The `frames > 0` test also keeps a negative count from becoming
          // huge in the cast to `size_t`.
          if (*alive && frames > 0 && isCompanionSelected() && companions_ && !companions_->isInShareMode()) {
            companions_->recordSilentFrames(static_cast<std::size_t>(frames));
          }
        });
      });
  if (started) {
    speechStreamer_->isStreaming.send(true);
    started = audioEngine_->start();
    // A start that reports success while the engine is not running becomes an error, so it takes
    // the same path as other failures below.
    if (started && !audioEngine_->isRunning()) started = Error("audio", "the audio engine did not start");
  }
  if (started) return;
  const std::string route = audioRoute_.value_or("unknown");
  if (zorbSpeechError(started.error()) == ZorbSpeechError::inputFormatZeroSampleRate) {
    audioSetupError.send(ZorbSpeechError::inputFormatZeroSampleRate);
    log("Input format has zero sample rate", LogLevel::error);
    logEvent("voice_mode_error",
             AnalyticsProperties{{"error", std::string("Input format has zero sample rate")}, {"route", route}});
    return;
  }
  const std::string text = "Failed to start audio engine: " + started.error().message();
  audioSetupError.send(ZorbSpeechError::failedToStartEngine);
  log(text, LogLevel::error);
  logEvent("voice_mode_error", AnalyticsProperties{{"error", text}, {"route", route}});
}

void VoiceManager::sendMicrophoneAudio(const std::string& bytes) {
  // The companion clip records the user's track, also during cut scenes.
  if (isCompanionSelected() && companions_) companions_->recordUserAudio(bytes);
  if (isCutScenePlaying) return;
  RealtimeEvent event = makeEvent(EventType::input_audio_buffer_append);
  event.audio = foundation::base64Encode(foundation::Data(bytes.begin(), bytes.end()));
  send(event);
  // Moves on with each buffer sent until `endOfSpeech_` is set, which leaves the time of the last
  // buffer before that point.
  if (!endOfSpeech_) latencyTimer_ = loop_.clock().now();
}

// `event.response_id` must be set: it is dereferenced for the callback, which uses it to recognise
// audio of an earlier reply.
void VoiceManager::schedulePlayback(const RealtimeEvent& event, const foundation::Data& bytes) {
  audio::SharedPcmBuffer buffer = ZorbSpeechSynthesizer::makeFloat32Buffer(bytes);
  if (!buffer) {
    log("Skipping reply audio that is not 16-bit samples (" + std::to_string(bytes.size()) + " bytes)", LogLevel::warning);
    return;
  }
  // Counted only after the buffer was made. A skipped one never reports progress, and counting it
  // would keep the queue above zero and the reply from finishing.
  ++queuedBuffersCount_;
  // A selected companion's speech plays as its animation pipeline releases
  // it, in step with the character's mouth.
  const bool animated = isCompanionSelected() && companions_ && companions_->speechAnimation();
  speechSynthesizer_->scheduleSpeechBuffer(
      buffer, audioDeltaCount_, animated, false, event.response_id,
      [this, alive = alive_, requestId = *event.response_id, event](int index, double) {
        if (*alive) handlePlaybackProgress(index, requestId, event);
      });
}

void VoiceManager::finishReplyPlayback() {
  // When the newest message is not the assistant's, the method leaves before setting this flag, so
  // a later call can still finish the reply.
  if (replyFinished_) return;
  if (messages_.empty() || messages_.back().sender != models::Sender::zorb) return;
  replyFinished_ = true;
  if (companions_) companions_->restartSilenceTimer();
  playbackDone.send(true);
  ZorbSpeechMessage& last = messages_.back();
  last.isFinished = true;
  last.text = last.fullTranscript;
  receivedZorbMessagePublisher.send(last);
}

void VoiceManager::handlePlaybackProgress(int playedIndex, const std::string& requestId, const RealtimeEvent& event) {
  // A buffer of an earlier reply changes no count and gets no acknowledgement.
  if (!lastRequestId_ || *lastRequestId_ != requestId) return;
  queuedBuffersCount_ = std::max(0, queuedBuffersCount_ - 1);
  // Buffers count from 1, positions in `rids` from 0: the buffer after the
  // one that played is at position `playedIndex`.
  const int ridCount = static_cast<int>(rids_.size());
  const bool piecesLeft = audioTranscriptionCount_ < static_cast<int>(audioTranscriptionDeltas_.size());
  if (latestAssistantMessage() && event.rid) {
    // With `rids_` holding a, a, b: after buffer 1 the next rid is a, so the transcript stays;
    // after buffer 2 it is b and one more piece shows; buffer 3 equals the count and is the last.
    if (playedIndex < ridCount) {
      const std::string& next = rids_[static_cast<std::size_t>(playedIndex)];
      if (piecesLeft && (!currentRid_ || *currentRid_ != next)) {
        ++audioTranscriptionCount_;
        currentRid_ = next;
      }
    } else if (playedIndex == ridCount) {
      // The last buffer: its words get a short display time; what is left shows.
      if (!audioDeltaDurations_.empty()) audioDeltaDurations_.back() = 0.2;
      if (piecesLeft) ++audioTranscriptionCount_;
    }
  }
  // The reply is finished once its audio is complete and its last buffer has played.
  if (responseDone_ && queuedBuffersCount_ == 0) finishReplyPlayback();
  RealtimeEvent ack = makeEvent(EventType::response_audio_delta_playback_completed);
  ack.response_id = event.response_id;
  ack.rid = event.rid;
  send(ack);
}

// Returns true only for a change. Outputs A and B give "A, B"; an empty list keeps the last known
// route.
bool VoiceManager::updateAudioRoute() {
  std::string route;
  for (const auto& name : audioSession_.outputRouteNames()) route += (route.empty() ? "" : ", ") + name;
  if (route.empty() || route == audioRoute_) return false;
  audioRoute_ = route;
  return true;
}

void VoiceManager::deactivateAudioSession() {
  Result<void> done = audioSession_.setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
  // Tells other apps that they may resume their audio. It is skipped when the category could not
  // be set, so `done` keeps the first failure.
  if (done) done = audioSession_.setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
  if (!done) {
    logEvent("voice_mode_failed_deactivate_audio_session");
    log("Could not deactivate action session: " + done.error().message(), LogLevel::error);
  }
}

}  // namespace zorb::voice

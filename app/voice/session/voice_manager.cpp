/*
 * Builds the pieces of a voice session, wires them together through hooks, and drives the session
 * from start to end. Starting marks the session active, prepares the connection, starts audio and
 * opens the socket; once it is up, `connected` sends the configuration and then the waiting text.
 * Microphone bytes come in through an audio hook, are recorded for a selected companion and go out
 * as events. `isActiveSession_` is state the hooks share, so the point at which a start or an end
 * changes it matters.
 */
#include "app/voice/session/voice_manager.h"

#include <utility>

#include "app/voice/realtime/speech_live_activities.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

VoiceManager::VoiceManager(runtime::MainLoop& loop, Services services)
    : loop_(loop), context_(std::make_unique<VoiceSessionContext>(loop, std::move(services))) {
  auto& context = *context_;
  const auto interrupt = [this] { interruptAssistantTurn(); };
  // Each piece takes references to those built before it, so this order cannot change freely: the
  // reply playback, for example, dereferences audio, connection, conversation and companions. The
  // hooks capture `this` and read the members when they are called, not now.
  audio_ = std::make_unique<VoiceAudio>(
      context, VoiceAudio::Hooks{.isActiveSession = [this] { return isActiveSession_; },
                                 .microphoneAudio = [this](const std::string& bytes) { sendMicrophoneAudio(bytes); },
                                 .silentFrames = [this](int frames) { recordSilentFrames(frames); },
                                 .entryPoint = [this] { return entryPoint_; }});
  connection_ = std::make_unique<VoiceConnection>(
      context, VoiceConnection::Hooks{.isActiveSession = [this] { return isActiveSession_; },
                                      .connected = [this] { connected(); },
                                      .received = [this](const RealtimeEvent& event) { handleRealtimeEvent(event); }});
  conversation_ = std::make_unique<VoiceConversation>(context);
  companions_ = std::make_unique<VoiceCompanionLink>(
      context, *audio_, *conversation_,
      VoiceCompanionLink::Hooks{.interruptAssistantTurn = interrupt, .endSession = [this] { endSession(); }});
  reply_ = std::make_unique<VoiceReplyPlayback>(context, *audio_, *connection_, *conversation_, *companions_);
  settings_ = std::make_unique<VoiceSessionSettings>(context, *connection_, *audio_, *reply_, *companions_,
                                                     VoiceSessionSettings::Hooks{.interruptAssistantTurn = interrupt});
  camera_ = std::make_unique<VoiceCameraFeed>(context, *connection_, *settings_);
  textMessages_ = std::make_unique<VoiceTextMessages>(context, *connection_, *conversation_, *companions_,
                                                      VoiceTextMessages::Hooks{.interruptAssistantTurn = interrupt});
  analytics_ = std::make_unique<VoiceSessionAnalytics>(context);
}

VoiceManager::~VoiceManager() {
  // Marks the life as over before any piece goes, so a task still queued on the loop, such as the
  // one in `interruptAssistantTurn`, returns at its check instead of reaching a destroyed piece.
  context_->endLife();
  // What sends and plays goes first; the companion objects outlive the
  // synthesizer that plays through their animation.
  camera_.reset();
  textMessages_.reset();
  settings_.reset();
  reply_.reset();
  connection_.reset();
  audio_.reset();
  companions_.reset();
  conversation_.reset();
  // The context is not reset here. It is declared before the pieces that refer to it and so is
  // destroyed after them.
  analytics_.reset();
}

VoiceSessionStatus& VoiceManager::status() { return context_->status(); }
VoiceSwitches& VoiceManager::switches() { return context_->switches(); }
VoiceMessageChannels& VoiceManager::messageChannels() { return context_->channels(); }

// MARK: - Start and end

void VoiceManager::startSession() {
  loop_.assertCurrent();
  // Set first because the audio and connection hooks report this flag to the pieces started below.
  isActiveSession_ = true;
  context_->status().isConnected().send(false);
  audio_->renewSessionID();
  connectRealtime();
  analytics_->reportSessionStarted();
}

void VoiceManager::connectRealtime() {
  connection_->prepare();
  audio_->start();
  connection_->open(settings_->config(), conversationId_, context_->selectedCompanion());
  analytics_->connectionStarted();
  context_->logEvent("voice_mode_websocket_start_call");
}

void VoiceManager::endSession() {
  loop_.assertCurrent();
  auto& context = *context_;
  // Must run while the session still counts as active: `interruptAssistantTurn` returns at once
  // when the flag is false.
  interruptAssistantTurn();
  if (isActiveSession_) {
    // Reads the messages, so it has to come before `conversation_->clear()` below.
    analytics_->reportSessionEnded(conversation_->messages(), conversationId_);
    if (context.isCompanionSelected()) {
      if (VoiceCompanions* companions = companions_->companions()) companions->stopCharacter();
    }
  }
  isActiveSession_ = false;
  connection_->markAnswered();
  // Ended before it ran (a start replacing what was there), the session's
  // kept text waits for the start that follows.
  if (isActiveSession_) textMessages_->reportUnsent();
  audio_->renewSessionID();
  context.switches().muted().send(false);
  context.switches().deafen().send(false);
  // The unfinished reply is published when the session belongs to the
  // conversation on screen (a new one without a main view model).
  const auto& services = context.services();
  if (conversation_->endsWithReply()) {
    const std::optional<std::string> selected = services.hasMainViewModel && services.selectedConversationID
                                                    ? services.selectedConversationID()
                                                    : std::nullopt;
    // With a main view model, two empty ids also match: a session without an id publishes when
    // nothing is selected. A session with id "a" while "b" is selected does not publish.
    const bool publish = services.hasMainViewModel ? conversationId_ == selected : !conversationId_.has_value();
    conversation_->finishLastReply(publish);
  }
  conversation_->clear();
  if (audio_->speechStreamer().isStreaming.value()) audio_->stop();
  connection_->disconnect();
  if (services.activityCenter) endSpeechLiveActivities(*services.activityCenter);
  camera_->stop();
  context.status().followUpSuggestions().send({});
  context.status().isConnected().send(false);
  settings_->reloadConfig();
  connection_->stopListening();
}

void VoiceManager::interruptAssistantTurn() {
  loop_.assertCurrent();
  if (!isActiveSession_) return;
  if (companions_->companions()) {
    // The companion is looked up again inside the task, since it may be gone by the time the task
    // runs.
    loop_.async([this, alive = context_->alive()] {
      if (!*alive) return;
      if (VoiceCompanions* companions = companions_->companions()) companions->interruptSpeech();
    });
  }
  conversation_->finishLastReply(true);
  context_->status().followUpSuggestions().send({});
  reply_->interrupt();
  if (!context_->switches().deafen().value()) audio_->speechSynthesizer().setOutputVolume(0.0f, false);
  analytics_->turnInterrupted();
}

void VoiceManager::markReady() {
  loop_.assertCurrent();
  // Comes before the early return, so an answer that arrives when the session is already ready
  // still counts. The haptics and the log entry below that return do not repeat until
  // `isConnected` goes back to false.
  connection_->markAnswered();
  auto& status = context_->status();
  if (status.isConnected().value()) return;
  status.isConnected().send(true);
  status.isLoading().send(false);
  if (audio_->hapticManager().hasEngine()) audio_->hapticManager().playTapSequence(11);
  context_->logEvent("voice_mode_ready", AnalyticsProperties{{"new_voice_mode", true}});
}

void VoiceManager::connected() {
  settings_->sendSessionUpdate();
  // Text sent before the socket opened follows the configuration.
  textMessages_->connectionOpened();
  auto& synthesizer = audio_->speechSynthesizer();
  // A fade still in progress could go on changing the volume after the value set next.
  synthesizer.cancelVolumeFade();
  synthesizer.setOutputVolume(0.0f, true);
}

// MARK: - Microphone

void VoiceManager::sendMicrophoneAudio(const std::string& bytes) {
  // The companion clip records the user's track, also during cut scenes.
  VoiceCompanions* companions = companions_->companions();
  if (context_->isCompanionSelected() && companions) companions->recordUserAudio(bytes);
  // During a cut scene the bytes are kept for the clip but neither sent nor counted by the
  // analytics.
  if (companions_->isCutScenePlaying()) return;
  RealtimeEvent event = context_->makeEvent(EventType::input_audio_buffer_append);
  event.audio = foundation::base64Encode(foundation::Data(bytes.begin(), bytes.end()));
  connection_->send(event);
  analytics_->microphoneAudioSent();
}

void VoiceManager::recordSilentFrames(int frames) {
  // Silent stretches keep the companion clip's user track in time.
  VoiceCompanions* companions = companions_->companions();
  if (context_->isCompanionSelected() && companions && !companions->isInShareMode()) {
    companions->recordSilentFrames(static_cast<std::size_t>(frames));
  }
}

}  // namespace zorb::voice

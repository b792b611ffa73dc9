// VoiceManager's realtime events and audio: the server's events (transcripts,
// replies, audio, search results, cards, pings and errors), restarts after
// audio interruptions and media services resets, the audio session, the
// microphone stream, the reply's playback and its progress, and the audio
// route.
#include "app/voice/session/voice_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "app/voice/realtime/speech_live_activities.h"
#include "app/voice/session/voice_manager_support.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::voice {

namespace {

constexpr std::string_view kCardsGate = "ios_cards_enabled";

std::int64_t toMilliseconds(runtime::Clock::WallTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

bool isWordSeparator(std::string_view text, std::size_t i, std::size_t& width) {
  // " ", "-", en dash (E2 80 93) and em dash (E2 80 94).
  if (text[i] == ' ' || text[i] == '-') {
    width = 1;
    return true;
  }
  if (i + 2 < text.size() + 0 && static_cast<unsigned char>(text[i]) == 0xE2 &&
      static_cast<unsigned char>(text[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(text[i + 2]) == 0x93 || static_cast<unsigned char>(text[i + 2]) == 0x94)) {
    width = 3;
    return true;
  }
  width = 1;
  return false;
}

std::string trimWhitespace(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

int wordCount(std::string_view delta) {
  const std::string trimmed = trimWhitespace(delta);
  int words = 1;
  for (std::size_t i = 0, width = 1; i < trimmed.size(); i += width) {
    if (isWordSeparator(trimmed, i, width)) ++words;
  }
  return words;
}

constexpr auto kMediaResetInterval = std::chrono::milliseconds(500);

}  // namespace

// MARK: - Realtime events

bool VoiceManager::isCurrentResponse(const RealtimeEvent& event) const {
  return event.response_id && lastRequestId_ && *event.response_id == *lastRequestId_;
}

ZorbSpeechMessage* VoiceManager::latestAssistantMessage() {
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if (it->sender == models::Sender::zorb) return &*it;
  }
  return nullptr;
}

void VoiceManager::startReplyIfNeeded(const RealtimeEvent& event, bool publishFirst, bool userCreatedAt) {
  const auto reply = [&](foundation::Date createdAt) {
    ZorbSpeechMessage m =
        ZorbSpeechMessage::assistantReply(event.response_id.value_or(""), switches_.deafen().value(), createdAt);
    m.responseID = event.response_id;
    return m;
  };
  if (messages_.empty()) {
    messages_.push_back(reply(now()));
    if (publishFirst) messageChannels_.receivedZorbMessagePublisher().send(messages_.back());
    return;
  }
  const ZorbSpeechMessage& last = messages_.back();
  if (last.sender == models::Sender::zorb) return;
  const bool smartListening = services_.defaults && services_.defaults->boolValue("enableAdvancedListening");
  if (smartListening && last.status != RealtimeStatus::COMPLETED) return;
  const foundation::Date createdAt = userCreatedAt ? last.createdAt : now();
  messages_.push_back(reply(createdAt));
}

void VoiceManager::handleRealtimeEvent(const RealtimeEvent& event) {
  loop_.assertCurrent();
  // Types and lengths only: no conversation text in the log.
  std::string line = "realtimeEvent: " + std::string(event.type ? caseName(*event.type) : "") +
                     ", responseID: " + event.response_id.value_or("") + ", response: ";
  if (event.delta && event.delta->stringValue()) line += std::to_string(event.delta->stringValue()->size()) + " characters";
  log(line, LogLevel::info);
  if (!event.type) return;
  switch (*event.type) {
    case EventType::session_updated:
      if (status_.isLoading().value()) {
        if (services_.activityCenter) {
          requestSpeechLiveActivity(*services_.activityCenter,
                                    [this](std::string_view l) { log(l, LogLevel::error); });
        }
        status_.isLoading().send(false);
        logEvent("voice_mode_ready");
      }
      markReady();
      break;
    case EventType::input_audio_buffer_speech_started: {
      if (companions_) {
        companions_->setUserSpeaking(true);
        companions_->restartSilenceTimer();
      }
      interruptAssistantTurn();
      const auto companion = selectedCompanion();
      logEvent("voice_mode_user_spoke", AnalyticsProperties{{"new_voice_mode", true},
                                                            {"show_avatars", companion.has_value()},
                                                            {"avatar_id", companion.value_or("none")}});
      break;
    }
    case EventType::input_audio_buffer_speech_stopped:
      if (companions_) {
        companions_->setUserSpeaking(false);
        companions_->restartSilenceTimer();
      }
      responseLatency_.clear();
      clientLatency_.clear();
      endOfSpeech_ = true;
      break;
    case EventType::conversation_created:
      if (!conversationId_ && event.conversation && event.conversation->id) {
        conversationId_ = event.conversation->id;
        messageChannels_.createdConversationPublisher().send(*conversationId_);
        log("Conversation Created: id = " + *conversationId_, LogLevel::info);
      }
      if (connectionTimer_) {
        const double ms = std::chrono::duration<double, std::milli>(loop_.clock().now() - *connectionTimer_).count();
        log("Connection time: " + std::to_string(static_cast<std::int64_t>(ms)), LogLevel::info);
        logEvent("voice_mode_connection_latency_lk", AnalyticsProperties{{"latency", ms}});
      }
      break;
    case EventType::conversation_item_transcription_completed:
      onTranscriptionCompleted(event);
      break;
    case EventType::response_created:
      onResponseCreated(event);
      break;
    case EventType::response_audio_transcript_delta:
      onTranscriptDelta(event);
      break;
    case EventType::response_audio_delta:
      onAudioDelta(event);
      break;
    case EventType::response_search_result:
      onSearchResult(event);
      break;
    case EventType::response_zorb_output:
      onZorbOutput(event);
      break;
    case EventType::response_function_call_arguments_delta:
      if (event.call_id == "bbox" && gate(kObjectsHighlightingGate) && services_.defaults &&
          services_.defaults->boolValue("objectsHighlightingEnabled") && event.delta && event.delta->stringValue()) {
        if (auto box = parseBoundingBox(*event.delta->stringValue())) status_.drawBoundingBox().send(*box);
      }
      break;
    case EventType::response_function_call_arguments_done:
      if (companions_ && event.arguments && event.call_id && foundation::isValidUtf8(*event.arguments)) {
        companions_->handleFunctionCall(*event.arguments);
      }
      break;
    case EventType::response_audio_done:
      if (!isCurrentResponse(event) && event.response_id) break;
      responseDone_ = true;
      if (companions_) {
        loop_.async([this, alive = alive_, id = lastRequestId_.value_or("dummy")] {
          if (*alive && companions_) companions_->finishSpeech(id);
        });
      }
      // Every buffer of the reply has played already: it is finished now.
      if (queuedBuffersCount_ == 0 && audioDeltaCount_ > 0) finishReplyPlayback();
      break;
    case EventType::response_server_error:
      log("A server error occurred errorCode=" + std::to_string(event.errorCode.value_or(-1)) +
              ", error=" + event.error.value_or("MISSING"),
          LogLevel::error);
      break;
    case EventType::ping:
      onPing(event);
      break;
    case EventType::error:
      onError(event);
      break;
    default:
      break;
  }
}

void VoiceManager::onTranscriptionCompleted(const RealtimeEvent& event) {
  if (!event.transcript) return;
  if (companions_) companions_->scheduleUserTextAppend(*event.transcript);
  if (!responseDone_ && !messages_.empty() && messages_.back().sender == models::Sender::user) {
    ZorbSpeechMessage removed = messages_.back();
    messages_.pop_back();
    messageChannels_.removeUserMessagePublisher().send(removed);
  }
  bool appendNew = messages_.empty();
  if (!messages_.empty()) {
    ZorbSpeechMessage& last = messages_.back();
    if (last.sender == models::Sender::user) {
      last.status = event.status;
      last.text = *event.transcript;
      messageChannels_.sentUserMessagePublisher().send(last);
    } else {
      last.isFinished = true;
      last.text = last.fullTranscript;
      messageChannels_.receivedZorbMessagePublisher().send(last);
      appendNew = true;
    }
  }
  if (appendNew) {
    messages_.push_back(ZorbSpeechMessage::spokenText(*event.transcript, event.status, now()));
    messageChannels_.sentUserMessagePublisher().send(messages_.back());
  }
  responseText_.clear();
}

void VoiceManager::onResponseCreated(const RealtimeEvent& event) {
  if (!event.response || !event.response->id) return;
  lastRequestId_ = event.response->id;
  audioDeltaCount_ = 0;
  responseDone_ = false;
  replyFinished_ = false;
  replyTranscript_.reset();
  queuedBuffersCount_ = 0;
  replyAudioDropped_ = false;
  status_.followUpSuggestions().send({});
  status_.playbackDone().send(false);
  speechSynthesizer_->stopSpeechNodes();
  speechSynthesizer_->setOutputVolume(switches_.deafen().value() ? std::optional<float>(0.0f) : std::nullopt, true);
  responseText_.clear();
  const auto companion = selectedCompanion();
  std::optional<telemetry::AnalyticsValue> personality = AnalyticsNull{};
  std::string voice;
  if (services_.defaults) {
    if (auto id = services_.defaults->string("voicePersonalityID")) personality = *id;
    voice = services_.defaults->string("voiceModeSelectedVoice").value_or("");
  }
  logEvent("voice_mode_response_created", AnalyticsProperties{{"voice", voice},
                                                              {"personality_id", personality},
                                                              {"show_avatars", companion.has_value()},
                                                              {"avatar_id", companion.value_or("none")}});
}

void VoiceManager::onTranscriptDelta(const RealtimeEvent& event) {
  if (!isCurrentResponse(event) || !event.delta || !event.delta->stringValue()) return;
  const std::string& delta = *event.delta->stringValue();
  if (companions_) companions_->appendAssistantText(delta);
  responseText_ += delta;
  startReplyIfNeeded(event, true, true);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    reply->fullTranscript += delta;
    reply->text = reply->fullTranscript;
    if (auto box = parseBoundingBox(reply->fullTranscript)) status_.drawBoundingBox().send(*box);
    messageChannels_.receivedZorbMessagePublisher().send(*reply);
  }
  replyTranscript_.addPiece(delta, wordCount(delta), event.start_time, storedVoiceSpeed());
}

void VoiceManager::onAudioDelta(const RealtimeEvent& event) {
  if (!isCurrentResponse(event) || !event.delta || !event.delta->dataValue()) return;
  if (companions_) companions_->restartSilenceTimer();
  ++audioDeltaCount_;
  replyTranscript_.addBuffer(event.rid);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    if (auto first = replyTranscript_.startShowing(event.rid)) {
      reply->text = std::move(*first);
      messageChannels_.receivedZorbMessagePublisher().send(*reply);
    }
  } else {
    ZorbSpeechMessage m = ZorbSpeechMessage::assistantReply(*event.response_id, switches_.deafen().value(), now());
    messages_.push_back(m);
    messageChannels_.receivedZorbMessagePublisher().send(m);
  }
  schedulePlayback(event, *event.delta->dataValue());
  if (event.latency) {
    responseLatency_ = *event.latency;
    if (latencyTimer_) {
      const double seconds = std::chrono::duration<double>(loop_.clock().now() - *latencyTimer_).count();
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", seconds);
      clientLatency_ = text;
    }
    logEvent("voice_mode_latency", AnalyticsProperties{{"server", responseLatency_},
                                                       {"client", clientLatency_},
                                                       {"new_voice_mode", true}});
  }
}

void VoiceManager::onSearchResult(const RealtimeEvent& event) {
  const bool current = isCurrentResponse(event) || (!event.response_id && !lastRequestId_);
  if (!current) return;
  if (event.search_decision == true) logEvent("voice_mode_search_decision", AnalyticsProperties{{"new_voice_mode", true}});
  startReplyIfNeeded(event, false, false);
  if (event.vane_posts) {
    if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
      std::vector<models::Post> posts = reply->posts.value_or(std::vector<models::Post>{});
      for (const auto& p : *event.vane_posts) {
        models::Post post;
        post.username = p.userhandle;
        post.name = p.name;
        post.text = p.text;
        post.createTime = p.create_time;
        post.profileImageUrl = p.profile_image_url;
        post.postId = p.post_id;
        post.favoriteCount = p.favorite_count;
        posts.push_back(std::move(post));
      }
      reply->posts = std::move(posts);
      messageChannels_.receivedZorbMessagePublisher().send(*reply);
    }
  }
  if (event.web_results && !messages_.empty()) {
    if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
      std::vector<models::Webpage> pages = reply->webResults.value_or(std::vector<models::Webpage>{});
      pages.insert(pages.end(), event.web_results->begin(), event.web_results->end());
      reply->webResults = std::move(pages);
      messageChannels_.receivedZorbMessagePublisher().send(*reply);
    }
  }
}

void VoiceManager::onZorbOutput(const RealtimeEvent& event) {
  if (!isCurrentResponse(event)) return;
  if (event.follow_ups) status_.followUpSuggestions().send(*event.follow_ups);
  if (!event.card_attachment || !gate(kCardsGate) || !services_.parseCard) return;
  const std::string& json = *event.card_attachment;
  Result<models::ZorbCard> card = services_.parseCard(json);
  if (!card) {
    // The card's JSON may quote the conversation: only its length is logged.
    log("Failed to create card from " + std::to_string(json.size()) + " characters of JSON", LogLevel::error);
    return;
  }
  if (std::find(zorbCardJSONs_.begin(), zorbCardJSONs_.end(), json) != zorbCardJSONs_.end()) {
    log("Skip adding ZorbCard " + card->cardType + " because it already exists", LogLevel::error);
    return;
  }
  zorbCardJSONs_.push_back(json);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    std::vector<models::ZorbCard> cards = reply->zorbCards.value_or(std::vector<models::ZorbCard>{});
    cards.push_back(*card);
    reply->zorbCards = std::move(cards);
    return;
  }
  ZorbSpeechMessage cardOnly = ZorbSpeechMessage::typedText("", now());
  cardOnly.sender = models::Sender::zorb;
  cardOnly.zorbCards = std::vector<models::ZorbCard>{*card};
  lastMessage_ = cardOnly;
  messageChannels_.receivedZorbMessagePublisher().send(cardOnly);
}

void VoiceManager::onPing(const RealtimeEvent& event) {
  if (!event.timestamp) return;
  const double nowMs = static_cast<double>(toMilliseconds(loop_.clock().wallNow()));
  const double age = (nowMs - static_cast<double>(*event.timestamp)) / 1000.0;
  const bool poor = age * 100 > 200;
  if (poor) logEvent("voice_mode_poor_connection_shown");
  status_.isPoorConnection().send(poor);
  RealtimeEvent pong = makeEvent(EventType::pong);
  pong.ping_timestamp = event.timestamp;
  send(pong);
}

void VoiceManager::onError(const RealtimeEvent& event) {
  if (event.code == "timeout" && services_.hasMainViewModel && services_.closeAudioMode) {
    loop_.async([this, alive = alive_] {
      if (*alive) services_.closeAudioMode();
    });
  }
  logEvent("voice_mode_error", AnalyticsProperties{{"event_id", event.event_id.value_or("")},
                                                   {"code", event.code.value_or("")},
                                                   {"message", event.message.value_or("")}});
}

// MARK: - Audio interruptions

void VoiceManager::handleMediaServicesReset() {
  loop_.assertCurrent();
  logEvent("voice_mode_media_services_reset");
  scheduleMediaRestart();
}

void VoiceManager::handleAudioInterruption(audio::AudioSession::Interruption phase) {
  loop_.assertCurrent();
  if (phase == audio::AudioSession::Interruption::began) {
    status_.mediaInterruptedSubject().send(true);
    interruptedSessionID_ = sessionUUID_;
    logEvent("voice_mode_media_services_interrupted");
  } else if (interruptedSessionID_ && *interruptedSessionID_ == sessionUUID_) {
    scheduleMediaRestart();
  }
}

void VoiceManager::handleDidBecomeActive() {
  loop_.assertCurrent();
  if (status_.mediaInterruptedSubject().value() && interruptedSessionID_ && *interruptedSessionID_ == sessionUUID_) {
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
  loop_.asyncAfter(std::chrono::milliseconds(200), [this, alive = alive_] {
    if (!*alive) return;
    if (services_.hasMainViewModel && services_.beginAudioConversation) {
      services_.beginAudioConversation(entryPoint_, "mediaServicesReset");
    }
    status_.mediaInterruptedSubject().send(false);
  });
}

// MARK: - Audio

void VoiceManager::setUpAudioSession() {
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
  speechStreamer_->targetSampleRate = 24000;
  speechStreamer_->targetFormat = AudioSampleFormat::int16;
  Result<void> started = speechStreamer_->installInputTap(
      [this, alive = alive_](const std::string& bytes) {
        if (*alive) sendMicrophoneAudio(bytes);
      },
      [this, alive = alive_](int frames) {
        // Silent stretches keep the companion clip's user track in time.
        loop_.async([this, alive, frames] {
          if (*alive && frames > 0 && isCompanionSelected() && companions_ && !companions_->isInShareMode()) {
            companions_->recordSilentFrames(static_cast<std::size_t>(frames));
          }
        });
      });
  if (started) {
    speechStreamer_->isStreaming.send(true);
    started = audioEngine_->start();
    if (started && !audioEngine_->isRunning()) started = Error("audio", "the audio engine did not start");
  }
  if (started) return;
  const std::string route = audioRoute_.value_or("unknown");
  if (zorbSpeechError(started.error()) == ZorbSpeechError::inputFormatZeroSampleRate) {
    status_.audioSetupError().send(ZorbSpeechError::inputFormatZeroSampleRate);
    log("Input format has zero sample rate", LogLevel::error);
    logEvent("voice_mode_error",
             AnalyticsProperties{{"error", std::string("Input format has zero sample rate")}, {"route", route}});
    return;
  }
  const std::string text = "Failed to start audio engine: " + started.error().message();
  status_.audioSetupError().send(ZorbSpeechError::failedToStartEngine);
  log(text, LogLevel::error);
  logEvent("voice_mode_error", AnalyticsProperties{{"error", text}, {"route", route}});
}

void VoiceManager::sendMicrophoneAudio(const std::string& bytes) {
  // The companion clip records the user's track, also during cut scenes.
  if (isCompanionSelected() && companions_) companions_->recordUserAudio(bytes);
  if (isCutScenePlaying_) return;
  RealtimeEvent event = makeEvent(EventType::input_audio_buffer_append);
  event.audio = foundation::base64Encode(foundation::Data(bytes.begin(), bytes.end()));
  send(event);
  if (!endOfSpeech_) latencyTimer_ = loop_.clock().now();
}

void VoiceManager::schedulePlayback(const RealtimeEvent& event, const foundation::Data& bytes) {
  audio::SharedPcmBuffer buffer = ZorbSpeechSynthesizer::makeFloat32Buffer(bytes);
  if (!buffer) {
    log("Skipping reply audio that is not 16-bit samples (" + std::to_string(bytes.size()) + " bytes)", LogLevel::warning);
    return;
  }
  const double queued = static_cast<double>(speechSynthesizer_->queuedFrames(ZorbSpeechSynthesizer::Node::player)) /
                        ZorbSpeechSynthesizer::kSampleRate;
  if (queued + buffer->durationSeconds() > kMaxQueuedReplySeconds) {
    if (!replyAudioDropped_) {
      replyAudioDropped_ = true;
      log("Dropping reply audio: " + std::to_string(static_cast<int>(queued)) +
              " seconds are queued already, the most the playback holds",
          LogLevel::warning);
    }
    return;
  }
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
  if (replyFinished_) return;
  if (messages_.empty() || messages_.back().sender != models::Sender::zorb) return;
  replyFinished_ = true;
  if (companions_) companions_->restartSilenceTimer();
  status_.playbackDone().send(true);
  ZorbSpeechMessage& last = messages_.back();
  last.isFinished = true;
  last.text = last.fullTranscript;
  messageChannels_.receivedZorbMessagePublisher().send(last);
}

void VoiceManager::handlePlaybackProgress(int playedIndex, const std::string& requestId, const RealtimeEvent& event) {
  if (!lastRequestId_ || *lastRequestId_ != requestId) return;
  queuedBuffersCount_ = std::max(0, queuedBuffersCount_ - 1);
  if (latestAssistantMessage() && event.rid) replyTranscript_.bufferPlayed(playedIndex);
  // The reply is finished once its audio is complete and its last buffer has played.
  if (responseDone_ && queuedBuffersCount_ == 0) finishReplyPlayback();
  RealtimeEvent ack = makeEvent(EventType::response_audio_delta_playback_completed);
  ack.response_id = event.response_id;
  ack.rid = event.rid;
  send(ack);
}

bool VoiceManager::updateAudioRoute() {
  std::string route;
  for (const auto& name : audioSession_.outputRouteNames()) route += (route.empty() ? "" : ", ") + name;
  if (route.empty() || route == audioRoute_) return false;
  audioRoute_ = route;
  return true;
}

void VoiceManager::deactivateAudioSession() {
  Result<void> done = audioSession_.setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
  if (done) done = audioSession_.setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
  if (!done) {
    logEvent("voice_mode_failed_deactivate_audio_session");
    log("Could not deactivate action session: " + done.error().message(), LogLevel::error);
  }
}

}  // namespace zorb::voice

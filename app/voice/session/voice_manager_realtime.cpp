// VoiceManager's connection and realtime events: the websocket request, the
// streaming manager's connection events and errors, and the server's events
// (transcripts, replies, audio, search results, cards, pings and errors).
#include "app/voice/session/voice_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/voice/realtime/realtime_voice_url_override.h"
#include "app/voice/realtime/speech_live_activities.h"
#include "app/voice/session/voice_manager_support.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url_components.h"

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

}  // namespace

// MARK: - Connection

void VoiceManager::makeWebsocketRequest() {
  isLoading.send(true);
  std::string voiceValue;
  const auto selectedName = services_.defaults ? services_.defaults->string("voiceModeSelectedVoice") : std::nullopt;
  for (const auto& v : config_.voices) {
    if (selectedName && v.name == *selectedName) {
      voiceValue = v.id;
      break;
    }
  }
  streamingEventManager_->setReconnectWithConversationId(config_.reconnectWithConversationId);
  streamingEventManager_->setMaxRetries(20);

  std::optional<std::string> url = config_.voiceUrl;
  if (url && services_.environment) {
    if (auto replacement = realtimeVoiceURLOverride(*services_.environment)) url = replacement;
  }
  if (url) {
    Result<foundation::UrlComponents> components = foundation::UrlComponents::parse(*url);
    const bool usable = components && (components->scheme() == "ws" || components->scheme() == "wss") &&
                        components->host() && !components->host()->empty();
    std::optional<std::string> built;
    if (usable) {
      std::vector<foundation::UrlQueryItem> items =
          components->queryItems().value_or(std::vector<foundation::UrlQueryItem>{});
      items.push_back({"model", "orda"});
      items.push_back({"client", "oai"});
      items.push_back({"enable_search", config_.enableSearch.value_or(false) ? "true" : "false"});
      items.push_back({"client_name", "ios"});
      items.push_back({"voice", voiceValue});
      components->setQueryItems(items);
      if (auto text = components->string()) built = *text;
    }
    if (!built) {
      // No connection to an address that does not parse.
      log("Voice URL does not parse; not connecting", LogLevel::error);
      streamingEventManager_->setWebsocketRequest(std::nullopt);
      serversAtCapacitySubject.send(true);
    } else {
      websocket::WebSocketRequest request{.url = *built, .timeout = std::chrono::seconds(60)};
      const auto credentials = services_.credentials ? services_.credentials() : std::nullopt;
      if (!credentials) {
        log("No credentials", LogLevel::error);
      } else if (const auto* authed = credentials->authedCredentials()) {
        request.headers.emplace_back("cookie", "sso=" + authed->sessionCookie + "; sso-rw=" + authed->sessionCookie);
      }
      if (services_.environment) {
        if (auto key = services_.environment->values.value().apiKeys.voice) {
          request.headers.emplace_back("Authorization", "Bearer " + *key);
        }
      }
      streamingEventManager_->setWebsocketRequest(std::move(request));
    }
  } else {
    log("No voice URL configured; not connecting", LogLevel::error);
    streamingEventManager_->setWebsocketRequest(std::nullopt);
    serversAtCapacitySubject.send(true);
  }
  conversationManagerCancellable_ =
      streamingEventManager_->eventSubject().sink([this](const StreamingEventManager::Event& e) { handleStreamingEvent(e); });
}

void VoiceManager::handleStreamingEvent(const StreamingEventManager::Event& event) {
  using Event = StreamingEventManager::Event;
  if (const auto* connected = event.get<Event::Connected>()) {
    transcriptionStarted_ = true;
    sendSessionUpdate();
    serversAtCapacitySubject.send(false);
    rateLimitedSubject.send(false);
    mediaInterruptedSubject.send(false);
    speechSynthesizer_->cancelVolumeFade();
    speechSynthesizer_->setOutputVolume(0.0f, true);
    logEvent("voice_mode_connected", AnalyticsProperties{{"retries", static_cast<std::int64_t>(connected->retries)}});
  } else if (const auto* disconnected = event.get<Event::Disconnected>()) {
    log("Websocket disconnect: " + std::to_string(disconnected->code) + ", " + disconnected->reason, LogLevel::error);
    if (disconnected->code == websocket::kClosePolicyViolation) serversAtCapacitySubject.send(true);
    logEvent("voice_mode_disconnect", AnalyticsProperties{{"reason", disconnected->reason},
                                                          {"code", static_cast<std::int64_t>(disconnected->code)}});
  } else if (const auto* received = event.get<Event::Received>()) {
    handleRealtimeEvent(received->event);
  } else if (const auto* failed = event.get<Event::ConnectionError>()) {
    reportWebsocketError(failed->error);
    logEvent("voice_mode_connect_error",
             AnalyticsProperties{{"error", failed->error.localizedDescription()},
                                 {"code", static_cast<std::int64_t>(failed->error.numericCode())},
                                 {"retries", static_cast<std::int64_t>(failed->retries)},
                                 {"final", failed->isFinal}});
  } else if (const auto* broken = event.get<Event::StreamingError>()) {
    reportWebsocketError(broken->error);
  }
}

void VoiceManager::reportWebsocketError(const websocket::WebSocketError& error) {
  using Kind = websocket::WebSocketError::Kind;
  AnalyticsProperties properties;
  const auto addState = [&] {
    properties["is_connected"] = isConnected.value();
    properties["is_poor_connection"] = isPoorConnection.value();
    properties["is_network_connected"] = services_.hasMainViewModel && services_.networkConnected
                                             ? telemetry::AnalyticsValue(services_.networkConnected->value())
                                             : telemetry::AnalyticsValue(AnalyticsNull{});
  };
  bool rateLimited = false;
  switch (error.kind) {
    case Kind::protocol:
      properties["error"] = "WebSocket error: " + error.message + ", code: " + std::to_string(error.closeCode);
      properties["code"] = static_cast<std::int64_t>(error.closeCode);
      addState();
      rateLimited = error.closeCode == 429;
      break;
    case Kind::network: {
      using NK = websocket::WebSocketError::NetworkKind;
      properties["error"] = "Network error: " + error.message;
      properties["code"] = static_cast<std::int64_t>(error.code);
      const auto codeIf = [&](NK kind) {
        return error.networkKind == kind ? telemetry::AnalyticsValue(static_cast<std::int64_t>(error.code))
                                         : telemetry::AnalyticsValue(AnalyticsNull{});
      };
      properties["dns_error_type"] = codeIf(NK::dns);
      properties["posix_error_code"] = codeIf(NK::posix);
      properties["os_status"] = codeIf(NK::tls);
      addState();
      break;
    }
    case Kind::upgrade: {
      properties["error"] = "Other error: " + error.message;
      if (error.httpStatus) {
        properties["error_type"] = "notAnUpgrade " + std::to_string(*error.httpStatus);
        nlohmann::json info = nlohmann::json::object();
        for (const auto& [name, value] : error.headers) info[name] = value;
        properties["info"] = info.dump();
        properties["code"] = static_cast<std::int64_t>(*error.httpStatus);
      } else {
        properties["error_type"] = std::string("invalidData");
        properties["info"] = AnalyticsNull{};
        properties["code"] = AnalyticsNull{};
      }
      addState();
      rateLimited = error.httpStatus == 429;
      break;
    }
    case Kind::other:
      properties["error"] = "Other error: " + error.message;
      properties["new_voice_mode"] = true;
      break;
  }
  logEvent("voice_mode_error", properties);
  if (rateLimited) {
    rateLimitedSubject.send(true);
    streamingEventManager_->setIsReconnecting(false);
    return;
  }
  serversAtCapacitySubject.send(true);
  log("Websocket error: " + error.message, LogLevel::error);
}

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
    ZorbSpeechMessage m = ZorbSpeechMessage::assistantReply(event.response_id.value_or(""), deafen.value(), createdAt);
    m.responseID = event.response_id;
    return m;
  };
  if (messages_.empty()) {
    messages_.push_back(reply(now()));
    if (publishFirst) receivedZorbMessagePublisher.send(messages_.back());
    return;
  }
  const ZorbSpeechMessage& last = messages_.back();
  if (last.sender == models::Sender::zorb) return;
  const bool smartListening = services_.defaults && services_.defaults->boolValue("enableAdvancedListening");
  if (smartListening && last.status != RealtimeStatus::COMPLETED) return;
  const foundation::Date createdAt = userCreatedAt ? last.createdAt : now();
  messages_.push_back(reply(createdAt));
}

void VoiceManager::appendWordDurations(const std::string& delta, std::optional<double> startTime) {
  if (!startTime) return;
  double speed = services_.defaults ? services_.defaults->doubleValue("voiceSpeed") : 1.0;
  if (!(speed > 0)) speed = 1.0;
  const int words = wordCount(delta);
  double each = 0.3 / speed;
  if (*startTime > 0) {
    each = std::min(0.7 / speed, (*startTime - lastStartTime_) / speed / words);
    lastStartTime_ = *startTime;
  }
  audioDeltaDurations_.insert(audioDeltaDurations_.end(), static_cast<std::size_t>(words), each);
}

void VoiceManager::handleRealtimeEvent(const RealtimeEvent& event) {
  // Types and lengths only: no conversation text in the log.
  std::string line = "realtimeEvent: " + std::string(event.type ? caseName(*event.type) : "") +
                     ", responseID: " + event.response_id.value_or("") + ", response: ";
  if (event.delta && event.delta->stringValue()) line += std::to_string(event.delta->stringValue()->size()) + " characters";
  log(line, LogLevel::info);
  if (!event.type) return;
  switch (*event.type) {
    case EventType::session_updated:
      if (isLoading.value()) {
        if (services_.activityCenter) {
          requestSpeechLiveActivity(*services_.activityCenter,
                                    [this](std::string_view l) { log(l, LogLevel::error); });
        }
        isLoading.send(false);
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
      if (!conversationId && event.conversation && event.conversation->id) {
        conversationId = event.conversation->id;
        createdConversationPublisher.send(*conversationId);
        log("Conversation Created: id = " + *conversationId, LogLevel::info);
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
        if (auto box = parseBoundingBox(*event.delta->stringValue())) drawBoundingBox.send(*box);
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
    removeUserMessagePublisher.send(removed);
  }
  bool appendNew = messages_.empty();
  if (!messages_.empty()) {
    ZorbSpeechMessage& last = messages_.back();
    if (last.sender == models::Sender::user) {
      last.status = event.status;
      last.text = *event.transcript;
      sentUserMessagePublisher.send(last);
    } else {
      last.isFinished = true;
      last.text = last.fullTranscript;
      receivedZorbMessagePublisher.send(last);
      appendNew = true;
    }
  }
  if (appendNew) {
    messages_.push_back(ZorbSpeechMessage::spokenText(*event.transcript, event.status, now()));
    sentUserMessagePublisher.send(messages_.back());
  }
  responseText_.clear();
}

void VoiceManager::onResponseCreated(const RealtimeEvent& event) {
  if (!event.response || !event.response->id) return;
  lastRequestId_ = event.response->id;
  audioDeltaCount_ = 0;
  responseDone_ = false;
  replyFinished_ = false;
  audioTranscriptionDeltas_.clear();
  audioDeltaDurations_.clear();
  audioTranscriptionCount_ = 0;
  currentRid_.reset();
  rids_.clear();
  lastStartTime_ = 0;
  queuedBuffersCount_ = 0;
  followUpSuggestions.send({});
  playbackDone.send(false);
  speechSynthesizer_->stopSpeechNodes();
  speechSynthesizer_->setOutputVolume(deafen.value() ? std::optional<float>(0.0f) : std::nullopt, true);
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
    if (auto box = parseBoundingBox(reply->fullTranscript)) drawBoundingBox.send(*box);
    receivedZorbMessagePublisher.send(*reply);
  }
  appendWordDurations(delta, event.start_time);
  audioTranscriptionDeltas_.push_back(delta);
}

void VoiceManager::onAudioDelta(const RealtimeEvent& event) {
  if (!isCurrentResponse(event) || !event.delta || !event.delta->dataValue()) return;
  if (companions_) companions_->restartSilenceTimer();
  ++audioDeltaCount_;
  if (event.rid) rids_.push_back(*event.rid);
  if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
    if (!audioTranscriptionDeltas_.empty() && event.rid && !currentRid_) {
      currentRid_ = event.rid;
      reply->text = audioTranscriptionDeltas_.front();
      receivedZorbMessagePublisher.send(*reply);
      audioTranscriptionCount_ = 1;
    }
  } else {
    ZorbSpeechMessage m = ZorbSpeechMessage::assistantReply(*event.response_id, deafen.value(), now());
    messages_.push_back(m);
    receivedZorbMessagePublisher.send(m);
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
      receivedZorbMessagePublisher.send(*reply);
    }
  }
  if (event.web_results && !messages_.empty()) {
    if (ZorbSpeechMessage* reply = latestAssistantMessage()) {
      std::vector<models::Webpage> pages = reply->webResults.value_or(std::vector<models::Webpage>{});
      pages.insert(pages.end(), event.web_results->begin(), event.web_results->end());
      reply->webResults = std::move(pages);
      receivedZorbMessagePublisher.send(*reply);
    }
  }
}

void VoiceManager::onZorbOutput(const RealtimeEvent& event) {
  if (!isCurrentResponse(event)) return;
  if (event.follow_ups) followUpSuggestions.send(*event.follow_ups);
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
  receivedZorbMessagePublisher.send(cardOnly);
}

void VoiceManager::onPing(const RealtimeEvent& event) {
  if (!event.timestamp) return;
  const double nowMs = static_cast<double>(toMilliseconds(loop_.clock().wallNow()));
  const double age = (nowMs - static_cast<double>(*event.timestamp)) / 1000.0;
  const bool poor = age * 100 > 200;
  if (poor) logEvent("voice_mode_poor_connection_shown");
  isPoorConnection.send(poor);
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

}  // namespace zorb::voice

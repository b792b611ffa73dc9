#include "tools/devbackend/realtime_voice_peer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/foundation/base64.h"
#include "platform/foundation/json_document.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/pacer.h"
#include "tools/devbackend/scripted_assistant.h"
#include "tools/devbackend/speech_engines.h"
#include "tools/devbackend/voice_activity_detector.h"
#include "tools/devbackend/voice_audio.h"

namespace zorb::devbackend {

using foundation::Json;
using std::chrono::milliseconds;

namespace {

constexpr int kReplyRate = 24000;

std::int64_t nowMs() {
  return std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Json event(const char* type) {
  Json j = Json::object();
  j["type"] = type;
  return j;
}

std::string textOf(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The reply's words, each with the spaces after it.
std::vector<std::pair<std::size_t, std::string>> wordsOf(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool space = text[i] == ' ' || text[i] == '\n';
    const bool endOfWord = space && (i + 1 == text.size() || (text[i + 1] != ' ' && text[i + 1] != '\n'));
    if (endOfWord) {
      out.emplace_back(start, text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < text.size()) out.emplace_back(start, text.substr(start));
  return out;
}

}  // namespace

struct RealtimeVoicePeer::State : std::enable_shared_from_this<State> {
  struct Conn {
    Connection record;
    std::weak_ptr<websocket::WebSocketPeer> peer;
    bool floatAudio = false;
    int inputRate = 24000;
    std::unique_ptr<VoiceActivityDetector> vad;
    bool conversationAnnounced = false;
    std::optional<std::string> typedText;
    std::uint64_t replyGeneration = 0;
    std::optional<Turn> turn;  // the reply being sent, for a signed-in owner
    std::string lastResponseId;
    int responses = 0;
    // Whether this connection made its conversation: it names it after its
    // first prompt; a conversation continued from an earlier one keeps its
    // name.
    bool madeConversation = false;
  };

  State(ChatStore& s, SessionLookup l, Options o) : store(&s), lookup(std::move(l)), options(std::move(o)) {
    faults = options.faults;
    timer = std::make_unique<Pacer>();
    worker = std::make_unique<Pacer>();
  }
  ~State() { shutdown(); }

  ChatStore* store;
  SessionLookup lookup;
  Options options;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool closed = false;
  std::unique_ptr<Pacer> timer;
  std::unique_ptr<Pacer> worker;
  std::map<int, std::shared_ptr<Conn>> conns;
  int nextId = 1;
  int nextConversation = 1;
  Faults faults;
  bool pingsHeld = false;
  std::optional<std::string> nextTranscript;
  std::optional<std::pair<std::string, std::string>> nextSearch;
  std::optional<std::string> nextCard;
  std::optional<std::vector<float>> nextSpeech;

  void shutdown() {
    std::unique_ptr<Pacer> t;
    std::unique_ptr<Pacer> w;
    std::vector<std::shared_ptr<websocket::WebSocketPeer>> peers;
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      closed = true;
      t = std::move(timer);
      w = std::move(worker);
      for (auto& [id, c] : conns) {
        if (auto p = c->peer.lock()) peers.push_back(std::move(p));
      }
    }
    // Joined here: no paced job runs once this returns.
    t.reset();
    w.reset();
    for (auto& p : peers) p->drop();
  }

  void schedule(bool onWorker, milliseconds delay, std::function<void()> job) {
    std::lock_guard lock(mutex);
    if (closed) return;
    (onWorker ? worker : timer)->schedule(delay, std::move(job));
  }

  void notify() { changed.notify_all(); }

  void send(Conn& c, Json frame) {
    if (!frame.contains("timestamp")) frame["timestamp"] = nowMs();
    std::shared_ptr<websocket::WebSocketPeer> peer;
    {
      std::lock_guard lock(mutex);
      if (!c.record.open) return;
      c.record.sentTypes.push_back(textOf(frame, "type"));
      peer = c.peer.lock();
    }
    notify();
    if (peer) peer->sendText(frame.dump());
  }

  std::vector<std::shared_ptr<Conn>> openConns() {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<Conn>> out;
    for (auto& [id, c] : conns) {
      if (c->record.open) out.push_back(c);
    }
    return out;
  }

  // ---- the upgrade ----

  DevWebServer::WebSocketAnswer answer(const DevWebServer::Request& request) {
    DevWebServer::WebSocketAnswer a;
    auto c = std::make_shared<Conn>();
    c->record.owner = lookup ? lookup(request.headers) : std::nullopt;
    {
      std::lock_guard lock(mutex);
      if (closed) {
        a.refusal = DevWebServer::Response{503, "text/plain", "shutting down", {}};
        return a;
      }
      if (faults.refuseRateLimited) {
        a.refusal = DevWebServer::Response{429, "application/json", R"({"error":"rate_limited"})",
                                           {{"Retry-After", "30"}, {"X-RateLimit-Remaining", "0"}}};
        return a;
      }
      if (faults.refuseUnavailable) {
        a.refusal = DevWebServer::Response{503, "text/plain", "voice is unavailable", {}};
        return a;
      }
      c->record.id = nextId++;
      c->record.query = request.query;
      c->record.headers = request.headers;
      for (const auto& [name, value] : request.query) {
        if (name == "client" && value == "orda") {
          c->floatAudio = true;
          c->inputRate = 48000;
        }
      }
      c->vad = std::make_unique<VoiceActivityDetector>(c->inputRate);
      conns[c->record.id] = c;
    }
    notify();
    std::weak_ptr<State> weak = weak_from_this();
    a.accept = [weak, c](std::shared_ptr<websocket::WebSocketPeer> peer) {
      websocket::WebSocketPeer::Handlers handlers;
      auto self = weak.lock();
      if (!self) return handlers;
      bool closePolicy = false;
      {
        std::lock_guard lock(self->mutex);
        c->peer = peer;
        closePolicy = self->faults.closePolicyAfterConnect;
      }
      handlers.onText = [weak, c](std::string text) {
        if (auto s = weak.lock()) s->onText(c, std::move(text));
      };
      handlers.onClosed = [weak, c](std::uint16_t code, std::string) {
        if (auto s = weak.lock()) s->onClosed(c, code);
      };
      if (closePolicy) {
        peer->close(1008, "servers at capacity");
      } else {
        self->schedulePing(c);
      }
      return handlers;
    };
    return a;
  }

  void onClosed(const std::shared_ptr<Conn>& c, std::uint16_t code) {
    std::optional<Turn> turn;
    {
      std::lock_guard lock(mutex);
      c->record.open = false;
      c->record.closeCode = code;
      ++c->replyGeneration;
      turn = std::exchange(c->turn, std::nullopt);
    }
    if (turn) store->endTurn(*turn, false);
    notify();
  }

  void schedulePing(const std::shared_ptr<Conn>& c) {
    schedule(false, options.pingInterval, [this, c] {
      bool held = false;
      {
        std::lock_guard lock(mutex);
        if (!c->record.open) return;
        held = pingsHeld;
      }
      if (!held) {
        Json ping = event("ping");
        ping["timestamp"] = nowMs();
        send(*c, ping);
      }
      schedulePing(c);
    });
  }

  // ---- frames from the app ----

  void onText(const std::shared_ptr<Conn>& c, std::string text) {
    {
      std::lock_guard lock(mutex);
      c->record.received.push_back(text);
    }
    notify();
    Result<foundation::JsonDocument> doc = foundation::parseJson(text);
    if (!doc || !doc->value.is_object()) {
      Json error = event("error");
      error["code"] = "invalid_event";
      error["message"] = "The frame is not a JSON object.";
      send(*c, error);
      return;
    }
    const Json& frame = doc->value;
    const std::string type = textOf(frame, "type");
    bool silent = false;
    {
      std::lock_guard lock(mutex);
      silent = faults.ignoreSessionUpdates;
    }
    if (type == "session.update") {
      if (!silent) onSessionUpdate(c, frame);
    } else if (type == "input_audio_buffer.append") {
      onAudio(c, textOf(frame, "audio"));
    } else if (type == "conversation.item.create") {
      onItem(c, frame);
    } else if (type == "response.create") {
      std::optional<std::string> typed;
      {
        std::lock_guard lock(mutex);
        typed = std::exchange(c->typedText, std::nullopt);
      }
      if (typed) beginReply(c, *typed);
    } else if (type == "pong") {
      auto it = frame.find("ping_timestamp");
      if (it != frame.end() && it->is_number_integer()) {
        std::lock_guard lock(mutex);
        c->record.pongs.push_back(it->get<std::int64_t>());
      }
      notify();
    }
  }

  void onSessionUpdate(const std::shared_ptr<Conn>& c, const Json& frame) {
    Json updated = event("session.updated");
    if (auto it = frame.find("session"); it != frame.end() && it->is_object()) updated["session"] = *it;
    {
      std::lock_guard lock(mutex);
      c->record.sessionUpdates.push_back(updated.contains("session") ? updated["session"].dump() : "{}");
    }
    send(*c, updated);
    std::string conversationId;
    {
      std::lock_guard lock(mutex);
      if (c->conversationAnnounced) return;
      c->conversationAnnounced = true;
    }
    std::optional<std::string> asked;
    for (const auto& [name, value] : c->record.query) {
      if (name == "conversation_id" && value && !value->empty()) asked = value;
    }
    if (c->record.owner) {
      if (asked && store->conversation(*c->record.owner, *asked)) {
        conversationId = *asked;
      } else {
        conversationId = store->createConversation(*c->record.owner, false).conversation_id();
        std::lock_guard lock(mutex);
        c->madeConversation = true;
      }
    } else {
      std::lock_guard lock(mutex);
      conversationId = asked ? *asked : "voice-" + std::to_string(nextConversation++);
    }
    {
      std::lock_guard lock(mutex);
      c->record.conversationId = conversationId;
    }
    Json created = event("conversation.created");
    created["conversation"] = {{"id", conversationId}};
    send(*c, created);
  }

  void onItem(const std::shared_ptr<Conn>& c, const Json& frame) {
    auto item = frame.find("item");
    if (item == frame.end() || !item->is_object()) return;
    auto content = item->find("content");
    if (content == item->end() || !content->is_array()) return;
    for (const Json& part : *content) {
      if (part.is_object() && textOf(part, "type") == "input_text") {
        std::lock_guard lock(mutex);
        c->typedText = textOf(part, "text");
        c->record.transcripts.push_back(*c->typedText);
      }
    }
    notify();
  }

  void onAudio(const std::shared_ptr<Conn>& c, const std::string& base64) {
    std::optional<foundation::Data> bytes = foundation::base64Decode(base64);
    if (!bytes) return;
    const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::vector<float> samples = c->floatAudio ? samplesFromFloat32(raw) : samplesFromPcm16(raw);
    std::vector<VoiceActivityDetector::Change> changes;
    {
      std::lock_guard lock(mutex);
      changes = c->vad->process(samples);
    }
    for (auto& change : changes) {
      if (!change.stopped) {
        send(*c, event("input_audio_buffer.speech_started"));
        cancelReply(c);
        continue;
      }
      send(*c, event("input_audio_buffer.speech_stopped"));
      send(*c, event("input_audio_buffer.committed"));
      auto utterance = std::make_shared<std::vector<float>>(std::move(change.utterance));
      const int rate = c->inputRate;
      schedule(true, milliseconds(0), [this, c, utterance, rate] { transcribe(c, *utterance, rate); });
    }
  }

  void cancelReply(const std::shared_ptr<Conn>& c) {
    std::optional<Turn> turn;
    {
      std::lock_guard lock(mutex);
      ++c->replyGeneration;
      turn = std::exchange(c->turn, std::nullopt);
    }
    if (turn) store->endTurn(*turn, false);
  }

  // Speech thread.
  void transcribe(const std::shared_ptr<Conn>& c, const std::vector<float>& utterance, int rate) {
    std::optional<std::string> hooked;
    {
      std::lock_guard lock(mutex);
      hooked = std::exchange(nextTranscript, std::nullopt);
    }
    std::string transcript;
    if (hooked) {
      transcript = *hooked;
    } else if (Result<std::string> heard = transcribeSpeech(utterance, rate)) {
      transcript = *heard;
    }
    {
      std::lock_guard lock(mutex);
      c->record.transcripts.push_back(transcript);
    }
    Json done = event("conversation.item.input_audio_transcription.completed");
    done["transcript"] = transcript;
    done["status"] = "completed";
    send(*c, done);
    beginReply(c, transcript);
  }

  // ---- replies ----

  void beginReply(const std::shared_ptr<Conn>& c, const std::string& prompt) {
    callRelationshipTool(*c, prompt);
    schedule(true, milliseconds(0), [this, c, prompt] { reply(c, prompt); });
  }

  // A companion session offering the relationship tool: a turn with a
  // keyword of liking or disliking calls it with a signed change.
  void callRelationshipTool(Conn& c, const std::string& prompt) {
    bool offered = false;
    {
      std::lock_guard lock(mutex);
      offered = !c.record.sessionUpdates.empty() &&
                c.record.sessionUpdates.back().find("romance_meter_change") != std::string::npos;
    }
    if (!offered) return;
    std::string said = prompt;
    std::transform(said.begin(), said.end(), said.begin(), [](unsigned char ch) { return std::tolower(ch); });
    std::optional<std::string> change;
    if (said.find("love") != std::string::npos || said.find("like you") != std::string::npos) change = "+15";
    if (said.find("hate") != std::string::npos || said.find("annoying") != std::string::npos) change = "-10";
    if (!change) return;
    const std::string callId = "call_romance_" + std::to_string(c.record.id);
    Json arguments = {{"romance_meter_change", *change}};
    Json done = event("response.function_call_arguments.done");
    done["call_id"] = callId;
    done["arguments"] = arguments.dump();
    send(c, done);
  }

  // Speech thread: speaks the reply and paces its frames.
  void reply(const std::shared_ptr<Conn>& c, const std::string& prompt) {
    const std::string text = replyText(prompt);
    std::uint64_t generation = 0;
    std::string responseId;
    std::optional<std::pair<std::string, std::string>> search;
    std::optional<std::string> card;
    std::optional<std::vector<float>> spoken;
    Faults f;
    std::optional<Turn> previous;
    std::string conversationId;
    bool namesConversation = false;
    {
      std::lock_guard lock(mutex);
      if (!c->record.open) return;
      conversationId = c->record.conversationId;
      generation = ++c->replyGeneration;
      previous = std::exchange(c->turn, std::nullopt);
      search = std::exchange(nextSearch, std::nullopt);
      card = std::exchange(nextCard, std::nullopt);
      spoken = std::exchange(nextSpeech, std::nullopt);
      f = faults;
      c->record.replies.push_back(text);
      ++c->responses;
      namesConversation = c->responses == 1 && c->madeConversation;
    }
    if (previous) store->endTurn(*previous, false);
    std::optional<Turn> turn;
    if (c->record.owner) {
      turn = store->beginTurn(*c->record.owner, conversationId, prompt, c->lastResponseId, "voice");
      if (turn && namesConversation) store->update(*c->record.owner, conversationId, titleFromPrompt(prompt), std::nullopt);
    }
    responseId = turn ? turn->modelResponseId : "resp-" + std::to_string(c->record.id) + "-" + std::to_string(c->responses);
    {
      std::lock_guard lock(mutex);
      if (c->replyGeneration != generation) {
        if (turn) store->endTurn(*turn, false);
        return;
      }
      c->turn = turn;
      c->lastResponseId = responseId;
    }
    notify();
    std::vector<Json> frames = replyFrames(responseId, text, search, card, std::move(spoken));
    const milliseconds step = options.frameInterval + f.slowFrames;
    const bool breaks = f.dropMidReply || f.closeMidReply || f.invalidUtf8MidReply;
    const std::size_t dropAt = breaks ? frames.size() / 2 : frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const bool last = i + 1 == frames.size();
      schedule(false, step * static_cast<long>(i), [this, c, generation, frame = std::move(frames[i]), last, f,
                                                    drop = i == dropAt] {
        {
          std::lock_guard lock(mutex);
          if (c->replyGeneration != generation) return;
        }
        if (drop) {
          auto peer = c->peer.lock();
          if (!peer) return;
          if (f.dropMidReply) {
            peer->drop();
          } else if (f.closeMidReply) {
            peer->close(*f.closeMidReply, "server error");
          } else {
            peer->sendText("{\"type\": \"response.audio_transcript.delta\", \"delta\": \"\xff\xfe\"}");
          }
          return;
        }
        send(*c, frame);
        if (!last) return;
        std::optional<Turn> finished;
        {
          std::lock_guard lock(mutex);
          finished = std::exchange(c->turn, std::nullopt);
        }
        if (finished) store->endTurn(*finished, true);
      });
    }
  }

  std::vector<Json> replyFrames(const std::string& responseId, const std::string& text,
                                const std::optional<std::pair<std::string, std::string>>& search,
                                const std::optional<std::string>& card, std::optional<std::vector<float>> spoken) {
    std::vector<Json> frames;
    Json created = event("response.created");
    created["response"] = {{"id", responseId}, {"object", "realtime.response"}, {"status", "in_progress"}};
    frames.push_back(created);
    if (search) {
      Json result = event("response.search.result");
      result["response_id"] = responseId;
      result["search_decision"] = true;
      auto posts = foundation::parseJson(search->first);
      auto pages = foundation::parseJson(search->second);
      result["vane_posts"] = posts ? posts->value : Json::array();
      result["web_results"] = pages ? pages->value : Json::array();
      frames.push_back(result);
    }
    Result<SynthesizedSpeech> speech =
        spoken ? Result<SynthesizedSpeech>(SynthesizedSpeech{}) : synthesizeSpeech(text, kReplyRate, options.wordsPerMinute);
    const auto words = wordsOf(text);
    // Each word starts where espeak-ng began speaking it (given speech: evenly spread).
    std::vector<double> starts(words.size(), 0);
    if (spoken) {
      speech->samples = std::move(*spoken);
      const double seconds = static_cast<double>(speech->samples.size()) / kReplyRate;
      for (std::size_t i = 0; i < words.size(); ++i) starts[i] = seconds * static_cast<double>(i) / words.size();
    } else if (speech) {
      std::size_t w = 0;
      double last = 0;
      for (std::size_t i = 0; i < words.size(); ++i) {
        const std::size_t end = words[i].first + words[i].second.size();
        while (w < speech->words.size() && speech->words[w].textOffset < end) {
          if (speech->words[w].textOffset >= words[i].first) {
            last = speech->words[w].startSeconds;
            ++w;
            break;
          }
          ++w;
        }
        starts[i] = last;
      }
    }
    auto transcriptDelta = [&](std::size_t i) {
      Json d = event("response.audio_transcript.delta");
      d["response_id"] = responseId;
      d["delta"] = words[i].second;
      d["start_time"] = starts[i];
      return d;
    };
    std::size_t nextWord = 0;
    if (speech) {
      const std::size_t chunk = static_cast<std::size_t>(options.audioChunk.count()) * kReplyRate / 1000;
      const std::vector<float>& samples = speech->samples;
      int rid = 0;
      for (std::size_t at = 0; at < samples.size(); at += chunk) {
        const std::size_t n = std::min(chunk, samples.size() - at);
        const double endSeconds = static_cast<double>(at + n) / kReplyRate;
        while (nextWord < words.size() && starts[nextWord] < endSeconds) frames.push_back(transcriptDelta(nextWord++));
        Json audio = event("response.audio.delta");
        audio["response_id"] = responseId;
        audio["rid"] = responseId + "-" + std::to_string(++rid);
        audio["delta"] = foundation::base64Encode(pcm16Bytes({samples.data() + at, n}));
        frames.push_back(audio);
      }
    }
    while (nextWord < words.size()) frames.push_back(transcriptDelta(nextWord++));
    Json transcriptDone = event("response.audio_transcript.done");
    transcriptDone["response_id"] = responseId;
    transcriptDone["transcript"] = text;
    frames.push_back(transcriptDone);
    Json audioDone = event("response.audio.done");
    audioDone["response_id"] = responseId;
    frames.push_back(audioDone);
    Json output = event("response.zorb.output");
    output["response_id"] = responseId;
    Json followUps = Json::array();
    for (const char* label : {"Tell me more", "Give an example", "Summarise it"}) {
      followUps.push_back({{"label", label}, {"properties", {{"followUpType", "voice"}}}});
    }
    output["follow_ups"] = followUps;
    if (card) output["card_attachment"] = *card;
    frames.push_back(output);
    Json done = event("response.done");
    done["response"] = {{"id", responseId}, {"object", "realtime.response"}, {"status", "completed"}};
    frames.push_back(done);
    return frames;
  }

  void broadcast(const Json& frame) {
    for (auto& c : openConns()) send(*c, frame);
  }
};

RealtimeVoicePeer::RealtimeVoicePeer(ChatStore& store, SessionLookup lookup, Options options)
    : state_(std::make_shared<State>(store, std::move(lookup), std::move(options))) {}

RealtimeVoicePeer::~RealtimeVoicePeer() { state_->shutdown(); }

void RealtimeVoicePeer::serveOn(DevWebServer& web) {
  std::shared_ptr<State> state = state_;
  web.routeWebSocket(state->options.path, [state](const DevWebServer::Request& request) { return state->answer(request); });
  web.onStop([state] { state->shutdown(); });
}

const RealtimeVoicePeer::Options& RealtimeVoicePeer::options() const { return state_->options; }

std::vector<RealtimeVoicePeer::Connection> RealtimeVoicePeer::connections() const {
  std::lock_guard lock(state_->mutex);
  std::vector<Connection> out;
  for (const auto& [id, c] : state_->conns) out.push_back(c->record);
  return out;
}

bool RealtimeVoicePeer::waitFor(const std::function<bool(const std::vector<Connection>&)>& predicate,
                                milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(state_->mutex);
  for (;;) {
    std::vector<Connection> records;
    for (const auto& [id, c] : state_->conns) records.push_back(c->record);
    if (predicate(records)) return true;
    if (state_->changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      records.clear();
      for (const auto& [id, c] : state_->conns) records.push_back(c->record);
      return predicate(records);
    }
  }
}

void RealtimeVoicePeer::setFaults(Faults faults) {
  std::lock_guard lock(state_->mutex);
  state_->faults = faults;
}

void RealtimeVoicePeer::speakNextReply(std::vector<float> samples) {
  std::lock_guard lock(state_->mutex);
  state_->nextSpeech = std::move(samples);
}

void RealtimeVoicePeer::setNextTranscript(std::string text) {
  std::lock_guard lock(state_->mutex);
  state_->nextTranscript = std::move(text);
}

void RealtimeVoicePeer::attachSearchResultsToNextReply(std::string vanePostsJson, std::string webResultsJson) {
  std::lock_guard lock(state_->mutex);
  state_->nextSearch.emplace(std::move(vanePostsJson), std::move(webResultsJson));
}

void RealtimeVoicePeer::attachCardToNextReply(std::string cardJson) {
  std::lock_guard lock(state_->mutex);
  state_->nextCard = std::move(cardJson);
}

void RealtimeVoicePeer::sendBoundingBox(std::string text) {
  Json frame = event("response.function_call_arguments.delta");
  frame["call_id"] = "bbox";
  frame["delta"] = std::move(text);
  state_->broadcast(frame);
}

void RealtimeVoicePeer::sendFunctionCall(std::string callId, std::string arguments) {
  Json delta = event("response.function_call_arguments.delta");
  delta["call_id"] = callId;
  delta["delta"] = arguments;
  state_->broadcast(delta);
  Json done = event("response.function_call_arguments.done");
  done["call_id"] = std::move(callId);
  done["arguments"] = std::move(arguments);
  state_->broadcast(done);
}

void RealtimeVoicePeer::sendServerError(std::int64_t code, std::string text) {
  Json frame = event("response.server_error");
  frame["errorCode"] = code;
  frame["error"] = std::move(text);
  state_->broadcast(frame);
}

void RealtimeVoicePeer::sendError(std::string code, std::string message) {
  Json frame = event("error");
  frame["event_id"] = "evt-" + std::to_string(nowMs());
  frame["code"] = std::move(code);
  frame["message"] = std::move(message);
  state_->broadcast(frame);
}

void RealtimeVoicePeer::holdPings(bool held) {
  std::shared_ptr<std::promise<void>> passed;
  {
    std::lock_guard lock(state_->mutex);
    state_->pingsHeld = held;
    if (!held || state_->closed) return;
    // Regular pings run on the timer's thread one job at a time: once a job
    // scheduled now has run, a ping that began before the hold has been sent.
    passed = std::make_shared<std::promise<void>>();
    state_->timer->schedule(milliseconds(0), [passed] { passed->set_value(); });
  }
  passed->get_future().wait();
}

void RealtimeVoicePeer::sendStalePing(milliseconds age) {
  Json frame = event("ping");
  frame["timestamp"] = nowMs() - age.count();
  state_->broadcast(frame);
}

void RealtimeVoicePeer::sendRawFrame(std::string text) {
  for (auto& c : state_->openConns()) {
    if (auto peer = c->peer.lock()) peer->sendText(text);
  }
}

void RealtimeVoicePeer::dropConnections() {
  for (auto& c : state_->openConns()) {
    if (auto peer = c->peer.lock()) peer->drop();
  }
}

}  // namespace zorb::devbackend

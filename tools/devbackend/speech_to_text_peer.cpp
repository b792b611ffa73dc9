/*
 * Collects binary audio for each accepted WebSocket and, whenever another second's worth of bytes
 * has come in, sends a transcript event for all of that connection's audio so far. One mutex
 * guards the shared state, and the slow work of transcribing and sending runs with it released.
 * Frames sent, bytes received and close codes go into a record per connection, and a condition
 * variable wakes callers waiting on those records.
 */
#include "tools/devbackend/speech_to_text_peer.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/websocket/web_socket_peer.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/speech_engines.h"

namespace zorb::devbackend {

namespace {

// 24000 samples of two bytes each: 48000 bytes.
constexpr std::size_t kBytesPerSecond = 24000 * 2;

// An odd last byte is dropped by the integer division.
std::vector<float> samplesOf(const std::string& pcm) {
  std::vector<float> samples(pcm.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The unsigned casts stop a low byte of 0x80 or more from being sign-extended over the high
    // byte. Bytes 00 80 give 0x8000, which is -32768 and becomes -1.0.
    const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                             (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
    samples[i] = static_cast<float>(v) / 32768.0f;
  }
  return samples;
}

}  // namespace

// Shared by the owner and the route's closures, so it can outlive the SpeechToTextPeer that made
// it.
struct SpeechToTextPeer::State {
  SessionLookup lookup;
  std::string path;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::deque<std::string> scripted;
  bool garbageNext = false;
  bool stopped = false;
  struct Conn {
    Connection record;
    std::string audio;
    // Audio size at the last answer; the next falls due 48000 bytes later.
    std::size_t answeredAt = 0;
    std::shared_ptr<websocket::WebSocketPeer> peer;
  };
  // Entries are not erased on close, so finished connections still show up in `connections()`, in
  // order of acceptance.
  std::map<int, std::shared_ptr<Conn>> conns;
  int nextId = 1;

  // The text for the audio so far; called without the lock.
  std::string transcriptFor(const std::string& audio) {
    {
      std::lock_guard lock(mutex);
      if (!scripted.empty()) {
        std::string next = scripted.front();
        // The last script stays in the queue and repeats: "a", "a b" yields "a", "a b", "a b" and
        // so on.
        if (scripted.size() > 1) scripted.pop_front();
        return next;
      }
    }
    auto heard = transcribeSpeech(samplesOf(audio), 24000);
    // A failed transcription becomes an empty transcript, and the event is still sent.
    return heard ? *heard : std::string();
  }

  // Call without the lock: `transcriptFor` and `send` take the same non-recursive mutex.
  void answer(const std::shared_ptr<Conn>& conn) {
    std::string audio;
    bool garbage = false;
    {
      std::lock_guard lock(mutex);
      audio = conn->audio;
      // Marks everything received as answered, so one 100000-byte frame gives one answer and the
      // next is due at 148000.
      conn->answeredAt = audio.size();
      // The flag is shared by all connections; the first to answer uses it up.
      garbage = std::exchange(garbageNext, false);
    }
    if (garbage) send(conn, "this is not json");
    nlohmann::json event = {{"type", "conversation.item.input_audio_transcription.completed"},
                            {"transcript", transcriptFor(audio)}};
    send(conn, event.dump());
  }

  void send(const std::shared_ptr<Conn>& conn, const std::string& text) {
    if (!conn->peer || !conn->peer->isOpen()) return;
    conn->peer->sendText(text);
    std::lock_guard lock(mutex);
    conn->record.sent.push_back(text);
    changed.notify_all();
  }

  DevWebServer::WebSocketAnswer accept(const DevWebServer::Request& request) {
    DevWebServer::WebSocketAnswer answer;
    // Refused before a record is made, so refusals do not appear in `connections()`.
    if (!lookup || !lookup(request.headers)) {
      answer.refusal = DevWebServer::Response{401, "application/json", R"({"error":"unauthenticated"})", {}};
      return answer;
    }
    auto conn = std::make_shared<Conn>();
    conn->record.headers = request.headers;
    {
      std::lock_guard lock(mutex);
      conns[nextId++] = conn;
    }
    // The handlers hold the state weakly and do nothing once it is gone.
    std::weak_ptr<State> weak = weakSelf;
    answer.accept = [weak, conn](std::shared_ptr<websocket::WebSocketPeer> peer) {
      conn->peer = std::move(peer);
      websocket::WebSocketPeer::Handlers handlers;
      handlers.onBinary = [weak, conn](std::string bytes) {
        auto self = weak.lock();
        if (!self) return;
        bool due = false;
        {
          std::lock_guard lock(self->mutex);
          conn->audio += bytes;
          conn->record.audioBytes = conn->audio.size();
          due = conn->audio.size() >= conn->answeredAt + kBytesPerSecond;
          self->changed.notify_all();
        }
        // Runs after the lock scope has ended, because `answer` locks again.
        if (due) self->answer(conn);
      };
      handlers.onText = [](std::string) {};
      handlers.onClosed = [weak, conn](std::uint16_t code, std::string) {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex);
        conn->record.closeCode = code;
        self->changed.notify_all();
      };
      return handlers;
    };
    return answer;
  }

  std::weak_ptr<State> weakSelf;
};

SpeechToTextPeer::SpeechToTextPeer(SessionLookup lookup, std::string path) : state_(std::make_shared<State>()) {
  state_->lookup = std::move(lookup);
  state_->path = std::move(path);
  // Can be set only once the shared pointer exists; `accept` copies it into the handlers, which
  // would otherwise ignore all audio.
  state_->weakSelf = state_;
}

SpeechToTextPeer::~SpeechToTextPeer() = default;

void SpeechToTextPeer::serveOn(DevWebServer& web) {
  std::shared_ptr<State> state = state_;
  web.routeWebSocket(state->path, [state](const DevWebServer::Request& request) { return state->accept(request); });
  web.onStop([state] {
    std::lock_guard lock(state->mutex);
    state->stopped = true;
    for (auto& [id, conn] : state->conns) conn->peer.reset();
  });
}

const std::string& SpeechToTextPeer::path() const { return state_->path; }

void SpeechToTextPeer::setScriptedTranscripts(std::vector<std::string> transcripts) {
  std::lock_guard lock(state_->mutex);
  // Replaces what was queued; an empty list brings back real transcription.
  state_->scripted.assign(transcripts.begin(), transcripts.end());
}

void SpeechToTextPeer::sendGarbageBeforeNextTranscript() {
  std::lock_guard lock(state_->mutex);
  state_->garbageNext = true;
}

// Collects the peers under the lock and drops them after releasing it, since `onClosed` takes the
// same mutex.
void SpeechToTextPeer::dropConnections() {
  std::vector<std::shared_ptr<websocket::WebSocketPeer>> peers;
  {
    std::lock_guard lock(state_->mutex);
    for (auto& [id, conn] : state_->conns) {
      if (conn->peer) peers.push_back(conn->peer);
    }
  }
  for (auto& peer : peers) peer->drop();
}

std::vector<SpeechToTextPeer::Connection> SpeechToTextPeer::connections() const {
  std::lock_guard lock(state_->mutex);
  std::vector<Connection> out;
  for (const auto& [id, conn] : state_->conns) out.push_back(conn->record);
  return out;
}

// Tests the predicate before the first wait, then after each wake-up. It runs with the mutex held,
// so it must not call this object's locking methods. The fixed deadline keeps repeated wake-ups
// from extending the wait.
bool SpeechToTextPeer::waitFor(const std::function<bool(const std::vector<Connection>&)>& predicate,
                               std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(state_->mutex);
  for (;;) {
    std::vector<Connection> records;
    for (const auto& [id, conn] : state_->conns) records.push_back(conn->record);
    if (predicate(records)) return true;
    if (state_->changed.wait_until(lock, deadline) == std::cv_status::timeout) return false;
  }
}

}  // namespace zorb::devbackend

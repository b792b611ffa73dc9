// RealtimeVoicePeer: the development backend's realtime voice server, a
// websocket route on the development web server that speaks the app's
// realtime protocol (JSON events, one per text frame).
//
// What it does with each connection:
//   - records the query items, the request headers, every frame received and
//     every pong (the ping's timestamp);
//   - answers "session.update" with "session.updated" and, the first time,
//     "conversation.created" (continuing the "conversation_id" query item
//     when it names one);
//   - feeds "input_audio_buffer.append" audio (16-bit at 24 kHz, or 32-bit
//     float at 48 kHz for the query item client=orda) to an energy detector;
//     speech announces "input_audio_buffer.speech_started", its end
//     "speech_stopped" and "committed", then the transcription (PocketSphinx,
//     or the text of `setNextTranscript`) and a reply;
//   - answers typed turns ("conversation.item.create" with "input_text", then
//     "response.create") the same way;
//   - replies with the scripted assistant's text: "response.created", the
//     transcript word by word ("response.audio_transcript.delta" with
//     "start_time") between espeak-ng speech in "response.audio.delta" chunks
//     (16-bit mono at 24 kHz, each with a "rid"), then the done events, the
//     follow-ups ("response.zorb.output") and "response.done"; speech during
//     a reply cancels the rest of it;
//   - pings every `pingInterval`.
// A valid session cookie stores the conversation and its turns for that
// account (listed afterwards through the chat procedures); without one the
// conversation lives as long as the connection.
//
// Hooks add what the scripted assistant never says (search results, a card,
// a "bbox" call, function-call arguments, server errors, "error" events,
// stale pings, held regular pings) and faults (refused upgrades, 1008 after connecting, a drop,
// a close or a frame that is not UTF-8 halfway through a reply, session
// updates left unanswered, slow frames).
//
// Threading: every method may be called from any thread. The peer works on
// the web server's thread and two threads of its own (pacing, and speech).
// Ownership: `serveOn` makes the web server stop the peer's work when the
// server stops; the chat store and session lookup must outlive that.
//
//   RealtimeVoicePeer peer(store, lookup, {});
//   peer.serveOn(web);
//   connect(web.webSocketURL("/realtime"));
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorb::devbackend {

class ChatStore;
class DevWebServer;

class RealtimeVoicePeer {
 public:
  struct Faults {
    bool refuseRateLimited = false;        // upgrades answered 429, with retry headers
    bool refuseUnavailable = false;        // upgrades answered 503
    bool closePolicyAfterConnect = false;  // each connection closed with 1008 once open
    bool dropMidReply = false;             // the next replies end the connection halfway, no close frame
    // The next replies close the connection halfway with this code
    // ("server error" its reason).
    std::optional<std::uint16_t> closeMidReply;
    bool invalidUtf8MidReply = false;      // the next replies send a text frame that is not UTF-8 halfway
    bool ignoreSessionUpdates = false;     // session updates go unanswered
    std::chrono::milliseconds slowFrames{0};  // extra pause before each reply frame
  };
  struct Options {
    std::string path = "/realtime";
    std::chrono::milliseconds frameInterval{20};
    std::chrono::milliseconds pingInterval{5000};
    std::chrono::milliseconds audioChunk{200};
    int wordsPerMinute = 160;
    Faults faults;
  };
  // The signed-in user whose valid session cookie the headers carry.
  using SessionLookup = std::function<std::optional<std::string>(const std::map<std::string, std::string>& headers)>;

  // What one connection did, as recorded.
  struct Connection {
    int id = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> query;
    std::map<std::string, std::string> headers;  // lower-case names
    std::optional<std::string> owner;            // signed-in user
    std::string conversationId;
    std::vector<std::string> received;           // frames, as they came
    std::vector<std::string> sentTypes;          // "type" of each frame sent
    std::vector<std::int64_t> pongs;             // ping_timestamp of each pong
    std::vector<std::string> transcripts;        // what the user said or typed
    std::vector<std::string> replies;            // the reply texts begun
    // The "session" object of each session update, as JSON text: a
    // companion's instructions, voice and tools.
    std::vector<std::string> sessionUpdates;
    bool open = true;
    std::optional<std::uint16_t> closeCode;
  };

  RealtimeVoicePeer(ChatStore& store, SessionLookup lookup, Options options);
  ~RealtimeVoicePeer();
  RealtimeVoicePeer(const RealtimeVoicePeer&) = delete;
  RealtimeVoicePeer& operator=(const RealtimeVoicePeer&) = delete;

  // Routes the websocket path on `web`.
  void serveOn(DevWebServer& web);
  const Options& options() const;

  std::vector<Connection> connections() const;
  // Waits (real time) until `predicate` holds for the recorded connections.
  bool waitFor(const std::function<bool(const std::vector<Connection>&)>& predicate,
               std::chrono::milliseconds timeout) const;

  // Hooks: the next transcription, and what the next reply carries.
  void setFaults(Faults faults);
  void setNextTranscript(std::string text);
  // Raw JSON objects of "vane_posts" and "web_results".
  void attachSearchResultsToNextReply(std::string vanePostsJson, std::string webResultsJson);
  void attachCardToNextReply(std::string cardJson);
  // The next reply speaks these samples (mono at 24 kHz) in place of
  // espeak-ng's speech of its text; its words are spread evenly over them.
  void speakNextReply(std::vector<float> samples);
  // Sent at once to every open connection.
  void sendBoundingBox(std::string text);
  void sendFunctionCall(std::string callId, std::string arguments);
  void sendServerError(std::int64_t code, std::string text);
  void sendError(std::string code, std::string message);
  void sendStalePing(std::chrono::milliseconds age);
  // While held, the regular pings are skipped, so a stale ping's verdict
  // stands until they resume. Holding returns once no regular ping is being
  // sent; it must not be called from the peer's own jobs.
  void holdPings(bool held);
  void sendRawFrame(std::string text);
  void dropConnections();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zorb::devbackend

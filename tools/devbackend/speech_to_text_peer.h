// SpeechToTextPeer: the development backend's own speech-to-text socket, a
// websocket route ("/ws/stt/listen") on the development web server.
//
// A connection must carry a valid session cookie (the chat procedures'
// rule); others are refused with 401. Binary frames are audio: signed 16-bit
// little-endian PCM, mono, 24000 Hz. After each further second of audio, and
// when the client closes, the peer answers with one text frame, a realtime
// event "conversation.item.input_audio_transcription.completed" whose
// "transcript" holds the whole text heard so far: PocketSphinx's
// transcription of all the audio, or, when a test set them, the next of the
// scripted transcripts. Text frames from the client are recorded and
// ignored.
//
// Hooks: scripted transcripts, a text frame that is not JSON before the next
// transcript, and dropping every connection (no close frame).
//
// Threading: every method may be called from any thread; connections are
// served on the web server's thread, transcription on a thread of its own.
// Ownership: `serveOn` makes the web server stop the peer's work when it
// stops.
//
//   SpeechToTextPeer peer(lookup);
//   peer.serveOn(web);
//   connect(web.webSocketURL("/ws/stt/listen"));
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorb::devbackend {

class DevWebServer;

class SpeechToTextPeer {
 public:
  // The user of a connection's headers (lower-case names), or none.
  using SessionLookup = std::function<std::optional<std::string>(const std::map<std::string, std::string>&)>;

  struct Connection {
    std::map<std::string, std::string> headers;
    std::size_t audioBytes = 0;
    std::vector<std::string> sent;  // text frames
    std::optional<std::uint16_t> closeCode;
  };

  explicit SpeechToTextPeer(SessionLookup lookup, std::string path = "/ws/stt/listen");
  ~SpeechToTextPeer();

  void serveOn(DevWebServer& web);
  const std::string& path() const;

  void setScriptedTranscripts(std::vector<std::string> transcripts);
  void sendGarbageBeforeNextTranscript();
  void dropConnections();

  std::vector<Connection> connections() const;
  bool waitFor(const std::function<bool(const std::vector<Connection>&)>& predicate,
               std::chrono::milliseconds timeout) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zorb::devbackend

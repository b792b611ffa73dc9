// ZorbOrdaSpeechRecognizer: dictation recognised by the backend's own
// speech-to-text websocket. Each dictation opens one socket authenticated
// with the session's credentials, streams the controller's 24000 Hz 16-bit
// audio as binary frames, and passes on the transcript of each realtime
// event the server sends (each one the whole text so far). `finish` closes
// the socket with 1000 and lets it go once the close handshake has reported
// `finished`; there is no reconnection.
//
// A second `start` while a socket is open closes the earlier socket first,
// so one dictation never leaves a connection behind.
//
// Threading: lives on the main loop; input events from other threads hop
// there, and socket events arrive there.
// Ownership: owns its socket; the factory and settings are copied in.
//
//   ZorbOrdaSpeechRecognizer recognizer(loop, services);
//   recognizer.input().send(ZorbSpeechRecognizerInputEvent::start());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/telemetry/log_level.h"
#include "app/voice/dictation/zorb_speech_recognizer_type.h"
#include "platform/runtime/main_loop.h"
#include "platform/websocket/web_socket.h"

namespace zorb::voice {

class ZorbOrdaSpeechRecognizer final : public ZorbSpeechRecognizerType {
 public:
  struct Services {
    // "orda_stt_url" of the parameter store "general"; the default when none.
    std::function<std::optional<std::string>()> sttURL;
    // "wss://" + the backend's socket host + "/ws/stt/listen".
    std::string defaultURL;
    // The session's credential headers; none when signed out.
    std::function<std::optional<std::vector<std::pair<std::string, std::string>>>()> credentialHeaders;
    websocket::WebSocketFactory socketFactory;
    // One app log line; the app log when empty.
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  };

  ZorbOrdaSpeechRecognizer(runtime::MainLoop& mainLoop, Services services);
  ~ZorbOrdaSpeechRecognizer() override;
  ZorbOrdaSpeechRecognizer(const ZorbOrdaSpeechRecognizer&) = delete;
  ZorbOrdaSpeechRecognizer& operator=(const ZorbOrdaSpeechRecognizer&) = delete;

  const runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent>& input() const override { return input_; }
  const runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent>& output() const override { return output_; }
  bool isAvailable() const override { return true; }
  Kind kind() const override { return Kind::orda; }

  const std::string& transcript() const { return transcript_; }
  bool isConnected() const { return isConnected_; }
  bool hasSocket() const { return socket_ != nullptr; }

  void connect();

 private:
  void handleInputEvent(const ZorbSpeechRecognizerInputEvent& event);
  void handleSocketEvent(const websocket::WebSocketEvent& event);
  void releaseSocket();
  void log(std::string_view line, telemetry::LogLevel level) const;

  runtime::MainLoop& loop_;
  Services services_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent> input_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent> output_;
  std::string transcript_;
  std::unique_ptr<websocket::WebSocket> socket_;
  bool isConnected_ = false;
  runtime::Cancellable inputSubscription_;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice

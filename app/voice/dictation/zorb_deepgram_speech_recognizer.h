// ZorbDeepgramSpeechRecognizer: dictation recognised by the outside
// speech-to-text service (Deepgram) over a websocket: it opens a socket to
// the configured URL, shows `started` when connected, and reports each final
// transcript the service sends appended to the ones before (joined by one
// space). Non-final results are not shown. Nothing in the app creates it
// today; it is kept ready behind the recognizer interface.
//
// Threading: lives on the main loop; socket events arrive there.
// Ownership: owns its socket.
//
//   ZorbDeepgramSpeechRecognizer recognizer(loop, services);
//   recognizer.connect();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/telemetry/log_level.h"
#include "app/voice/dictation/zorb_speech_recognizer_type.h"
#include "platform/runtime/main_loop.h"
#include "platform/websocket/web_socket.h"

namespace zorb::voice {

// One text message of the service.
struct DeepgramResponse {
  struct Alternatives {
    std::string transcript;
  };
  struct Channel {
    std::vector<Alternatives> alternatives;
  };
  bool isFinal = false;
  Channel channel;

  // Fails when a required key is missing or has the wrong type.
  static Result<DeepgramResponse> decode(std::string_view json);
  std::string encode() const;
};

class ZorbDeepgramSpeechRecognizer final : public ZorbSpeechRecognizerType {
 public:
  struct Services {
    std::string dictationURL;
    bool isAvailable = true;
    websocket::WebSocketFactory socketFactory;
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  };

  ZorbDeepgramSpeechRecognizer(runtime::MainLoop& mainLoop, Services services);
  ~ZorbDeepgramSpeechRecognizer() override;

  const runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent>& input() const override { return input_; }
  const runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent>& output() const override { return output_; }
  bool isAvailable() const override { return services_.isAvailable; }
  Kind kind() const override { return Kind::deepgram; }

  const std::string& transcript() const { return transcript_; }
  bool isConnected() const { return isConnected_; }

  // Opens the socket to the service.
  void connect();
  void handleSocketEvent(const websocket::WebSocketEvent& event);
  void appendFinalTranscript(const std::string& text);

 private:
  void log(std::string_view line, telemetry::LogLevel level) const;

  runtime::MainLoop& loop_;
  Services services_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent> input_;
  runtime::PassthroughSubject<ZorbSpeechRecognizerOutputEvent> output_;
  std::string transcript_;
  std::unique_ptr<websocket::WebSocket> socket_;
  bool isConnected_ = false;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice

/*
 * Streams dictation audio to a speech-to-text websocket and reports the transcripts that come
 * back. Input events hop to the main loop and drive the socket: start runs connect(), audio bytes
 * are written as binary frames, and finish begins the close. Socket events come back through
 * handleSocketEvent(), which turns them into output events and, once the connection has ended or
 * failed, has releaseSocket() drop the socket on a later turn. The alive flag guards the callbacks
 * that may outlast the recognizer.
 */
#include "app/voice/dictation/zorb_orda_speech_recognizer.h"

#include "app/voice/dictation/recognizer_support.h"
#include "app/voice/dictation/zorb_speech_recognizer_error.h"
#include "app/voice/realtime/realtime_event.h"
#include "platform/foundation/url.h"

namespace zorb::voice {

namespace {

using Input = ZorbSpeechRecognizerInputEvent;
using Output = ZorbSpeechRecognizerOutputEvent;

// Names the events that handleSocketEvent() has no branch for. A Failed event gets this far only
// when it carries no error, hence "error(nil)".
std::string describe(const websocket::WebSocketEvent& event) {
  if (event.get<websocket::WebSocketEvent::Binary>()) return "binary";
  if (event.get<websocket::WebSocketEvent::Ping>()) return "ping";
  if (event.get<websocket::WebSocketEvent::Pong>()) return "pong";
  if (event.get<websocket::WebSocketEvent::Cancelled>()) return "cancelled";
  if (event.get<websocket::WebSocketEvent::Failed>()) return "error(nil)";
  return "event";
}

}  // namespace

ZorbOrdaSpeechRecognizer::ZorbOrdaSpeechRecognizer(runtime::MainLoop& mainLoop, Services services)
    : loop_(mainLoop), services_(std::move(services)) {
  inputSubscription_ =
      handleInputOnLoop(input_, loop_, alive_, [this](const Input& event) { handleInputEvent(event); });
}

ZorbOrdaSpeechRecognizer::~ZorbOrdaSpeechRecognizer() {
  // The flag goes down first, so an event raised while the socket is torn down is ignored instead
  // of reaching a half-destroyed object.
  alive_->store(false);
  inputSubscription_.cancel();
  socket_.reset();
}

void ZorbOrdaSpeechRecognizer::log(std::string_view line, telemetry::LogLevel level) const {
  logVoiceLine(services_.log, line, level);
}

void ZorbOrdaSpeechRecognizer::handleInputEvent(const Input& event) {
  if (const auto* audio = event.get<Input::AudioData>()) {
    // Audio that arrives before start, or after the socket was let go, is dropped and not queued.
    if (socket_) socket_->writeBinary(audio->bytes);
  } else if (event.get<Input::Start>()) {
    connect();
  } else if (event.get<Input::Finish>()) {
    if (socket_) {
      // The socket is kept until its close handshake reports back, then let go.
      socket_->close(websocket::kCloseNormal);
    }
  }
  // Raw buffers are for the on-device recognizer.
}

void ZorbOrdaSpeechRecognizer::connect() {
  loop_.assertCurrent();
  std::string url = services_.defaultURL;
  // The default stands in only when the setting has no value. A setting that holds an empty string
  // replaces the default and ends in invalidWebsocketURL below.
  if (services_.sttURL) url = services_.sttURL().value_or(url);
  auto parsed = foundation::Url::parse(url);
  if (!parsed.ok() || url.empty()) {
    output_.send(Output::failed(toError(ZorbSpeechRecognizerError::invalidWebsocketURL)));
    return;
  }
  websocket::WebSocketRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(60);
  if (services_.credentialHeaders) {
    // Without credentials the request still goes out, just with no headers added here.
    if (auto headers = services_.credentialHeaders()) request.headers = std::move(*headers);
  }
  // A connection still open from an earlier start is closed first.
  if (socket_) socket_->close(websocket::kCloseNormal);
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  socket_ = services_.socketFactory(request, [this, alive](websocket::WebSocketEvent event) {
    auto token = alive.lock();
    if (token && token->load()) handleSocketEvent(event);
  });
  socket_->connect();
}

void ZorbOrdaSpeechRecognizer::releaseSocket() {
  // Not from inside the socket's own callback: the socket goes on the next turn.
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  // Kept only to be compared, never dereferenced. If a new start replaces socket_ before the
  // queued turn runs, the pointers differ and the new connection stays open.
  websocket::WebSocket* ended = socket_.get();
  loop_.async([this, alive, ended] {
    auto token = alive.lock();
    if (token && token->load() && socket_.get() == ended) socket_.reset();
  });
}

void ZorbOrdaSpeechRecognizer::handleSocketEvent(const websocket::WebSocketEvent& event) {
  using E = websocket::WebSocketEvent;
  if (event.get<E::Connected>()) {
    isConnected_ = true;
    output_.send(Output::started());
  } else if (const auto* closed = event.get<E::Disconnected>()) {
    isConnected_ = false;
    output_.send(Output::finished());
    log("WebSocket disconnected with error: " + closed->reason, telemetry::LogLevel::warning);
    releaseSocket();
  } else if (const auto* text = event.get<E::Text>()) {
    auto decoded = decodeRealtimeEvent(text->text);
    if (!decoded.ok()) return;
    if (decoded->transcript && !decoded->transcript->empty()) {
      // Replaces instead of appending, because each event carries the whole text: "hello" followed
      // by "hello world" leaves "hello world".
      transcript_ = *decoded->transcript;
      output_.send(Output::transcript(transcript_));
    }
  } else if (const auto* failed = event.get<E::Failed>(); failed && failed->error) {
    isConnected_ = false;
    output_.send(Output::failed(Error("websocket", failed->error->message)));
    releaseSocket();
  } else {
    log("Unhandled ZorbOrdaSpeechRecognizer socket message: " + describe(event), telemetry::LogLevel::info);
  }
}

}  // namespace zorb::voice

/*
 * Turns the speech service's websocket messages into one growing transcript. connect() opens the
 * socket, whose events arrive in handleSocketEvent(); text messages go through
 * DeepgramResponse::decode(), and a final, non-empty first alternative is joined to the earlier
 * text in appendFinalTranscript(), which sends the whole text to the output. The recognizer's work
 * stays on the main loop, and the shared alive flag stops socket events from reaching a destroyed
 * recognizer.
 */
#include "app/voice/dictation/zorb_deepgram_speech_recognizer.h"

#include <nlohmann/json.hpp>

#include "app/voice/dictation/recognizer_support.h"

namespace zorb::voice {

using Output = ZorbSpeechRecognizerOutputEvent;

Result<DeepgramResponse> DeepgramResponse::decode(std::string_view json) {
  // With exceptions turned off, malformed JSON comes back as a discarded value, so a broken
  // message becomes an Error result instead of a throw.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  auto fail = [](const char* why) { return Error("DeepgramResponse", why); };
  if (parsed.is_discarded() || !parsed.is_object()) return fail("not a JSON object");
  const auto isFinal = parsed.find("isFinal");
  if (isFinal == parsed.end() || !isFinal->is_boolean()) return fail("\"isFinal\" missing or not a boolean");
  const auto channel = parsed.find("channel");
  if (channel == parsed.end() || !channel->is_object()) return fail("\"channel\" missing or not an object");
  const auto alternatives = channel->find("alternatives");
  if (alternatives == channel->end() || !alternatives->is_array()) return fail("\"alternatives\" missing");
  DeepgramResponse response;
  response.isFinal = isFinal->get<bool>();
  for (const auto& alternative : *alternatives) {
    const auto transcript = alternative.is_object() ? alternative.find("transcript") : alternative.end();
    // One bad entry fails the whole message, even when the first alternative, the one used later,
    // is well formed.
    if (!alternative.is_object() || transcript == alternative.end() || !transcript->is_string()) {
      return fail("\"transcript\" missing or not a string");
    }
    response.channel.alternatives.push_back({transcript->get<std::string>()});
  }
  return response;
}

// Writes the shape that decode() reads. Keys come out sorted, because the library's default object
// is an ordered map: a final "hi" gives
// {"channel":{"alternatives":[{"transcript":"hi"}]},"isFinal":true}.
std::string DeepgramResponse::encode() const {
  nlohmann::json alternatives = nlohmann::json::array();
  for (const auto& a : channel.alternatives) alternatives.push_back({{"transcript", a.transcript}});
  return nlohmann::json{{"isFinal", isFinal}, {"channel", {{"alternatives", alternatives}}}}.dump();
}

ZorbDeepgramSpeechRecognizer::ZorbDeepgramSpeechRecognizer(runtime::MainLoop& mainLoop, Services services)
    : loop_(mainLoop), services_(std::move(services)) {}

ZorbDeepgramSpeechRecognizer::~ZorbDeepgramSpeechRecognizer() { alive_->store(false); }

void ZorbDeepgramSpeechRecognizer::log(std::string_view line, telemetry::LogLevel level) const {
  logVoiceLine(services_.log, line, level);
}

void ZorbDeepgramSpeechRecognizer::connect() {
  loop_.assertCurrent();
  websocket::WebSocketRequest request;
  request.url = services_.dictationURL;
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  socket_ = services_.socketFactory(request, [this, alive](websocket::WebSocketEvent event) {
    auto token = alive.lock();
    if (token && token->load()) handleSocketEvent(event);
  });
  socket_->connect();
}

void ZorbDeepgramSpeechRecognizer::handleSocketEvent(const websocket::WebSocketEvent& event) {
  loop_.assertCurrent();
  using E = websocket::WebSocketEvent;
  if (event.get<E::Connected>()) {
    isConnected_ = true;
    output_.send(Output::started());
  } else if (const auto* closed = event.get<E::Disconnected>()) {
    isConnected_ = false;
    output_.send(Output::finished());
    log("WebSocket disconnected with error: " + closed->reason, telemetry::LogLevel::warning);
  } else if (const auto* text = event.get<E::Text>()) {
    auto response = DeepgramResponse::decode(text->text);
    if (!response.ok()) return;
    const auto& alternatives = response->channel.alternatives;
    // Interim results must not pass: each text that does is appended for good, so an interim
    // "turn" followed by the final "turn left" would read "turn turn left".
    if (!alternatives.empty() && !alternatives.front().transcript.empty() && response->isFinal) {
      appendFinalTranscript(alternatives.front().transcript);
    }
  } else if (const auto* failed = event.get<E::Failed>(); failed && failed->error) {
    output_.send(Output::failed(Error("websocket", failed->error->message)));
  }
}

void ZorbDeepgramSpeechRecognizer::appendFinalTranscript(const std::string& text) {
  loop_.assertCurrent();
  // With "turn left" stored, a final "now" makes "turn left now"; the first text gets no leading
  // space.
  transcript_ = transcript_.empty() ? text : transcript_ + " " + text;
  output_.send(Output::transcript(transcript_));
}

}  // namespace zorb::voice

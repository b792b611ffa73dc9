#include "app/voice/realtime/zorb_speech_message.h"

namespace zorb::voice {

ZorbSpeechMessage ZorbSpeechMessage::typedText(std::string text, foundation::Date now) {
  ZorbSpeechMessage m;
  m.id = foundation::Uuid::random();
  m.text = std::move(text);
  m.sender = models::Sender::user;
  m.isTextInput = true;
  m.createdAt = now;
  return m;
}

ZorbSpeechMessage ZorbSpeechMessage::spokenText(std::string transcript, std::optional<RealtimeStatus> status,
                                                foundation::Date now) {
  ZorbSpeechMessage m;
  m.id = foundation::Uuid::random();
  m.text = std::move(transcript);
  m.sender = models::Sender::user;
  m.createdAt = now;
  m.status = status;
  return m;
}

ZorbSpeechMessage ZorbSpeechMessage::assistantReply(std::string responseID, bool showTranscript,
                                                    foundation::Date now) {
  ZorbSpeechMessage m;
  m.id = foundation::Uuid::random();
  m.responseID = std::move(responseID);
  m.sender = models::Sender::zorb;
  m.showTranscript = showTranscript;
  m.createdAt = now;
  return m;
}

}  // namespace zorb::voice

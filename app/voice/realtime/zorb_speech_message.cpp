/*
 * Builds the three kinds of transcript entry from one common start: fresh sets the id, sender and
 * time, and each factory then fills only the fields that tell its kind apart, leaving the rest at
 * their defaults.
 */
#include "app/voice/realtime/zorb_speech_message.h"

namespace zorb::voice {

namespace {

// A message with a fresh id, from `sender`, made at `now`.
ZorbSpeechMessage fresh(models::Sender sender, foundation::Date now) {
  ZorbSpeechMessage m;
  // Random per call, so two messages made from the same text at the same time still compare
  // unequal.
  m.id = foundation::Uuid::random();
  m.sender = sender;
  m.createdAt = now;
  return m;
}

}  // namespace

ZorbSpeechMessage ZorbSpeechMessage::typedText(std::string text, foundation::Date now) {
  ZorbSpeechMessage m = fresh(models::Sender::user, now);
  m.text = std::move(text);
  m.isTextInput = true;
  return m;
}

ZorbSpeechMessage ZorbSpeechMessage::spokenText(std::string transcript, std::optional<RealtimeStatus> status,
                                                foundation::Date now) {
  ZorbSpeechMessage m = fresh(models::Sender::user, now);
  m.text = std::move(transcript);
  m.status = status;
  return m;
}

ZorbSpeechMessage ZorbSpeechMessage::assistantReply(std::string responseID, bool showTranscript,
                                                    foundation::Date now) {
  ZorbSpeechMessage m = fresh(models::Sender::zorb, now);
  m.responseID = std::move(responseID);
  m.showTranscript = showTranscript;
  return m;
}

}  // namespace zorb::voice

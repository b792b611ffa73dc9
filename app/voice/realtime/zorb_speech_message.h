// ZorbSpeechMessage: one entry of the voice-mode transcript, the user's
// (spoken or typed) or the assistant's, with what a reply attached to it
// (posts and web pages from a search, answer cards).
//
// Kept in memory only. Plain value; equality compares every field in
// declaration order (absent equals only absent). The voice session fills the
// fields; the factories give the values a new message starts with.
//
//   auto typed = ZorbSpeechMessage::typedText("What's up?", Date::now(clock));
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/post.h"
#include "app/models/sender.h"
#include "app/models/webpage.h"
#include "app/models/zorb_card.h"
#include "app/voice/realtime/realtime_status.h"
#include "platform/foundation/date.h"
#include "platform/foundation/uuid.h"

namespace zorb::voice {

struct ZorbSpeechMessage {
  foundation::Uuid id;
  std::optional<std::string> responseID;
  std::string text;
  models::Sender sender = models::Sender::user;
  std::string fullTranscript;
  bool showTranscript = false;
  bool isTextInput = false;
  foundation::Date createdAt;
  std::optional<foundation::Date> firstTokenAppearDate;
  std::optional<foundation::Date> respondedAt;
  std::optional<std::vector<models::Post>> posts;
  std::optional<std::vector<models::Webpage>> webResults;
  std::optional<std::vector<models::ZorbCard>> zorbCards;
  bool isFinished = false;
  bool isDone = false;
  std::optional<RealtimeStatus> status;

  // Text the user typed.
  static ZorbSpeechMessage typedText(std::string text, foundation::Date now);
  // What the user said, as the server transcribed it.
  static ZorbSpeechMessage spokenText(std::string transcript, std::optional<RealtimeStatus> status,
                                      foundation::Date now);
  // The assistant's reply to the response `responseID`; `showTranscript` is
  // whether the user has silenced the assistant's audio.
  static ZorbSpeechMessage assistantReply(std::string responseID, bool showTranscript, foundation::Date now);

  friend bool operator==(const ZorbSpeechMessage&, const ZorbSpeechMessage&) = default;
};

}  // namespace zorb::voice

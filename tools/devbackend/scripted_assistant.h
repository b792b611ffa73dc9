// The development backend's assistant: a deterministic reply to a prompt, as
// the chunks of an answer stream, so that every part of the client's answer
// pipeline gets exercised without a model.
//
// Keywords in the prompt (any letter case) choose rich replies, and several
// may be combined: "table" (a Markdown table), "code" (fenced code blocks),
// "latex" or "math" (inline and block formulas), "cite" or "sources" (web
// results with citations), "think" (a thinking trace before the answer),
// "suggest" (follow-up suggestions), "long" (a very long reply). Anything else
// gets a short plain reply that quotes the prompt. Answer-card keywords:
// "citations", "posts", "users", "placescard", "imagescard", the weather
// ones (weather_cards.h), "financecard" (finance_cards.h) and "badcard" (malformed cards beside the good ones).
// Media and side records: "drawimages", "halfdrawn", "postpics",
// "researchsteps", "brontalbar", "surveyform" and "memoryrefs"
// (reply_media.h).
//
// Pure; any thread.
//
//   auto chunks = devbackend::scriptReply(turn);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/devbackend/reply_text.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

struct Turn {
  std::string conversationId;
  std::string prompt;
  std::string userResponseId;
  std::string modelResponseId;
  std::string parentResponseId;  // of the user's turn; empty for the first
  std::string model;
  // Files the user attached to the turn (their metadata as stored), echoed
  // in the user's response.
  std::vector<zorb_api::FileMetadata> files;
  // A closing line on what the request asked for; empty: none.
  std::string requestNote;
  // The server's effort decision planned for the turn; none: the one its
  // prompt's marker asks for, if any (steering_script.h).
  std::optional<zorb_api::UiLayout> effort;
  // The web server that serves the reply's pictures (reply_media.h); empty:
  // addresses relative to it.
  std::string mediaBaseURL;
  // The asker's own conversations a reply may say it drew on (ids and
  // titles): their other conversations, latest change first, then this
  // one; at most two.
  std::vector<std::pair<std::string, std::string>> earlierConversations;
  // Markers the development program planned for the turn
  // (DevBackend::markNextTurn): read as if the prompt held them, never part
  // of the user's text or of the reply's echo of it.
  std::string markers;
  // Whether the turn asks again for the reply to a stored turn of the user
  // (a regeneration): the prompt is that turn's text, and the faults it
  // asked for were the first request's, not this one's.
  bool regenerated = false;
  // What the reply's markers are looked for in: the prompt and the planned
  // markers.
  std::string cue() const { return markers.empty() ? prompt : prompt + "\n" + markers; }
};

// The whole stream: the user's turn, the thinking trace and answer tokens, any
// web results and suggestions, and the finished model response last.
std::vector<zorb_api::AddResponseResponse> scriptReply(const Turn& turn);

// The finished user and model responses of a reply, as stored afterwards.
zorb_api::Response userResponseOf(const Turn& turn);
zorb_api::Response modelResponseOf(const Turn& turn, bool partial);

}  // namespace zorb::devbackend

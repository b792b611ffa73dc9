// The companion dialogue service of the development backend: chat
// completions with tools on the development web server, at
// "/http/avatars/chat/completions" (action detection and the relationship
// meter) and "/http/avatars/fast/chat/completions" (the background-change
// dialog).
//
// Every call needs a signed-in session's cookie ("sso=<cookie>; ...") that
// the accounts know (else 401). Action detection follows a script: from the
// last user turn it picks one of the tools offered, and for each argument the
// first of its offered values that the turn names: the value, its word
// before an "_" ("spin" for "spin_1") or, for counts, "once", "twice"...
// A tool is called when the turn names a value of it other than a count,
// or, for a tool that offers no values, its name in words ("hide
// background" for "hideBackground"). The background-change dialog answers
// fenced JSON: {"environment_change": true, "place", "environment_prompt" (the picture),
// "ambient_sound_prompt" (the sound)} for the place it knows that the turn
// names last, else "environment_change" false with empty prompts. The turn
// is the last "user: " line of the system message, which carries the
// conversation, else the last user message.
//
// Markers in the last user turn give the failure cases: "[fault:500]",
// "[fault:201]" and "[fault:204]" answer with that status, "[fault:nocreated]"
// leaves "created" out, "[fault:numeric]" sends a numeric argument,
// "[fault:twocalls]" sends two tool calls, "[fault:nocontent]" answers with
// neither text nor tool calls, "[fault:notjson]" answers a body that is not
// JSON.
//
// Threading: the handlers run on the web server's thread. The accounts must
// outlive the server's serving.
//   serveCompanionDialogue(web, backend.accounts());
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zorb::devbackend {

class AccountRegistry;
class DevWebServer;

void serveCompanionDialogue(DevWebServer& web, const AccountRegistry& accounts);

// The scripted answers, as the routes give them (for a body that parsed).
struct CompanionDialogueReply {
  int status = 200;
  std::string body;
};
CompanionDialogueReply answerActionDetection(const nlohmann::json& request);
CompanionDialogueReply answerBackgroundChange(const nlohmann::json& request);

}  // namespace zorb::devbackend

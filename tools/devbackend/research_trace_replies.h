// The scripted assistant's research trace for the keyword "researchtrace"
// (any letter case): two research items whose steps hold every kind of
// decision the agent makes (a web search with six results, one repeated; a
// browsed page; a post search with posts; a user's timeline; a post's
// context) and summary lines with a markup run, a repeated line and an
// empty line; then a decision with an action the app does not know, which
// must change nothing. For "toolcalls": a function-calling reply's tool-use
// cards (two of one tool, a cut-off one last), as thinking tokens.
//
// Pure; any thread.
//
//   for (auto& c : researchTraceChunks(turn)) send(c);
#pragma once

#include <vector>

#include "tools/devbackend/scripted_assistant.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

std::vector<zorb_api::AddResponseResponse> researchTraceChunks(const Turn& turn);

}  // namespace zorb::devbackend

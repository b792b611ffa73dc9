// The text of the development assistant's reply to a prompt
// (scripted_assistant.h), for callers that check what a reply says without
// reading its answer stream.
//
// Pure; any thread.
//
//   EXPECT_EQ(shown, devbackend::replyText("hello there"));
#pragma once

#include <string>

namespace zorb::devbackend {

// The reply's text, before it is cut into tokens.
std::string replyText(const std::string& prompt);

}  // namespace zorb::devbackend

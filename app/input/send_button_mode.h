// SendButtonMode: the state of an input bar's circular trailing button.
// The bars derive it (the credentials wait first, then a running reply, a
// dictation, and whether there is anything to send) and give it to their
// text field, whose hardware Return sends only in `send`.
//
//   empty               the disabled-looking arrow; pressing does nothing
//   send                the send arrow; a normal send or an edit send
//   stop                the stop square; stops the reply being generated
//   loadingCredentials  a spinner; pressing does nothing
//   transcribing        nothing (transparent); pressing does nothing
//
// Plain value.
#pragma once

#include <string_view>

namespace zorb::input {

enum class SendButtonMode { empty, send, stop, loadingCredentials, transcribing };

struct SendButtonState {
  bool isWaitingForCredentials = false;
  bool isGenerating = false;
  bool isTranscribing = false;
  bool hasContent = false;  // the composition is not empty
};

// The mode for a bar's state, in that order of precedence.
constexpr SendButtonMode sendButtonMode(const SendButtonState& s) {
  if (s.isWaitingForCredentials) return SendButtonMode::loadingCredentials;
  if (s.isGenerating) return SendButtonMode::stop;
  if (s.isTranscribing) return SendButtonMode::transcribing;
  if (s.hasContent) return SendButtonMode::send;
  return SendButtonMode::empty;
}

constexpr std::string_view rawValue(SendButtonMode mode) {
  switch (mode) {
    case SendButtonMode::empty:
      return "empty";
    case SendButtonMode::send:
      return "send";
    case SendButtonMode::stop:
      return "stop";
    case SendButtonMode::loadingCredentials:
      return "loadingCredentials";
    case SendButtonMode::transcribing:
      return "transcribing";
  }
  return "empty";
}

}  // namespace zorb::input

// VoiceMessageChannels: the messages of a voice session as they happen: a
// user message added or to be removed, an assistant message finished or
// updated, and the conversation the server created for the session. The
// main view model and the voice screen listen.
//
// Threading: main loop only. Ownership: the session's `VoiceSessionContext`
// owns one for the session's life.
//
//   auto sub = voice.messageChannels().receivedZorbMessagePublisher().sink(show);
#pragma once

#include <string>

#include "app/voice/realtime/zorb_speech_message.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::voice {

class VoiceMessageChannels {
 public:
  runtime::PassthroughSubject<ZorbSpeechMessage>& sentUserMessagePublisher() { return sentUserMessagePublisher_; }
  runtime::PassthroughSubject<ZorbSpeechMessage>& removeUserMessagePublisher() { return removeUserMessagePublisher_; }
  runtime::PassthroughSubject<ZorbSpeechMessage>& receivedZorbMessagePublisher() {
    return receivedZorbMessagePublisher_;
  }
  runtime::PassthroughSubject<std::string>& createdConversationPublisher() { return createdConversationPublisher_; }
  // Each text turn that never reached the server: typed or scripted while
  // the connection was not open yet, and the session ended before it opened.
  runtime::PassthroughSubject<std::string>& unsentTextPublisher() { return unsentTextPublisher_; }

 private:
  runtime::PassthroughSubject<ZorbSpeechMessage> sentUserMessagePublisher_;
  runtime::PassthroughSubject<ZorbSpeechMessage> removeUserMessagePublisher_;
  runtime::PassthroughSubject<ZorbSpeechMessage> receivedZorbMessagePublisher_;
  runtime::PassthroughSubject<std::string> createdConversationPublisher_;
  runtime::PassthroughSubject<std::string> unsentTextPublisher_;
};

}  // namespace zorb::voice

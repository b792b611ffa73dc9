// What the message cells use of speech synthesis until the read-aloud
// manager is built: a player per response that the action bar opens and
// starts. The speech subsystem's read-aloud manager, which streams and
// caches the audio, replaces this; here a player only records that it was
// asked to play.
//
// Main loop only.
//
//   auto player = manager->player("resp-1");
//   player->play();
//   player->isOpen.send(true);
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/runtime/current_value_subject.h"

namespace zorb::conversation {

struct TextToSpeechPlayer {
  std::string responseID;
  // The read-aloud bar is shown.
  runtime::CurrentValueSubject<bool> isOpen{false};
  int playCount = 0;
  void play() { ++playCount; }
};

class TextToSpeechManager {
 public:
  // The response's player (one per response), made the current one.
  std::shared_ptr<TextToSpeechPlayer> player(const std::string& responseID) {
    auto& p = players_[responseID];
    if (!p) {
      p = std::make_shared<TextToSpeechPlayer>();
      p->responseID = responseID;
    }
    current_ = p;
    return p;
  }
  const std::shared_ptr<TextToSpeechPlayer>& current() const { return current_; }

 private:
  std::map<std::string, std::shared_ptr<TextToSpeechPlayer>> players_;
  std::shared_ptr<TextToSpeechPlayer> current_;
};

}  // namespace zorb::conversation

// TextToSpeechManager: the chat screen's read-aloud manager as a reply's
// speech button uses it. The speech work implements it above this layer
// (streaming and caching the reply's audio) and the app hands in the one the
// chat toolbar also shows, so the button and the read-aloud bar drive one
// player.
//
// Main loop only.
//
//   manager->player("resp-1", [](std::shared_ptr<TextToSpeechPlayer> player) {
//     if (player) player->play();
//   });
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/conversation/cells/reply/reply_text_to_speech_player.h"

namespace zorb::conversation {

class TextToSpeechManager {
 public:
  using PlayerCompletion = std::function<void(std::shared_ptr<TextToSpeechPlayer>)>;

  virtual ~TextToSpeechManager() = default;

  // Stops what is being read aloud and makes a player for the reply the
  // current one. `done` gets it once, at once or on the main loop later
  // (once a cached recording has faded out and been rewound), and not at all
  // when the manager goes away first; it gets none when nothing can be read
  // (no session to read from).
  virtual void player(const std::string& responseID, PlayerCompletion done) = 0;
};

}  // namespace zorb::conversation

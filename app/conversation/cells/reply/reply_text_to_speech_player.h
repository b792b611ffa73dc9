// TextToSpeechPlayer: one reply's read-aloud player as its speech button
// uses it: start playback, and the flag that keeps the read-aloud bar open.
// The speech work owns the players; the toolbar's read-aloud bar shows the
// same one.
//
// Main loop only.
//
//   player->play();
//   if (!player->isOpen().value()) player->isOpen().send(true);
#pragma once

#include "platform/runtime/current_value_subject.h"

namespace zorb::conversation {

class TextToSpeechPlayer {
 public:
  virtual ~TextToSpeechPlayer() = default;

  // Starts playback; nothing happens while the player has no audio yet.
  virtual void play() = 0;
  // True while the read-aloud bar is shown for this reply.
  virtual runtime::CurrentValueSubject<bool>& isOpen() = 0;
};

}  // namespace zorb::conversation

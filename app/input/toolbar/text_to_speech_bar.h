// TextToSpeechBar: the capsule that controls a reply being read aloud:
// play/pause (or a spinner while loading, or a warning on a red circle after
// a failure), 15-second seeks back and forth, the speed menu, the elapsed
// time and a close button. Its host shows it while the player is open.
//
// A bar opens in the loading look, and does again for 0.3 s whenever it is
// given another player, before it follows the player's values. The seeks
// and the speed menu are off while loading or after a failure; the time and
// close always work. Each layout reports the bar's height plus 16 points to
// the manager.
//
// Built on the main loop.
//
//   Node bar = TextToSpeechBar(player, manager);
#pragma once

#include <memory>
#include <string>

#include "app/input/toolbar/toolbar_text_to_speech_manager.h"
#include "app/input/toolbar/toolbar_text_to_speech_player.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

// "m:ss" of the whole seconds in `seconds` (truncated toward zero); minutes
// go on past 59. A time that is not finite or beyond what the count holds
// shows as 0:00.
std::string elapsedTimeText(double seconds);

ui::Node TextToSpeechBar(std::shared_ptr<TextToSpeechPlayer> player, std::shared_ptr<TextToSpeechManager> manager);

}  // namespace zorb::input

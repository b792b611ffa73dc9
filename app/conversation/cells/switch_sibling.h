// switchSibling: shows the next (or previous) version of a message in the
// selected conversation, as both the user cell's switcher and the reply's
// action bar do: announces the switch on the store, moves the selected
// conversation's trail to that version, asks the screen to rebuild the
// transcript and, a tenth of a second later, names the version now shown
// and announces the selected conversation.
//
// Main loop only. The delayed step holds the chat view model weakly and the
// store strongly, never the caller.
//
//   switchSibling(*chat, reply.localID, /*forward=*/true);
#pragma once

#include <string>

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

// Returns the local id of the version now shown (`localID` when there is
// none that way).
std::string switchSibling(chat::ChatViewModel& chat, const std::string& localID, bool forward);

}  // namespace zorb::conversation

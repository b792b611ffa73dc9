// ZorbMessageSubviewDelegate: what a view inside a message cell asks of the
// cell that hosts it. The response cells adopt it.
//
// Lives on the main loop; implementers are held weakly by whoever asks.
//
//   std::shared_ptr<chat::ChatViewModel> chat = delegate->chatViewModel();
//   if (chat) chat->zorbScrollViewModel->messageCellResized.send(messageId);
#pragma once

#include <memory>

namespace zorb::chat {
class ChatViewModel;
}

namespace zorb::conversation {

class ZorbMessageSubviewDelegate {
 public:
  virtual ~ZorbMessageSubviewDelegate() = default;
  // The conversation's chat view model, or null (a cell without a delegate
  // of its own answers null).
  virtual std::shared_ptr<chat::ChatViewModel> chatViewModel() = 0;
};

}  // namespace zorb::conversation

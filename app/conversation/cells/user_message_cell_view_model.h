// UserMessageCellViewModel: what the conversation screen gives a user turn's
// cell each time it shows the turn or the turn changes.
//
// A value, copied on assignment; main loop only.
//
//   UserMessageCellViewModel vm{.message = turn, .siblings = 2, .currentIndex = 1, .isLastMessage = true};
//   cell->configure(vm);
#pragma once

#include "app/conversation/cells/message_view_model.h"
#include "app/models/message.h"

namespace zorb::conversation {

struct UserMessageCellViewModel : MessageViewModel {
  UserMessageCellViewModel() = default;
  UserMessageCellViewModel(models::Message message, int siblings = 1, int currentIndex = 0, bool isLastMessage = false,
                           bool isSharedConversation = false, bool isCompanionConversation = false)
      : message(std::move(message)),
        siblings(siblings),
        currentIndex(currentIndex),
        isLastMessage(isLastMessage),
        isSharedConversation(isSharedConversation),
        isCompanionConversation(isCompanionConversation) {}

  models::Message message;
  // Versions of this turn (the children of its parent), this one included.
  int siblings = 1;
  // This turn's place among its versions.
  int currentIndex = 0;
  // The latest user turn of the displayed conversation: only it offers "Edit".
  bool isLastMessage = false;
  bool isSharedConversation = false;
  // Hides the switcher and "Edit".
  bool isCompanionConversation = false;

  const std::string& messageLocalID() const override { return message.localID; }
};

}  // namespace zorb::conversation

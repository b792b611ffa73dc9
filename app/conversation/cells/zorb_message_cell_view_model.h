// ZorbMessageCellViewModel: what the conversation screen gives a reply cell
// (plain or companion) each time it shows the reply or the reply changes.
//
// A value, copied on assignment; main loop only.
//
//   ZorbMessageCellViewModel vm{.message = reply, .siblingsAndSelf = 2, .currentIndex = 1};
//   cell->configure(vm);
#pragma once

#include <optional>
#include <string>

#include "app/conversation/cells/message_view_model.h"
#include "app/models/message.h"

namespace zorb::conversation {

struct ZorbMessageCellViewModel : MessageViewModel {
  ZorbMessageCellViewModel() = default;
  ZorbMessageCellViewModel(models::Message message, int siblingsAndSelf = 1,
                           std::optional<std::string> companionName = std::nullopt, int currentIndex = 0,
                           bool isLastMessage = false, bool isVoice = false, bool isSharedConversation = false)
      : message(std::move(message)),
        siblingsAndSelf(siblingsAndSelf),
        companionName(std::move(companionName)),
        currentIndex(currentIndex),
        isLastMessage(isLastMessage),
        isVoice(isVoice),
        isSharedConversation(isSharedConversation) {}

  models::Message message;
  // Alternative replies at this place, this one included.
  int siblingsAndSelf = 1;
  // The companion the conversation is held with; present only there.
  std::optional<std::string> companionName;
  // This reply's place among its alternatives.
  int currentIndex = 0;
  // Last of the displayed trail, and no companion selected.
  bool isLastMessage = false;
  // Voice mode is on screen.
  bool isVoice = false;
  bool isSharedConversation = false;

  const std::string& messageLocalID() const override { return message.localID; }
};

}  // namespace zorb::conversation

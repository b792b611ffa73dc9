// MessageViewModel: the value a message cell is configured with. Cells
// convert it to their own concrete type and ignore every other kind.
//
// A plain value; main loop only.
//
//   if (auto* reply = dynamic_cast<const ZorbMessageCellViewModel*>(&viewModel)) show(*reply);
#pragma once

#include <string>

namespace zorb::conversation {

class MessageViewModel {
 public:
  virtual ~MessageViewModel() = default;
  // The local id of the message shown.
  virtual const std::string& messageLocalID() const = 0;
};

}  // namespace zorb::conversation

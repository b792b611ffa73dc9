// MessageCell: what every row of the transcript offers the conversation
// screen. The screen takes an idle cell of the kind from its pool (keyed by
// `reuseIdentifier`) or makes one, gives it the screen as delegate,
// configures it with a fresh view model whenever the item is shown or its
// message changes, asks its fitted size for the transcript width, sets its
// frame and lets it lay out. A cell keeps nothing of its view model's source:
// each configuration brings a complete value.
//
// Implemented by views only; main loop only. Cells hold their delegate
// weakly, so a cell kept alive by something else finds no screen once the
// screen is gone.
//
//   auto cell = pool.take(UserMessageCell::kReuseIdentifier);
//   cell->setDelegate(screen);
//   cell->configure(viewModel);
#pragma once

#include <memory>
#include <string>

#include "app/conversation/cells/message_cell_delegate.h"
#include "app/conversation/cells/message_view_model.h"

namespace zorb::ui {
class View;
}

namespace zorb::conversation {

class MessageCell {
 public:
  virtual ~MessageCell() = default;
  // The kind's key in the screen's pool.
  virtual std::string reuseIdentifier() const = 0;
  virtual std::shared_ptr<MessageCellDelegate> delegate() const = 0;
  virtual void setDelegate(const std::shared_ptr<MessageCellDelegate>& delegate) = 0;
  // Acts on the cell's own view-model type only; any other kind leaves the
  // cell exactly as it was.
  virtual void configure(const MessageViewModel& viewModel) = 0;
  // The cell as a view.
  virtual ui::View& view() = 0;
};

}  // namespace zorb::conversation

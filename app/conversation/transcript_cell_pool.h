// TranscriptCellPool: the message cells of a transcript. The cells attached
// to rows are kept by row id; a cell taken off its row goes back to a pool
// per reuse identifier, from which `dequeue` takes one before making a new
// cell. New cells (other than call cells) get the screen as delegate.
//
// Owned by the transcript's controller; main loop only.
//
//   TranscriptCellPool cells({.loop = loop, .replyCells = services});
//   auto cell = cells.dequeue(UserMessageCell::kReuseIdentifier);
//   cells.attach("m1", cell);
//   cells.detachAllExcept({"m2"});  // m1's cell goes back to the pool
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/conversation/cells/message_cell.h"
#include "app/conversation/cells/message_cell_delegate.h"
#include "app/conversation/cells/zorb_message_cell.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/main_loop_timeline.h"

namespace zorb::chat {
class AssetsManager;
}

namespace zorb::conversation {

// Makes a cell for a reuse identifier; null for an unknown one.
using MessageCellFactory = std::function<std::shared_ptr<MessageCell>(const std::string& reuseIdentifier)>;

class TranscriptCellPool {
 public:
  struct Options {
    runtime::MainLoop& loop;
    // Empty: the message cells (user, reply, call) of the conversation screen.
    MessageCellFactory makeCell;
    // The app's attachment store, which the default user cells' pictures
    // are read from; none: their tiles stay empty.
    std::shared_ptr<chat::AssetsManager> attachments;
    // What the default reply cells use (gates, parameters, loaders).
    ZorbMessageCell::Services replyCells;
  };
  using Cells = std::unordered_map<std::string, std::shared_ptr<MessageCell>>;

  explicit TranscriptCellPool(Options options);
  ~TranscriptCellPool();

  // The delegate new cells get; set once the screen is made.
  void setDelegate(std::weak_ptr<MessageCellDelegate> delegate) { delegate_ = std::move(delegate); }

  // A pooled cell of that identifier, else a new one; null when the factory
  // makes none.
  std::shared_ptr<MessageCell> dequeue(const std::string& reuseIdentifier);
  // Takes `cell` off its superview and puts it in its pool.
  void recycle(const std::shared_ptr<MessageCell>& cell);

  // The cells attached to rows, by row id.
  const Cells& attached() const { return attached_; }
  // The cell attached to a row; null when none is.
  std::shared_ptr<MessageCell> attachedCell(const std::string& id) const;
  void attach(const std::string& id, std::shared_ptr<MessageCell> cell) { attached_[id] = std::move(cell); }
  // Recycles the cell attached to `id`, if any.
  void detach(const std::string& id);
  // Recycles every attached cell whose row id is not in `keep`.
  void detachAllExcept(const std::unordered_set<std::string>& keep);
  // Takes every attached cell off its row and empties the pools.
  void clear();

  std::size_t pooledCount() const;
  // How many cells were made (not taken from a pool).
  std::size_t made() const { return made_; }

 private:
  // The conversation screen's cells for a reuse identifier.
  std::shared_ptr<MessageCell> makeDefaultCell(const std::string& reuseIdentifier);

  MessageCellFactory makeCell_;
  std::shared_ptr<chat::AssetsManager> attachments_;
  ZorbMessageCell::Services replyCells_;
  // The clock of the reply cells' delayed steps.
  std::unique_ptr<ui::MainLoopTimeline> timeline_;
  // Held weakly, as the cells hold it: it shares the screen's ownership.
  std::weak_ptr<MessageCellDelegate> delegate_;
  std::unordered_map<std::string, std::vector<std::shared_ptr<MessageCell>>> pools_;
  Cells attached_;
  std::size_t made_ = 0;
};

}  // namespace zorb::conversation

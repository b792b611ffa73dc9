#include "app/conversation/transcript_cell_pool.h"

#include <utility>

#include "app/conversation/cells/call_cell.h"
#include "app/conversation/cells/user_message_cell.h"

namespace zorb::conversation {

TranscriptCellPool::TranscriptCellPool(Options options)
    : makeCell_(std::move(options.makeCell)),
      attachments_(std::move(options.attachments)),
      replyCells_(std::move(options.replyCells)),
      timeline_(std::make_unique<ui::MainLoopTimeline>(options.loop)) {}

TranscriptCellPool::~TranscriptCellPool() = default;

std::shared_ptr<MessageCell> TranscriptCellPool::makeDefaultCell(const std::string& reuseIdentifier) {
  if (reuseIdentifier == UserMessageCell::kReuseIdentifier) {
    return std::make_shared<UserMessageCell>(UserAttachmentsGridView::Options{.store = attachments_});
  }
  if (reuseIdentifier == ZorbMessageCell::kReuseIdentifier) return ZorbMessageCell::make(*timeline_, replyCells_);
  if (reuseIdentifier == CompanionMessageCell::kReuseIdentifier) return CompanionMessageCell::make(*timeline_, replyCells_);
  if (reuseIdentifier == CallCell::kReuseIdentifier) return std::make_shared<CallCell>();
  return nullptr;
}

std::shared_ptr<MessageCell> TranscriptCellPool::dequeue(const std::string& reuseIdentifier) {
  auto& pool = pools_[reuseIdentifier];
  if (!pool.empty()) {
    auto cell = std::move(pool.back());
    pool.pop_back();
    return cell;
  }
  auto cell = makeCell_ ? makeCell_(reuseIdentifier) : makeDefaultCell(reuseIdentifier);
  if (!cell) return nullptr;
  ++made_;
  if (reuseIdentifier != CallCell::kReuseIdentifier) cell->setDelegate(delegate_.lock());
  return cell;
}

void TranscriptCellPool::recycle(const std::shared_ptr<MessageCell>& cell) {
  cell->view().removeFromSuperview();
  pools_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<MessageCell> TranscriptCellPool::attachedCell(const std::string& id) const {
  const auto it = attached_.find(id);
  return it == attached_.end() ? nullptr : it->second;
}

void TranscriptCellPool::detach(const std::string& id) {
  const auto it = attached_.find(id);
  if (it == attached_.end()) return;
  recycle(it->second);
  attached_.erase(it);
}

void TranscriptCellPool::detachAllExcept(const std::unordered_set<std::string>& keep) {
  for (auto it = attached_.begin(); it != attached_.end();) {
    if (keep.contains(it->first)) {
      ++it;
      continue;
    }
    recycle(it->second);
    it = attached_.erase(it);
  }
}

void TranscriptCellPool::clear() {
  for (auto& [id, cell] : attached_) cell->view().removeFromSuperview();
  attached_.clear();
  pools_.clear();
}

std::size_t TranscriptCellPool::pooledCount() const {
  std::size_t n = 0;
  for (const auto& [id, cells] : pools_) n += cells.size();
  return n;
}

}  // namespace zorb::conversation

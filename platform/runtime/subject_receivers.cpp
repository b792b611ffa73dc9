#include "platform/runtime/subject_receivers.h"

#include <algorithm>

namespace zorb::runtime::detail {

std::shared_ptr<SubjectState> SubjectState::make(const SubjectOps& ops, void* value) {
  SubjectState* state = nullptr;
  try {
    state = new SubjectState(ops, value);
  } catch (...) {
    if (value) ops.destroyValue(value);
    throw;
  }
  // Should the control block fail, deleting the state destroys the value.
  return std::shared_ptr<SubjectState>(state);
}

SubjectState::SubjectState(const SubjectOps& ops, void* value) : ops_(ops), value_(value) {}

SubjectState::~SubjectState() {
  // Receivers first, then the value they were sent.
  entries_.clear();
  if (value_) ops_.destroyValue(value_);
}

Cancellable SubjectState::add(void* receiver) {
  std::shared_ptr<void> owned(receiver, ops_.destroyReceiver);
  std::uint64_t id;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    entries_.push_back(Entry{id, std::move(owned)});
  }
  return Cancellable([weak = weak_from_this(), id] {
    if (auto self = weak.lock()) self->remove(id);
  });
}

void SubjectState::send(const void* value) const {
  std::vector<std::shared_ptr<void>> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot.reserve(entries_.size());
    for (const Entry& entry : entries_) snapshot.push_back(entry.receiver);
  }
  for (const auto& receiver : snapshot) ops_.call(receiver.get(), value);
}

std::size_t SubjectState::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void SubjectState::remove(std::uint64_t id) {
  // Declared before the lock, so the receiver is destroyed after the lock is
  // released: its destructor may subscribe or unsubscribe.
  std::shared_ptr<void> dropped;
  std::lock_guard lock(mutex_);
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& entry, std::uint64_t wanted) { return entry.id < wanted; });
  if (it == entries_.end() || it->id != id) return;
  dropped = std::move(it->receiver);
  entries_.erase(it);
}

}  // namespace zorb::runtime::detail

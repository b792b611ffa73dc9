// SubjectReceivers<T>: the subscriber list shared by the subjects.
//
// Keeps the receivers of one subject and sends a value to a snapshot of
// them, outside its lock, so receivers may send, subscribe or unsubscribe
// from inside a delivery.
//
// Threading: every method may be called from any thread.
// Ownership: held by its subject and by the publishers made from it; a
// subscription's Cancellable holds it weakly.
//
// Example: see PassthroughSubject.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/cancellable.h"

namespace zorb::runtime {

template <class T>
class SubjectReceivers : public std::enable_shared_from_this<SubjectReceivers<T>> {
 public:
  using Receiver = std::function<void(const T&)>;

  // Adds `receive` and returns the handle that removes it.
  Cancellable add(Receiver receive) {
    std::uint64_t id;
    {
      std::lock_guard lock(mutex_);
      id = nextId_++;
      receivers_.emplace(id, std::make_shared<Receiver>(std::move(receive)));
    }
    return Cancellable([weak = this->weak_from_this(), id] {
      if (auto self = weak.lock()) self->remove(id);
    });
  }

  void send(const T& value) {
    std::vector<std::shared_ptr<Receiver>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot.reserve(receivers_.size());
      for (auto& [id, receiver] : receivers_) snapshot.push_back(receiver);
    }
    for (auto& receiver : snapshot) (*receiver)(value);
  }

  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return receivers_.size();
  }

 private:
  void remove(std::uint64_t id) {
    std::shared_ptr<Receiver> dropped;
    std::lock_guard lock(mutex_);
    auto it = receivers_.find(id);
    if (it == receivers_.end()) return;
    dropped = std::move(it->second);
    receivers_.erase(it);
  }

  mutable std::mutex mutex_;
  std::uint64_t nextId_ = 0;
  std::map<std::uint64_t, std::shared_ptr<Receiver>> receivers_;
};

}  // namespace zorb::runtime

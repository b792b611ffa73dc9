#include "app/models/wire_value.h"

#include <atomic>
#include <cstdint>

#include "api/schema/message_equality.h"
#include "zorb_api/media.pb.h"

namespace zorb::models {

template <class M>
WireValue<M>::WireValue(M message) : message_(std::make_shared<M>(std::move(message))) {}

template <class M>
const M& WireValue<M>::message() const {
  return message_ ? *message_ : M::default_instance();
}

template <class M>
M& WireValue<M>::message() {
  if (!message_) {
    message_ = std::make_shared<M>();
  } else if (message_.use_count() != 1) {
    message_ = std::make_shared<M>(*message_);
  } else {
    // The last other owner may have dropped its copy on another thread just
    // now; order its reads of the message before the changes made here.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  // Every message held here was made above or by the constructor, as a
  // non-const object; only this value owns it now.
  return const_cast<M&>(*message_);
}

template <class M>
bool WireValue<M>::equals(const WireValue& other) const {
  return api::messagesEqual(message(), other.message());
}

template <class M>
void WireValue<M>::hashInto(Hasher& h) const {
  h.combine(static_cast<std::uint64_t>(api::messageHash(message())));
}

template class WireValue<zorb_api::MediaPost>;

}  // namespace zorb::models

/*
 * Splits one stream of messages into channels keyed by local id, made on subscription and looked
 * up on each change. The map refers to channels weakly, so an id nobody subscribes to costs one
 * lookup.
 */
#include "app/conversation/message/message_change_router.h"

#include "platform/ui/views/ui_thread.h"

namespace zorb::conversation::message {

MessageChangeRouter::MessageChangeRouter(const runtime::Publisher<models::Message>& source) {
  std::weak_ptr<Channels> weak = channels_;
  subscription_ = source.sink([weak](const models::Message& m) {
    auto channels = weak.lock();
    if (!channels) return;
    std::shared_ptr<Channel> channel;
    {
      // The lock covers the lookup alone. Sending happens after it is released, so a receiver may
      // subscribe again without deadlocking on this mutex.
      std::lock_guard lock(channels->mutex);
      auto it = channels->byID.find(m.localID);
      if (it == channels->byID.end()) return;
      channel = it->second.lock();
      if (!channel) channels->byID.erase(it);
    }
    if (channel) channel->send(m);
  });
}

MessageChangeRouter::~MessageChangeRouter() { subscription_.cancel(); }

runtime::Publisher<models::Message> MessageChangeRouter::changes(const std::string& localID) {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<Channels> weakChannels = channels_;
  // This body runs at each subscription, not when changes() is called, so an unused publisher adds
  // no entry.
  return runtime::Publisher<models::Message>([weakChannels, localID](runtime::Publisher<models::Message>::Receiver receive) {
    auto channels = weakChannels.lock();
    if (!channels) return runtime::Cancellable();
    std::shared_ptr<Channel> channel;
    {
      std::lock_guard lock(channels->mutex);
      // Indexing makes an empty slot for a new id, so new and expired channels take the same path
      // below.
      auto& slot = channels->byID[localID];
      channel = slot.lock();
      if (!channel) {
        channel = std::make_shared<Channel>();
        slot = channel;
      }
    }
    runtime::Cancellable inner = channel->sink(std::move(receive));
    // The subscription keeps its channel alive.
    return runtime::Cancellable([channel, inner = std::move(inner)]() mutable { inner.cancel(); });
  });
}

}  // namespace zorb::conversation::message

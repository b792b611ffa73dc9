// MessageChangeRouter: hands each message row the store's changes of its
// own message. It holds one subscription to the store's changed messages
// and sends each change to the subscribers of that message's id only, so a
// change costs the same however many rows the transcript holds.
//
// Lives on the main loop; owned by the transcript's MessageServices. A
// subscriber keeps its id's channel; the router forgets a channel once its
// last subscriber has gone.
//
//   MessageChangeRouter router(store.list().messageChanged());
//   auto sub = router.changes("m1").sink([&](const Message& m) { show(m); });
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "app/models/message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/publisher.h"

namespace zorb::conversation::message {

class MessageChangeRouter {
 public:
  explicit MessageChangeRouter(const runtime::Publisher<models::Message>& source);
  ~MessageChangeRouter();

  // The changes of the message with this local id.
  runtime::Publisher<models::Message> changes(const std::string& localID);

 private:
  using Channel = runtime::PassthroughSubject<models::Message>;
  struct Channels {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<Channel>> byID;
  };
  std::shared_ptr<Channels> channels_ = std::make_shared<Channels>();
  runtime::Cancellable subscription_;
};

}  // namespace zorb::conversation::message

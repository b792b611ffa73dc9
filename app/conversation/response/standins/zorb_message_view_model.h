// ZorbMessageViewModel: the per-message object of the declarative
// transcript, carrying the reply's latest value. The user message views
// (the per-message host) own the real one; until they are built this
// stand-in holds only what the reply views read of it.
//
// Lives on the main loop; shared by the host and every view of one reply.
//
//   auto model = std::make_shared<ZorbMessageViewModel>(reply);
//   model->messageUpdate.send(updated);  // each reply view follows
#pragma once

#include "app/models/message.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/state.h"

namespace zorb::conversation::reply {

class ZorbMessageViewModel : public ui::ObservableObject {
 public:
  explicit ZorbMessageViewModel(models::Message message) : messageUpdate(std::move(message)) {}
  // The reply's latest value; publishes each update and never fails.
  runtime::CurrentValueSubject<models::Message> messageUpdate;
};

}  // namespace zorb::conversation::reply

/*
 * Turns each distinct version on messageUpdate that has thinking text into a single paragraph,
 * index 0, on paragraphsUpdate.
 */
#include "app/conversation/message/zorb_message_view_model.h"

namespace zorb::conversation::message {

ZorbMessageViewModel::ZorbMessageViewModel(models::Message message) : messageUpdate(std::move(message)) {}

std::shared_ptr<ZorbMessageViewModel> ZorbMessageViewModel::create(models::Message message) {
  std::shared_ptr<ZorbMessageViewModel> model(new ZorbMessageViewModel(std::move(message)));
  // The closure holds the model weakly because the model owns the subscription that owns the
  // closure; a strong pointer would form a cycle and the destructor would not run.
  std::weak_ptr<ZorbMessageViewModel> weak = model;
  // The subject replays its current value, so this runs once right here
  // with the creating message.
  model->messageUpdateSubscription_ =
      model->messageUpdate.removeDuplicates().sink([weak](const models::Message& m) {
        auto self = weak.lock();
        if (!self || !m.thinkingMessage) return;
        self->paragraphsUpdate.send({ReasoningParagraph{0, *m.thinkingMessage}});
      });
  return model;
}

// Ends the subscription explicitly, so the sink is cancelled before the members it sends on are
// destroyed.
ZorbMessageViewModel::~ZorbMessageViewModel() {
  if (messageUpdateSubscription_) messageUpdateSubscription_->cancel();
}

}  // namespace zorb::conversation::message

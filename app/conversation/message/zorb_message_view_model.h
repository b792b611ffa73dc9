// ZorbMessageViewModel: the per-message object of the declarative
// transcript. `messageUpdate` carries the message's current version to the
// views below the message's row; `paragraphsUpdate` carries its thinking
// text as one paragraph. The model follows its own `messageUpdate`,
// dropping versions equal to the one before, and leaves the last
// paragraphs in place when a version has no thinking text.
//
// Lives on the main loop; owned by the message's row (MessageView) for as
// long as the row keeps its identity, and shared with the views below it.
//
//   auto model = ZorbMessageViewModel::create(message);
//   model->messageUpdate.send(updated);   // views redraw; paragraphs follow
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/state.h"

namespace zorb::conversation::message {

// One paragraph of thinking text; equal when the texts are.
struct ReasoningParagraph {
  int index = 0;
  std::string text;
  std::string id() const { return std::to_string(index); }
  friend bool operator==(const ReasoningParagraph& a, const ReasoningParagraph& b) { return a.text == b.text; }
};

class ZorbMessageViewModel final : public ui::ObservableObject {
 public:
  // A model holding `message`, already following its own updates.
  static std::shared_ptr<ZorbMessageViewModel> create(models::Message message);
  ~ZorbMessageViewModel() override;

  ZorbMessageViewModel(const ZorbMessageViewModel&) = delete;
  ZorbMessageViewModel& operator=(const ZorbMessageViewModel&) = delete;

  runtime::CurrentValueSubject<models::Message> messageUpdate;
  // Part of the model's interface; nothing sends on it or listens to it.
  runtime::CurrentValueSubject<std::vector<ReasoningParagraph>> messageParagraphsUpdates{
      std::vector<ReasoningParagraph>{}};
  runtime::CurrentValueSubject<std::vector<ReasoningParagraph>> paragraphsUpdate{std::vector<ReasoningParagraph>{}};

 private:
  explicit ZorbMessageViewModel(models::Message message);
  std::optional<runtime::Cancellable> messageUpdateSubscription_;
};

}  // namespace zorb::conversation::message

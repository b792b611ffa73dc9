// Model steering: after a reply that carries an effort level and a steering
// model id, the toolbar offers one chip, "Think harder" (effort 1) or
// "Quick Answer" (any other non-zero effort), that regenerates the selected
// conversation's last message with that option and the steering model.
//
// ModelSteeringOffer is the offer the toolbar container holds and the rule
// that updates it from each changed message: changes of other conversations
// are ignored; a reply with generated images clears it; a settled reply
// clears a "Quick Answer" offer; a reply with a steering id and non-zero
// effort (re)sets it and logs "chat_model_steering_shown". The option and
// the id are always set and cleared together.
//
// Lives on the main loop.
//
//   ModelSteeringOffer offer;
//   if (offer.apply(changed, store.selectedConversation(), log) == ModelSteeringOffer::Change::offered) animateIn();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/chat/chat_view_model.h"
#include "app/models/conversation.h"
#include "app/models/message.h"
#include "platform/foundation/json_fwd.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

using chat::ModelSteeringOption;

struct ModelSteering {
  static std::string_view rawValue(ModelSteeringOption option);
  // None for any text but "thinkHarder" and "quickAnswer".
  static std::optional<ModelSteeringOption> fromRawValue(std::string_view raw);
  static std::string_view label(ModelSteeringOption option);
  static std::string_view icon(ModelSteeringOption option);
  // The option a reply's effort offers: none for 0, "Think harder" for 1,
  // "Quick Answer" for any other effort (negative ones and those past the
  // efforts known today included).
  static std::optional<ModelSteeringOption> forEffort(std::int64_t effort);

  // The chip's action: logs "chat_model_steering_selected" and regenerates
  // the selected conversation's most recently added message; nothing
  // without a steering id or in an empty conversation. True when it did.
  static bool steer(chat::ChatViewModel& chat, ModelSteeringOption option,
                    const std::optional<std::string>& steeringModelId);
};

class ModelSteeringOffer {
 public:
  enum class Change { none, offered, cleared };

  std::optional<ModelSteeringOption> option() const { return option_; }
  const std::optional<std::string>& steeringModelId() const { return steeringModelId_; }

  // Applies the offer rule for one changed message; `shown` receives the
  // properties of the "chat_model_steering_shown" event of a new offer. The
  // option offered is that of `ModelSteering::forEffort`.
  Change apply(const models::Message& changed, const models::Conversation& selected,
               const std::function<void(const foundation::Json& properties)>& shown);
  void clear();

 private:
  std::optional<ModelSteeringOption> option_;
  std::optional<std::string> steeringModelId_;
};

// The chip for one option (icon and label in the callout font).
ui::Node ModelSteeringOptionView(ModelSteeringOption option, std::function<void()> action,
                                 double verticalPadding = 7, double horizontalPadding = 12);
// The offered chip of a chat: tapping it steers.
ui::Node ModelSteeringView(std::shared_ptr<chat::ChatViewModel> chat, ModelSteeringOption steering,
                           std::optional<std::string> steeringModelId);

}  // namespace zorb::input

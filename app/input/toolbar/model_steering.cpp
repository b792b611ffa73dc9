/*
 * Decides when the steering chip is offered, draws it and carries out its tap. A changed message
 * goes through the offer rule, which turns its effort into an option and keeps that option with
 * the steering model id. The chip built from the pair calls `steer`, which logs and regenerates
 * the last message. Both events get their properties from one helper, so they have the same keys.
 */
#include "app/input/toolbar/model_steering.h"

#include "app/chat/conversations_manager.h"
#include "app/chat/message_analytics.h"
#include "app/input/toolbar/suggestion_chip.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::input {

using namespace ui::nodes;
using State = models::Message::State::Case;

namespace {

foundation::Json steeringProperties(const models::Message& message, ModelSteeringOption option,
                                    const std::string& steeringModelId) {
  // The reply's own analytics properties are the base. Anything but an object is replaced by an
  // empty object so that the two keyed writes below work, and those writes win over base entries
  // of the same name.
  foundation::Json props = chat::responseAnalyticsProperties(message);
  if (!props.is_object()) props = foundation::Json::object();
  props["type"] = std::string(ModelSteering::rawValue(option));
  props["steering_model_id"] = steeringModelId;
  return props;
}

}  // namespace

std::string_view ModelSteering::rawValue(ModelSteeringOption option) {
  return option == ModelSteeringOption::thinkHarder ? "thinkHarder" : "quickAnswer";
}

// Exact, case-sensitive inverse of `rawValue`; "ThinkHarder" gives none.
std::optional<ModelSteeringOption> ModelSteering::fromRawValue(std::string_view raw) {
  if (raw == "thinkHarder") return ModelSteeringOption::thinkHarder;
  if (raw == "quickAnswer") return ModelSteeringOption::quickAnswer;
  return std::nullopt;
}

std::string_view ModelSteering::label(ModelSteeringOption option) {
  return option == ModelSteeringOption::thinkHarder ? "Think harder" : "Quick Answer";
}

std::string_view ModelSteering::icon(ModelSteeringOption option) {
  return option == ModelSteeringOption::thinkHarder ? "zorb-think" : "zorb-bolt";
}

// Zero is tested first because the last line sends whatever is left to Quick Answer: 1 gives Think
// harder, while 2 and -1 both give Quick Answer.
std::optional<ModelSteeringOption> ModelSteering::forEffort(std::int64_t effort) {
  if (effort == 0) return std::nullopt;
  return effort == 1 ? ModelSteeringOption::thinkHarder : ModelSteeringOption::quickAnswer;
}

bool ModelSteering::steer(chat::ChatViewModel& chat, ModelSteeringOption option,
                          const std::optional<std::string>& steeringModelId) {
  // Both early returns come before the event is logged, so a tap that regenerates nothing is not
  // reported either.
  if (!steeringModelId) return false;
  // Held by value: `all` and `last` are read from this local conversation up to the regenerate
  // call.
  const auto conversation = chat.conversationsManager()->list().selectedConversation();
  const auto& all = conversation.messageTree.allMessages();
  if (all.empty()) return false;
  const models::Message& last = all.back();
  chat.host().logEvent("chat_model_steering_selected", steeringProperties(last, option, *steeringModelId),
                       telemetry::allTrackers());
  chat.regenerateResponse(last.localID, std::nullopt,
                          chat::ChatViewModel::RegenerateOptions::modelSteering(option, *steeringModelId));
  return true;
}

ModelSteeringOffer::Change ModelSteeringOffer::apply(const models::Message& m, const models::Conversation& selected,
                                                     const std::function<void(const foundation::Json&)>& shown) {
  ZORB_ASSERT_UI_THREAD();
  // Membership is tested by local id in the selected conversation's tree; a message from elsewhere
  // leaves the current offer standing.
  if (!selected.messageTree.idToMessage().contains(m.localID)) return Change::none;
  // Tested before the steering id, so a reply with images ends the offer even if it carries an id
  // and an effort.
  if (!m.generatedImages.empty()) {
    clear();
    return Change::cleared;
  }
  const bool live = m.state.is(State::loading) || m.state.is(State::inProgress);
  // Returning here keeps a settled reply with effort 2 from setting the offer again in the same
  // call. A Think harder offer passes this test and outlives the end of the reply.
  if (!live && option_ == ModelSteeringOption::quickAnswer) {
    clear();
    return Change::cleared;
  }
  const auto option = ModelSteering::forEffort(m.effort);
  // A message without an id or with effort 0 makes no offer, but it does not withdraw an earlier
  // one.
  if (!m.modelSteeringId || !option) return Change::none;
  steeringModelId_ = m.modelSteeringId;
  option_ = option;
  // Runs after both fields are set, so a callback that reads the offer sees the new pair.
  if (shown) shown(steeringProperties(m, *option, *m.modelSteeringId));
  return Change::offered;
}

void ModelSteeringOffer::clear() {
  ZORB_ASSERT_UI_THREAD();
  option_.reset();
  steeringModelId_.reset();
}

// Template rendering lets the icon take the label colour set on the stack. The identifier is built
// from the raw value, for example "steering:quickAnswer", so it does not change with the visible
// label.
ui::Node ModelSteeringOptionView(ModelSteeringOption option, std::function<void()> action, double verticalPadding,
                                 double horizontalPadding) {
  const std::string label(ModelSteering::label(option));
  return SuggestionChip(HStack({.alignment = ui::VerticalAlignment::center},
                               {ImageNode(ui::Image::named(std::string(ModelSteering::icon(option)), {17, 17})
                                              .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                                    .font(ui::Font::preferred(ui::TextStyle::callout)),
                                Text(label).font(ui::Font::preferred(ui::TextStyle::callout))})
                            .foregroundColor(ui::Color::system(ui::SystemColor::label)),
                        std::move(action), verticalPadding, horizontalPadding, label)
      .accessibilityIdentifier(std::string("steering:") + std::string(ModelSteering::rawValue(option)));
}

ui::Node ModelSteeringView(std::shared_ptr<chat::ChatViewModel> chat, ModelSteeringOption steering,
                           std::optional<std::string> steeringModelId) {
  // The tap closure holds the chat weakly, so the chip does not keep it alive; a tap after the
  // chat is gone does nothing.
  std::weak_ptr<chat::ChatViewModel> weak = chat;
  return ModelSteeringOptionView(steering, [weak, steering, steeringModelId] {
    if (auto c = weak.lock()) ModelSteering::steer(*c, steering, steeringModelId);
  });
}

}  // namespace zorb::input

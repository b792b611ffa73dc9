/*
 * Turns the suggestions of a reply into a row of chips and a tapped chip into a new turn. The row
 * filters its suggestions through `FollowUps::shown`, then gives each chip a closure that calls
 * `FollowUps::send`; that takes a copy of the composer's composition, lets
 * `FollowUps::composition` adapt it and starts the send on the chat's loop. The row holds the chat
 * weakly for logging and scrolling, but the chips' closures own it through the copied config.
 */
#include "app/input/toolbar/follow_ups_view.h"

#include <set>

#include "app/chat/conversations_manager.h"
#include "app/input/toolbar/suggestion_chip.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::input {

using namespace ui::nodes;
using Capability = models::Composition::Properties::Capability;

std::string FollowUps::followUpType(const models::FollowUpSuggestion& followUp) {
  return models::followUpType(followUp);
}

// The last message is taken to be the reply, so the question is the one before it: for a question
// followed by its answer, index 2 - 2 = 0. The size test also keeps the unsigned subtraction from
// wrapping.
std::optional<std::string> FollowUps::previousQuestion(const models::Conversation& conversation) {
  const auto& messages = conversation.messages;
  if (messages.size() < 2) return std::nullopt;
  const auto& before = messages[messages.size() - 2];
  if (before.sender != models::Sender::user) return std::nullopt;
  return before.message;
}

// Without a capability to re-ask with, only the text changes and the composer's capability stays.
// With one, the capability is set even when no previous question is found, and the composer's text
// is then sent as it is.
models::Composition FollowUps::composition(models::Composition current, const models::FollowUpSuggestion& followUp,
                                           const models::Conversation& selected) {
  const std::string type = followUpType(followUp);
  std::optional<Capability> reask;
  if (type == "THINK_HARDER") reask = Capability::think;
  if (type == "PLUMBEX") reask = Capability::plumbex;
  if (!reask) {
    current.text = models::followUpLabel(followUp);
    return current;
  }
  if (auto question = previousQuestion(selected)) current.text = *question;
  current.properties.capability = reask;
  return current;
}

// `insert` reports false for a label already in the set, so the first of several equal labels is
// kept: "Why?", an empty label and "Why?" give one chip and two log lines. The order is kept, and
// `log` may be empty.
std::vector<models::FollowUpSuggestion> FollowUps::shown(const std::vector<models::FollowUpSuggestion>& followUps,
                                                         const std::function<void(const std::string&)>& log) {
  std::vector<models::FollowUpSuggestion> out;
  std::set<std::string> labels;
  for (const auto& followUp : followUps) {
    const std::string& label = models::followUpLabel(followUp);
    if (label.empty() || !labels.insert(label).second) {
      if (log) {
        log(label.empty() ? "Dropped a follow-up suggestion without a label"
                          : "Dropped a repeated follow-up suggestion");
      }
      continue;
    }
    out.push_back(followUp);
  }
  return out;
}

void FollowUps::send(const FollowUpsViewConfig& config, const models::FollowUpSuggestion& followUp) {
  if (!config.chat || !config.composer) return;
  auto& chat = *config.chat;
  const auto copy = config.composer->composition();
  foundation::Json props = foundation::Json::object();
  props["follow_up_type"] = followUpType(followUp);
  props["text"] = models::followUpLabel(followUp);
  chat.host().logEvent("chat_follow_ups_pressed", props, telemetry::allTrackers());
  auto composition = FollowUps::composition(copy, followUp, chat.conversationsManager()->list().selectedConversation());
  // Announced before the task is created, so listeners hear of the send before it begins. The task
  // is detached: its result is not looked at here.
  chat.willSendComposition().send({});
  runtime::spawnDetached(chat.loop(), chat.sendComposition(std::move(composition), std::nullopt));
}

ui::Node FollowUpView(const models::FollowUpSuggestion& followUp, std::function<void()> action,
                      double verticalPadding, double horizontalPadding) {
  const std::string label = models::followUpLabel(followUp);
  return SuggestionChip(Text(label)
                            .font(ui::Font::preferred(ui::TextStyle::callout))
                            .foregroundColor(ui::Color::system(ui::SystemColor::label)),
                        std::move(action),
                        verticalPadding, horizontalPadding, label)
      .accessibilityIdentifier("followUp:" + label);
}

ui::Node FollowUpsView(FollowUpsViewConfig config) {
  return Component([config = std::move(config)](ui::BuildContext& ctx) {
    auto size = ctx.state<std::optional<ui::Size>>(std::nullopt);
    // The ratio of the body size in use to its default: at one and a half times the default size,
    // a spacing of 8 becomes 12.
    const double scale = ui::pointSize(ui::TextStyle::body, ctx.traits().preferredContentSizeCategory) /
                         ui::defaultPointSize(ui::TextStyle::body);
    std::vector<ui::Node> items;
    if (config.steeringModelOption) {
      items.push_back(ModelSteeringView(config.chat, *config.steeringModelOption, config.steeringModelId));
    }
    std::function<void(const std::string&)> log;
    if (config.chat) {
      std::weak_ptr<chat::ChatViewModel> weak = config.chat;
      log = [weak](const std::string& line) {
        if (auto c = weak.lock()) c->host().log(line, telemetry::LogLevel::warning);
      };
    }
    for (const auto& followUp : FollowUps::shown(config.followUps, log)) {
      items.push_back(FollowUpView(followUp, [config, followUp] { FollowUps::send(config, followUp); })
                          .transition(ui::TransitionKind::opacity)
                          .animation(ui::Animation::spring(0.5, 0.7))
                          .id(models::followUpLabel(followUp)));
    }
    // A minimum of the reported width centres a short row, as the stack then fills the line; a
    // longer one exceeds it and scrolls.
    const double minWidth = size.get() ? size.get()->width : 0;
    ui::Node stack = HStack({.alignment = ui::VerticalAlignment::center, .spacing = config.horizontalSpacing * scale},
                            std::move(items))
                         .padding(ui::Edge::horizontal, config.horizontalPadding)
                         .frame(minWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                ui::Alignment::center());
    ui::Node row = appui::readContentSize(ScrollView(ui::ScrollAxis::horizontal, stack, false)
                                              .fixedSize(false, true)
                                              .maxWidth(),
                                          [size](ui::Size s) { size.set(s); });
    std::weak_ptr<chat::ChatViewModel> chat = config.chat;
    std::weak_ptr<appui::ZorbScrollViewModel> scroll = config.scroll;
    return row
        .onAppear([chat, scroll] {
          auto c = chat.lock();
          if (!c) return;
          // The bottom is checked after the wait, not at the appearance, so a reader who has
          // scrolled away in those 0.2 s is left alone. Weak pointers let the block do nothing
          // when the chat or the scroll state is gone.
          c->loop().asyncAfter(std::chrono::milliseconds(200), [chat, scroll] {
            auto c = chat.lock();
            auto s = scroll.lock();
            if (!c || !s || !s->stickToBottom.value()) return;
            c->host().log("Follow ups scrolling to bottom", telemetry::LogLevel::info);
            s->scrollToBottomSubject.send({});
            if (auto view = s->scrollView()) s->scrollToBottom(view->contentSize());
          });
        })
        .accessibilityIdentifier("followUpsView");
  });
}

}  // namespace zorb::input

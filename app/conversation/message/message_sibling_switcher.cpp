/*
 * Works out where a message stands among its versions, draws the arrows and counter from that, and
 * carries out a step. The control holds no state of its own: position and enabled arrows are
 * computed from the ids it was given. An arrow only queues work on the main loop, where one task
 * changes a copy of the selected conversation and publishes it, and a second task then scrolls.
 * Both tasks read the selected conversation from the store when they run, not when the arrow was
 * pressed.
 */
#include "app/conversation/message/message_sibling_switcher.h"

#include <algorithm>

#include "app/chat/conversations_manager.h"
#include "app/conversation/message/message_services.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;

// For {"a", "b", "c"} and "b" this gives index 1 and count 3, so both arrows are enabled; for "c"
// the index is 2 and only back is. An absent id takes index 0, which keeps the index inside any
// level that is not empty.
SiblingPosition SiblingPosition::of(const std::vector<std::string>& levelMessageIDs, const std::string& messageID) {
  const auto it = std::find(levelMessageIDs.begin(), levelMessageIDs.end(), messageID);
  return {it == levelMessageIDs.end() ? 0 : static_cast<std::size_t>(it - levelMessageIDs.begin()),
          levelMessageIDs.size()};
}

// Goes up to the parent and takes its whole child list, so the message itself is part of the
// result. The fallback is a level of one, for which both arrows are disabled.
std::vector<std::string> messageLevel(const models::Conversation& conversation, const std::string& messageID) {
  const auto& tree = conversation.messageTree;
  const auto parent = tree.idToParent().find(messageID);
  if (parent != tree.idToParent().end()) {
    const auto children = tree.idToChildren().find(parent->second);
    if (children != tree.idToChildren().end()) return children->second;
  }
  return {messageID};
}

ui::Node MessageSiblingSwitcherButton(bool isEnabled, std::string iconName, std::function<void()> action) {
  return Component([isEnabled, iconName = std::move(iconName), action = std::move(action)](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<MessageServices>();
    // Checks `isEnabled` itself, so a tap that arrives despite the disabled button still does
    // nothing. The haptic needs the services, a user manager, its setting and a generator; when
    // one is absent only the tap feedback is skipped and the action still runs.
    auto tap = [isEnabled, services, action] {
      if (!isEnabled) return;
      if (services && services->userManager && services->userManager->hapticFeedbackGeneral && services->lightImpact) {
        services->lightImpact();
      }
      if (action) action();
    };
    return appui::ButtonView(
               tap,
               [iconName](bool pressed) {
                 return ImageNode(ui::Image::systemNamed(iconName))
                     .fontWeight(ui::FontWeight::semibold)
                     .opacity(pressed ? 0.5 : 1)
                     .scaleEffect(pressed ? 0.9 : 1);
               },
               {.downDuration = 0.1, .upDuration = 0.5})
        .disabled(!isEnabled)
        .opacity(isEnabled ? 1.0 : 0.25);
  });
}

ui::Node MessageSiblingSwitcher(std::vector<std::string> levelMessageIDs, std::string messageID, double spacing,
                                double innerSpacing) {
  return Component([levelMessageIDs = std::move(levelMessageIDs), messageID = std::move(messageID), spacing,
                    innerSpacing](ui::BuildContext& ctx) {
    auto services = ctx.environmentObject<MessageServices>();
    // The index counts from zero and the counter from one: index 1 of 3 reads "2/3".
    const SiblingPosition position = SiblingPosition::of(levelMessageIDs, messageID);
    // Makes one action per direction. The id is captured by value because the action outlives this
    // build.
    auto step = [services, messageID](bool forward) {
      return [services, messageID, forward] {
        if (services) switchMessageSibling(services, messageID, forward);
      };
    };
    const ui::Font callout = ui::Font::preferred(ui::TextStyle::callout);
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing},
                  {MessageSiblingSwitcherButton(position.backEnabled(), "chevron.backward", step(false))
                       .font(callout)
                       .accessibilityIdentifier("MessageSiblingSwitcher.back"),
                   HStack({.alignment = ui::VerticalAlignment::center, .spacing = innerSpacing},
                          {Text(std::to_string(position.index + 1)), Text("/"), Text(std::to_string(position.count))})
                       .font(ui::Font::custom(kSwitcherCounterFont, appui::scaledMetric(ctx, 17)))
                       .accessibilityIdentifier("MessageSiblingSwitcher.counter"),
                   MessageSiblingSwitcherButton(position.forwardEnabled(), "chevron.forward", step(true))
                       .font(callout)
                       .accessibilityIdentifier("MessageSiblingSwitcher.forward")})
        .foregroundColor(ui::Color::system(ui::SystemColor::label).opacity(0.75))
        .accessibilityIdentifier("MessageSiblingSwitcher");
  });
}

// The task holds its own share of the services and its own copy of the id, so the caller may let
// go of both at once.
void switchMessageSibling(const std::shared_ptr<MessageServices>& services, std::string messageID, bool forward) {
  if (!services || !services->chat) return;
  services->chat->loop().async([services, messageID = std::move(messageID), forward] {
    auto store = services->chat->conversationsManager();
    // Announced before the main screen is checked, so listeners hear of the switch even when the
    // steps below are skipped.
    store->channels().announceTrailSwitch(messageID);
    if (!services->mainScreen) return;
    models::Conversation conversation = store->list().selectedConversation();
    // Works on a local copy, so the store still holds the old branch until the list is replaced
    // below. The id returned is the version switched to, which the scroll needs later.
    const std::string target = conversation.trailForSibling(messageID, forward);
    // The published list is copied, the selected entry is exchanged for the changed conversation,
    // and the whole list is put back. If no entry has the selected id, the list goes back with the
    // same entries.
    std::vector<models::Conversation> list = *store->list().conversations().value();
    const std::string selectedID = store->list().selectedConversationLocalID().value();
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const models::Conversation& c) { return c.localID == selectedID; });
    if (at != list.end()) *at = conversation;
    store->list().replaceConversations(std::move(list));
    // Read from the store again after the list is replaced, so what is announced is what the store
    // now holds. Announcing before the replacement would hand out the old branch.
    store->list().announceSelectedConversation(store->list().selectedConversation());
    // Queued as a task of its own, so the scroll starts only after this one, with its publishing,
    // has finished.
    services->chat->loop().async([services, target] { scrollToSwitchedMessage(*services, target); });
  });
}

void scrollToSwitchedMessage(const MessageServices& services, const std::string& target) {
  if (!services.chat) return;
  // Both permissions are sent before the target is looked up, so they are given even when no row
  // can be aligned.
  services.chat->zorbScrollViewModel()->allowContentSizeChanges.send(true);
  services.chat->zorbScrollViewModel()->allowContentUpdates.send(true);
  const models::Conversation conversation = services.chat->conversationsManager()->list().selectedConversation();
  const auto& messages = conversation.messages;
  const auto it = std::find_if(messages.begin(), messages.end(),
                               [&](const models::Message& m) { return m.localID == target; });
  if (it == messages.end()) {
    services.log("[message version switcher] couldn't find message for " + target, telemetry::LogLevel::warning);
    return;
  }
  // A prompt is aligned itself, while a reply gives way to the message just before it. In a
  // conversation of u1, a1, u2, a2, target u2 aligns u2 and target a2 also aligns u2. A reply that
  // comes first has nothing before it, and the check against `begin` keeps `std::prev` from
  // stepping out of the list.
  std::string alignID;
  if (it->sender == models::Sender::user) {
    alignID = it->localID;
  } else if (it != messages.begin()) {
    alignID = std::prev(it)->localID;
  } else {
    services.log("[message version switcher] couldn't find parent message for " + it->localID + " -> " + it->message,
                 telemetry::LogLevel::warning);
    return;
  }
  if (services.scroll) services.scroll->alignItemToTop(alignID);
}

}  // namespace zorb::conversation::message

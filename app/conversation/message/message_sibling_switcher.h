// MessageSiblingSwitcher: the control under a message that exists in
// several versions (the children of its parent in the conversation's
// message tree): a back arrow, a counter such as "2/3" and a forward arrow.
// A step shows the sibling's branch in the selected conversation, publishes
// the changed conversation through the store, and then scrolls the version
// switched to (for a reply, the prompt above it) to the top of the
// transcript. MessageSiblingSwitcherButton is one arrow.
//
// Declarative nodes; main loop. Needs MessageServices in the environment.
//
//   Node row = MessageSiblingSwitcher({"a", "b", "c"}, "b", 8, 2);   // < 2/3 >
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/models/conversation.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::message {

struct MessageServices;

// Where a message stands among its versions: `index` is its position in
// the level (0 when absent), `count` the level's size.
struct SiblingPosition {
  std::size_t index = 0;
  std::size_t count = 0;
  bool backEnabled() const { return index > 0; }
  bool forwardEnabled() const { return count > 0 && index < count - 1; }
  static SiblingPosition of(const std::vector<std::string>& levelMessageIDs, const std::string& messageID);
};

// The message and its siblings in the tree's order; the id alone when the
// tree knows no parent or no child list for it.
std::vector<std::string> messageLevel(const models::Conversation& conversation, const std::string& messageID);

// The counter's font: a monospaced face at 17 points before scaling.
inline constexpr const char* kSwitcherCounterFont = "ModernGothicMonoTrial-Regular";

ui::Node MessageSiblingSwitcher(std::vector<std::string> levelMessageIDs, std::string messageID, double spacing,
                                double innerSpacing);

// An arrow: does nothing while disabled; otherwise plays a light tap when
// the user's general haptics are on and runs `action`.
ui::Node MessageSiblingSwitcherButton(bool isEnabled, std::string iconName, std::function<void()> action);

// The arrow's switch, run as a task on the main loop: announces the
// switch, shows the sibling's branch, publishes the list, announces the
// selected conversation and then scrolls to the version switched to.
void switchMessageSibling(const std::shared_ptr<MessageServices>& services, std::string messageID, bool forward);

// The scroll that follows a switch: lets the transcript take the new
// content and aligns `target` (a prompt) or the prompt above it (a reply)
// to the top; logs a warning when neither is found.
void scrollToSwitchedMessage(const MessageServices& services, const std::string& target);

}  // namespace zorb::conversation::message

// NavigationNewImageConversationButton: the "Generate new image" button of
// the top bar over the gallery of images generated in chat. A tap starts a
// new conversation, closes the gallery, ends a temporary chat and leaves the
// composer asking for an image (the image switch on, no capability) with
// the keyboard up, or carries voice mode over into the new conversation.
//
// Builds nodes and runs taps on the main loop. The targets are borrowed for
// the call; the main view model is required, every other target optional.
//
//   NewImageConversationTargets t{.mainViewModel = main.get(), .composition = composer.get()};
//   Node b = NavigationNewImageConversationButton(NavigationAlignment::trailing, 17,
//                                                 [t] { startNewImageConversation(t); });
#pragma once

#include <functional>

#include "app/shell/navigation/navigation_button.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/declarative/node.h"

namespace zorb::chat {
class CompositionManager;
}  // namespace zorb::chat

namespace zorb::shell {
class MainViewModel;
}  // namespace zorb::shell

namespace zorb::shell::navigation {

struct NewImageConversationTargets {
  MainViewModel* mainViewModel = nullptr;
  // The chat's temporary-chat flag.
  runtime::CurrentValueSubject<bool>* isTemporaryChat = nullptr;
  // The chat's composer.
  chat::CompositionManager* composition = nullptr;
  // One light impact of the app's shared generator; played only while the
  // user's general haptics are on.
  std::function<void()> lightImpact;
};

// The tap, steps in this order: haptic; prepare and start a new
// conversation; close the gallery; end the temporary chat; switch image
// generation on, then clear the capability (two published changes); focus
// the composer's text field; then either start voice mode again in the new
// conversation (entry point `newConversation`) while it is presented, or ask
// the input field to take the keyboard.
void startNewImageConversation(const NewImageConversationTargets& targets);

ui::Node NavigationNewImageConversationButton(NavigationAlignment alignment, double offsetSize,
                                              std::function<void()> action);

}  // namespace zorb::shell::navigation

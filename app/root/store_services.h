// The conversation store's services in the app program, and the check that
// the app's store is made with every one of them.
//
// `addAppStoreHooks` fills the slots that reach the app around the store:
// the analytics logger (events with values, the first- and last-token
// timers), the dynamic configs, the user manager (companion conversations,
// satisfaction points, the personality the user chose), the window's scene
// state, the main view model (voice mode, the last conversation) and the
// chat view model's received-message analytics. The main and chat view
// models are reached through `chat` once they are made: the store comes
// first.
//
// `requireAppStoreServices` stops the program, naming the slots that are
// empty, unless every slot is set: each one carries a feature of the
// conversation store (a personality sent with a turn, companion
// conversations in the sidebar, cards, image generation), so an app
// assembled without one fails at start-up rather than quietly going
// without it.
//
// Main loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/chat/chat_store_services.h"

namespace zorb::chat {
class UserManager;
}  // namespace zorb::chat
namespace zorb::shell {
class AppHooks;
class ViewModel;
}  // namespace zorb::shell

namespace zorb::root {

struct ChatParts;

struct AppStoreHookParts {
  std::shared_ptr<shell::AppHooks> hooks;
  std::shared_ptr<chat::UserManager> users;
  shell::ViewModel* viewModel = nullptr;
  // Held weakly: the store belongs to these parts.
  std::weak_ptr<ChatParts> chat;
};

void addAppStoreHooks(chat::ChatStoreServices& services, const AppStoreHookParts& parts);

// The names of the empty slots of `services`, in declaration order.
std::vector<std::string> missingStoreServices(const chat::ChatStoreServices& services);
// Stops the program with "<owner>: made without <slots>" when any is empty.
void requireAppStoreServices(const chat::ChatStoreServices& services, const char* owner);

}  // namespace zorb::root

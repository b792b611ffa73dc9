// The chat screen's companions page in the app: the companions container
// (CompanionsContainerModel and CompanionsContainerView) over the main view
// model, with its layers: the companion conversation (a transcript of the
// chat's selected companion conversation), the companion's character in a
// call (CharactersView over the companion calls' engine) and the grid of
// companions the user may see (CompanionsGrid with the grid's one start
// slot), and the appearance editor the character's Outfit control opens.
// The page is dark and clear, as the chat screen hosts it.
//
// Runs on the main loop. The returned controller keeps the models; the main
// view model and the companion calls must outlive it.
//
//   deps.makeCompanions = [=] { return makeCompanionsPage({.main = main, .calls = calls, ...}); };
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/telemetry/log_level.h"

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::shell {
class MainViewModel;
}

namespace zorb::root {

class AppCompanionCalls;

struct AppCompanionsPageParts {
  std::shared_ptr<shell::MainViewModel> main;
  std::shared_ptr<AppCompanionCalls> calls;
  // The companion conversation's transcript, made with the page.
  std::function<std::shared_ptr<ui::ViewController>()> makeConversation;
  // The app log (the appearance editor's failed applies).
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // The voice settings the call's Settings control presents; none: the
  // control opens nothing.
  std::function<ui::Node()> voiceSettings;
};

// A missing main view model, companion calls or transcript stops the
// program with a clear message.
std::shared_ptr<ui::ViewController> makeCompanionsPage(AppCompanionsPageParts parts);

}  // namespace zorb::root

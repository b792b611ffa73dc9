/*
 * Runs one named intent against the built app and hands back its result. Voice-mode names are
 * tested first and act on the voice session behind the main screen's view model; the two open
 * names finish with an empty result; "ask" gets its dependencies copied out of the parts and runs
 * as a shell::AskZorbIntent. Any other name comes back as an Error. Call it on the main loop,
 * after the main screen is built, because the voice and ask paths go through p.main.
 */
#include "app/root/zorb_app.h"

#include <memory>

#include "app/root/zorb_app_parts.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/app_intents.h"
#include "app/shell/startup/voice_mode_intents.h"
#include "app/shell/view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"

namespace zorb::root {

runtime::Task<Result<shell::IntentResult>> ZorbApp::performIntent(
    std::string name, std::function<runtime::Task<std::optional<std::string>>(std::string prompt)> answer) {
  loop().assertCurrent();
  Parts& p = *parts_;
  if (shell::isVoiceModeIntent(name)) {
    // The voice activity's buttons act on the main screen's voice session
    // while one runs.
    std::weak_ptr<shell::MainViewModel> weak = p.main->mainViewModel();
    shell::VoiceModeIntentTarget target;
    // Looked up afresh at each call, so the switch belongs to the voice manager of that moment;
    // null means the view model has gone or no manager has been made.
    target.muted = [weak]() -> runtime::CurrentValueSubject<bool>* {
      auto vm = weak.lock();
      auto* voice = vm ? vm->voiceMode().voiceManagerIfMade() : nullptr;
      return voice ? &voice->switches().muted() : nullptr;
    };
    target.deafen = [weak]() -> runtime::CurrentValueSubject<bool>* {
      auto vm = weak.lock();
      auto* voice = vm ? vm->voiceMode().voiceManagerIfMade() : nullptr;
      return voice ? &voice->switches().deafen() : nullptr;
    };
    target.closeVoiceMode = [weak] {
      auto vm = weak.lock();
      if (!vm) return;
      vm->voiceMode().closeAudioMode(false);
      vm->sidebarsManager()->triggerDetentShown.send(appui::SidebarLayout::none);
    };
    co_return co_await shell::performVoiceModeIntent(name, std::move(target));
  }
  if (name == "open" || name == "open-nolu") {
    if (name == "open-nolu") shell::performOpenNolu(*parts_->viewModel);
    co_return shell::IntentResult{};
  }
  if (name != "ask") co_return Error("app", "the app has no intent " + name);
  shell::AskZorbDependencies d;
  d.session = p.model;
  d.users = p.main->userManager();
  auto hooks = p.hooks;
  d.log = p.log;
  d.event = [hooks](const std::string& event) { hooks->event(event, foundation::Json::object()); };
  shell::AskZorbIntent ask(std::move(d));
  auto asked = [answer = std::move(answer)](std::string prompt) -> runtime::Task<std::optional<std::string>> {
    // Calling an empty std::function throws std::bad_function_call, so a caller that passes no way
    // to answer gets nullopt for the prompt instead.
    if (!answer) co_return std::nullopt;
    co_return co_await answer(std::move(prompt));
  };
  co_return co_await ask.perform(std::move(asked));
}

}  // namespace zorb::root

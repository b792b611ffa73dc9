#include "tools/zorb/app_job_parts.h"

#include <iostream>
#include <memory>
#include <thread>

#include "app/session/zorb_model.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/startup/app_hooks.h"
#include "app/shell/startup/app_intents.h"
#include "app/shell/startup/main_screen.h"
#include "app/shell/startup/voice_mode_intents.h"
#include "app/shell/view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"

namespace zorb::tools {

namespace {

using telemetry::LogLevel;

// One line of standard input, read off the main loop; none at its end.
runtime::Task<std::optional<std::string>> readAnswer() {
  auto line = co_await runtime::awaitCompletion<std::optional<std::string>>(
      [](runtime::Completion<std::optional<std::string>> done) {
        std::thread([done] {
          std::string text;
          if (!std::getline(std::cin, text)) return done(std::nullopt);
          if (!text.empty() && text.back() == '\r') text.pop_back();
          done(text);
        }).detach();
      });
  co_return line ? *line : std::nullopt;
}

}  // namespace

// The intents the app shares with its widget extension (the voice
// activity's buttons, by their type names or the program's short names):
// they act on the main screen's voice session while one is running. False
// for any other name.
bool runVoiceIntent(const std::shared_ptr<AppJob>& job, const std::string& given) {
  const std::string name = given == "mute"     ? "VoiceModeMuteIntent"
                           : given == "deafen" ? "VoiceModeDeafenIntent"
                           : given == "close"  ? "VoiceModeCloseIntent"
                                               : given;
  if (!shell::isVoiceModeIntent(name)) return false;
  say("routing: intent " + name);
  std::weak_ptr<shell::MainViewModel> weak = appJobMainViewModel(*job);
  shell::VoiceModeIntentTarget target;
  target.muted = [weak]() -> runtime::CurrentValueSubject<bool>* {
    auto vm = weak.lock();
    auto* voice = vm ? vm->voiceManagerIfMade() : nullptr;
    return voice ? &voice->muted : nullptr;
  };
  target.deafen = [weak]() -> runtime::CurrentValueSubject<bool>* {
    auto vm = weak.lock();
    auto* voice = vm ? vm->voiceManagerIfMade() : nullptr;
    return voice ? &voice->deafen : nullptr;
  };
  target.closeVoiceMode = [weak] {
    auto vm = weak.lock();
    if (!vm) return;
    vm->closeAudioMode(false);
    vm->sidebarsManager->triggerDetentShown.send(appui::SidebarLayout::none);
  };
  job->intentRunning = true;
  runtime::spawnDetached(*job->loop, [](std::shared_ptr<AppJob> job, std::string name,
                                        shell::VoiceModeIntentTarget target) -> runtime::Task<void> {
    shell::IntentResult result = co_await shell::performVoiceModeIntent(name, std::move(target));
    say("ended: " + result.error.value_or("done"));
    job->activity();
    job->intentRunning = false;
  }(job, name, std::move(target)));
  return true;
}

void runIntent(const std::shared_ptr<AppJob>& job, const std::string& name) {
  if (runVoiceIntent(job, name)) return;
  say("routing: intent " + name);
  if (name == "open-nolu") return shell::performOpenNolu(shell::ViewModel::shared());
  if (name != "ask") return;
  job->intentRunning = true;
  shell::AskZorbDependencies d;
  d.session = job->model;
  d.users = appJobMainScreen(*job)->userManager();
  auto hooks = job->hooks;
  d.log = [hooks](std::string_view line, LogLevel level) { hooks->log(line, level); };
  d.event = [hooks](const std::string& name) { hooks->event(name, foundation::Json::object()); };
  runtime::spawnDetached(*job->loop, [](std::shared_ptr<AppJob> job, shell::AskZorbDependencies d) -> runtime::Task<void> {
    shell::AskZorbIntent ask(std::move(d));
    shell::IntentResult result = co_await ask.perform([job](std::string prompt) -> runtime::Task<std::optional<std::string>> {
      say("Zorb: " + prompt);
      auto answer = co_await readAnswer();
      job->activity();
      if (answer) say("you: " + *answer);
      co_return answer;
    });
    if (result.dialog) say("Zorb: " + *result.dialog);
    say("ended: " + result.error.value_or("answered"));
    job->activity();
    job->intentRunning = false;
  }(job, std::move(d)));
}

}  // namespace zorb::tools

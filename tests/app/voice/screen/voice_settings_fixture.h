// The voice settings sheet over a real user manager and voice session that
// share one settings file, with its configuration of voices and
// personalities, the log, the birth-year question and the erase written down.
#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/screen/voice_settings_view.h"
#include "tests/app/voice/screen/voice_screen_fixture.h"

namespace zorb::voice::testing {

// Sets up what the settings tests share: a small configuration, and a host that connects the rig's
// environment to a real user manager over the rig's own settings store. Calls the sheet makes to
// the outside are recorded in the host's fields, while the selected voice and personality are read
// from the manager at the moment of asking. Tests set users, gates and companion mode first, then
// call show(). The order inside the configuration matters: tests expect Ember and calm as the
// defaults and wild at index 1.
inline constexpr const char* kConfig = R"({
  "voices": [{"id": "1", "name": "Ember", "description": "Warm"},
             {"id": "2", "name": "Flint", "description": "Plain", "disablePersonalities": true}],
  "personalities": [{"id": "calm", "title": "Calm", "prompt": "p", "icon": "leaf"},
                    {"id": "wild", "title": "Wild", "prompt": "p", "mature": true},
                    {"id": "plain", "title": "Plain", "prompt": "p"}],
  "allowCustomPrompt": true
})";

struct SheetHost {
  // Declared before users, so it is destroyed after it; the manager holds a raw pointer to the
  // rig's settings store.
  VoiceScreenRig rig;
  std::shared_ptr<chat::UserManager> users;
  std::vector<std::string> logs, erased;
  int birthYearQuestions = 0;
  // Holds the callback of the latest birth-year question. A test calls it to play the part of an
  // 18+ answer; not calling it leaves the question open.
  std::function<void()> pendingVerification;

  // Passing std::nullopt gives a rig without any configuration, which is not the same as leaving
  // the argument out. The functions installed here capture this, so a host has to stay where it
  // was built.
  explicit SheetHost(std::optional<std::string> config = std::string(kConfig)) : rig(std::move(config)) {
    chat::UserManagerDependencies d;
    d.store = rig.defaults.get();
    users = chat::UserManager::create(std::move(d));
    rig.env->user.userManager = users;
    rig.env->log = [this](std::string_view line, telemetry::LogLevel) { logs.emplace_back(line); };
    rig.env->user.waitForBirthYear18 = [this](std::function<void()> verified) {
      ++birthYearQuestions;
      pendingVerification = std::move(verified);
    };
    rig.env->companions.eraseCompanionConversation = [this](const std::string& id) { erased.push_back(id); };
    rig.env->user.voicePersonalityID = [this] { return users->get(chat::keys::voicePersonalityID); };
    rig.env->user.voiceModeSelectedVoice = [this] { return users->get(chat::keys::voiceModeSelectedVoice); };
    rig.voice->startSession();
    rig.voice->endSession();
  }
  // The app runs on the rig's loop and the view on its environment, so the host must outlive the
  // returned app. Half a second passes before returning so that appearance work is done when a
  // test starts looking.
  std::unique_ptr<ui::TestApp> show() {
    auto app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &rig.loop});
    app->setRoot(VoiceSettingsView(rig.env, std::make_shared<VoiceSettingsViewModel>(nullptr)));
    app->advance(0.5);
    return app;
  }
};

}  // namespace zorb::voice::testing

// makeSettingsContext: the settings sheet's context as the running app fills
// it: every page's services over the session model's backend and PIN store,
// the user manager, the feature flags, and the main screen's hooks (history
// reloads, a new conversation, opening a conversation, sign-out). The
// presenter of the sheet makes one each time it opens the sheet.
//
// Built and used on the main loop; the context holds copies of the hooks and
// shared owners of the session model and the user manager.
//
//   auto context = makeSettingsContext(parts);
//   present(SettingsView(context));
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/session/zorb_model.h"
#include "app/shell/settings/settings_view.h"
#include "platform/biometrics/biometric_authenticator.h"
#include "platform/featureflags/feature_flag_fwd.h"

namespace zorb::shell::settings {

struct SettingsAppParts {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<session::ZorbModel> session;
  std::shared_ptr<chat::UserManager> userManager;
  const featureflags::FeatureFlagClient* flags = nullptr;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  // Required: the main screen's new conversation and its forgetting of the
  // last companion (asking for the companions grid), which switching adult
  // content off runs.
  std::function<void()> startNewConversation;
  std::function<void()> clearLastCompanion;
  // The main screen's other hooks; unset ones do nothing.
  std::function<runtime::Task<void>()> reloadConversations;
  // The data controls' delete-all, through the conversation store.
  std::function<runtime::Task<Result<void>>()> deleteAllConversations;
  std::function<void()> conversationsDeleted;
  std::function<void()> reloadImageGenerations;
  std::function<runtime::Task<void>(std::string conversationID)> openConversation;
  std::function<void(const std::string& url)> openURL;
  // None: no biometrics on this device.
  biometrics::BiometricAuthenticator* biometrics = nullptr;
  std::string webHost = "zorb.ai";
  std::string shortVersion;
  std::string build;
  int currentYear = 2025;
  long utcOffsetSeconds = 0;
};

// A missing new-conversation or last-companion hook stops the program with
// a clear message.
std::shared_ptr<const SettingsContext> makeSettingsContext(const SettingsAppParts& parts);

}  // namespace zorb::shell::settings

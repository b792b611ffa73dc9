/*
 * Wraps the optional dependencies so that callers need no null checks: a missing log, event sink,
 * flag client, user manager or conversation store turns into a no-op, false or none. The main loop
 * is the exception and is dereferenced as it is. Work posted through here is tied to the owner set
 * by bindOwner(), so the order of binding and posting matters.
 */
#include "app/shell/main/main_context.h"

#include "app/chat/user/companion_settings.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"

namespace zorb::shell {

MainContext::MainContext(MainViewModelDependencies dependencies) : deps_(std::move(dependencies)) {}

void MainContext::async(std::function<void()> job) const {
  // The weak pointer is copied when the job is posted: a job posted before bindOwner() carries an
  // empty one and is dropped, even if the owner is bound before its turn comes.
  loop().async([owner = owner_, job = std::move(job)] {
    // `alive` is held while the job runs, so the owner cannot be destroyed halfway through it.
    if (auto alive = owner.lock()) job();
  });
}

void MainContext::asyncAfter(runtime::MainLoop::Duration delay, std::function<void()> job) const {
  loop().asyncAfter(delay, [owner = owner_, job = std::move(job)] {
    if (auto alive = owner.lock()) job();
  });
}

void MainContext::log(std::string_view line, telemetry::LogLevel level) const {
  if (deps_.log) deps_.log(line, level);
}

void MainContext::event(const std::string& name, const foundation::Json& properties) const {
  if (deps_.event) deps_.event(name, properties);
}

bool MainContext::gate(const std::string& name) const { return deps_.flags && deps_.flags->checkGate(name); }

std::optional<models::VoiceModeConfig> MainContext::voiceModeConfig() const {
  if (!deps_.flags) return std::nullopt;
  auto value = foundation::orderedJson(deps_.flags->getDynamicConfig("voice_mode_config").value);
  // A value that does not parse and `{}` both give none; a non-object such as `[]` still goes on
  // to fromDynamicConfig(), whose complaints are logged as warnings.
  if (value.is_discarded() || (value.is_object() && value.empty())) return std::nullopt;
  return models::VoiceModeConfig::fromDynamicConfig(
      value, [this](int, std::string_view line) { log(line, telemetry::LogLevel::warning); });
}

bool MainContext::isFriendConversation(const std::string& conversationID) const {
  if (!deps_.userManager) return false;
  for (const auto& friendConversation : deps_.userManager->get(chat::keys::friendsConversations)) {
    if (friendConversation.conversationID == conversationID) return true;
  }
  return false;
}

std::optional<std::string> MainContext::selectedCompanionID() const {
  if (!deps_.conversationsManager) return std::nullopt;
  return deps_.conversationsManager->list().selectedCompanionID().value();
}

}  // namespace zorb::shell

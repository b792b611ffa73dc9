/*
 * Reads the voice config, the stored settings and the companion list and publishes the outcome
 * through current-value subjects. Two paths write the names: a change of a stored choice, which
 * reports a voice only if the config offers it, and the start of a session, which falls back to
 * the config's first voice. Whichever ran last wins.
 */
#include "app/shell/main/voice_mode_choices.h"

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"

namespace zorb::shell {

namespace {

// Null companions, no id, and an id that no character has all give none.
std::optional<std::string> companionName(MainCompanions* companions, const std::optional<std::string>& id) {
  if (!companions || !id) return std::nullopt;
  for (const auto& character : companions->characters()) {
    if (character.id == *id) return character.name;
  }
  return std::nullopt;
}

}  // namespace

void VoiceModeChoices::subscribe() {
  auto users = context_.deps().userManager;
  // Without a user manager nothing is observed and the first read is skipped too, so both names
  // stay none until a session start names them.
  if (!users) return;
  auto& defaults = users->settings().store();
  const MainContext& context = context_;
  cancellables_.push_back(
      defaults.observe(std::string(chat::keys::voiceModeSelectedVoice.key),
                       [this, &context](const auto&) { context.async([this] { updatePreviousVoiceName(); }); }));
  cancellables_.push_back(defaults.observe(std::string(chat::keys::selectedCharacter.key), [this, &context](const auto&) {
    context.async([this] { updatePreviousAvatarName(); });
  }));
  context_.async([this] {
    updatePreviousVoiceName();
    updatePreviousAvatarName();
  });
}

void VoiceModeChoices::updatePersonalities() {
  auto config = context_.voiceModeConfig();
  if (!config) {
    personalities_.send({});
    // False rather than none, because none means that no update has run yet.
    allowCustomPrompt_.send(false);
    context_.log("Failed to load personalities from VoiceModeConfig", telemetry::LogLevel::info);
    return;
  }
  personalities_.send(config->personalities);
  allowCustomPrompt_.send(config->allowCustomPrompt);
}

// There is no fallback here: with voices A and B on offer and C stored, the name becomes none,
// where `nameStartedSession` gives A.
void VoiceModeChoices::updatePreviousVoiceName() {
  const auto config = context_.voiceModeConfig();
  const auto& users = context_.deps().userManager;
  const std::string selected = users ? users->get(chat::keys::voiceModeSelectedVoice) : "";
  std::optional<std::string> name;
  if (config) {
    for (const auto& voice : config->voices) {
      if (voice.name == selected) {
        name = voice.name;
        break;
      }
    }
  }
  previousVoiceName_.send(name);
}

void VoiceModeChoices::updatePreviousAvatarName() {
  auto* companions = context_.companions();
  if (!companions) {
    previousAvatarName_.send(std::nullopt);
    return;
  }
  // With no selection the id "none" is looked up, so a character listed under that id would supply
  // the name.
  previousAvatarName_.send(companionName(companions, context_.selectedCompanionID().value_or("none")));
}

void VoiceModeChoices::nameStartedSession() {
  std::optional<std::string> voiceName;
  if (auto config = context_.voiceModeConfig(); config && !config->voices.empty()) {
    const auto& users = context_.deps().userManager;
    const std::string selected = users ? users->get(chat::keys::voiceModeSelectedVoice) : "";
    voiceName = config->voices.front().name;
    for (const auto& v : config->voices) {
      if (v.name == selected) {
        voiceName = v.name;
        break;
      }
    }
  }
  previousVoiceName_.send(voiceName);
  previousAvatarName_.send(companionName(context_.companions(), context_.selectedCompanionID()));
}

}  // namespace zorb::shell

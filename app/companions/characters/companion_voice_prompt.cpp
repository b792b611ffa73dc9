// The companion voice prompt and the realtime session configuration of
// CharacterController.
#include <algorithm>
#include <chrono>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/companions/characters/character_controller.h"

namespace zorb::companions {
namespace {

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again. Turning "--" into "---" in "x--y--" replaces at 1, goes on from 4, replaces at 5
// and ends with "x---y---". `from` must not be empty, since an empty string matches at every
// position.
void replaceEvery(std::string& text, std::string_view from, const std::string& to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

// Without a user manager the setting's own fallback is used, so a prompt can still be chosen by
// experience.
std::int64_t CharacterController::experience(bool mirel) const {
  chat::UserManager* users = deps_.avatarViewModel ? deps_.avatarViewModel->userManager() : nullptr;
  if (!users) return mirel ? chat::keys::relationshipExp.fallback : chat::keys::domricRelationshipExp.fallback;
  return mirel ? users->get(chat::keys::relationshipExp) : users->get(chat::keys::domricRelationshipExp);
}

// Settles the prompt in layers: the text or voice prompt, then the dynamic prompt reached by
// experience, then the user's chosen custom prompt. Gives nullopt when there is no model, no
// config or no prompt entry for the selected companion.
std::optional<std::string> CharacterController::companionBasePrompt(std::int64_t exp, bool forText) const {
  AvatarViewModel* model = deps_.avatarViewModel;
  if (!model || !model->config) return std::nullopt;
  std::string id = selectedId();
  const AvatarPrompt* prompt = model->config->prompt(id);
  if (!prompt) return std::nullopt;
  std::optional<std::string> base = forText && prompt->textSystemPrompt ? prompt->textSystemPrompt : prompt->systemPrompt;
  if (prompt->dynamicSystemPrompts) {
    // Sorts a copy, as the config is only read here. The stable sort keeps configured order among
    // equal thresholds, so the later of two equals wins in the loop below.
    std::vector<DynamicSystemPrompt> sorted = *prompt->dynamicSystemPrompts;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.activeAfterExp < b.activeAfterExp; });
    for (const DynamicSystemPrompt& dynamic : sorted)
      if (dynamic.activeAfterExp < exp) base = dynamic.prompt;
  }
  if (!prompt->enableCustomSystemPrompts.value_or(false)) return base;
  chat::UserManager* users = model->userManager();
  std::optional<std::string> chosen = users ? users->lastCustomAvatarSystemPromptID(id) : std::nullopt;
  // No choice, no custom list or an id that is no longer in it all fall back to the prompt settled
  // so far.
  if (!chosen || !prompt->customSystemPrompts) return base;
  auto custom = std::find_if(prompt->customSystemPrompts->begin(), prompt->customSystemPrompts->end(),
                             [&](const auto& p) { return p.id == *chosen; });
  if (custom == prompt->customSystemPrompts->end()) return base;
  // A replacing prompt drops the base altogether; any other is appended to it after a blank line,
  // or stands alone if there is no base.
  if (custom->shouldReplaceSystemPrompt) {
    return std::string(VOICE_PROMPT) + " / " + custom->systemPrompt + prompt->customSystemPromptsTemplate.value_or("");
  }
  if (base) return *base + "\n\n" + custom->systemPrompt;
  return custom->systemPrompt;
}

// Joins the games' texts in list order and puts them in place of the tags. A null game adds
// nothing, while a game without a prompt adds a line break and a space.
std::string CharacterController::assemble(std::string base, std::initializer_list<const Game*> games,
                                          const std::optional<std::string>& voiceTone) const {
  std::string status;
  std::string abilities;
  for (const Game* game : games) {
    if (!game) continue;
    status += game->statusPrompt().value_or("\n ");
    abilities += game->abilitiesPrompt().value_or("\n ");
  }
  // Abilities go in before status, so a status tag inside an abilities text is filled as well.
  replaceEvery(base, "<<abilitiesPrompt>>", abilities);
  replaceEvery(base, "<<statusPrompt>>", status);
  // nullopt leaves the voice tag in the text, whereas an empty string removes it.
  if (voiceTone) replaceEvery(base, "<<voicePrompt>>", *voiceTone);
  return base;
}

std::string CharacterController::mirelVoicePrompt(bool forText) const {
  std::string base = companionBasePrompt(experience(true), forText).value_or("");
  // Starts empty rather than unset, so the voice tag disappears even without a romance game.
  std::string tone;
  if (games_.mirelRomanceGame) tone = games_.mirelRomanceGame->voiceTonePrompt().value_or("");
  return assemble(std::move(base), {games_.mirelAvatarGame.get(), games_.environmentGame.get(), games_.outfitGame.get()},
                  tone);
}

// Reads the configured prompt directly: neither experience nor the user's custom prompt plays a
// part, unlike in companionBasePrompt. A missing prompt gives an empty string, which stays empty
// through assemble.
std::string CharacterController::basePromptOf(const char* avatarId, bool forText) const {
  AvatarViewModel* model = deps_.avatarViewModel;
  if (!model || !model->config || !model->config->prompts) return {};
  const AvatarPrompt* prompt = model->config->prompt(avatarId);
  if (!prompt) return {};
  if (forText && prompt->textSystemPrompt) return *prompt->textSystemPrompt;
  return prompt->systemPrompt.value_or("");
}

std::string CharacterController::pelkoVoicePrompt(bool forText) const {
  return assemble(basePromptOf("tolbek", forText), {games_.pelkoAvatarGame.get(), games_.environmentGame.get()},
                  std::nullopt);
}

std::string CharacterController::badPelkoVoicePrompt(bool forText) const {
  return assemble(basePromptOf("bad_tolbek", forText),
                  {games_.pelkoAvatarGame.get(), games_.environmentGame.get(), games_.outfitGame.get()}, std::nullopt);
}

std::string CharacterController::domricVoicePrompt(bool forText) const {
  std::string base = companionBasePrompt(experience(false), forText).value_or("");
  return assemble(std::move(base), {games_.domricAvatarGame.get(), games_.environmentGame.get()}, std::nullopt);
}

// The last return serves every other id too, so an unknown companion gets Domric's prompt.
std::string CharacterController::selectedCompanionPrompt(bool forText) const {
  std::string id = selectedId();
  if (id == "mirel") return mirelVoicePrompt(forText);
  if (id == "tolbek") return pelkoVoicePrompt(forText);
  if (id == "bad_tolbek") return badPelkoVoicePrompt(forText);
  return domricVoicePrompt(forText);
}

voice::RealtimeSession CharacterController::makeVoiceSessionConfiguration() const {
  voice::RealtimeSession session;
  AvatarViewModel* model = deps_.avatarViewModel;
  if (model && model->config) {
    // Without a matching character the session's voice keeps its default.
    if (const AvatarCharacter* character = model->config->character(selectedId())) session.voice = character->voiceId;
  }
  session.enable_search = true;
  session.enable_vision = deps_.voice && deps_.voice->cameraEnabled();
  session.turn_detection = std::make_shared<voice::RealtimeTurnDetection>(std::string(voice::RealtimeTurnDetection::kServerVad));
  session.instructions = selectedCompanionPrompt(false);
  session.playback_speed = 1.0;
  // At most one tool is offered, Mirel's game being asked first. With neither game running the
  // list becomes "[]", still a valid JSON array.
  std::string tool;
  if (games_.mirelRomanceGame && games_.mirelRomanceGame->isRunning()) {
    tool = games_.mirelRomanceGame->voiceToolDefinition();
  } else if (games_.domricRomanceGame && games_.domricRomanceGame->isRunning()) {
    tool = games_.domricRomanceGame->voiceToolDefinition();
  }
  session.tools = "[" + tool + "]";
  session.keep_context = true;
  return session;
}

void CharacterController::sendSessionUpdate() {
  if (!deps_.voice) return;
  voice::RealtimeEvent event;
  event.type = voice::RealtimeEvent::EventType::session_update;
  event.session = makeVoiceSessionConfiguration();
  // Prefers the loop's clock, so the timestamp follows the time the rest of the loop runs on; the
  // real clock stands in when there is no loop.
  const runtime::Clock& clock = deps_.loop ? deps_.loop->clock() : runtime::RealClock::shared();
  event.timestamp = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch()).count();
  deps_.voice->send(event);
}

}  // namespace zorb::companions

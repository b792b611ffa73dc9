/*
 * Holds the texts being edited and turns them into stored records and back. Opening a stored
 * personality splits its prompt into two fields and saving joins them again, so makePrompt and
 * readPrompt must agree on the separator. A change to the list loads it whole, appends or edits by
 * id, and writes it back whole. Events that carry the texts read the fields as they stand, so they
 * go out before the fields are cleared.
 */
#include "app/voice/personalities/custom_personality_editor.h"

#include "platform/ui/views/ui_thread.h"

#include <algorithm>

namespace zorb::voice {

namespace {

std::string trimmed(const std::string& text, std::string_view whitespace) {
  const auto first = text.find_first_not_of(whitespace);
  // Text of whitespace alone ends here, so the search for the last kept character below cannot
  // come back as npos.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(whitespace) - first + 1);
}

// Keeps a typed slash from being taken for the separator: "calm / slow" loses its "/", so the
// first " / " in the joined prompt is the one makePrompt put there.
std::string withoutSlashes(std::string text) {
  std::erase(text, '/');
  return text;
}

}  // namespace

CustomPersonalityEditor::CustomPersonalityEditor(CustomVoicePersonalities& list, Services services)
    : list_(list), services_(std::move(services)) {}

std::string CustomPersonalityEditor::makePrompt(const std::string& style, const std::string& instructions) {
  return trimmed(withoutSlashes(style) + " / " + withoutSlashes(instructions), " \t");
}

std::pair<std::string, std::string> CustomPersonalityEditor::readPrompt(const std::string& prompt) {
  // Custom prompts join their two parts with " / " (the built-in ones use
  // " - "), so they are read back at " / " here.
  static constexpr std::string_view kSeparator = " / ";
  const auto at = prompt.find(kSeparator);
  if (at != std::string::npos) {
    std::string style = prompt.substr(0, at);
    std::string instructions = prompt.substr(at + kSeparator.size());
    // A prompt with an empty half, such as " / tell tales", is not split. Like one without a
    // separator, it goes whole into the instructions with an empty style, and canSave then refuses
    // it until a style is entered.
    if (!style.empty() && !instructions.empty()) return {std::move(style), std::move(instructions)};
  }
  return {std::string(), prompt};
}

telemetry::AnalyticsProperties CustomPersonalityEditor::texts() const {
  return {{"title", telemetry::AnalyticsValue(title)},
          {"voiceStyle", telemetry::AnalyticsValue(voiceStyle)},
          {"additionalInstructions", telemetry::AnalyticsValue(prompt)}};
}

void CustomPersonalityEditor::reportWithTexts(const std::string& name) const {
  // What the user wrote stays with product analytics.
  static const telemetry::Trackers productAnalyticsOnly = {telemetry::AllowedTracker::mixpanel};
  if (services_.logEvent) services_.logEvent(name, texts(), productAnalyticsOnly);
}

void CustomPersonalityEditor::customTileTapped() {
  ZORB_ASSERT_UI_THREAD();
  if (services_.logEvent) services_.logEvent("add_custom_personality_clicked", std::nullopt, telemetry::allTrackers());
}

bool CustomPersonalityEditor::storedTileTapped(bool selected) {
  ZORB_ASSERT_UI_THREAD();
  if (selected) return false;
  // The event carries the editor's own fields, not the tapped record, so it reports what they hold
  // at this moment.
  reportWithTexts("custom_personality_selected");
  return true;
}

void CustomPersonalityEditor::openExisting(const models::VoicePersonality& personality) {
  ZORB_ASSERT_UI_THREAD();
  title = personality.title;
  std::tie(voiceStyle, prompt) = readPrompt(personality.prompt);
}

bool CustomPersonalityEditor::canSave() const {
  ZORB_ASSERT_UI_THREAD();
  return !trimmed(title, " \t").empty() && !trimmed(voiceStyle, " \t").empty() && !trimmed(prompt, " \t").empty();
}

bool CustomPersonalityEditor::save(const std::optional<models::VoicePersonality>& editing) {
  ZORB_ASSERT_UI_THREAD();
  reportWithTexts(editing ? "custom_personality_updated" : "custom_personality_added");
  auto all = list_.load();
  if (!editing) {
    models::VoicePersonality created;
    created.id = "custom-" + (services_.newUUID ? services_.newUUID() : std::string("0"));
    created.isCustom = true;
    const std::string name = trimmed(title, " \t\r\n");
    created.title = name.empty() ? "Custom" : name;
    created.prompt = makePrompt(voiceStyle, prompt);
    created.icon = "circle";
    all.push_back(std::move(created));
    list_.save(all);
    voiceStyle.clear();
    prompt.clear();
    return false;
  }
  // The match is by id alone, so edited texts do not matter. If the stored list no longer has the
  // id, nothing is written and the result is false, but the fields are still cleared.
  auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.id == editing->id; });
  bool found = it != all.end();
  if (!found) {
    if (services_.log) services_.log("ID doesn't exist", telemetry::LogLevel::error);
  } else {
    it->title = title;
    list_.save(all);
    it->prompt = makePrompt(voiceStyle, prompt);
    list_.save(all);
  }
  title.clear();
  voiceStyle.clear();
  prompt.clear();
  return found;
}

void CustomPersonalityEditor::remove(const models::VoicePersonality& personality) {
  ZORB_ASSERT_UI_THREAD();
  reportWithTexts("custom_personality_deleted");
  auto all = list_.load();
  // An id that is not in the list leaves it as it was; it is written back all the same.
  std::erase_if(all, [&](const auto& p) { return p.id == personality.id; });
  list_.save(all);
}

void CustomPersonalityEditor::cancel() {
  ZORB_ASSERT_UI_THREAD();
  title.clear();
  voiceStyle.clear();
  prompt.clear();
}

}  // namespace zorb::voice

/*
 * Builds the voice and personality rows of the voice settings and carries out the taps on them.
 * The selected voice name and personality id in the user manager are the state they share: each
 * row highlights the stored choice, and on appearing fills in a default where needed before
 * scrolling to it. A tapped voice is written straight to the user manager, while a tapped
 * personality goes through the voice manager's settings, for mature ones after an age check when
 * its gate is on.
 */
#include "app/voice/screen/voice_personality_pickers.h"

#include <chrono>
#include <ctime>

#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/voice/personalities/personality_view_template.h"
#include "app/voice/screen/custom_personality_tiles.h"
#include "app/voice/screen/voice_settings_rows.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/scroll_view_proxy.h"

namespace zorb::voice {

using namespace ui::nodes;
namespace keys = chat::keys;

namespace {

// The environment's own year wins when given. Otherwise the year is taken in UTC, so around New
// Year it can differ from the local one; tm_year counts from 1900, so 125 gives 2025.
int yearNow(const VoiceScreenEnvironment& env) {
  if (env.currentYear) return env.currentYear();
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

void log(const VoiceScreenEnvironment& env, std::string_view line, telemetry::LogLevel level) {
  if (env.log) env.log(line, level);
}

}  // namespace

// Filters the session's personalities by the user's settings, read afresh on each call. Without a
// voice manager or a user manager the list is empty.
std::vector<models::VoicePersonality> offeredPersonalities(const VoiceScreenEnvironment& env) {
  if (!env.voiceManager || !env.user.userManager) return {};
  const chat::UserManager& users = *env.user.userManager;
  models::VoicePersonalitySettings s;
  s.enableKidsMode = users.get(keys::enableKidsMode);
  s.enableNSFWVoice = users.get(keys::enableNSFWVoice);
  // An unknown birth year leaves the field at its default, so the filter is not handed an invented
  // one.
  if (auto year = users.knownBirthYear()) s.birthYear = *year;
  s.currentYear = yearNow(env);
  return models::filterVoicePersonalities(s, env.voiceManager->settings().availablePersonalities());
}

// Makes the stored voice one that the session offers. With voices A and B, a stored B is kept, a
// stored C or nothing becomes A, and an empty list stores an empty name. With a companion
// presented the user's choice is left untouched.
void prepareVoiceRow(const VoiceScreenEnvironment& env, bool isCharacterPresented) {
  if (isCharacterPresented || !env.user.userManager || !env.voiceManager) return;
  const auto& voices = env.voiceManager->settings().config().voices;
  const std::string stored = env.user.userManager->get(keys::voiceModeSelectedVoice);
  if (!stored.empty()) {
    for (const auto& v : voices) {
      if (v.name == stored) return;
    }
  }
  env.user.userManager->set(keys::voiceModeSelectedVoice, voices.empty() ? std::string() : voices.front().name);
}

void selectVoice(const VoiceScreenEnvironment& env, const std::string& name) {
  if (!env.user.userManager) return;
  // Tapping the voice already selected must not raise the flag below, since no change of voice
  // would follow it.
  if (env.user.userManager->get(keys::voiceModeSelectedVoice) == name) return;
  // Raised before the key is written, so that code reacting to the new voice at once already finds
  // it set.
  env.user.userManager->doNotResetPersonality = true;
  env.user.userManager->set(keys::voiceModeSelectedVoice, name);
}

// Unlike prepareVoiceRow, this keeps any stored id without looking it up in the list. With nothing
// available the key stays unset, so a later appearance can still fill it.
void preparePersonalityRow(const VoiceScreenEnvironment& env, bool isCharacterPresented) {
  if (isCharacterPresented || !env.user.userManager || !env.voiceManager) return;
  if (env.user.userManager->get(keys::voicePersonalityID)) return;
  const auto available = env.voiceManager->settings().availablePersonalities();
  if (available.empty()) return;
  env.user.userManager->set(keys::voicePersonalityID, available.front().id);
}

// `changed` comes back after the switch was requested and `denied` after a known birth year failed
// the check. `askingForAge` means that nothing has changed yet: the switch waits in `apply` for
// the answer.
PersonalitySelection selectPersonality(const VoiceScreenEnvironment& env, const models::VoicePersonality& personality) {
  // A personality without a `mature` value counts as not mature and skips the check, as all do
  // while the gate is off.
  if (personality.mature.value_or(false) && env.gate("zorb_voice_check_age_if_none") && env.user.userManager) {
    const auto year = env.user.userManager->knownBirthYear();
    if (!year) {
      log(env, "Birth year 18+? no birth year set, asking...", telemetry::LogLevel::info);
      env.event("age_18_asking");
      VoiceManager* voice = env.voiceManager;
      // Holds its own copy of the personality, because it can run after this function has returned
      // and the caller's reference may be gone by then.
      auto apply = [voice, personality] {
        if (voice) voice->settings().changePersonality(personality);
      };
      // The environment's hook, when set, replaces the user manager's question. It receives
      // `apply` without a verdict, so it must call it only once the age is confirmed; the other
      // route gets a bool and applies on true.
      if (env.user.waitForBirthYear18) {
        env.user.waitForBirthYear18(apply);
      } else {
        env.user.userManager->awaitBirthYearEntry(18, [apply](bool verified) {
          if (verified) apply();
        });
      }
      return PersonalitySelection::askingForAge;
    }
    // Reached only with a known year. A denial returns before changePersonality, so the current
    // personality stays.
    if (!env.user.userManager->birthYearMeetsMinimumAge(18, *year)) {
      log(env, "Birth year 18+ DENIED", telemetry::LogLevel::warning);
      env.event("age_18_denied");
      return PersonalitySelection::denied;
    }
    log(env, "Birth year 18+ allowed", telemetry::LogLevel::success);
    env.event("age_18_allowed");
  }
  if (env.voiceManager) env.voiceManager->settings().changePersonality(personality);
  return PersonalitySelection::changed;
}

// The first personality on offer takes over; when none is offered, the selection is left as it is.
void customPersonalityDeleted(const VoiceScreenEnvironment& env) {
  const auto offered = offeredPersonalities(env);
  if (!offered.empty() && env.voiceManager) env.voiceManager->settings().changePersonality(offered.front());
}

ui::Node VoiceRow(std::shared_ptr<VoiceScreenEnvironment> env, bool isCharacterPresented) {
  return Component([env, isCharacterPresented](ui::BuildContext& ctx) {
    // The state keeps the first proxy and hands it back on each rebuild, so the tap handlers and
    // the scroll view stay tied to the same one. The new proxy made here on later builds is simply
    // dropped.
    auto proxy = ctx.state<std::shared_ptr<ui::ScrollViewProxy>>(std::make_shared<ui::ScrollViewProxy>()).get();
    std::vector<ui::Node> cards;
    const std::string selected = env->user.userManager ? env->user.userManager->get(keys::voiceModeSelectedVoice) : std::string();
    std::weak_ptr<VoiceScreenEnvironment> weak = env;
    for (const auto& v : env->voiceManager->settings().config().voices) {
      const std::string name = v.name;
      // Each card's id is the voice name, which is also what the selected-voice key stores, so the
      // stored value can be passed to scrollTo unchanged.
      cards.push_back(VoiceItemView(v.name, v.description, v.name == selected, [weak, name, proxy] {
                        auto e = weak.lock();
                        if (!e) return;
                        selectVoice(*e, name);
                        if (e->user.userManager) proxy->scrollTo(e->user.userManager->get(keys::voiceModeSelectedVoice), ui::UnitPoint::trailing(), true);
                      }).id(v.name));
    }
    ui::Node stack = HStack({.alignment = ui::VerticalAlignment::top, .spacing = 12}, cards).onAppear([weak, isCharacterPresented, proxy] {
      auto e = weak.lock();
      if (!e) return;
      // Has to run before the scroll, which reads the key again; the other way round the row would
      // scroll to a missing or outdated name.
      prepareVoiceRow(*e, isCharacterPresented);
      if (e->user.userManager) proxy->scrollTo(e->user.userManager->get(keys::voiceModeSelectedVoice), ui::UnitPoint::trailing());
    });
    return ScrollView(ui::ScrollAxis::horizontal, stack, ui::ScrollOptions{.showsIndicators = false, .reader = proxy})
        .padding(ui::Edge::horizontal, 12)
        .accessibilityIdentifier("voiceSettings.voices");
  });
}

ui::Node PersonalityRow(std::shared_ptr<VoiceScreenEnvironment> env, bool isCharacterPresented) {
  return Component([env, isCharacterPresented](ui::BuildContext& ctx) {
    auto proxy = ctx.state<std::shared_ptr<ui::ScrollViewProxy>>(std::make_shared<ui::ScrollViewProxy>()).get();
    std::vector<ui::Node> tiles;
    const std::optional<std::string> selected = env->user.userManager ? env->user.userManager->get(keys::voicePersonalityID) : std::nullopt;
    std::weak_ptr<VoiceScreenEnvironment> weak = env;
    // A missing id falls back in the same way as in the tiles' own ids below, so the two sides
    // match.
    auto centreOn = [proxy](const std::optional<std::string>& id) { proxy->scrollTo(id.value_or(""), ui::UnitPoint::center(), true); };
    // An editor sheet of a tile opens or closes over the settings sheet.
    auto reportEditor = [weak](bool presented) {
      // Passes the editor's state to the session's isPresentingModal switch: true when a tile's
      // sheet opens, false when it closes. The create tile and the saved custom tiles share this
      // callback.
      if (auto e = weak.lock(); e && e->voiceManager) e->voiceManager->switches().isPresentingModal().send(presented);
    };
    const bool kids = env->user.userManager && env->user.userManager->get(keys::enableKidsMode);
    // Custom tiles need the session's permission, where an absent value counts as no, a user
    // manager that stores them, and kids mode off. Kids mode only leaves the saved ones out of the
    // row; they stay stored.
    if (env->voiceManager->settings().config().allowCustomPrompt.value_or(false) && !kids && env->user.userManager) {
      tiles.push_back(CustomPersonalityView(env, reportEditor).id("custom.create"));
      for (const auto& custom : env->user.userManager->get(keys::customVoicePersonalities)) {
        tiles.push_back(ZorbExistingCustomPersonalityView(
                            env, custom, custom.id == selected,
                            [weak, custom, centreOn] {
                              // Custom personalities are never age-checked.
                              if (auto e = weak.lock(); e && e->voiceManager) {
                                e->voiceManager->settings().changePersonality(custom);
                              }
                              centreOn(custom.id);
                            },
                            reportEditor,
                            [weak] {
                              if (auto e = weak.lock()) customPersonalityDeleted(*e);
                            })
                            .id(custom.id.value_or("")));
      }
    }
    // These follow the custom tiles. The list is filtered on every build, so a changed kids mode,
    // NSFW setting or birth year takes effect at the next one.
    for (const auto& p : offeredPersonalities(*env)) {
      tiles.push_back(ZorbSpeechPersonalityView(p, p.id == selected, [weak, p, centreOn] {
                        auto e = weak.lock();
                        // The row moves only after an immediate change. While the age question is
                        // open, or after a denial, the selection is still the old one and the row
                        // stays where it is.
                        if (e && selectPersonality(*e, p) == PersonalitySelection::changed) centreOn(p.id);
                      })
                          .accessibilityIdentifier("personality." + p.id.value_or(""))
                          .id(p.id.value_or("")));
    }
    // The bottom padding leaves room for the pencils that hang over the
    // custom tiles' corners.
    ui::Node stack = HStack({.alignment = ui::VerticalAlignment::top, .spacing = 12}, tiles)
                         .padding(ui::Edge::horizontal, 12)
                         .padding(ui::Edge::bottom, 6)
                         .onAppear([weak, isCharacterPresented, proxy] {
                           auto e = weak.lock();
                           if (!e) return;
                           // Writes the default that the next line reads back; without it, a user
                           // with no stored personality would have no tile to scroll to.
                           preparePersonalityRow(*e, isCharacterPresented);
                           if (e->user.userManager) proxy->scrollTo(e->user.userManager->get(keys::voicePersonalityID).value_or(""));
                         });
    // A row narrower than the sheet starts at the leading edge, as every
    // scroll view's content does.
    return ScrollView(ui::ScrollAxis::horizontal, stack, ui::ScrollOptions{.showsIndicators = false, .reader = proxy})
        .accessibilityIdentifier("voiceSettings.personalities");
  });
}

}  // namespace zorb::voice

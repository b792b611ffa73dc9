/*
 * Builds the strip above a voice input row as a component whose local state mirrors the voice
 * session: playback completion, the follow-up list and whether voice mode is presented. A
 * predicate over those values and the text field's focus decides whether the follow-up row is
 * built, while the voice controls under it depend on focus and on which strip was asked for. Both
 * public strips go through one builder and differ by a flag. The follow-up row's environment is
 * made on first need, kept on the shared voice environment, and reaches back to it through weak
 * pointers that are checked at each call.
 */
#include "app/voice/screen/voice_controls_accessory_view.h"

#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/input/toolbar/auto_play_follow_ups_view.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/voice_bar_support.h"
#include "app/voice/screen/voice_controls.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

using FollowUps = std::vector<std::shared_ptr<FollowUpSuggestion>>;

// The follow-up lists as a value that compares by type and label, so that
// a republished equal list is not written again.
struct FollowUpList {
  FollowUps items;
  // The items are pointers, so a default comparison would go by address. Going through
  // sameFollowUps makes two separately allocated suggestions with equal content count as equal.
  friend bool operator==(const FollowUpList& a, const FollowUpList& b) { return sameFollowUps(a.items, b.items); }
};

// An unset hook gives an empty list. The hook is asked at each evaluation of the component and is
// not followed by an onReceive of the strip.
std::vector<input::CharacterFollowUp> companionSuggestions(const VoiceScreenEnvironment& env) {
  std::vector<input::CharacterFollowUp> out;
  if (!env.companions.hiddenGoalSuggestions) return out;
  for (auto& [label, prompt] : env.companions.hiddenGoalSuggestions()) out.push_back({label, prompt});
  return out;
}

// Null entries are dropped, so three items with one null among them give two results. A suggestion
// without properties is kept, with an empty type.
std::vector<input::VoiceFollowUp> voiceFollowUps(const FollowUps& items) {
  std::vector<input::VoiceFollowUp> out;
  for (const auto& s : items) {
    if (s) out.push_back({s->label, s->properties ? s->properties->followUpType : std::string()});
  }
  return out;
}

// The row's view of the voice session, the user's autoplay setting, the
// gates, the selected companion and analytics; made once per environment
// (its members hold the environment weakly).
const std::shared_ptr<input::AutoPlayFollowUpsEnvironment>& autoPlayEnvironment(
    const std::shared_ptr<VoiceScreenEnvironment>& env) {
  // The result refers to the slot inside env, so it is valid only while env lives and the slot is
  // left in place.
  if (env->shared.autoPlayFollowUps) return env->shared.autoPlayFollowUps;
  auto row = std::make_shared<input::AutoPlayFollowUpsEnvironment>();
  // A strong pointer here would close a cycle: env holds the row through env->shared, and the
  // row's callbacks would hold env, so neither would be freed.
  std::weak_ptr<VoiceScreenEnvironment> weak = env;
  // A raw pointer taken once, so voiceManager must be set before the first call, and its loop must
  // last as long as the row uses it.
  row->loop = &env->voiceManager->loop();
  row->currentFollowUps = [weak] {
    auto e = weak.lock();
    return e && e->voiceManager ? voiceFollowUps(e->voiceManager->status().followUpSuggestions().value())
                                : std::vector<input::VoiceFollowUp>{};
  };
  row->autoplaySetting = [weak]() -> std::optional<bool> {
    auto e = weak.lock();
    // Without a user manager the answer is nullopt and not false, which keeps an unknown setting
    // apart from one that is switched off.
    if (!e || !e->user.userManager) return std::nullopt;
    return e->user.userManager->get(chat::keys::voiceModeAutoplaySuggestions);
  };
  row->setAutoplaySetting = [weak](bool on) {
    auto e = weak.lock();
    if (e && e->user.userManager) e->user.userManager->set(chat::keys::voiceModeAutoplaySuggestions, std::optional<bool>(on));
  };
  row->gate = [weak](const std::string& name) {
    auto e = weak.lock();
    return e && e->gate(name);
  };
  row->selectedCompanionID = [weak]() -> std::optional<std::string> {
    auto e = weak.lock();
    return e && e->companions.isCompanionSelected() ? e->companions.companionID() : std::nullopt;
  };
  row->logEvent = [weak](const std::string& name, const telemetry::Trackers& trackers) {
    auto e = weak.lock();
    if (e && e->logEvent) e->logEvent(name, std::nullopt, trackers);
  };
  env->shared.autoPlayFollowUps = std::move(row);
  return env->shared.autoPlayFollowUps;
}

// Shared builder of both strips. The flags are captured by value, so a new focus value reaches the
// strip when the caller builds it again. The tag is a prefix for each hit-test name: "call" gives
// "callVoiceControls".
ui::Node accessory(bool withControls, bool focused, std::string tag, std::shared_ptr<VoiceScreenEnvironment> env) {
  return Component([withControls, focused, tag, env](ui::BuildContext& ctx) {
    VoiceManager& voice = *env->voiceManager;
    // Until the publishers deliver, playback counts as not done and voice mode as not presented,
    // so the first evaluation builds no follow-up row.
    auto playbackDone = ctx.state<bool>(false);
    auto followUps = ctx.state<FollowUpList>(FollowUpList{});
    auto isVoicePresented = ctx.state<bool>(false);
    const auto characterFollowUps = companionSuggestions(*env);
    std::weak_ptr<VoiceScreenEnvironment> weak = env;

    std::vector<ui::Node> rows;
    // One source is enough: with no voice follow-ups and a single companion suggestion the row can
    // still show.
    const bool hasSuggestions = !followUps.get().items.empty() || !characterFollowUps.empty();
    if (showFollowUps(isVoicePresented.get(), playbackDone.get(), hasSuggestions, focused)) {
      ui::Node row = input::AutoPlayFollowUpsView({
          .env = autoPlayEnvironment(env),
          .followUps = voiceFollowUps(followUps.get().items),
          .characterFollowUps = characterFollowUps,
          .playbackDone = playbackDone.get(),
          .action =
              [weak](const input::VoiceFollowUp& s) {
                auto e = weak.lock();
                if (!e) return;
                e->voiceManager->textMessages().sendTextMessage(s.label);
                e->event("voice_mode_follow_up_selected");
              },
          .characterAction =
              [weak](const input::CharacterFollowUp& s) {
                auto e = weak.lock();
                if (!e) return;
                e->voiceManager->textMessages().sendTextMessage(s.prompt);
                e->event("avatar_follow_up_tapped");
              },
          .horizontalSpacing = 8,
          .horizontalPadding = 13,
      });
      rows.push_back(allowToolbarHitTest(row, toolbarOf(env), tag + "AutoPlayFollowUpView").accessibilityIdentifier("voiceFollowUps"));
    }
    // The controls leave the tree on focus instead of being hidden, which is what lets the
    // transition run: they fade in, and on leaving they fade while moving to the bottom.
    if (withControls && !focused) {
      rows.push_back(allowToolbarHitTest(VoiceControls(env).padding(ui::Edge::horizontal, 11), toolbarOf(env), tag + "VoiceControls")
                         .transition(ui::AnyTransition::asymmetric(
                             ui::AnyTransition::opacity(),
                             ui::AnyTransition::opacity().combined(ui::AnyTransition::of(ui::TransitionKind::moveBottom)))));
    }
    // Only the strip with controls can hold two rows and so needs a set gap between them.
    ui::Node stack = withControls ? VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 8}, rows)
                                  : VStack({.alignment = ui::HorizontalAlignment::center}, rows);
    // The animation is keyed on focused, so a row that appears for another reason, such as
    // playback finishing, is not animated by it.
    stack = stack.animation(ui::Animation::spring(0.5, 1), focused)
                .onReceive(mirrorInto<bool>(voice.status().playbackDone(), playbackDone))
                .onReceive(followPublisher<FollowUps>(voice.status().followUpSuggestions(),
                                                      [followUps](const FollowUps& list) {
                                                        FollowUpList next{list};
                                                        if (!(followUps.get() == next)) followUps.set(next);
                                                      }));
    // The subject may be absent. The state then stays false, and showFollowUps keeps the follow-up
    // row out.
    if (env->mainScreen.isVoicePresented) stack = stack.onReceive(mirrorInto<bool>(*env->mainScreen.isVoicePresented, isVoicePresented));
    return allowToolbarHitTest(stack, toolbarOf(env), tag + "VoiceControlsAccessoryView");
  });
}

}  // namespace

bool showFollowUps(bool isVoicePresented, bool playbackDone, bool hasSuggestions, bool textFieldFocused) {
  return isVoicePresented && playbackDone && hasSuggestions && !textFieldFocused;
}

// Order counts: suggestions are compared position by position, so the lists A, B and B, A differ.
// Two empty lists are equal.
bool sameFollowUps(const FollowUps& a, const FollowUps& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The same pointer, or null on both sides, matches without a look at the content. Past this
    // line a null on one side means a difference, and the test for it must stand before the
    // dereference.
    if (a[i] == b[i]) continue;
    if (!a[i] || !b[i] || !(*a[i] == *b[i])) return false;
  }
  return true;
}

ui::Node VoiceControlsAccessoryView(bool focused, std::string hitTestTag, std::shared_ptr<VoiceScreenEnvironment> env) {
  return accessory(true, focused, std::move(hitTestTag), std::move(env));
}

ui::Node CompanionCallAccessoryView(bool focused, std::string hitTestTag, std::shared_ptr<VoiceScreenEnvironment> env) {
  return accessory(false, focused, std::move(hitTestTag), std::move(env));
}

}  // namespace zorb::voice

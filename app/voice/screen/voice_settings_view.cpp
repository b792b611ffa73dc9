/*
 * Assembles the voice settings sheet as one component that picks its rows at each build from
 * gates, stored settings, the voice configuration and whether a companion is on screen. Switch
 * rows write straight to the stored settings through bindings. The sheet observes a list of
 * setting keys and raises a counter when one changes, which builds it again with the new values.
 * Companion presence is mirrored from the main screen into local state and swaps the user's voice
 * rows for the erase button. The environment's voice manager has to be set before the sheet is
 * built.
 */
#include "app/voice/screen/voice_settings_view.h"

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/speech_speed_selector_view.h"
#include "app/voice/screen/voice_personality_pickers.h"
#include "app/voice/screen/voice_settings_rows.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;
namespace keys = chat::keys;

namespace {

constexpr double kSpacing = 12;

// The stored settings the sheet and its rows draw.
constexpr const char* kShownSettingKeys[] = {
    "voiceModeSelectedVoice", "voicePersonalityID", "customVoicePersonalities2", "enableKidsMode",
    "openAppInVoiceMode", "objectsHighlightingEnabled", "voiceModeAutoplaySuggestions", "enableAdvancedListening",
    "enableCharacters", "assetBundleLoaded"};

// Only the header is inset here. The content gets bottom padding alone, so it brings its own side
// margins.
ui::Node section(const std::string& title, double headerLeading, ui::Node content) {
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 12},
                {Text(title).font(ui::Font::preferred(ui::TextStyle::callout)).fontWeight(ui::FontWeight::medium).padding(ui::Edge::leading, headerLeading),
                 content.padding(ui::Edge::bottom, kSpacing)})
      .accessibilityIdentifier("voiceSettings.section." + title);
}

// Sections fade in but leave at once, so a removed one doesn't linger beside the rows that take
// its place.
ui::AnyTransition sectionTransition() {
  return ui::AnyTransition::asymmetric(ui::AnyTransition::opacity(), ui::AnyTransition::identity());
}

// The label is rebuilt with the pressed flag, so it captures title, symbol and shape by value. The
// side padding lies outside the button and stays a plain margin.
ui::Node buttonRow(const std::string& title, const std::string& symbol, std::function<void()> action) {
  const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, 16, true};
  return appui::ButtonView(std::move(action),
                           [title, symbol, shape](bool pressed) {
                             ui::Node row = HStack({.alignment = ui::VerticalAlignment::center},
                                                   {Text(title).fontWeight(ui::FontWeight::medium), Spacer(),
                                                    ImageNode(ui::Image::systemNamed(symbol)).font(ui::Font::preferred(ui::TextStyle::title2))})
                                                .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                                .padding(ui::Edge::horizontal, 16)
                                                .padding(ui::Edge::vertical, 14)
                                                .clipShape(shape)
                                                .overlay(appui::StrokeBorder::standard(shape));
                             return appui::pressedEffect(row, pressed);
                           },
                           {.downDuration = 0.1, .upDuration = 0.5})
      .padding(ui::Edge::horizontal, kSpacing)
      .accessibilityIdentifier("voiceSettings." + title);
}

// A binding to a stored Bool that runs `before` with the new value first.
ui::Binding<bool> storedBool(std::shared_ptr<chat::UserManager> users, const chat::keys::BoolSetting& setting,
                             std::function<void(bool)> before = {}) {
  // `setting` is captured by reference, so it must outlive each binding made from it; a temporary
  // key would dangle. The user manager is shared and stays alive with the binding.
  return ui::Binding<bool>([users, &setting] { return users->get(setting); },
                           [users, &setting, before](bool v) {
                             // When `before` runs, the store still holds the old value, so it must
                             // use its argument and not read the setting back.
                             if (before) before(v);
                             users->set(setting, v);
                           });
}

}  // namespace

// Every condition must hold, and a missing service counts as a no. The caller relies on this: it
// calls customCompanionsView without testing it again.
bool customCompanionsShown(const VoiceCompanionServices& companions, const VoiceUserSettings& user) {
  if (!companions.enableAvatars || !companions.enableAvatars()) return false;
  if (!user.userManager || !user.userManager->get(keys::enableCharacters)) return false;
  // This is equality, not a minimum: an unset version, an older one and a newer one all hide the
  // section.
  if (user.userManager->get(keys::assetBundleVersionLoaded) != std::optional<std::string>(kCustomCompanionsBundleVersion)) {
    return false;
  }
  if (!companions.companionPrompts || !companions.customCompanionsView) return false;
  // With no companion selected the lookup still runs, under the id "none", and the result flags
  // decide.
  const VoiceCompanionPromptsInfo info = companions.companionPrompts(companions.companionID().value_or("none"));
  // An unset enableCustomSystemPrompts counts as off.
  return info.configLoaded && info.characterFound && info.promptFound && info.enableCustomSystemPrompts.value_or(false);
}

void openRoutePicker(const VoiceSettingsViewModel& model,
                     const std::function<void(std::string_view line, telemetry::LogLevel level)>& log) {
  // The picker has to be in a window for the simulated tap, so one that isn't hosted at the moment
  // ends in a warning and no action.
  if (!model.routePickerView || !model.routePickerView->window()) {
    if (log) log("Unable to programmatically trigger route picker", telemetry::LogLevel::warning);
    return;
  }
  // Sends the picker the event of a finished tap, which lets the sheet's own button stand in for
  // the system one.
  model.routePickerView->sendActions(ui::ControlEvent::touchUpInside);
}

ui::Node VoiceSettingsView(std::shared_ptr<VoiceScreenEnvironment> env, std::shared_ptr<VoiceSettingsViewModel> model) {
  return Component([env, model](ui::BuildContext& ctx) {
    auto isCharacterPresented = ctx.state<bool>(false);
    auto confirmErase = ctx.state<bool>(false);
    // The number has no meaning of its own; changing it is what makes the component build again.
    auto revision = ctx.state<int>(0);
    std::shared_ptr<chat::UserManager> users = env->user.userManager;
    VoiceManager& voice = *env->voiceManager;
    const models::VoiceModeConfig& config = voice.settings().config();
    // One non-empty list is enough, so the sections below can show with voices but no
    // personalities, or the reverse.
    const bool hasConfig = !config.voices.empty() || !config.personalities.empty();
    const bool companion = isCharacterPresented.get();
    const std::string storedVoice = users ? users->get(keys::voiceModeSelectedVoice) : std::string();
    // Stays null when the stored name matches no configured voice; among equal names the first
    // wins. It points into the configuration and is used during this build only.
    const models::VoiceModeConfig::Voice* selectedVoice = nullptr;
    for (const auto& v : config.voices) {
      if (v.name == storedVoice) {
        selectedVoice = &v;
        break;
      }
    }
    // The handlers below that need the environment take this weak handle and lock it when they
    // run, so a late call does nothing instead of keeping the environment alive.
    std::weak_ptr<VoiceScreenEnvironment> weak = env;

    // Rows appear on screen in the order they are pushed, so moving a block moves its row.
    std::vector<ui::Node> column;
    if (customCompanionsShown(env->companions, env->user)) {
      column.push_back(section("Custom Companions", kSpacing, env->companions.customCompanionsView(env->companions.companionID().value_or("none"), 12))
                           .transition(sectionTransition()));
    }
    if (!companion && hasConfig && users) {
      // A voice can switch personalities off. An unset flag, or no matching voice, leaves the
      // section in place.
      if (!(selectedVoice && selectedVoice->disablePersonalities.value_or(false))) {
        column.push_back(section("Personality", kSpacing, PersonalityRow(env, companion)).transition(sectionTransition()));
      }
      column.push_back(section("Voice", 20, VoiceRow(env, companion)).transition(sectionTransition()));
    }
    // Speed needs a user but no voice configuration, so it stays when both configuration lists are
    // empty.
    if (!companion && users) {
      column.push_back(section("Speed", 20,
                               SpeechSpeedSelectorView(users->get(keys::voiceSpeed),
                                                       {.onSpeedChanged = [users](double speed) { users->set(keys::voiceSpeed, speed); },
                                                        .speedOptions = SpeechSpeedSelectorOptions::defaultSpeeds(),
                                                        .spacing = kSpacing,
                                                        .selectorHeight = 45}))
                           .padding(ui::Edge::bottom, kSpacing));
    }
    // Not tied to companion presence: with the gate on and a user set, this row shows in both
    // layouts.
    if (env->gate("ios_advanced_listening") && users) {
      column.push_back(AdvancedListeningToggleView("Smart Listening", "Responds selectively based on your commands.",
                                                   storedBool(users, keys::enableAdvancedListening))
                           .fontWeight(ui::FontWeight::medium)
                           .padding(ui::Edge::horizontal, kSpacing));
    }
    // The tap only raises the flag for the alert at the end; nothing is erased until the user
    // confirms there.
    if (companion) column.push_back(buttonRow("Erase Conversation", "trash", [confirmErase] { confirmErase.set(true); }));
    {
      // The model owns the picker view, so each build hosts the same one and openRoutePicker
      // reaches the view that is on screen.
      std::shared_ptr<ui::RoutePickerView> picker = model->routePickerView;
      // Hosting puts the picker into the sheet's window, which openRoutePicker requires. The
      // opacity is a hair above zero, so the picker is there but can't be seen behind the row.
      ui::Node hostedPicker = Hosted([picker] { return std::static_pointer_cast<ui::View>(picker); }, [](ui::View&) {})
                                  .opacity(2.2250738585072014e-308);
      // The fixed id keeps this row's identity steady while the conditional rows above it come and
      // go.
      column.push_back(buttonRow("Select Audio Device", "airplay.audio", [model, weak] {
                         if (auto e = weak.lock()) openRoutePicker(*model, e->log);
                       })
                           .background(hostedPicker)
                           .id("selectAudioDevice"));
    }
    if (!companion && users) {
      column.push_back(ToggleView("Open App in Voice Mode", storedBool(users, keys::openAppInVoiceMode, [weak](bool v) {
                                    if (auto e = weak.lock()) {
                                      e->event("open_app_in_voice_mode", telemetry::AnalyticsProperties{{"enabled", telemetry::AnalyticsValue(v)}});
                                    }
                                  }))
                           .fontWeight(ui::FontWeight::medium)
                           .padding(ui::Edge::horizontal, kSpacing));
      // The gate hides the row only; the stored value is left as it is.
      if (env->gate("voice_mode_objects_highlighting_enabled")) {
        column.push_back(ToggleView("Highlight Objects", storedBool(users, keys::objectsHighlightingEnabled, [weak](bool v) {
                                      if (auto e = weak.lock()) {
                                        e->event("objects_highlighting_toggled",
                                                 telemetry::AnalyticsProperties{{"enabled", telemetry::AnalyticsValue(v)}});
                                      }
                                    }))
                             .fontWeight(ui::FontWeight::medium)
                             .padding(ui::Edge::horizontal, kSpacing));
      }
      // A stored choice wins, and the gate supplies the value only while none is stored. With the
      // gate on and nothing stored the switch reads on; one tap stores false, and from then on the
      // gate has no say.
      ui::Binding<bool> autoplay(
          [users, weak] {
            if (auto stored = users->get(keys::voiceModeAutoplaySuggestions)) return *stored;
            auto e = weak.lock();
            return e && e->gate("voice_mode_autoplay_suggestions_enabled");
          },
          [users](bool v) { users->set(keys::voiceModeAutoplaySuggestions, std::optional<bool>(v)); });
      column.push_back(ToggleView("Autoplay Suggestions", autoplay).fontWeight(ui::FontWeight::medium).padding(ui::Edge::horizontal, kSpacing));
    }

    ui::Node body = ScrollView(ui::ScrollAxis::vertical,
                               VStack({.alignment = ui::HorizontalAlignment::center, .spacing = kSpacing}, column).padding(ui::Edge::top, 16),
                               true);
    // The inline navigation bar: the title centred in a 44-point bar, and the
    // close button in the same bar at its trailing end.
    ui::Node titleBar = Text("Voice Settings")
                            .font(ui::Font::preferred(ui::TextStyle::headline))
                            .maxWidth()
                            .frame(std::nullopt, 44)
                            .accessibilityIdentifier("voiceSettings.title");
    body = appui::toolbarDismissButton(VStack({.spacing = 0}, {titleBar, body}), appui::ToolbarPlacement::topBarTrailing,
                                       true)
               .accessibilityIdentifier("voiceSettings");
    // The sheet draws from its local copy, so a change on the main screen builds it again. Without
    // the subject the copy stays at its initial false and the erase button doesn't appear.
    if (env->mainScreen.isCharacterPresented) body = body.onReceive(mirrorInto<bool>(*env->mainScreen.isCharacterPresented, isCharacterPresented));
    // The sheet draws the stored settings as they are: a change of one it
    // shows, by its rows or elsewhere, draws it again.
    if (users) {
      // The subscribing closure returns its own teardown. The shared vector keeps the
      // subscriptions alive between the two, and clearing it drops them together.
      body = body.onReceive([users, revision] {
        auto subscriptions = std::make_shared<std::vector<runtime::Cancellable>>();
        for (const char* key : kShownSettingKeys) {
          // The observer ignores the new value, because the next build reads the store anyway. A
          // row that shows another stored setting needs its key in the list to be redrawn on
          // changes.
          subscriptions->push_back(users->settings().store().observe(key, [revision](const auto&) { revision.set(revision.get() + 1); }));
        }
        return std::function<void()>([subscriptions] { subscriptions->clear(); });
      });
    }
    // Two-way, so that the alert can lower the flag when it closes; otherwise it would stay
    // raised.
    ui::Binding<bool> alert([confirmErase] { return confirmErase.get(); }, [confirmErase](bool v) { confirmErase.set(v); });
    return body.alert("Erase Conversation?", alert,
                      {ui::AlertButton{"Erase", ui::AlertButton::Role::destructive,
                                       [weak] {
                                         // The companion id is read when the user confirms, not
                                         // when the sheet was drawn, so the erase goes to the
                                         // companion selected at that moment, or to "none" without
                                         // one.
                                         auto e = weak.lock();
                                         if (!e || !e->companions.eraseCompanionConversation) return;
                                         e->companions.eraseCompanionConversation(e->companions.companionID().value_or("none"));
                                       }},
                       ui::AlertButton{"Cancel", ui::AlertButton::Role::cancel, {}}},
                      "This conversation will be erased from your account. It will be in Recently Deleted for 30 days.");
  });
}

}  // namespace zorb::voice

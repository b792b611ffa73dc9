/*
 * Builds the row of camera, speaker, microphone and settings buttons and opens the settings sheet
 * from it. Taps do not write the look of the toggles: they change the session's switches, whose
 * publishers then update the local state that the next build draws. The sheet's open flag is kept
 * equal in local state and in the main screen's subject, so either side can open or close it. The
 * row also publishes its measured size, which VoiceContentView uses to place the camera-flip
 * button.
 */
#include "app/voice/screen/voice_controls.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/voice_bar_support.h"
#include "app/voice/screen/voice_button.h"
#include "app/voice/screen/voice_settings_view.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

constexpr double kHorizontalSpacing = 8;
// Has the same value as kVoiceControlsButtonHeight, from which VoiceContentView sizes the flip
// button's slot. The two constants are separate, so a change to one calls for the same change to
// the other.
constexpr double kButtonHeight = 52;

// The fill is present in both states and only its opacity changes, so a toggle keeps the same node
// structure whether it is on or off.
ui::Node toggleFill(bool on) { return ColorNode(activeControlFill()).opacity(on ? 1 : 0); }

// Serves as the change key for the row's onChange, which compares the ids alone; a new icon on a
// personality does not trigger it.
std::vector<std::optional<std::string>> personalityIDs(const VoiceScreenEnvironment& env) {
  std::vector<std::optional<std::string>> ids;
  if (!env.voiceManager) return ids;
  for (const auto& p : env.voiceManager->settings().availablePersonalities()) ids.push_back(p.id);
  return ids;
}

}  // namespace

// Gives a symbol only when the stored personality is among those offered, the selected voice
// allows personalities and no character is presented. Any other case gives none, and the settings
// button is then drawn without a badge.
std::optional<std::string> personalityBadgeSymbol(const VoiceScreenEnvironment& env, bool isCharacterPresented) {
  if (!env.voiceManager) return std::nullopt;
  const std::optional<std::string> storedID = env.user.voicePersonalityID ? env.user.voicePersonalityID() : std::nullopt;
  // Held in a local because `selected` points into it; the list must stay alive until the icon has
  // been read at the end.
  const auto personalities = env.voiceManager->settings().availablePersonalities();
  const models::VoicePersonality* selected = nullptr;
  for (const auto& p : personalities) {
    if (p.id == storedID) {
      selected = &p;
      break;
    }
  }
  if (!selected) return std::nullopt;
  const std::string voiceName = env.user.voiceModeSelectedVoice ? env.user.voiceModeSelectedVoice() : std::string();
  // The first voice of that name decides. A name missing from the configuration, or a voice
  // without the flag, leaves the badge allowed.
  for (const auto& v : env.voiceManager->settings().config().voices) {
    if (v.name == voiceName) {
      if (v.disablePersonalities.value_or(false)) return std::nullopt;
      break;
    }
  }
  if (isCharacterPresented) return std::nullopt;
  return selected->icon.value_or("circle");
}

ui::Node VoiceControls(std::shared_ptr<VoiceScreenEnvironment> env) {
  return Component([env](ui::BuildContext& ctx) {
    VoiceManager& voice = *env->voiceManager;
    // Kept in state so that rebuilds and successive openings of the settings sheet share one
    // controls model, although the settings model itself is new each time.
    auto controlsModel = ctx.state<std::shared_ptr<VoiceControlsViewModel>>(std::make_shared<VoiceControlsViewModel>()).get();
    auto isShowingVoiceSettings = ctx.state<bool>(false);
    auto isCharacterPresented = ctx.state<bool>(false);
    auto isCameraEnabled = ctx.state<bool>(false);
    auto isMuted = ctx.state<bool>(false);
    auto isDeafened = ctx.state<bool>(false);
    auto isConnected = ctx.state<bool>(false);
    const double height = appui::scaledMetric(ctx, kButtonHeight);
    std::weak_ptr<VoiceScreenEnvironment> weak = env;

    // The tap is handed to cameraControlTapped together with the character flag as it stands at
    // that moment. The highlight follows the enableCamera switch, so it changes only if the camera
    // switch really does.
    ui::Node camera =
        VoiceButton(appui::IconName::image("zorb-video-camera"),
                    [weak, isCharacterPresented] {
                      if (auto e = weak.lock()) cameraControlTapped(*e, isCharacterPresented.get());
                    },
                    toggleFill(isCameraEnabled.get()), isCameraEnabled.get() ? std::optional(nearBlack()) : std::nullopt)
            .accessibilityLabel("Toggle camera")
            .accessibilityIdentifier("voiceControls.camera");
    ui::Node speaker =
        VoiceButton(
            appui::IconName::image(isDeafened.get() ? "zorb-speaker-muted" : "zorb-speaker"),
            [weak] {
              // Inverts the switch's own current value and not the mirrored state, so two quick
              // taps before a rebuild still cancel out: false, true, false.
              if (auto e = weak.lock())
                e->voiceManager->switches().deafen().send(!e->voiceManager->switches().deafen().value());
            },
            toggleFill(isDeafened.get()), isDeafened.get() ? std::optional(activeControlGlyph()) : std::nullopt)
            .accessibilityLabel(isDeafened.get() ? "Sound off" : "Sound on")
            .accessibilityIdentifier("voiceControls.speaker");
    ui::Node mic = VoiceButton(
                       appui::IconName::image(isMuted.get() ? "zorb-mic-muted" : "zorb-mic"),
                       [weak] {
                         // Inverts the switch itself for the same reason as the speaker button.
                         if (auto e = weak.lock())
                           e->voiceManager->switches().muted().send(!e->voiceManager->switches().muted().value());
                       },
                       toggleFill(isMuted.get()), isMuted.get() ? std::optional(activeControlGlyph()) : std::nullopt)
                       .accessibilityLabel(isMuted.get() ? "Mic off" : "Mic on")
                       .accessibilityIdentifier("voiceControls.mic");
    // The sheet's presence goes to the main screen's subject too, which the
    // voice-mode screen follows (the presets of the personality picked).
    runtime::CurrentValueSubject<bool>* presentedSubject = env->mainScreen.isVoiceSettingsPresented;
    // Each side is compared before it is written, which ends the round trip. Opening sets the
    // state to true and sends true; the subscription below brings that true back to a state that
    // already holds it, and nothing more is sent.
    auto showSettings = [isShowingVoiceSettings, presentedSubject](bool shown) {
      if (isShowingVoiceSettings.get() != shown) isShowingVoiceSettings.set(shown);
      if (presentedSubject && presentedSubject->value() != shown) presentedSubject->send(shown);
    };
    ui::Node settings = VoiceButton(appui::IconName::system("gear"), [showSettings] { showSettings(true); })
                            .accessibilityLabel("Settings")
                            .accessibilityIdentifier("voiceControls.settings");
    // The offset moves the badge 4 points outwards and 4 up, over the button's corner. As an
    // overlay it adds nothing to the button's size, so the row's measured width is the same with
    // or without it.
    if (auto symbol = personalityBadgeSymbol(*env, isCharacterPresented.get())) {
      const ui::ShapeSpec circle{ui::ShapeKind::circle, 0, false};
      ui::Node badge = ImageNode(ui::Image::systemNamed(*symbol))
                           .font(ui::Font::systemFont(18))
                           .padding(4)
                           .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(circle))
                           .overlay(appui::StrokeBorder::standard(circle))
                           .offset(4, -4)
                           .accessibilityHidden()
                           .accessibilityIdentifier("voiceControls.badge");
      settings = settings.overlay(badge, ui::Alignment::topTrailing());
    }

    // When the offered personalities change later on and none is chosen,
    // the first one becomes the choice.
    ui::Node row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = kHorizontalSpacing},
                          {camera, speaker, mic, settings})
                       .frame(std::nullopt, height)
                       .animation(ui::Animation::spring(0.3, 1), isConnected.get())
                       .font(ui::Font::preferred(ui::TextStyle::largeTitle))
                       .onChange<std::vector<std::optional<std::string>>>(
                           personalityIDs(*env),
                           [weak](const auto&, const std::vector<std::optional<std::string>>& ids) {
                             auto e = weak.lock();
                             if (!e || ids.empty() || !e->user.setVoicePersonalityID) return;
                             // A stored choice is kept even when the new list no longer offers it;
                             // only a missing choice is filled in.
                             if (e->user.voicePersonalityID && e->user.voicePersonalityID()) return;
                             e->user.setVoicePersonalityID(ids.front());
                           });
    // Measured after the fixed height is applied, so the size sent out is that of the whole row.
    row = appui::readContentSize(row, [weak](ui::Size size) {
      if (auto e = weak.lock()) e->shared.voiceControlsButtonsSize.send(size);
    });

    row =
        row.onReceive(mirrorInto<bool>(voice.status().isConnected(), isConnected))
            .onReceive(mirrorInto<bool>(voice.switches().muted(), isMuted))
            .onReceive(mirrorInto<bool>(voice.switches().deafen(), isDeafened))
            .onReceive(followPublisher<bool>(voice.switches().enableCamera(), [weak, isCameraEnabled](const bool& on) {
              if (isCameraEnabled.get() != on) isCameraEnabled.set(on);
              // Runs on each delivery, outside the comparison above, so the toolbar's theme is
              // applied even when the local state already agrees, as with a first false.
              if (auto e = weak.lock()) applyCameraTheme(e->toolbar, on);
            }));
    // Without this subject the flag stays false: the badge is then not suppressed, and camera taps
    // report no character.
    if (env->mainScreen.isCharacterPresented) row = row.onReceive(mirrorInto<bool>(*env->mainScreen.isCharacterPresented, isCharacterPresented));
    if (env->mainScreen.isVoiceSettingsPresented) {
      row = row.onReceive(mirrorInto<bool>(*env->mainScreen.isVoiceSettingsPresented, isShowingVoiceSettings));
    }
    // The settings sheet, at the medium and large detents; a new settings
    // model (with a new route picker) for each presentation.
    ui::Binding<bool> sheet([isShowingVoiceSettings] { return isShowingVoiceSettings.get(); },
                            [showSettings](bool shown) { showSettings(shown); });
    // A dismissal by the user arrives through the binding and showSettings, so the main screen's
    // subject learns of it too.
    return row.sheet(
        sheet, [env, controlsModel] { return VoiceSettingsView(env, std::make_shared<VoiceSettingsViewModel>(controlsModel)); },
        {0.5, 1.0});
  });
}

}  // namespace zorb::voice

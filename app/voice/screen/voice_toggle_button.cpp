/*
 * Draws the voice toggle and decides what a tap leads to. A tap closes voice mode, starts it
 * through `start()`, or sends a request on the permission model's subject. That subject drives the
 * permission sheet's binding, and the binding's setter calls the same `start()` when the sheet
 * closes with access granted. `start()` looks up the selected companion at that moment, so a
 * choice made while the sheet was open counts.
 */
#include "app/voice/screen/voice_toggle_button.h"

#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "app/input/toolbar_footer_view.h"
#include "app/voice/permissions/zorb_speech_permission_view.h"
#include "app/voice/permissions/zorb_speech_permission_view_model.h"
#include "app/voice/screen/follow_publisher.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// The visible character the selected companion id names, if any.
std::optional<VoiceCompanionCharacter> selectedCompanion(const VoiceScreenEnvironment& env) {
  const auto id = env.companions.companionID();
  if (!id || !env.companions.visibleCharacters) return std::nullopt;
  const auto visible = env.companions.visibleCharacters();
  if (!visible) return std::nullopt;
  // An id that is not in the visible list gives no companion, so `start()` then opens a plain
  // conversation. The character is returned by value because the list is local.
  for (const auto& c : *visible) {
    if (c.id == *id) return c;
  }
  return std::nullopt;
}

// The composer gives up focus before anything starts. A visible companion settles the branch: if
// its start callback is empty nothing starts, and the plain conversation is not used in its place.
void start(const VoiceScreenEnvironment& env) {
  if (env.composer.resignComposer) env.composer.resignComposer();
  if (auto companion = selectedCompanion(env)) {
    if (env.companions.startCompanionSessionFromButton) env.companions.startCompanionSessionFromButton(*companion);
  } else if (env.mainScreen.startNewAudioConversation) {
    env.mainScreen.startNewAudioConversation(VoiceModeEntryPoint::inputbar);
  }
}

}  // namespace

ui::Node AdvancedVoiceButtonBackground(bool isVoicePresented) {
  const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
  const ui::Color primary = ui::Color::system(ui::SystemColor::label);
  // The fill is the label colour, which is why the toggle draws its icon and text in the
  // background colour. The clip comes before the border, so the stroke is laid over an already
  // rounded fill.
  return ColorNode(primary)
      .overlay(ColorNode(primary).opacity(isVoicePresented ? 0 : 1))
      .clipShape(capsule)
      .overlay(appui::StrokeBorder::strokeInside(capsule, ui::Color::white().withAlphaComponent(0.25), 0.75));
}

// `kind` affects only the frame and the outer padding; the labels, tap and permission handling are
// shared. `on` is captured when the node is built, so the caller has to build it again with the
// new value when voice mode opens or closes.
ui::Node VoiceToggleButton(VoiceToggleKind kind, bool on, std::shared_ptr<VoiceScreenEnvironment> env,
                           VoiceToggleLengths lengths) {
  return Component([kind, on, env, lengths](ui::BuildContext& ctx) {
    // One permission flow per button, made when it is first placed.
    struct Flow {
      std::shared_ptr<ZorbSpeechPermissionViewModel> model;
      // Kept apart from `model` so that a factory returning null, or no factory at all, is not
      // tried again on the next evaluation.
      bool made = false;
    };
    // A new Flow is allocated on each evaluation, but the state keeps the first one. Its fields
    // are then changed through the pointer rather than through the state's `set`.
    auto flow = ctx.state<std::shared_ptr<Flow>>(std::make_shared<Flow>()).get();
    if (!flow->made) {
      flow->made = true;
      if (env->system.makePermissionViewModel) flow->model = env->system.makePermissionViewModel();
    }
    // This shared copy goes into the tap, the sheet and its binding, so the model lives as long as
    // any of them.
    std::shared_ptr<ZorbSpeechPermissionViewModel> permissions = flow->model;
    auto presentingDisclaimer = ctx.state<bool>(false);
    auto shouldContinue = ctx.state<bool>(false);
    auto presentingPermissionSheet = ctx.state<bool>(false);
    auto isCompanionConversation = ctx.state<bool>(false);
    const double spacing = appui::scaledMetric(ctx, lengths.spacing);
    const double width = appui::scaledMetric(ctx, lengths.chatSpeakLength);
    const double offHeight = appui::scaledMetric(ctx, lengths.inputButtonLength);
    // Only the button length scales; the edge padding is added afterwards at its fixed size. At
    // the standard size that is 40 + 2 * 4 = 48, and where the length scales to 60 it is 68.
    const double onHeight = appui::scaledMetric(ctx, lengths.inputVoiceButtonLength) + 2 * lengths.inputVoiceAllEdgesPadding;
    // The conversation flag starts false and is set by the subscription further down, so the first
    // evaluation shows the plain labels. The gate is asked only once the flag is true.
    const bool chatty = isCompanionConversation.get() && env->gate("ios_text_companions");

    // The icons take the label's colour (the background colour on the
    // primary-coloured capsule), as the symbol does.
    auto asset = [](const char* name) {
      return ImageNode(ui::Image::named(name, ui::Size{20, 20}).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate));
    };
    ui::Node icon;
    const char* text;
    // Only "Stop" drops to the regular weight; "Chat", "Talk" and "Speak" stay medium.
    bool medium = true;
    if (on) {
      icon = chatty ? asset("zorb-chat") : ImageNode(ui::Image::systemNamed("stop.fill"));
      icon = icon.scaleEffect(0.95).transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(1.2)));
      text = chatty ? "Chat" : "Stop";
      medium = chatty;
    } else {
      icon = asset("zorb-waveform")
                 .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::scale(0.8)));
      text = chatty ? "Talk" : "Speak";
    }
    icon = icon.accessibilityIdentifier("voiceToggle.icon");
    ui::Node label = Text(text).fixedSize();
    if (medium) label = label.fontWeight(ui::FontWeight::medium);

    auto tap = [env, on, permissions] {
      if (on) {
        if (env->mainScreen.closeAudioMode) env->mainScreen.closeAudioMode(env->companions.companionID().has_value());
        return;
      }
      // No permission model counts as permission granted. Any status other than granted goes on to
      // the sheet request below.
      if (!permissions || permissions->micPermissionStatus.value() == ZorbSpeechPermissionStatus::granted) {
        start(*env);
        return;
      }
      // The tap does not open the sheet itself: the subscription on this subject near the end of
      // the function does, through the sheet's binding.
      permissions->presentPermissionSheet.send(true);
    };
    appui::ButtonViewOptions options{.downDuration = 0.1, .upDuration = 0.5};
    ui::Node button = appui::ButtonView(
        [tap, env] { tap(); },
        [icon, label, spacing, on, env](bool pressed) {
          // The huge maximum lets the content grow to the frame set outside the button. It has to
          // come before the background, or the capsule would hug the icon and text instead of
          // filling the button.
          return HStack({.alignment = ui::VerticalAlignment::center, .spacing = spacing}, {icon, label})
              .foregroundColor(ui::Color::system(ui::SystemColor::systemBackground))
              .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
              .background(AdvancedVoiceButtonBackground(on))
              .opacity(pressed ? 0.5 : 1)
              .scaleEffect(pressed ? 0.98 : 1);
        },
        options);
    // The soft touch-down haptic, under the general haptics setting.
    button = button.simultaneousGesture(ui::Gesture{.kind = ui::Gesture::Kind::longPress,
                                                    .minimumDuration = 0,
                                                    .onPressingChanged = [env](bool down) {
                                                      // With a minimum duration of 0 the gesture reports
                                                      // the touch at once, and being simultaneous it
                                                      // leaves the tap to the button. The setting is asked
                                                      // on each touch, and without a callback for it there
                                                      // is no haptic.
                                                      if (down && env->system.softImpactHaptic && env->system.hapticFeedbackGeneral &&
                                                          env->system.hapticFeedbackGeneral()) {
                                                        env->system.softImpactHaptic();
                                                      }
                                                    }});

    if (kind == VoiceToggleKind::advanced) {
      // The padding is applied after the frame and so lies outside the capsule. At the default
      // lengths the button takes 96 + 10 by 36 + 8, or 106 x 44, while off, and 96 x 48 while on.
      // The padding does not scale with the text size.
      button = button.frame(width, on ? onHeight : offHeight)
                   .accessibilityIdentifier("voiceToggle")
                   .padding(ui::Edge::trailing, on ? 0 : lengths.inputOuterPadding)
                   .padding(ui::Edge::bottom, on ? 0 : lengths.inputOuterPadding - 2);
    } else {
      // Only the width scales here; the height stays 40 at each text size and in both states.
      button = button.frame(width, 40).accessibilityIdentifier("voiceToggle");
    }
    if (env->composer.selectedConversationLocalID) {
      button = button.onReceive(followPublisher<std::string>(*env->composer.selectedConversationLocalID,
                                                             [env, isCompanionConversation](const std::string&) {
                                                               // The received conversation id is not used; its
                                                               // arrival is just the signal to read the companion
                                                               // selection again. The comparison avoids setting the
                                                               // state to the value it already has.
                                                               const bool companion = env->companions.companionID().has_value();
                                                               if (isCompanionConversation.get() != companion) {
                                                                 isCompanionConversation.set(companion);
                                                               }
                                                             }));
    }
    // The spoken label stays "Stop" or "Speak" even where the visible text is "Chat" or "Talk".
    button = button.accessibilityLabel(on ? "Stop" : "Speak");
    // The voice-mode disclaimer: its Continue marks it seen, and closing it
    // after Continue runs the tap. Nothing asks for it yet, so it stays shut.
    {
      const double outer = appui::scaledMetric(ctx, 28), inner = appui::scaledMetric(ctx, 12);
      ui::Binding<bool> disclaimer([presentingDisclaimer] { return presentingDisclaimer.get(); },
                                   [presentingDisclaimer, shouldContinue, tap](bool shown) {
                                     presentingDisclaimer.set(shown);
                                     if (!shown && shouldContinue.get()) {
                                       shouldContinue.set(false);
                                       tap();
                                     }
                                   });
      button = button.sheet(
          disclaimer,
          [env, shouldContinue, disclaimer, outer, inner] {
            return input::DisclaimerView(
                [env, shouldContinue] {
                  shouldContinue.set(true);
                  if (env->user.setAdvancedVoiceModeDisclaimerShown) env->user.setAdvancedVoiceModeDisclaimerShown();
                },
                [disclaimer] { disclaimer.set(false); }, outer, inner);
          },
          {0.5});
    }
    // Runs when the button appears, whether voice mode is on or off.
    button = button.onAppear([env] {
      if (env->system.endSpeechLiveActivities) env->system.endSpeechLiveActivities();
    });
    if (permissions) {
      ui::Binding<bool> sheet([presentingPermissionSheet] { return presentingPermissionSheet.get(); },
                              [presentingPermissionSheet, permissions, env](bool shown) {
                                // The old value is read before the set because only a change from
                                // shown to closed may start voice mode. A repeated false does
                                // nothing, and neither does closing the sheet without the
                                // permission granted.
                                const bool was = presentingPermissionSheet.get();
                                presentingPermissionSheet.set(shown);
                                if (was && !shown &&
                                    permissions->micPermissionStatus.value() == ZorbSpeechPermissionStatus::granted) {
                                  start(*env);
                                }
                              });
      // Both the model and the sheet itself go through this one binding, so a false sent by the
      // model closes the sheet and runs the same check as closing it by hand. The comparison keeps
      // a value that matches the current state from reaching the setter.
      button = button
                   .onReceive(followPublisher<bool>(permissions->presentPermissionSheet,
                                                    [sheet](const bool& v) {
                                                      if (sheet.get() != v) sheet.set(v);
                                                    }))
                   .sheet(sheet, [permissions] { return ZorbSpeechPermissionView(*permissions); });
    }
    return button;
  });
}

}  // namespace zorb::voice

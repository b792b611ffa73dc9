/*
 * Builds two voice input bars, one for chat and one for companion calls, each from an accessory
 * slot, an input row and a footer. On each build a bar takes a snapshot of its states and picks
 * the text chat or voice mode form of slot and row from it. The wrapping order matters: row,
 * stacked bar with its bottom padding, backdrops, then size report and subscriptions. Touchable
 * parts record their frames in the toolbar's one map, mostly under the options' tag, so bars that
 * share a toolbar need different tags.
 */
#include "app/voice/screen/voice_chat_input_view.h"

#include "app/input/toolbar_footer_view.h"
#include "app/ui/background_highlight_view.h"
#include "app/ui/view_utilities.h"
#include "app/voice/screen/chat_input_accessory_view.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/voice_bar_support.h"
#include "app/voice/screen/voice_controls_accessory_view.h"
#include "app/voice/screen/voice_input_bar_parts.h"
#include "app/voice/screen/voice_mode_text_input_view.h"
#include "app/voice/screen/voice_toggle_button.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/dynamic_type.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// Caps the text size the toggle scales to: with the user's setting at xxLarge it draws at xLarge
// in voice mode and at small in text chat.
ui::Node limitedToggle(ui::Node toggle, bool isVoicePresented) {
  return ui::dynamicTypeSize(std::move(toggle), ui::DynamicTypeSize::xSmall,
                                    isVoicePresented ? ui::DynamicTypeSize::xLarge : ui::DynamicTypeSize::small)
      .transition(ui::AnyTransition::scale(0.96).combined(ui::AnyTransition::opacity()));
}

// A write goes through only when it differs, so a field that reports the focus it already has does
// not set the state again.
ui::Binding<bool> bindingOf(ui::State<bool> state) {
  return ui::Binding<bool>([state] { return state.get(); }, [state](bool v) {
    if (state.get() != v) state.set(v);
  });
}

// The input row in the dark scheme of a temporary chat. The scheme's own
// host takes all the room it is offered, so it is framed to the height the
// row measures inside it.
ui::Node darkRow(ui::Node row, ui::State<double> height) {
  // fixedSize lets the row take its own height whatever the frame offers, so the measurement does
  // not depend on the frame it sets. From the initial 1, a row that measures 52 sets the state to
  // 52; the next measurement equals it and the loop ends there.
  ui::Node measured = appui::readContentSize(row.fixedSize(false, true), [height](ui::Size size) {
    if (height.get() != size.height) height.set(size.height);
  });
  return ColorSchemeOverride(ui::UserInterfaceStyle::dark, measured).frame(std::nullopt, height.get());
}

// Sends the bar's size to the toolbar while `reports`; a bar that starts
// reporting again sends the size it measured meanwhile.
ui::Node reportSize(ui::BuildContext& ctx, ui::Node bar, const std::shared_ptr<VoiceScreenEnvironment>& env,
                    bool reports) {
  std::weak_ptr<VoiceScreenEnvironment> weak = env;
  // The state holds a pointer to a box, so storing a size in the box does not set the state.
  auto measured = ctx.state<std::shared_ptr<std::optional<ui::Size>>>(std::make_shared<std::optional<ui::Size>>()).get();
  auto send = [weak](ui::Size size) {
    if (auto e = weak.lock(); e && e->toolbar.voiceChatInputSizeSink) e->toolbar.voiceChatInputSizeSink->send(size);
  };
  return appui::readContentSize(bar,
                                [measured, send, reports](ui::Size size) {
                                  *measured = size;
                                  // A size measured while not reporting is kept but not sent. If
                                  // 390 x 120 was measured then, the onChange below sends it once
                                  // `reports` turns true, even if the layout stays the same and
                                  // brings no new measurement.
                                  if (reports) send(size);
                                })
      .onChange<bool>(reports, [measured, send](const bool&, const bool& now) {
        if (now && *measured) send(**measured);
      });
}

ui::Node footer(const VoiceInputBarState& s, const std::string& tag, const std::shared_ptr<VoiceScreenEnvironment>& env) {
  return allowToolbarHitTest(input::ToolbarFooterView(s.credentials, s.isMessagesEmpty), toolbarOf(env), tag + "ToolbarFooterView");
}

// The microphone and camera buttons of a companion call, selected while
// muted or while the camera is on: the companions' control button when the
// environment hands one in, else round 48-point buttons of this screen.
ui::Node callButton(bool mic, const std::string& tag, std::shared_ptr<VoiceScreenEnvironment> env) {
  // The state `on` means muted for the microphone and running for the camera. The tap does not
  // write it: a tap changes the session, and the button changes its look when the session's
  // publisher reports back.
  return Component([mic, tag, env](ui::BuildContext& ctx) {
    VoiceManager& voice = *env->voiceManager;
    auto on = ctx.state<bool>(false);
    auto isCharacterPresented = ctx.state<bool>(false);
    std::weak_ptr<VoiceScreenEnvironment> weak = env;
    const std::string icon = mic ? (on.get() ? "zorb-mic-muted" : "zorb-mic") : "zorb-video-camera";
    const std::string accessibilityLabel = mic ? (on.get() ? "Mic off" : "Mic on") : "Toggle camera";
    std::function<void()> action = [weak, mic, isCharacterPresented] {
      auto e = weak.lock();
      if (!e) return;
      if (mic) {
        // Flips the session's current value and not the button's copy, so a copy that lags behind
        // cannot make the tap send the wrong value.
        e->voiceManager->switches().muted().send(!e->voiceManager->switches().muted().value());
      } else {
        cameraControlTapped(*e, isCharacterPresented.get());
      }
    };
    ui::Node button;
    // Either button gets the identifier, touch region and subscriptions added below, so a control
    // handed in by the environment needs none of its own.
    if (env->toolbar.callControlButton) {
      button = env->toolbar.callControlButton({icon, on.get(), std::move(action), accessibilityLabel});
    } else {
      const ui::ShapeSpec circle{ui::ShapeKind::circle, 0, false};
      ui::Color foreground = ui::Color::system(ui::SystemColor::label);
      // Both kinds share the selected fill, but the camera glyph is near black in both schemes,
      // while the microphone glyph goes from white in light to #FF4400 in dark, where the fill is
      // white.
      if (on.get()) foreground = mic ? ui::Color::dynamic(ui::Color::fromRGB24(0xFFFFFF, 1, ui::ColorSpace::displayP3),
                                                           ui::Color::fromRGB24(0xFF4400, 1, ui::ColorSpace::displayP3))
                                     : nearBlack();
      ui::Node label =
          ImageNode(ui::Image::named(icon, ui::Size{24, 24}).withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
              .foregroundColor(foreground)
              .frame(48, 48)
              .background(ZStack({appui::BackgroundHighlightView(0.5, 0.1),
                                  ColorNode(activeControlFill()).opacity(on.get() ? 1 : 0)})
                              .clipShape(circle));
      button = Button(label, std::move(action)).accessibilityLabel(accessibilityLabel);
    }
    button = button.accessibilityIdentifier(mic ? "callControls.mic" : "callControls.camera");
    button = allowToolbarHitTest(button, toolbarOf(env), tag + (mic ? "MicButton" : "CameraButton"));
    if (mic) {
      button = button.onReceive(mirrorInto<bool>(voice.switches().muted(), on));
    } else {
      button = button.onReceive(followPublisher<bool>(voice.switches().enableCamera(), [weak, on](const bool& v) {
        if (on.get() != v) on.set(v);
        // The theme is sent for each value delivered, outside the comparison: a first `false`
        // leaves `on` as it is and still sends the stored theme.
        if (auto e = weak.lock()) applyCameraTheme(e->toolbar, v);
      }));
      // Without this publisher the state stays false, and a tap toggles the camera without
      // changing sides.
      if (env->mainScreen.companionsPageShown) button = button.onReceive(mirrorInto<bool>(*env->mainScreen.companionsPageShown, isCharacterPresented));
    }
    return button;
  });
}

}  // namespace

// Works from one snapshot per build, so slot, row and backdrops agree on the mode. `focused`
// belongs to the voice-mode field: the field's binding and the background's tap set it, and the
// toggle and the voice controls depend on it.
ui::Node VoiceChatInputView(VoiceInputBarOptions options, std::shared_ptr<VoiceScreenEnvironment> env) {
  return Component([options, env](ui::BuildContext& ctx) {
    VoiceBarStates states = makeVoiceBarStates(ctx);
    auto focused = ctx.state<bool>(false);
    auto ttsOpen = ctx.state<bool>(false);
    auto darkRowHeight = ctx.state<double>(1);
    const VoiceInputBarState s = states.snapshot();
    const std::string& tag = options.hitTestTag;
    const std::shared_ptr<VoiceToolbarServices> toolbar = toolbarOf(env);
    const VoiceComposerServices& composer = env->composer;
    // Missing services have fixed answers: without a composition check the composition counts as
    // empty, and without a start check voice mode counts as not available.
    const bool compositionEmpty = composer.compositionIsEmpty ? composer.compositionIsEmpty() : true;
    const auto mode = voiceBarSendButtonMode(s.isGenerating, s.isTranscribing, compositionEmpty);
    const bool available = composer.canStartVoiceMode && composer.canStartVoiceMode(s.isTemporaryChat, s.credentials, mode);
    const bool showsToggle = voiceChatShowsToggle(s.isVoicePresented, focused.get(), available);
    ui::Binding<bool> focus = bindingOf(focused);
    // The background's tap gives the focus to the voice-mode text field; in
    // text chat it does nothing, and the background recognises no tap.
    std::function<void()> focusOnTap;
    if (s.isVoicePresented) focusOnTap = [focused] { focused.set(true); };

    // ---- Accessory slot ----
    const bool chatAccessory = !(ttsOpen.get() && toolbar->textToSpeechBar) && !s.isVoicePresented;
    const bool overlay = showsTypeaheadsOverlay(s, options.isKeyboardPresented);
    ui::Node accessory;
    // The text-to-speech bar goes before both other accessories, voice mode included. When it is
    // open but the toolbar supplies no bar, the slot falls through to the accessory of the current
    // mode.
    if (ttsOpen.get() && toolbar->textToSpeechBar) {
      accessory = allowToolbarHitTest(toolbar->textToSpeechBar(), toolbar, "TextToSpeechBar")
                      .transition(ui::AnyTransition::scale(0.8)
                                      .combined(ui::AnyTransition::offset(0, 40))
                                      .combined(ui::AnyTransition::opacity()));
    } else if (s.isVoicePresented) {
      // Comes in from 40 points above, while the chat accessory comes in from 40 below, so the two
      // travel in opposite directions when the mode changes.
      accessory = VoiceControlsAccessoryView(focused.get(), "", env)
                      .padding(ui::Edge::top, 10)
                      .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, -40)));
    } else {
      accessory = ChatInputAccessoryView({.showPresets = options.showPresets,
                                          .showTypeaheads = options.showTypeaheads,
                                          .showOverlay = overlay,
                                          .typeaheads = states.typeaheads.get(),
                                          .credentials = s.credentials,
                                          .hitTestTag = ""},
                                         env)
                      .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, 40)));
    }

    // ---- Input row ----
    ui::Node field = s.isVoicePresented
                         ? allowToolbarHitTest(VoiceModeTextInputView(focus, env), toolbar, tag + "VoiceModeTextInputView")
                         : allowToolbarHitTest(toolbar->chatComposer ? toolbar->chatComposer(s.credentials) : EmptyNode(), toolbar,
                                               tag + "ToolbarInputView");
    const ui::ShapeSpec fieldShape{ui::ShapeKind::roundedRectangle, options.inputRadius, true};
    ui::Node background = allowToolbarHitTestBeneath(
        VoiceInputBackground(s, options.inputRadius, true, options.opticalPadding, focusOnTap),
        toolbar, tag + "ToolbarInputBackground");
    // Clipped before the background is added, so the clip cuts the field's contents and not the
    // background. Both take the same radius, which must stay equal for the contents to end at the
    // drawn edge.
    ui::Node fieldStack = VStack({field}).clipShape(fieldShape).background(background).accessibilityIdentifier("voiceBar.field");
    std::vector<ui::Node> rowChildren{fieldStack};
    if (showsToggle) {
      rowChildren.push_back(allowToolbarHitTest(limitedToggle(VoiceToggleButton(VoiceToggleKind::advanced, s.isVoicePresented, env),
                                                              s.isVoicePresented),
                                                toolbar, tag + "AdvancedVoiceToggleButton"));
    }
    // In voice mode the toggle has a place of its own, 9 points after the field; in text chat it
    // lies over the field's bottom-trailing corner. The field is pushed first so that it comes
    // before the toggle in the one and under it in the other.
    ui::Node row = s.isVoicePresented ? HStack({.alignment = ui::VerticalAlignment::bottom, .spacing = 9}, rowChildren)
                                      : ZStack(ui::Alignment::bottomTrailing(), rowChildren);
    if (s.isTemporaryChat) row = darkRow(row, darkRowHeight);
    row = row.padding(ui::Edge::horizontal, 11)
              .animation(ui::Animation::spring(0.1, 1), showsToggle);

    ui::Node bar = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 10},
                          {accessory, row, footer(s, tag, env)})
                       .padding(ui::Edge::bottom, toolbarBottomPadding(ctx));
    // chatAccessory repeats the choice made for the slot and must change with it. It is false
    // while the text-to-speech bar or the voice controls are there, and true in text chat even
    // with text-to-speech open, if the toolbar supplies no bar.
    bar = typeaheadsBackdrop(bar, states.typeaheads.get(), chatAccessory && options.showTypeaheads, overlay);
    bar = voiceModeBackdrop(bar, s, *env)
              .animation(ui::Animation::spring(0.3, 1), s.isVoicePresented)
              .animation(ui::Animation::spring(0.3, 1), ttsOpen.get());
    // Measured after the bottom padding is added, so the height the toolbar receives includes it.
    bar = reportSize(ctx, bar, env, options.reportsSize).accessibilityIdentifier("voiceChatInput");
    bar = followBarSources(bar, VoiceBarKind::voiceChat, states, env, ctx.window());
    // ttsOpen is written nowhere else, so without this publisher the text-to-speech bar stays
    // closed.
    if (composer.textToSpeechIsOpen) bar = bar.onReceive(mirrorInto<bool>(*composer.textToSpeechIsOpen, ttsOpen));
    auto blurEnabled = states.isTypeaheadsBlurEnabled;
    std::weak_ptr<VoiceScreenEnvironment> weak = env;
    return bar.onAppear([weak, blurEnabled] {
      // The gate is read here as the bar appears, not on each build.
      if (auto e = weak.lock()) blurEnabled.set(e->gate("ios_typeaheads_blurred_background_enabled"));
    });
  });
}

// Follows the chat bar's plan with other choices: no text-to-speech slot, the call buttons before
// the field, and the toggle over the field in both modes. The two focus states are separate:
// `focused` is the call's field and decides on the buttons, while `composerFocused` is the text
// composer's and leaves the row as it is.
ui::Node CompanionCallInputView(VoiceInputBarOptions options, std::shared_ptr<VoiceScreenEnvironment> env) {
  return Component([options, env](ui::BuildContext& ctx) {
    VoiceBarStates states = makeVoiceBarStates(ctx);
    auto focused = ctx.state<bool>(false);
    auto composerFocused = ctx.state<bool>(false);
    auto darkRowHeight = ctx.state<double>(1);
    const VoiceInputBarState s = states.snapshot();
    const std::string& tag = options.hitTestTag;
    const std::shared_ptr<VoiceToolbarServices> toolbar = toolbarOf(env);
    const VoiceComposerServices& composer = env->composer;
    const bool compositionEmpty = composer.compositionIsEmpty ? composer.compositionIsEmpty() : true;
    const auto mode = voiceBarSendButtonMode(s.isGenerating, s.isTranscribing, compositionEmpty);
    const bool available = composer.canStartVoiceMode && composer.canStartVoiceMode(s.isTemporaryChat, s.credentials, mode);
    const bool showsToggle = companionShowsToggle(s.isVoicePresented, focused.get(), compositionEmpty);
    // The key follows the mode: in a call the focus, which takes away or brings back the call
    // buttons, and in text chat whether voice mode can start. Focusing the field in a call turns
    // it from true to false.
    const bool animationKey = s.isVoicePresented ? !focused.get() : available;
    ui::Binding<bool> focus = bindingOf(focused);
    // The background's tap gives the focus to the voice-mode text field; in
    // text chat it does nothing, and the background recognises no tap.
    std::function<void()> focusOnTap;
    if (s.isVoicePresented) focusOnTap = [focused] { focused.set(true); };

    ui::Node accessory =
        s.isVoicePresented
            ? CompanionCallAccessoryView(focused.get(), "", env)
                  .padding(ui::Edge::top, 10)
                  .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, -40)))
            : ChatInputAccessoryView({.showPresets = options.showPresets,
                                      .showTypeaheads = options.showTypeaheads,
                                      .showOverlay = false,
                                      .typeaheads = states.typeaheads.get(),
                                      .credentials = s.credentials,
                                      .hitTestTag = tag},
                                     env)
                  .transition(ui::AnyTransition::opacity().combined(ui::AnyTransition::offset(0, 40)));

    std::vector<ui::Node> rowChildren;
    // While the field has the focus the buttons leave and it gets their room. On a bar 390 points
    // wide the row has 390 - 22 = 368; two 48-point buttons with 8 points after each take 112 and
    // leave the field 256, or 368 once it is focused.
    if (s.isVoicePresented && !focused.get()) {
      rowChildren.push_back(callButton(true, tag, env));
      rowChildren.push_back(callButton(false, tag, env));
    }
    ui::Node field;
    if (s.isVoicePresented) {
      field = allowToolbarHitTest(CompanionCallTextInputView(focus, env), toolbar, tag + "VoiceModeTextInputView");
    } else {
      // The companion composer takes the focus 0.1 s after it shows while a
      // companion is selected: its own field, by its focus binding (the
      // composer's focus requests go to the chat bar's field, off screen
      // beside this page).
      std::weak_ptr<VoiceScreenEnvironment> weak = env;
      ui::Window* window = ctx.window();
      field = allowToolbarHitTest(toolbar->companionComposer
                                      ? toolbar->companionComposer(s.credentials, bindingOf(composerFocused))
                                      : EmptyNode(),
                                  toolbar, tag + "ToolbarInputView")
                  .onAppear([weak, window, composerFocused] {
                    // With no companion selected the composer is left unfocused. The posted step
                    // holds just the focus state, so it needs no environment when it runs; without
                    // a window there is no timeline to wait on, and the focus is set at once.
                    auto e = weak.lock();
                    if (!e || !e->companions.companionID()) return;
                    auto focusComposer = [composerFocused] { composerFocused.set(true); };
                    if (window) {
                      window->timeline().post(0.1, focusComposer);
                    } else {
                      focusComposer();
                    }
                  });
    }
    const ui::ShapeSpec fieldShape{ui::ShapeKind::roundedRectangle, options.inputRadius, false};
    ui::Node background = allowToolbarHitTestBeneath(
        VoiceInputBackground(s, options.inputRadius, false, options.opticalPadding, focusOnTap),
        toolbar, tag + "ToolbarInputBackground");
    std::vector<ui::Node> fieldLayer{VStack({field}).clipShape(fieldShape).background(background).accessibilityIdentifier("voiceBar.field")};
    if (showsToggle) {
      // The padding lies inside the region, so the recorded frame includes its 4 points: a toggle
      // 36 wide records 40.
      fieldLayer.push_back(allowToolbarHitTest(limitedToggle(VoiceToggleButton(VoiceToggleKind::companion, s.isVoicePresented, env),
                                                             s.isVoicePresented)
                                                   .padding(ui::Edge::trailing, 4),
                                               toolbar, tag + "AdvancedVoiceToggleButton"));
    }
    // The field keeps its identity as the call buttons before it come and go
    // with its focus: made anew, its text view would leave the window as it
    // takes the keyboard, and give the focus up again.
    rowChildren.push_back(ZStack(ui::Alignment::trailing(), fieldLayer).id("fieldLayer"));
    ui::Node row = HStack({.alignment = ui::VerticalAlignment::center, .spacing = 8}, rowChildren);
    if (s.isTemporaryChat) row = darkRow(row, darkRowHeight);
    row = row.padding(ui::Edge::horizontal, 11)
              .animation(ui::Animation::spring(0.1, 1), animationKey);

    ui::Node bar = VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 10},
                          {accessory, row, footer(s, tag, env)})
                       .padding(ui::Edge::bottom, toolbarBottomPadding(ctx));
    bar = typeaheadsBackdrop(bar, states.typeaheads.get(), !s.isVoicePresented && options.showTypeaheads, false);
    // Applied outside the backdrop, so one spring on the mode covers the slot, the row and the
    // backdrop.
    bar = voiceModeBackdrop(bar, s, *env).animation(ui::Animation::spring(0.3, 1), s.isVoicePresented);
    bar = reportSize(ctx, bar, env, options.reportsSize).accessibilityIdentifier("companionCallInput");
    return followBarSources(bar, VoiceBarKind::companionCall, states, env, ctx.window());
  });
}

}  // namespace zorb::voice

/*
 * Keeps a set of view states in step with the publishers behind the voice bar, and draws the
 * layers around the bar's input from them. The states are made first with starting values;
 * followBarSources then attaches subscriptions to the bar's node for the sources that exist, and a
 * snapshot hands the current values to the functions that choose fill and backdrop. A missing
 * source leaves its state as it was. The conversation's emptiness and the delayed presentation
 * flag are timed on the window's timeline, and without a window both apply at once.
 */
#include "app/voice/screen/voice_input_bar_parts.h"

#include <algorithm>

#include "app/ui/background_highlight_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/main_animated_gradient_background.h"
#include "app/ui/stroke_border.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// Skips the write when the value is equal, so a source that repeats itself does not cause the bar
// to be evaluated again.
template <typename T>
void assign(const ui::State<T>& state, const T& value) {
  if (!(state.get() == value)) state.set(value);
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// One value at once, then at most one per interval, the latest kept.
struct Throttle {
  // Far in the past, so the wait worked out for the first value is negative and that value goes
  // out at once.
  double lastDelivery = -1e9;
  // True while a delivery is posted and has not yet run; it keeps a second one from being posted.
  bool pending = false;
  // Overwritten by each arriving value, including those held back, since the posted delivery sends
  // this one and not the value that caused the post.
  bool latest = true;
};

}  // namespace

// A plain copy that does not follow later changes, so it has to be taken again for each
// evaluation. The typeaheads are not part of it; typeaheadsBackdrop takes them as an argument of
// its own.
VoiceInputBarState VoiceBarStates::snapshot() const {
  return {.isMessagesEmpty = isMessagesEmpty.get(),
          .isVoicePresented = isVoicePresented.get(),
          .isVoicePresentedDelayed = isVoicePresentedDelayed.get(),
          .isGenerating = isGenerating.get(),
          .isTranscribing = isTranscribing.get(),
          .isTemporaryChat = isTemporaryChat.get(),
          .isCameraEnabled = isCameraEnabled.get(),
          .isCharacterPresented = isCharacterPresented.get(),
          .isInputEmpty = isInputEmpty.get(),
          .isTypeaheadsBlurEnabled = isTypeaheadsBlurEnabled.get(),
          .credentials = credentials.get()};
}

// The starting values describe an idle bar: no messages, empty input, voice mode not presented.
// They hold until a source delivers. followBarSources does not write isTypeaheadsBlurEnabled, so
// that one stays true unless other code sets it.
VoiceBarStates makeVoiceBarStates(ui::BuildContext& ctx) {
  return {.isMessagesEmpty = ctx.state<bool>(true),
          .isVoicePresented = ctx.state<bool>(false),
          .isVoicePresentedDelayed = ctx.state<bool>(false),
          .isGenerating = ctx.state<bool>(false),
          .isTranscribing = ctx.state<bool>(false),
          .isTemporaryChat = ctx.state<bool>(false),
          .isCameraEnabled = ctx.state<bool>(false),
          .isCharacterPresented = ctx.state<bool>(false),
          .isInputEmpty = ctx.state<bool>(true),
          .isTypeaheadsBlurEnabled = ctx.state<bool>(true),
          .typeaheads = ctx.state<std::optional<models::Typeaheads>>(std::nullopt),
          .credentials = ctx.state<input::CredentialsKind>(input::CredentialsKind::none)};
}

// The subscriptions hang on the returned node, so the caller must go on with that one and not with
// the node passed in. Some callbacks keep raw pointers to the window and to the composer's
// subjects, which must therefore live as long as the subscriptions.
ui::Node followBarSources(ui::Node node, VoiceBarKind kind, const VoiceBarStates& s,
                          const std::shared_ptr<VoiceScreenEnvironment>& env, ui::Window* window) {
  const VoiceScreenEnvironment& e = *env;
  const VoiceComposerServices& composer = e.composer;
  if (kind == VoiceBarKind::voiceChat && e.voiceManager) {
    node = node.onReceive(mirrorInto<bool>(e.voiceManager->switches().enableCamera(), s.isCameraEnabled));
  }
  // The same state has a different source for each kind: the presented character in a voice chat,
  // the visible companions page otherwise.
  const runtime::CurrentValueSubject<bool>* character =
      kind == VoiceBarKind::voiceChat ? e.mainScreen.isCharacterPresented : e.mainScreen.companionsPageShown;
  if (character) node = node.onReceive(mirrorInto<bool>(*character, s.isCharacterPresented));
  if (composer.isTranscribing) node = node.onReceive(mirrorInto<bool>(*composer.isTranscribing, s.isTranscribing));
  if (composer.isTemporaryChat) node = node.onReceive(mirrorInto<bool>(*composer.isTemporaryChat, s.isTemporaryChat));
  // Equal values are skipped: the composer hands its typeaheads out again
  // each time its text settles, and an unchanged row must not evaluate the
  // bar again.
  if (composer.typeaheads) {
    node = node.onReceive(mirrorInto<std::optional<models::Typeaheads>>(*composer.typeaheads, s.typeaheads));
  }
  // For other kinds the composer's text is not followed, and isInputEmpty is left alone here.
  if (kind == VoiceBarKind::voiceChat && composer.composerText) {
    auto isInputEmpty = s.isInputEmpty;
    node = node.onReceive(followPublisher<std::string>(*composer.composerText, [isInputEmpty](const std::string& text) {
      assign(isInputEmpty, text.empty());
    }));
  }
  if (composer.selectedConversationIsEmpty) {
    // Shared because both the subscriber and the posted delivery change it after this call has
    // returned.
    auto throttle = std::make_shared<Throttle>();
    auto isMessagesEmpty = s.isMessagesEmpty;
    node = node.onReceive(followPublisher<bool>(*composer.selectedConversationIsEmpty, [throttle, isMessagesEmpty,
                                                                                 window](const bool& empty) {
      // Recorded ahead of every return, so a value that arrives during a pending delivery is not
      // lost.
      throttle->latest = empty;
      if (!window) {
        assign(isMessagesEmpty, empty);
        return;
      }
      const double now = window->timeline().now();
      // The posted delivery covers all values that arrive before it runs: false followed by true
      // during the wait delivers just true.
      if (throttle->pending) return;
      // For an interval T and a last delivery at time 10, a value at 10 + T/4 has to wait 3T/4.
      // From 10 + T on, the wait is zero or less and the value goes out directly.
      const double wait = throttle->lastDelivery + kConversationChangeThrottle - now;
      if (wait <= 0) {
        throttle->lastDelivery = now;
        assign(isMessagesEmpty, empty);
        return;
      }
      throttle->pending = true;
      window->timeline().post(wait, [throttle, isMessagesEmpty, window] {
        throttle->pending = false;
        // The next interval counts from the moment the held value went out, not from when it
        // arrived, which keeps two deliveries at least one interval apart.
        throttle->lastDelivery = window->timeline().now();
        assign(isMessagesEmpty, throttle->latest);
      });
    }));
  }
  if (e.mainScreen.isVoicePresented) {
    auto presented = s.isVoicePresented;
    auto delayed = s.isVoicePresentedDelayed;
    node = node.onReceive(followPublisher<bool>(*e.mainScreen.isVoicePresented, [presented, delayed, window](const bool& on) {
      // Must come before the check below: without a window the check runs within this same call
      // and reads presented.
      assign(presented, on);
      if (!on) {
        // Only the way in is delayed. When voice mode goes away both flags drop together.
        assign(delayed, false);
        return;
      }
      // Never cancelled: a check that finds voice mode gone does nothing.
      auto check = [presented, delayed] {
        if (presented.get()) assign(delayed, true);
      };
      if (window) {
        window->timeline().post(kVoicePresentedDelay, check);
      } else {
        check();
      }
    }));
  }
  if (composer.credentials) {
    node = node.onReceive(mirrorInto<input::CredentialsKind>(*composer.credentials, s.credentials));
  }
  if (composer.selectedConversationLocalID) {
    // isGenerating depends on two subjects, so both are followed and each callback reads the
    // other's current value. Selecting b while a and b are generating gives true.
    auto isGenerating = s.isGenerating;
    const auto* generating = composer.generatingConversationLocalIDs;
    node = node.onReceive(followPublisher<std::string>(*composer.selectedConversationLocalID,
                                                       [isGenerating, generating](const std::string& id) {
                                                         assign(isGenerating, generating && contains(generating->value(), id));
                                                       }));
  }
  // The other half: with b still selected, a list that shrinks from a, b to just a gives false. If
  // either subject is missing the result is false.
  if (composer.generatingConversationLocalIDs) {
    auto isGenerating = s.isGenerating;
    const auto* selected = composer.selectedConversationLocalID;
    node = node.onReceive(followPublisher<std::vector<std::string>>(
        *composer.generatingConversationLocalIDs, [isGenerating, selected](const std::vector<std::string>& ids) {
          assign(isGenerating, selected && contains(ids, selected->value()));
        }));
  }
  return node;
}

// The first matching state picks the fill, so a temporary chat stays plain black even while it is
// transcribing. An empty tap is allowed and adds no gesture.
ui::Node VoiceInputBackground(const VoiceInputBarState& state, double radius, bool continuousCorners,
                              double opticalPadding, std::function<void()> tap) {
  const ui::ShapeSpec shape{ui::ShapeKind::roundedRectangle, radius, continuousCorners};
  ui::Node fill;
  if (state.isTemporaryChat) {
    fill = ColorNode(ui::Color::black());
  } else if (state.isTranscribing) {
    fill = ZStack({appui::BackgroundHighlightView(0.5, 0.1),
                   appui::MainAnimatedGradientBackground(
                       {.opacity = 1, .intensity = 0.4, .speed = 5, .offset = 0, .blur = 50, .size = 200})});
  } else {
    fill = appui::BackgroundHighlightView(0.5, 0.1);
  }
  const ui::Color primary = ui::Color::system(ui::SystemColor::label);
  // In a temporary chat the dark stroke has twice the opacity, 0.1 against 0.05, over the black
  // fill. The light stroke is the same in all states.
  appui::StrokeBorder border{.darkColor = primary.opacity(state.isTemporaryChat ? 0.1 : 0.05),
                             .lightColor = primary.opacity(0.1),
                             .darkLineWidth = 2,
                             .lightLineWidth = 0.75};
  // The huge maximum width and height let the fill take whatever size it is offered. The stroke is
  // laid over after the clip, so the clip does not cut it. The negative padding then lets the fill
  // reach past its row at top and bottom: an opticalPadding of 4 makes it 8 taller.
  ui::Node background = fill.frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
                            .clipShape(shape)
                            .overlay(appui::StrokeBorder::standard(shape).environment(
                                appui::StrokeBorder::standardStrokeBorder(), border))
                            .accessibilityIdentifier("voiceBar.inputFill")
                            .padding(ui::EdgeInsets{-opticalPadding, 0, -opticalPadding, 0})
                            .contentShape(shape);
  // Without a tap of its own it still takes the touches on its shape, doing
  // nothing with them.
  if (tap) background = background.onTapGesture([tap] { tap(); });
  return background.accessibilityIdentifier("voiceBar.inputBackground");
}

ui::Node voiceModeBackdrop(ui::Node bar, const VoiceInputBarState& state, const VoiceScreenEnvironment& env) {
  // The gate is asked only while the camera is on; otherwise the result is false without a lookup.
  const bool cameraGate = state.isCameraEnabled && env.gate("ios_camera_ui_improvements_enabled");
  const auto opacity = voiceModeBackdropOpacity(state, cameraGate);
  // No opacity means no backdrop at all: the bar comes back as it was given. An opacity of 0 is
  // different, as it keeps an invisible backdrop in the tree.
  if (!opacity) return bar;
  return bar.background(appui::CustomBlurEffectViewRepresentable(32, ui::Color::system(ui::SystemColor::systemBackground), 0.75)
                            .ignoresSafeArea()
                            .padding(ui::EdgeInsets{0, 0, -50, 0})
                            .opacity(*opacity)
                            .accessibilityIdentifier("voiceBar.backdrop"));
}

ui::Node typeaheadsBackdrop(ui::Node bar, const std::optional<models::Typeaheads>& typeaheads, bool showTypeaheads,
                            bool overlayShows) {
  // Typeaheads that are present but hold an empty list count as no row. With two entries and
  // showTypeaheads set the backdrop has opacity 1, and an overlay on top brings it to 0.
  const bool rowShows = showTypeaheads && typeaheads && !typeaheads->typeaheads.empty();
  // Always in the tree, only its opacity following the row: a background
  // that came and went would change the bar's shape, and the composer's
  // text view made anew would give up the keyboard (and with it the row).
  // The voice-mode backdrop's material: thick enough that text behind it
  // reads as a wash, and reaching under the keyboard's edge.
  return bar.background(appui::CustomBlurEffectViewRepresentable(32, ui::Color::system(ui::SystemColor::systemBackground), 0.75)
                            .ignoresSafeArea()
                            .padding(ui::EdgeInsets{0, 0, -50, 0})
                            .opacity(rowShows && !overlayShows ? 1 : 0)
                            .accessibilityIdentifier("voiceBar.typeaheadsBackdrop"));
}

// Gives 26 on a pad and 10 elsewhere, plus 2 when there is no bottom safe area. A phone with an
// inset of 34 gets 10 and one without gets 12; the inset itself is not added. Without a window the
// inset counts as 0, so the extra 2 applies.
double toolbarBottomPadding(const ui::BuildContext& ctx) {
  const bool pad = ctx.traits().userInterfaceIdiom == ui::UserInterfaceIdiom::pad;
  double inset = 0;
  if (ui::Window* w = ctx.window()) inset = w->safeAreaInsets().bottom;
  return (pad ? 26 : 10) + (inset > 0 ? 0 : 2);
}

}  // namespace zorb::voice

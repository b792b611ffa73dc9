/*
 * Turns the voice session's publishers into view state and builds the layer from that state.
 * Subscriptions attached at the end of the builder write the state, and a build reads it to decide
 * which of the status, presets, flip button and bubble are present. The bar and controls sizes
 * arrive the same way, from subjects that other views feed, and place this layer above the bar and
 * the flip button along the controls row. User actions go the other way, through the environment's
 * session, camera and main-screen callbacks.
 */
#include "app/voice/screen/voice_content_view.h"

#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/view_utilities.h"
#include "app/voice/camera/camera_model.h"
#include "app/voice/permissions/zorb_speech_permission_view.h"
#include "app/voice/screen/detected_object_view.h"
#include "app/voice/screen/follow_publisher.h"
#include "app/voice/screen/voice_button.h"
#include "app/voice/screen/voice_presets_view.h"
#include "app/voice/screen/voice_status_view.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/color_scheme_override.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

// A positive `delay` postpones the start of the animation without changing its curve; the bubble's
// exit and the hiding of the status on connect rely on that.
ui::Animation spring(double response, double damping, double delay = 0) {
  ui::Animation a = ui::Animation::spring(response, damping);
  a.delay = delay;
  return a;
}

// Mirrors `subject` into `state`, skipping writes of the same value.
template <typename T>
std::function<std::function<void()>()> mirror(runtime::Publisher<T> publisher, ui::State<T> state) {
  return followPublisher<T>(std::move(publisher), [state](const T& v) {
    if (!(state.get() == v)) state.set(v);
  });
}

// The opacity comes before the padding and background, so it dims the text and leaves the capsule
// behind it at full strength. The transition needs an animated insertion or removal, which the
// isPoorConnection handler supplies.
ui::Node poorConnection() {
  const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
  return Text("Poor connection")
      .font(ui::Font::preferred(ui::TextStyle::caption1))
      .foregroundColor(ui::Color::system(ui::SystemColor::systemOrange))
      .fontWeight(ui::FontWeight::medium)
      .opacity(0.75)
      .padding(ui::Edge::vertical, 8)
      .padding(ui::Edge::horizontal, 16)
      .background(voicePillBackdrop(capsule))
      .transition(ui::AnyTransition::opacity())
      .accessibilityIdentifier("voice.poorConnection");
}

}  // namespace

ui::Node VoiceContentView(bool isMessagesEmpty, std::shared_ptr<VoiceScreenEnvironment> env) {
  return Component([isMessagesEmpty, env](ui::BuildContext& ctx) {
    // The session is dereferenced unchecked here, so `env->voiceManager` must be set before this
    // node is built.
    VoiceManager& voice = *env->voiceManager;
    auto toolbarSize = ctx.state<std::optional<ui::Size>>(std::nullopt);
    auto controlsSize = ctx.state<std::optional<ui::Size>>(std::nullopt);
    auto isConnected = ctx.state<bool>(false);
    auto rateLimited = ctx.state<bool>(false);
    auto serversAtCapacity = ctx.state<bool>(false);
    auto mediaInterrupted = ctx.state<bool>(false);
    // Starts true so that the status is visible while the session is still connecting; the
    // handlers below hide it later.
    auto showVoiceStatusView = ctx.state<bool>(true);
    auto micPermissionIsPresented = ctx.state<bool>(false);
    auto showCameraButton = ctx.state<bool>(false);
    auto cameraEnabled = ctx.state<bool>(false);
    auto showPresets = ctx.state<bool>(true);
    auto objectHighlightingEnabled = ctx.state<bool>(false);
    auto showPoorConnection = ctx.state<bool>(false);
    auto displayedMessage = ctx.state<std::string>(std::string());
    auto isCharacterPresented = ctx.state<bool>(false);
    // Whether the settings sheet is open: the personality picked there
    // brings its presets once it closes.
    auto settingsPresented = ctx.state<bool>(false);
    // The latest `isMessagesEmpty`, for the callbacks.
    auto messagesEmpty = ctx.state<std::shared_ptr<bool>>(std::make_shared<bool>(isMessagesEmpty)).get();
    *messagesEmpty = isMessagesEmpty;

    const double flipLength = appui::scaledMetric(ctx, kCameraFlipButtonLength);
    const double controlsHeight = appui::scaledMetric(ctx, kVoiceControlsButtonHeight);
    // An id of "none" still counts as a value here: it allows the bubble and suppresses the
    // detected-object overlay. The presets ask isCompanionSelected() instead, which treats "none"
    // as no companion.
    const std::optional<std::string> companionID = env->companions.companionID();

    // ---- The stack: status, poor connection, presets ----
    std::vector<ui::Node> stack;
    // The status is hidden by opacity and stays in the stack, so it keeps its height and padding
    // and the nodes around it do not jump when it fades.
    stack.push_back(VoiceStatusView({.isConnected = isConnected.get(),
                                     .rateLimited = rateLimited.get(),
                                     .serversAtCapacity = serversAtCapacity.get(),
                                     .mediaInterrupted = mediaInterrupted.get()},
                                    voice, env->companions)
                        .accessibilityIdentifier("voice.status")
                        .opacity(showVoiceStatusView.get() ? 1 : 0)
                        .padding(ui::Edge::bottom, 16));
    if (showPoorConnection.get()) stack.push_back(poorConnection().padding(ui::Edge::bottom, 12));
    // This is a plain callback with nothing to subscribe to, so a newly picked personality's
    // presets are seen only at the next build. An unset callback counts as no presets.
    std::optional<std::vector<models::VoicePreset>> presets =
        env->user.selectedPersonalityPresets ? env->user.selectedPersonalityPresets() : std::nullopt;
    // The test of `presets` also guards the `*presets` below. An engaged but empty list passes it.
    const bool presetsShown = !env->companions.isCompanionSelected() && presets && env->gate("voice_mode_suggestions_enabled") &&
                              showPresets.get() && !showCameraButton.get();
    if (presetsShown) {
      std::weak_ptr<VoiceScreenEnvironment> weak = env;
      stack.push_back(VoicePresetsView(*presets,
                                       [weak](const std::string& prompt) {
                                         auto e = weak.lock();
                                         if (!e || !e->voiceManager) return;
                                         // Goes out as a text message through the running session,
                                         // as if typed, and the selection is logged afterwards.
                                         e->voiceManager->textMessages().sendTextMessage(prompt);
                                         e->event("voice_mode_preset_selected",
                                                  telemetry::AnalyticsProperties{
                                                      {"prompt", telemetry::AnalyticsValue(prompt)}});
                                       },
                                       env)
                          .padding(ui::Edge::bottom, 8)
                          .transition(ui::AnyTransition::asymmetric(ui::AnyTransition::opacity(),
                                                                    ui::AnyTransition::identity())));
    }
    // The spring is given only while the presets are shown, so they fade in but vanish at once
    // when the flag turns false, in line with the identity removal transition.
    ui::Node column = Group({VStack(stack)}).animation(presetsShown ? std::optional(spring(0.5, 1)) : std::nullopt,
                                                       presetsShown);

    // ---- The camera-flip button ----
    ui::Node flip = EmptyNode();
    if (showCameraButton.get() && !isCharacterPresented.get()) {
      std::weak_ptr<VoiceScreenEnvironment> weak = env;
      const std::optional<ui::Size> controls = controlsSize.get();
      // Three frames place the button. At the standard text size a 48-point square is centred in a
      // 52-point slot, 2 points on each side, and the slot then sits at the leading edge of a
      // frame as wide as the controls row. Until that width has been reported there is no outer
      // frame, and the button sits in the bottom centre.
      flip = VoiceButton(appui::IconName::image("zorb-flip"),
                         [weak] {
                           auto e = weak.lock();
                           if (!e) return;
                           if (e->system.mediumImpactHaptic) e->system.mediumImpactHaptic();
                           if (e->shared.cameraModel) e->shared.cameraModel->camera().switchCaptureDevice();
                         })
                 .frame(flipLength, flipLength)
                 .accessibilityIdentifier("voice.flipCamera")
                 .frame(controlsHeight, std::nullopt)
                 .padding(ui::Edge::bottom, 4)
                 .frame(controls ? std::optional(controls->width) : std::nullopt, std::nullopt, ui::Alignment::leading());
    }

    // ---- The message bubble ----
    const bool bubbleShown =
        !displayedMessage.get().empty() &&
        ((cameraEnabled.get() && env->gate("ios_camera_ui_improvements_enabled")) || companionID.has_value() ||
         objectHighlightingEnabled.get());
    // Holds one node or none. The Group around it is built either way, so the animation has a
    // lasting node to attach to while the bubble comes and goes.
    std::vector<ui::Node> bubbleLayer;
    if (bubbleShown) {
      const ui::ShapeSpec rounded{ui::ShapeKind::roundedRectangle, 16, true};
      bubbleLayer.push_back(
          Text(displayedMessage.get())
              .font(ui::Font::preferred(ui::TextStyle::callout))
              .fontWeight(ui::FontWeight::medium)
              .opacity(0.75)
              .padding(ui::Edge::vertical, 8)
              .padding(ui::Edge::horizontal, 16)
              .background(voicePillBackdrop(rounded))
              .accessibilityIdentifier("voice.bubble")
              .padding(ui::Edge::bottom, 12)
              .padding(ui::Edge::horizontal, 8)
              .padding(ui::Edge::leading,
                       showCameraButton.get() && isCharacterPresented.get() ? kBubblePreviewInset : 0)
              .transition(ui::AnyTransition::asymmetric(
                  ui::AnyTransition::scale(0.5).combined(ui::AnyTransition::opacity()),
                  ui::AnyTransition::scale(1.05).combined(ui::AnyTransition::opacity()))));
    }
    // The bubble springs in at once with a little bounce, but its exit waits 1.5 seconds. A reply
    // clears the text immediately, and the delay leaves the user's sentence readable a moment
    // longer.
    ui::Node bubble = Group(bubbleLayer).animation(bubbleShown ? spring(0.6, 0.75) : spring(0.6, 1, 1.5), bubbleShown);

    // Zero until the toolbar reports a size, so the layer sits at the very bottom at first.
    const double bottomInset = toolbarSize.get() ? toolbarSize.get()->height : 0;
    // The clear colour takes all the space offered, which makes the bottom alignment refer to the
    // whole layer and not to the tallest child. The children are drawn back to front, so the
    // column lies over the bubble and the bubble over the flip button.
    ui::Node layers = ZStack(ui::Alignment::bottom(), {ColorNode(ui::Color::clear()), flip, bubble, column})
                          .padding(ui::Edge::bottom, bottomInset);
    // Added after the bottom padding, so the overlay spans the full layer, including the strip
    // kept clear for the input bar.
    if (objectHighlightingEnabled.get() && !companionID) {
      layers = layers.overlay(DetectedObjectView(voice));
    }
    // Over a companion the layer is drawn dark, whatever the app's look.
    ui::Node body = ColorSchemeOverride(
        isCharacterPresented.get() ? std::optional(ui::UserInterfaceStyle::dark) : std::nullopt, layers);

    // ---- Reactions ----
    auto permissionClosed = [env] {
      // Reads the permission status at the moment the sheet closes, so the model must hold its
      // final status before the sheet is dismissed.
      if (!env->system.permissionViewModel) return;
      if (env->system.permissionViewModel->micPermissionStatus.value() == ZorbSpeechPermissionStatus::granted) {
        if (env->mainScreen.startNewAudioConversation) env->mainScreen.startNewAudioConversation(env->voiceManager->entryPoint());
      } else if (env->mainScreen.showMiddlePage) {
        env->mainScreen.showMiddlePage();
      }
    };
    ui::Binding<bool> sheetShown([micPermissionIsPresented] { return micPermissionIsPresented.get(); },
                                 [micPermissionIsPresented, permissionClosed](bool shown) {
                                   // The old value is read before the write so that the closing
                                   // step runs once per presentation: true to false runs it, while
                                   // a repeated false does nothing.
                                   const bool was = micPermissionIsPresented.get();
                                   micPermissionIsPresented.set(shown);
                                   if (was && !shown) permissionClosed();
                                 });
    if (env->system.permissionViewModel) {
      ZorbSpeechPermissionViewModel* permissions = env->system.permissionViewModel;
      body = body.sheet(sheetShown, [permissions] { return ZorbSpeechPermissionView(*permissions); })
                 .onReceive(followPublisher<bool>(permissions->presentPermissionSheet,
                                                  [sheetShown](const bool& v) {
                                                    // Written through the binding and not straight into
                                                    // the state, so a close ordered by the model runs
                                                    // the same closing step as a dismissal by the user.
                                                    if (sheetShown.get() != v) sheetShown.set(v);
                                                  }));
    }
    if (env->toolbar.voiceChatInputSize) {
      body = body.onReceive(mirror<std::optional<ui::Size>>(
          runtime::Publisher<std::optional<ui::Size>>(*env->toolbar.voiceChatInputSize).removeDuplicates(), toolbarSize));
    }
    // In this component `isCharacterPresented` follows the companions page. VoiceControls has a
    // state of the same name that follows a different main-screen subject.
    if (env->mainScreen.companionsPageShown) body = body.onReceive(mirror<bool>(*env->mainScreen.companionsPageShown, isCharacterPresented));
    VoiceScreenEnvironment* raw = env.get();
    if (env->mainScreen.isVoiceSettingsPresented) body = body.onReceive(mirror<bool>(*env->mainScreen.isVoiceSettingsPresented, settingsPresented));
    return body.animation(spring(0.3, 1), isMessagesEmpty)
        .onReceive(mirror<std::optional<ui::Size>>(raw->shared.voiceControlsButtonsSize, controlsSize))
        .onReceive(followPublisher<bool>(voice.switches().enableCamera(),
                                         [showCameraButton, cameraEnabled](const bool& on) {
                                           // Both states follow the one camera switch: the first
                                           // drives the flip button, the presets and the bubble's
                                           // inset, the second the bubble's camera condition.
                                           if (showCameraButton.get() != on) showCameraButton.set(on);
                                           if (cameraEnabled.get() != on) cameraEnabled.set(on);
                                         }))
        .onReceive(mirror<bool>(voice.switches().objectHighlightingEnabled(), objectHighlightingEnabled))
        .onReceive(followPublisher<bool>(
            voice.status().isConnected(),
            [raw, isConnected, rateLimited, showVoiceStatusView, showPoorConnection, messagesEmpty](const bool& up) {
              if (isConnected.get() != up) isConnected.set(up);
              if (!up) {
                // A drop brings the status back only while a session is active; ending voice mode
                // also disconnects and should not flash it. The poor-connection capsule goes,
                // since the status now tells of the lost link.
                if (raw->voiceManager->isActiveSession()) {
                  showVoiceStatusView.set(true);
                  showPoorConnection.set(false);
                }
              } else if (!*messagesEmpty && !rateLimited.get()) {
                // Waits 1.5 seconds, so the connected status can be seen before it fades. In an
                // empty conversation, or when rate limited, the status stays.
                ui::withAnimation(spring(0.3, 1, 1.5), [&] { showVoiceStatusView.set(false); });
              }
            }))
        .onReceive(followPublisher<ZorbSpeechMessage>(
            voice.messageChannels().sentUserMessagePublisher(),
            [raw, isCharacterPresented, showCameraButton, displayedMessage](const ZorbSpeechMessage& m) {
              // On the companions page a sentence is taken only once the conversation holds two
              // messages: with one it is dropped, with two it is shown. Elsewhere the camera must
              // be on.
              const bool taken = isCharacterPresented.get() ? raw->voiceManager->conversation().messages().size() >= 2
                                                            : showCameraButton.get();
              if (taken && !m.text.empty()) displayedMessage.set(m.text);
            }))
        .onReceive(followPublisher<ZorbSpeechMessage>(voice.messageChannels().receivedZorbMessagePublisher(),
                                                      [displayedMessage](const ZorbSpeechMessage&) {
                                                        // Clearing the text is what makes `bubbleShown`
                                                        // false and starts the delayed exit. Further
                                                        // messages of the same reply find it empty and write
                                                        // nothing.
                                                        if (!displayedMessage.get().empty()) displayedMessage.set("");
                                                      }))
        .onReceive(
            mirror<bool>(runtime::Publisher<bool>(voice.status().rateLimitedSubject()).removeDuplicates(), rateLimited))
        .onReceive(mirror<bool>(runtime::Publisher<bool>(voice.status().serversAtCapacitySubject()).removeDuplicates(),
                                serversAtCapacity))
        .onReceive(mirror<bool>(runtime::Publisher<bool>(voice.status().mediaInterruptedSubject()).removeDuplicates(),
                                mediaInterrupted))
        .onReceive(followPublisher<bool>(voice.status().isPoorConnection(),
                                         [showPoorConnection](const bool& poor) {
                                           // Returns early on an unchanged value, so an animation
                                           // is started only for a real change.
                                           if (showPoorConnection.get() == poor) return;
                                           ui::withAnimation(spring(0.5, 0.85), [&] { showPoorConnection.set(poor); });
                                         }))
        .onChange<bool>(isMessagesEmpty,
                        [rateLimited, showVoiceStatusView, showPresets](const bool&, const bool& empty) {
                          // The first message hides the status without the delay used on connect,
                          // unless the rate limit still has to be shown. A conversation that
                          // becomes empty again gets its presets back here, but not the status.
                          if (!empty && !rateLimited.get()) {
                            ui::withAnimation(spring(0.3, 1), [&] { showVoiceStatusView.set(false); });
                          }
                          showPresets.set(empty);
                        });
  });
}

}  // namespace zorb::voice

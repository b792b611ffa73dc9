/*
 * Turns the four connection flags into a single pill, adding two pieces of node state: one for the
 * late connected text, one for the retry button. Change handlers attached to whichever pill is
 * showing watch the flags and post the state changes on the window's timeline; without a window
 * the same changes apply at once. Setting that state is what brings in the new text or the button,
 * so the handlers never touch the nodes directly.
 */
#include "app/voice/screen/voice_status_view.h"

#include "app/ui/button_view.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::voice {

using namespace ui::nodes;

namespace {

constexpr double kConnectedTextDelay = 0.3;
constexpr double kTryAgainDelay = 1.2;

// Both uses here keep the delay at 0. The wait before the retry button comes from a timeline post,
// so a delay here would add to it.
ui::Animation quickSpring(double delay = 0) {
  ui::Animation a = ui::Animation::spring(0.3, 1);
  a.delay = delay;
  return a;
}

// The order of modifiers matters. Opacity comes before the background, so it dims the content and
// not the backdrop, and the padding comes before it too, so the backdrop covers the padded area:
// content of 100 x 20 gives a pill of 132 x 44.
ui::Node pill(ui::Node content) {
  const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
  return content.opacity(0.75).padding(ui::Edge::vertical, 12).padding(ui::Edge::horizontal, 16).background(
      voicePillBackdrop(capsule));
}

ui::Node notice(const char* text, const char* id) {
  return pill(HStack({.alignment = ui::VerticalAlignment::center},
                     {ImageNode(ui::Image::systemNamed("deskclock")).fontWeight(ui::FontWeight::medium),
                      Text(text).fontWeight(ui::FontWeight::medium)})
                  .foregroundColor(ui::Color::system(ui::SystemColor::label)))
      .accessibilityIdentifier(id);
}

// The label is rebuilt for each pressed state, since the press effect wraps the finished label.
// The opacity transition plays because the caller adds and removes the button inside
// `withAnimation`.
ui::Node tryAgainButton(std::function<void()> action) {
  return appui::ButtonView(
             std::move(action),
             [](bool pressed) {
               const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
               const ui::Color tint = ui::Color::dynamic(ui::Color::gray(0, 0.5), ui::Color::white());
               ui::Node label = Text("Try again")
                                    .font(ui::Font::preferred(ui::TextStyle::callout))
                                    .foregroundColor(ui::Color::system(ui::SystemColor::label))
                                    .opacity(0.75)
                                    .padding(ui::Edge::vertical, 8)
                                    .padding(ui::Edge::horizontal, 16)
                                    .background(ZStack({voicePillBackdrop(capsule), ColorNode(tint).opacity(0.1)}))
                                    .clipShape(capsule);
               return appui::pressedEffect(label, pressed);
             },
             {.downDuration = 0.1, .upDuration = 0.5})
      .transition(ui::AnyTransition::opacity())
      .accessibilityIdentifier("voiceStatus.tryAgain");
}

}  // namespace

ui::Node voicePillBackdrop(ui::ShapeSpec shape) {
  return appui::CustomBlurEffectViewRepresentable(30, ui::Color::system(ui::SystemColor::systemBackground), 0)
      .clipShape(std::move(shape));
}

ui::Node VoiceStatusView(VoiceStatusInputs in, VoiceManager& voice, VoiceCompanionServices companions) {
  // The flags are copied into the component, so new values arrive with a new VoiceStatusView. The
  // session is captured as a pointer and is not kept alive by it.
  return Component([in, voice = &voice, companions = std::move(companions)](ui::BuildContext& ctx) {
    auto showTryAgain = ctx.state<bool>(false);
    auto showingConnectedText = ctx.state<bool>(false);
    ui::Window* window = ctx.window();

    ui::Node content;
    if (in.serversAtCapacity) {
      std::vector<ui::Node> rows{notice("We're busy, please come back later", "voiceStatus.busy")};
      if (showTryAgain.get()) {
        rows.push_back(tryAgainButton([voice, companions, showTryAgain] {
          // The companion id is read at the press, not when the button was built, so a selection
          // changed in between counts.
          voice->connection().streamingEventManager().connect(voice->conversationId(), companions.companionID());
          ui::withAnimation(quickSpring(), [&] { showTryAgain.set(false); });
        }));
      }
      content = VStack(rows);
    } else if (in.rateLimited) {
      content = notice("You've reached your limit, please try later", "voiceStatus.limit");
    } else {
      // The delayed state is tested before the interruption flag. If the connection drops at 0 s
      // with `mediaInterrupted` set, the pill still reads "Start talking" until 0.3 s and only
      // then "Reconnecting...".
      const char* text = showingConnectedText.get() ? "Start talking"
                         : in.mediaInterrupted     ? "Reconnecting..."
                                                   : "Connecting...";
      std::vector<ui::Node> row;
      // The icon follows `isConnected` directly while the text waits for the delayed state, so the
      // waveform comes in about 0.3 s before "Start talking". Below system version 18 the pill has
      // text only.
      if (in.isConnected && ui::SystemVersion::current().isAtLeast(18)) {
        row.push_back(ImageNode(ui::Image::systemNamed("waveform"))
                          .resizable()
                          .frame(14, 14)
                          .symbolEffect({.kind = ui::SymbolEffect::Kind::bounce,
                                         .direction = ui::SymbolEffect::Direction::up,
                                         .byLayer = true,
                                         .repeating = false})
                          .transition(ui::AnyTransition::scale(0.00001).combined(ui::AnyTransition::opacity()))
                          .accessibilityIdentifier("voiceStatus.icon"));
      }
      row.push_back(Text(text)
                        .font(ui::Font::preferred(ui::TextStyle::caption1))
                        .contentTransition(ui::ContentTransition::interpolate)
                        .accessibilityIdentifier("voiceStatus.text"));
      // Two animations are needed because two values change at different times: one covers the
      // text swap, the other the icon's arrival or departure.
      content = pill(HStack({.alignment = ui::VerticalAlignment::center}, row)
                         .foregroundColor(ui::Color::system(ui::SystemColor::label))
                         .animation(ui::Animation::easeInOut(), showingConnectedText.get())
                         .animation(ui::Animation::easeInOut(), in.isConnected));
    }

    return content
        .transition(ui::AnyTransition::asymmetric(
            ui::AnyTransition::scale(0.5).combined(ui::AnyTransition::opacity()),
            ui::AnyTransition::scale(1.2).combined(ui::AnyTransition::opacity())))
        .onChange<bool>(in.isConnected,
                        [window, showingConnectedText](const bool&, const bool& now) {
                          // Each change lands 0.3 s late; none cancels an earlier one.
                          if (window) {
                            // `now` is copied into the post, so each post applies the value of its
                            // own change. Changes to false at 0.1 s and to true at 0.2 s land at
                            // 0.4 s and 0.5 s, leaving true.
                            window->timeline().post(kConnectedTextDelay, [showingConnectedText, now] {
                              showingConnectedText.set(now);
                            });
                          } else {
                            showingConnectedText.set(now);
                          }
                        })
        .onAppear([window, showingConnectedText, connected = in.isConnected] {
          // A pill that comes on screen with the connection already up (the
          // column rebuilt while connected) sees no change to follow: it
          // takes the connected text the same 0.3 s late.
          if (!connected || showingConnectedText.get()) return;
          // A drop soon after appearing still ends right: this post sets true at 0.3 s, and a drop
          // at 0.1 s sets false at 0.4 s.
          if (window) {
            window->timeline().post(kConnectedTextDelay, [showingConnectedText] { showingConnectedText.set(true); });
          } else {
            showingConnectedText.set(true);
          }
        })
        .onChange<bool>(in.serversAtCapacity, [window, showTryAgain](const bool&, const bool& now) {
          if (!now) return;
          // The button fades in 1.2 s after the busy notice.
          auto show = [showTryAgain] { ui::withAnimation(quickSpring(), [&] { showTryAgain.set(true); }); };
          // The whole `withAnimation` call is posted, not only the set, so that the animation is
          // in force when the state really changes.
          if (window) {
            window->timeline().post(kTryAgainDelay, show);
          } else {
            show();
          }
        });
  });
}

}  // namespace zorb::voice

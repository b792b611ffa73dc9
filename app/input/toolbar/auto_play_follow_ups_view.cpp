/*
 * Builds a scrolling row of suggestion chips and runs the timed autoplay of a voice chip. On each
 * build the row works out which chip is armed and passes that down as a flag; the chip's
 * appearance, or a change of the flag, calls `start`, which schedules `fire`, which schedules
 * `complete`. The delayed steps and the drawing meet in three states held by `Countdown`. The
 * switch is read afresh from the environment at each check.
 */
#include "app/input/toolbar/auto_play_follow_ups_view.h"

#include <algorithm>
#include <chrono>
#include <numbers>

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/path.h"

namespace zorb::input {

using namespace ui::nodes;

namespace {

constexpr const char* kAutoplayEvent = "voice_mode_follow_up_autoplayed";
// The play symbol's side with its padding, which the ring goes round.
constexpr double kPlaySymbolSize = 10;
constexpr double kPlayPadding = 5;

const ui::ShapeSpec& capsule() {
  static const ui::ShapeSpec shape{ui::ShapeKind::capsule, 0, true};
  return shape;
}

ui::AnyTransition fadeInOnly() { return ui::AnyTransition::opacity(); }

appui::ButtonViewOptions chipButtonOptions() {
  return {.actionHapticFeedbackStyle = appui::ImpactStyle::medium,
          .actionHapticFeedbackKeyPath = std::string("hapticFeedbackGeneral"),
          .downDuration = 0.1,
          .upDuration = 0.5};
}

// The capsule look of a chip around `content`, with the countdown fill
// scaled to `fill` of its width when there is one.
ui::Node chipLook(ui::Node content, double vertical, double horizontal, std::optional<double> fill, double fillAlpha,
                  bool pressed) {
  // The order of the layers matters: the fill is cut by the clip below and so keeps the capsule's
  // round ends, the border is added after the clip, and the press scale comes last to shrink
  // everything together.
  ui::Node look = content.padding(ui::Edge::vertical, vertical)
                      .padding(ui::Edge::horizontal, horizontal)
                      .background(appui::BackgroundHighlightView(0.5, 0.1));
  // No value means no fill layer, while 0 keeps a layer of zero width. Scaling from the leading
  // edge lets it grow one way: 0.4 covers the first 40 % of the chip.
  if (fill) {
    look = look.overlay(Rectangle()
                            .fill(ui::Color::white().withAlphaComponent(fillAlpha))
                            .scaleEffect(*fill, 1, ui::UnitPoint::leading())
                            .allowsHitTesting(false)
                            .accessibilityIdentifier("autoplayFill"));
  }
  return look.clipShape(capsule())
      .overlay(appui::StrokeBorder::standard(capsule()).allowsHitTesting(false))
      .scaleEffect(pressed ? 0.95 : 1);
}

// The play symbol with the ring that closes round it as the countdown runs.
ui::Node playSymbol(bool ringClosed) {
  // The side is 10 + 2 * 5 = 20. The ellipse starts at 0.75 and measures 18.5, so its line of 1.5,
  // half of it outside the path, reaches exactly 0 and 20 and stays in the frame.
  const double side = kPlaySymbolSize + 2 * kPlayPadding;
  auto ring = std::make_shared<ui::Path>(ui::Path::ellipse({0.75, 0.75, side - 1.5, side - 1.5}));
  return ImageNode(ui::Image::systemNamed("play.fill", kPlaySymbolSize))
      .font(ui::Font::systemFont(kPlaySymbolSize))
      .foregroundColor(ui::Color::system(ui::SystemColor::label))
      .padding(kPlayPadding)
      .overlay(PathShape(ring, 0, ringClosed ? 1 : 0)
                   .stroke(ui::Color::system(ui::SystemColor::label), 1.5)
                   .frame(side, side)
                   .rotationEffect(-std::numbers::pi / 2)
                   .allowsHitTesting(false))
      .transition(fadeInOnly())
      .accessibilityIdentifier("autoplayPlay");
}

// The visible countdown of one voice chip, shared by the chip and the
// delayed steps it schedules (which hold a copy: it outlives the chip).
struct Countdown {
  // A fraction from 0 to 1, used directly as the fill's horizontal scale.
  ui::State<double> widthPercentage;
  ui::State<bool> animatePause;
  ui::State<bool> isPressed;
  // Shared ownership keeps the environment alive for pending steps; its `loop` is a plain pointer
  // and has to outlive them.
  std::shared_ptr<AutoPlayFollowUpsEnvironment> env;
  VoiceFollowUp followUp;
  std::function<void()> action;

  // Both values are reset outside the animation, so a chip armed again sweeps from the beginning
  // and one that lost its turn is emptied. The checks come after the reset, so unarmed chips may
  // call this too.
  void start(bool armed) const {
    widthPercentage.set(0);
    animatePause.set(false);
    if (!env || !env->loop || !armed || !AutoPlay::isSwitchedOn(*env)) return;
    // The linear animation draws the values between: after 2 of the 5 s the fill covers 0.4 of the
    // width. It is only the picture; the delayed block decides when the chip fires.
    ui::withAnimation(ui::Animation::linear(AutoPlay::kCountdownSeconds), [this] {
      widthPercentage.set(1);
      animatePause.set(true);
    });
    Countdown copy = *this;
    env->loop->asyncAfter(std::chrono::duration_cast<runtime::Clock::Duration>(
                              std::chrono::duration<double>(AutoPlay::kCountdownSeconds)),
                          [copy] { copy.fire(); });
  }

  // Asks again about what may have changed in 5 s: the switch, and the session's present list
  // instead of the one the row was built with. The suggestion may have moved in that list but must
  // match in label and type. A missing callback counts as an empty list and ends here. `env` needs
  // no null check, as `start` schedules nothing without it.
  void fire() const {
    if (!AutoPlay::isSwitchedOn(*env)) return;
    const auto current = env->currentFollowUps ? env->currentFollowUps() : std::vector<VoiceFollowUp>{};
    if (std::find(current.begin(), current.end(), followUp) == current.end()) return;
    ui::withAnimation(ui::Animation::easeInOut(AutoPlay::kPressSeconds), [this] { isPressed.set(true); });
    Countdown copy = *this;
    // The wait equals the press animation, so `complete` follows 5 + 0.2 = 5.2 s after the
    // countdown began.
    env->loop->asyncAfter(std::chrono::duration_cast<runtime::Clock::Duration>(
                              std::chrono::duration<double>(AutoPlay::kPressSeconds)),
                          [copy] { copy.complete(); });
  }

  // A tap goes through the button and not through here, so the event counts automatic sends only.
  void complete() const {
    if (action) action();
    ui::withAnimation(ui::Animation::easeInOut(AutoPlay::kPressSeconds), [this] { isPressed.set(false); });
    if (env->logEvent) env->logEvent(kAutoplayEvent, telemetry::allTrackers());
  }
};

ui::Node AutoPlayFollowUpView(std::shared_ptr<AutoPlayFollowUpsEnvironment> env, VoiceFollowUp followUp,
                              bool autoplayTimer, std::function<void()> action) {
  return Component([env = std::move(env), followUp = std::move(followUp), autoplayTimer,
                    action = std::move(action)](ui::BuildContext& ctx) {
    // Braces evaluate their elements from left to right, so the three states are requested in the
    // same order on each build and land in the fields in that order.
    Countdown countdown{ctx.state<double>(0.0), ctx.state<bool>(false), ctx.state<bool>(false), env, followUp, action};
    const double vertical = appui::scaledMetric(ctx, 7);
    const double horizontal = appui::scaledMetric(ctx, 12);
    // While autoplay is on, unarmed chips get the fill layer too, at width 0; switching off drops
    // the layer whatever width it had reached.
    const bool switchedOn = env && AutoPlay::isSwitchedOn(*env);
    const double fill = countdown.widthPercentage.get();
    const bool ringClosed = countdown.animatePause.get();
    const bool autoPressed = countdown.isPressed.get();
    const std::string label = followUp.label;
    ui::Node button = appui::ButtonView(
        action,
        [=](bool pressed) {
          std::vector<ui::Node> items;
          if (autoplayTimer) items.push_back(playSymbol(ringClosed));
          items.push_back(Text(label)
                              .font(ui::Font::preferred(ui::TextStyle::callout))
                              .foregroundColor(ui::Color::system(ui::SystemColor::label)));
          return chipLook(HStack({.alignment = ui::VerticalAlignment::center}, std::move(items)), vertical, horizontal,
                          switchedOn ? std::optional<double>(fill) : std::nullopt, 0.2, pressed || autoPressed);
        },
        chipButtonOptions());
    // A chip keeps its own width whatever the row offers it: the row
    // scrolls sideways instead of wrapping a label onto a second line.
    return HStack({button})
        .fixedSize(true, false)
        .accessibilityLabel(label)
        .accessibilityIdentifier(std::string(autoplayTimer ? "autoplayChip.armed:" : "autoplayChip:") + label)
        .onAppear([countdown, autoplayTimer] { countdown.start(autoplayTimer); })
        .onChange<bool>(autoplayTimer, [countdown](const bool&, const bool& armed) { countdown.start(armed); });
  });
}

ui::Node CharacterFollowUpView(const CharacterFollowUp& followUp, std::function<void()> action) {
  return Component([followUp, action = std::move(action)](ui::BuildContext& ctx) {
    const double vertical = appui::scaledMetric(ctx, 7);
    const double horizontal = appui::scaledMetric(ctx, 12);
    const std::string label = followUp.label;
    ui::Node button = appui::ButtonView(
        action,
        [=](bool pressed) {
          return chipLook(Text(label)
                              .font(ui::Font::preferred(ui::TextStyle::callout))
                              .foregroundColor(ui::Color::system(ui::SystemColor::label)),
                          vertical, horizontal, std::nullopt, 0, pressed);
        },
        chipButtonOptions());
    return HStack({button})
        .fixedSize(true, false)
        .accessibilityLabel(label)
        .accessibilityIdentifier("characterFollowUp:" + label);
  });
}

}  // namespace

// A written setting wins both ways: false keeps autoplay off with the gate open, true turns it on
// with the gate closed. The gate decides only when nothing is written, and a missing gate counts
// as closed.
bool AutoPlay::isSwitchedOn(const AutoPlayFollowUpsEnvironment& env) {
  if (env.autoplaySetting) {
    if (auto set = env.autoplaySetting()) return *set;
  }
  return env.gate && env.gate("voice_mode_autoplay_suggestions_enabled");
}

bool AutoPlay::isEnabled(const AutoPlayFollowUpsEnvironment& env) {
  if (env.selectedCompanionID && env.selectedCompanionID()) return false;
  return isSwitchedOn(env);
}

// The emptiness test has to come before `front()`, which is undefined on an empty vector.
bool AutoPlay::isArmed(const AutoPlayFollowUpsEnvironment& env, const std::vector<VoiceFollowUp>& followUps,
                       const VoiceFollowUp& followUp, bool playbackDone) {
  return isEnabled(env) && !followUps.empty() && followUp == followUps.front() && playbackDone;
}

// Storing before announcing lets observers that rebuild at once read the new value. A countdown
// under way is not cancelled; its `fire` finds the switch off and stops.
void AutoPlay::disable(AutoPlayFollowUpsEnvironment& env) {
  if (env.setAutoplaySetting) env.setAutoplaySetting(false);
  env.objectWillChange();
}

ui::Node AutoplayButton(std::string label, std::string icon, std::function<void()> action, double verticalPadding,
                        double horizontalPadding) {
  return Component([label = std::move(label), icon = std::move(icon), action = std::move(action), verticalPadding,
                    horizontalPadding](ui::BuildContext& ctx) {
    const double vertical = appui::scaledMetric(ctx, verticalPadding);
    const double horizontal = appui::scaledMetric(ctx, horizontalPadding);
    ui::Node button = appui::ButtonView(
        action,
        [=](bool pressed) {
          ui::Node symbol = ImageNode(ui::Image::systemNamed(icon))
                                .font(ui::Font::preferred(ui::TextStyle::caption1).withWeight(ui::FontWeight::medium))
                                .foregroundColor(ui::Color::system(ui::SystemColor::label));
          // The fill of the button stays empty: nothing counts down here.
          return chipLook(HStack({symbol}), vertical, horizontal, 0.0, 0.1, pressed);
        },
        chipButtonOptions());
    return button.accessibilityLabel(label).accessibilityIdentifier("autoplayOff");
  });
}

ui::Node AutoPlayFollowUpsView(AutoPlayFollowUpsOptions options) {
  return Component([options = std::move(options)](ui::BuildContext& ctx) {
    auto size = ctx.state<std::optional<ui::Size>>(std::nullopt);
    const auto& env = options.env;
    if (env) ctx.observe(env);
    const bool enabled = env && AutoPlay::isEnabled(*env);
    std::vector<ui::Node> items;
    if (enabled && options.playbackDone) {
      std::weak_ptr<AutoPlayFollowUpsEnvironment> weak = env;
      items.push_back(AutoplayButton("", "xmark",
                                     [weak] {
                                       if (auto e = weak.lock()) AutoPlay::disable(*e);
                                     })
                          .transition(ui::AnyTransition::asymmetric(fadeInOnly(), ui::AnyTransition::identity()))
                          .animation(ui::Animation::spring(0.5, 1)));
    }
    for (const auto& c : options.characterFollowUps) {
      auto characterAction = options.characterAction;
      items.push_back(CharacterFollowUpView(c, [characterAction, c] {
                        if (characterAction) characterAction(c);
                      }).id("character:" + c.label));
    }
    for (const auto& f : options.followUps) {
      auto action = options.action;
      // When playback ends, the flag turns true on a chip already on screen and its `onChange`
      // starts the countdown; `onAppear` covers a chip that arrives armed.
      const bool armed = env && AutoPlay::isArmed(*env, options.followUps, f, options.playbackDone);
      items.push_back(AutoPlayFollowUpView(env, f, armed, [action, f] {
                        if (action) action(f);
                      }).id("voice:" + f.label));
    }
    // The stack is at least as wide as the size last reported. With 390 reported, 250 of chips sit
    // centred with 70 on each side, while 600 of chips widen the stack to 600 and scroll. Before
    // the first report the minimum is 0.
    const double minWidth = size.get() ? size.get()->width : 0;
    ui::Node stack = HStack({.alignment = ui::VerticalAlignment::center, .spacing = options.horizontalSpacing},
                            std::move(items))
                         .padding(ui::Edge::horizontal, options.horizontalPadding)
                         .frame(minWidth, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                ui::Alignment::center());
    return appui::readContentSize(ScrollView(ui::ScrollAxis::horizontal, stack, false).fixedSize(false, true).maxWidth(),
                                  [size](ui::Size s) {
                                    // Writing only a changed size avoids setting the state again
                                    // for the same layout.
                                    if (size.get() != s) size.set(s);
                                  })
        .onDisappear([size] { size.set(std::nullopt); })
        .accessibilityIdentifier("autoPlayFollowUpsView");
  });
}

}  // namespace zorb::input

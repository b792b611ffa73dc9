/*
 * Builds the read-aloud capsule as a component that evaluates again whenever the player publishes
 * a value. Two optional overrides, kept as component state, mask the player's loading and playing
 * values until a timer on the window's timeline clears them. Taps go straight to the player
 * through weak pointers, and the values it then publishes redraw the bar. The measured height
 * flows the other way, to the manager when there is one.
 */
#include "app/input/toolbar/text_to_speech_bar.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/menu_picker.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/symbol_effect.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::input {

using namespace ui::nodes;

namespace {

constexpr double kOverrideSeconds = 0.3;
constexpr double kSeekSeconds = 15;

ui::Node symbol(const char* name) {
  return ImageNode(ui::Image::systemNamed(name)).font(ui::Font::systemFont(17, ui::FontWeight::medium));
}

// A 40-point circular button: faded to 0.4 and deaf to touches while
// disabled.
ui::Node circleButton(ui::Node label, bool enabled, std::function<void()> action, const std::string& id,
                      double iconOffsetY = 0) {
  const ui::ShapeSpec circle{ui::ShapeKind::circle};
  // The offset goes on before the frame, so it nudges the symbol inside a circle that stays put.
  ui::Node face = label.offset(0, iconOffsetY)
                      .frame(40, 40)
                      .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape(circle))
                      .overlay(appui::StrokeBorder::standard(circle, std::nullopt, ui::Color::clear()));
  return Button(face,
                [action = std::move(action)] {
                  if (action) action();
                })
      .buttonStyle(appui::PlainButtonStyle())
      .allowsHitTesting(enabled)
      .opacity(enabled ? 1 : 0.4)
      .accessibilityIdentifier(id);
}

// The speed picker: the menu-style picker over every speed, in order.
ui::Node speedMenu(const std::shared_ptr<TextToSpeechPlayer>& player, bool enabled) {
  // A title's index is its Speed value, and the binding below casts it back. This needs Speed to
  // run without gaps from 0 to x3; a speed added after x3 would be missing from the menu.
  std::vector<std::string> titles;
  for (int i = 0; i <= static_cast<int>(TextToSpeechPlayer::Speed::x3); ++i) {
    titles.emplace_back(TextToSpeechPlayer::rawValue(static_cast<TextToSpeechPlayer::Speed>(i)));
  }
  // Weak, so the menu's binding does not keep the player alive; with the player gone the selection
  // reads 0 and a choice is dropped.
  std::weak_ptr<TextToSpeechPlayer> weak = player;
  ui::Binding<int> selection([weak] { auto p = weak.lock(); return p ? static_cast<int>(p->speed.value()) : 0; },
                             [weak](int i) {
                               if (auto p = weak.lock()) p->speed.send(static_cast<TextToSpeechPlayer::Speed>(i));
                             });
  return MenuPicker("Speed", selection, std::move(titles),
                    {.font = ui::Font::systemFont(15, ui::FontWeight::medium),
                     .color = ui::Color::system(ui::SystemColor::label),
                     .enabled = enabled,
                     .identifier = "speedMenu",
                     .rowIdentifier = "speed"});
}

// A seek button: its symbol spins once on every tap on systems from 18 on.
ui::Node seekButton(const char* name, bool enabled, std::function<void()> action, const std::string& id) {
  return Component([name, enabled, action = std::move(action), id](ui::BuildContext& ctx) {
    auto rotateSymbol = ctx.state<int>(0);
    ui::Node label = symbol(name);
    if (ctx.environment(ui::SystemVersion::key()).isAtLeast(18)) {
      label = symbolEffect(label, {ui::SymbolEffectKind::rotate, 3}, rotateSymbol.get(), id);
    }
    return circleButton(label, enabled,
                        [rotateSymbol, action] {
                          // The count is the value the rotate effect watches; a tap moves it, say
                          // from 0 to 1, and so starts one spin.
                          rotateSymbol.set(rotateSymbol.get() + 1);
                          if (action) action();
                        },
                        id, -1);
  });
}

}  // namespace

std::string elapsedTimeText(double seconds) {
  // Only a finite time that an int holds converts; anything else reads 0:00.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<int>::max());
  // Converting a double outside int's range is undefined, so the check comes before the cast. NaN
  // needs isfinite, since its comparisons here are false and would let it through. 2147483647.5
  // truncates to the limit and passes.
  if (!std::isfinite(seconds) || std::trunc(seconds) > kLimit || std::trunc(seconds) < -kLimit) seconds = 0;
  // 125.9 becomes 125 and prints 2:05; 3725 prints 62:05.
  const int t = static_cast<int>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", t / 60, t % 60);
  return text;
}

ui::Node TextToSpeechBar(std::shared_ptr<TextToSpeechPlayer> player, std::shared_ptr<TextToSpeechManager> manager) {
  return Component([player, manager](ui::BuildContext& ctx) {
    auto changes = ctx.state<std::uint64_t>(0);
    // None means follow the player; a value hides the player's own. Both start true, and loading
    // is tested before playing below, so the spinner comes first.
    auto overrideIsPlaying = ctx.state<std::optional<bool>>(true);
    auto overrideIsLoading = ctx.state<std::optional<bool>>(true);
    // The window, as of the latest evaluation: the first may come before the
    // bar is in one, and a reset asked for then waits for it.
    struct Pending {
      ui::Window* window = nullptr;
      // A bar starts in the loading look, reset after the delay like a
      // player change's.
      bool reset = true;
    };
    auto pending = ctx.state<std::shared_ptr<Pending>>(std::make_shared<Pending>()).get();
    // Written through the shared pointer and not with a state set, so noting the window during
    // evaluation does not ask for another one.
    pending->window = ctx.window();
    auto scheduleReset = [overrideIsPlaying, overrideIsLoading](ui::Window& w) {
      w.timeline().post(kOverrideSeconds, [overrideIsPlaying, overrideIsLoading] {
        overrideIsPlaying.set(std::nullopt);
        overrideIsLoading.set(std::nullopt);
      });
    };
    if (pending->reset && pending->window) {
      // Cleared before posting, so the redraws that follow, such as those for time updates, do not
      // post the reset again.
      pending->reset = false;
      scheduleReset(*pending->window);
    }

    const bool hasError = player->hasError.value();
    // While the override is true the bar counts as loading whatever the player says, so a player
    // that is ready at once still shows the spinner until the reset.
    const bool loading = overrideIsLoading.get().value_or(player->isLoading.value());
    const bool playing = overrideIsPlaying.get().value_or(player->isPlaying.value());
    const bool enabled = !loading && !hasError;

    ui::Node status;
    // The error is tested first and has no override, so a failed player shows the warning even
    // during the loading look.
    if (hasError) {
      status = symbol("exclamationmark.triangle.fill")
                   .foregroundColor(ui::Color::system(ui::SystemColor::label))
                   .frame(40, 40)
                   .background(Circle().fill(ui::Color::system(ui::SystemColor::systemRed)))
                   .accessibilityIdentifier("ttsError");
    } else if (loading) {
      status = ProgressView().frame(40, 40).accessibilityIdentifier("ttsLoading");
    } else {
      std::weak_ptr<TextToSpeechPlayer> weak = player;
      const char* name = playing ? "pause.fill" : "play.fill";
      // Enabled outright, since this branch runs only when the bar is neither loading nor failed.
      status = circleButton(contentTransition(symbol(name), {ui::SymbolEffectKind::replaceDownUp, 3}, name, "ttsPlayPause"),
                            true,
                            [weak] {
                              auto p = weak.lock();
                              if (!p) return;
                              // The player's own state decides, not what is drawn.
                              if (p->isPlaying.value()) {
                                p->pause();
                              } else {
                                p->play();
                              }
                            },
                            playing ? "ttsPause" : "ttsPlay");
    }
    auto seek = [player](double by) {
      return [weak = std::weak_ptr<TextToSpeechPlayer>(player), by] {
        // The time is read at the tap, not when the bar was built: at 42 s a seek back asks for 27
        // and a seek forward for 57.
        if (auto p = weak.lock()) p->seek(p->currentTime.value() + by);
      };
    };

    // Opens in the loading look, and again for a moment for each new player.
    auto reshow = [overrideIsPlaying, overrideIsLoading, pending, scheduleReset] {
      // Runs when the player's address changes. Both masks go on before the reset is arranged;
      // without a window the flag leaves it to the next evaluation that has one.
      overrideIsPlaying.set(true);
      overrideIsLoading.set(true);
      if (pending->window) {
        scheduleReset(*pending->window);
      } else {
        pending->reset = true;
      }
    };

    // Monospaced digits in a fixed 52-point frame keep the close button still as the seconds tick.
    ui::Node bar =
        HStack({.alignment = ui::VerticalAlignment::center},
               {status,
                seekButton("15.arrow.trianglehead.counterclockwise", enabled, seek(-kSeekSeconds), "ttsSeekBack"),
                seekButton("15.arrow.trianglehead.clockwise", enabled, seek(kSeekSeconds), "ttsSeekForward"),
                speedMenu(player, enabled).layoutPriority(100),
                Text(elapsedTimeText(player->currentTime.value()))
                    .font(ui::Font::monospacedDigitSystemFont(16, ui::FontWeight::medium))
                    .foregroundColor(ui::Color::system(ui::SystemColor::secondaryLabel))
                    .frame(52, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           ui::Alignment::trailing())
                    .accessibilityIdentifier("ttsTime"),
                circleButton(symbol("xmark"), true,
                             [weak = std::weak_ptr<TextToSpeechPlayer>(player)] {
                               if (auto p = weak.lock()) p->close();
                             },
                             "ttsClose")})
            .padding(8)
            .background(appui::BackgroundHighlightView(0.5, 0.1).clipShape({ui::ShapeKind::capsule, 0, true}))
            .overlay(appui::StrokeBorder::standard({ui::ShapeKind::capsule, 0, true}).allowsHitTesting(false))
            .onChange<std::uintptr_t>(reinterpret_cast<std::uintptr_t>(player.get()),
                                      [reshow](const std::uintptr_t&, const std::uintptr_t&) { reshow(); })
            .onReceive([player, changes]() -> std::function<void()> {
              // Every value the player publishes redraws the bar.
              auto redraw = [changes](const auto&) { changes.set(changes.get() + 1); };
              // Shared, because a std::function must be copyable and its copies have to cancel the
              // same subscriptions.
              auto subs = std::make_shared<std::vector<runtime::Cancellable>>();
              // A player value the bar draws needs a sink here, or a change to it would stay off
              // the screen until something else redraws the bar.
              subs->push_back(player->isLoading.sink(redraw));
              subs->push_back(player->isPlaying.sink(redraw));
              subs->push_back(player->hasError.sink(redraw));
              subs->push_back(player->currentTime.sink(redraw));
              subs->push_back(player->speed.sink(redraw));
              return [subs] {
                for (auto& s : *subs) s.cancel();
              };
            })
            .accessibilityIdentifier("textToSpeechBar");
    if (!manager) return bar;
    // A row 40 points high with its 8-point padding measures 56, so 72 is sent.
    return appui::readContentSize(bar, [manager](ui::Size size) { manager->textToSpeechBarHeight.send(size.height + 16); });
  });
}

}  // namespace zorb::input

#include "app/conversation/screen/lumora_intro.h"

#include <chrono>
#include <tuple>
#include <utility>

#include "platform/runtime/combine_latest.h"

namespace zorb::conversation::screen {

namespace {

runtime::Clock::Duration seconds(double s) {
  return std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(s));
}

constexpr double kRaiseDelay = 0.5;
constexpr double kPageSwitchDelay = 0.3;

}  // namespace

LumoraIntro::LumoraIntro(LumoraIntroInputs inputs) : in_(std::move(inputs)) {
  if (!in_.isShowingIntro) in_.isShowingIntro = std::make_shared<runtime::CurrentValueSubject<bool>>(false);
}

void LumoraIntro::start() {
  if (started_ || !in_.gate || !in_.sidebarLayout || !in_.signedIn) return;
  started_ = true;
  runtime::combineLatest(*in_.gate, *in_.sidebarLayout)
      .sink(guard_.wrap([this](const std::tuple<std::optional<bool>, chat::SidebarLayout>& v) {
        check(std::get<0>(v), std::get<1>(v));
      }))
      .store(subscriptions_);
  runtime::combineLatest(runtime::Publisher<bool>(*in_.isShowingIntro), *in_.signedIn)
      .sink(guard_.wrap([this](const std::tuple<bool, bool>& v) {
        const bool up = std::get<0>(v) && std::get<1>(v);
        if (showSheet_.value() == up) return;
        showSheet_.send(up);
        // The sheet went, by its button, a swipe or its dismiss action.
        if (!up && in_.markIntroSeen) in_.markIntroSeen();
      }))
      .store(subscriptions_);
}

void LumoraIntro::check(const std::optional<bool>& gate, chat::SidebarLayout layout) {
  if (gate != true || layout != chat::SidebarLayout::none) return;
  if (in_.hasSeenIntro && in_.hasSeenIntro()) return;
  if (shownThisRun_ || !in_.loop) return;
  // Nothing cancels a scheduled raise: a second one finds the sheet up, or
  // raises again, which changes nothing.
  in_.loop->postAfter(seconds(kRaiseDelay), guard_.wrap([this] { raise(); }));
}

void LumoraIntro::raise() {
  // A raise scheduled before the first one ran must not bring back an
  // intro the user already closed: once per run.
  if (shownThisRun_) return;
  if (in_.isAlertPresented && in_.isAlertPresented()) return;
  if (showSheet_.value()) return;
  if (in_.currentSidebarLayout && in_.currentSidebarLayout() != chat::SidebarLayout::none) return;
  const int needed = in_.openingsParameter ? in_.openingsParameter().value_or(kLumoraIntroDefaultOpenings)
                                           : kLumoraIntroDefaultOpenings;
  const int opened = in_.appOpenCount ? in_.appOpenCount() : 0;
  if (opened < needed) return;
  if (in_.lowerKeyboard) in_.lowerKeyboard();
  shownThisRun_ = true;
  in_.isShowingIntro->send(true);
}

ui::Node LumoraIntro::sheet() {
  if (!in_.makeSheet) return ui::Node();
  ImageTabIntroContent content;
  content.dismiss = guard_.wrap([this] { dismissed(); });
  content.action = guard_.wrap([this] { tryItOut(); });
  return in_.makeSheet(std::move(content));
}

void LumoraIntro::tryItOut() {
  // Closing the sheet runs the dismissal.
  in_.isShowingIntro->send(false);
  if (in_.loop && in_.showLumoraPage) {
    in_.loop->postAfter(seconds(kPageSwitchDelay), guard_.wrap([this] { in_.showLumoraPage(); }));
  }
}

void LumoraIntro::dismissed() {
  if (showSheet_.value()) {
    // The sheet's subscription stores the flag as the sheet goes.
    in_.isShowingIntro->send(false);
    return;
  }
  if (in_.isShowingIntro->value()) in_.isShowingIntro->send(false);
  if (in_.markIntroSeen) in_.markIntroSeen();
}

}  // namespace zorb::conversation::screen

// LumoraIntro: when the chat screen offers the image and video generation
// intro sheet. At most once per run, and never again once the user has
// dismissed it, the sheet is raised half a second after the gate is on with
// no side page shown, provided no push-permission alert is up, the sheet is
// not up already, the side pages are still closed and the app has been
// opened often enough ("ios_lumora_bottom_sheet_after_app_opened_n_times",
// 3 by default). Raising it sends true on the app-wide "intro is showing"
// signal; the sheet itself shows while that signal is on and the user is
// signed in (a raise for a signed-out user waits for the sign-in).
//
// "Try it out" closes the sheet and, 0.3 s later, switches the main pager
// to the Lumora page; any dismissal stores that the intro has been seen.
//
// The sheet's view belongs to the image tab, which lies above this folder:
// it is handed in as `makeSheet`, and `sheet()` fills it with the intro's
// texts and actions.
//
// Main loop only. The subjects and reads come from the screens above.
//
//   LumoraIntro intro(inputs);
//   intro.start();
//   auto sub = intro.showSheet().sink([&](bool up) { present(up); });
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/chat/chat_screen_state.h"
#include "app/conversation/screen/image_tab_intro_content.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/lifetime_guard.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::screen {

inline constexpr const char* kLumoraIntroGate = "ios_show_try_it_now_image_tab_to_altavo";
inline constexpr const char* kLumoraIntroSeenKey = "hasSeenAltavoImageTabPopup";
inline constexpr int kLumoraIntroDefaultOpenings = 3;

// Makes the sheet's view from its content; the image tab provides it.
using ImageTabIntroSheetFactory = std::function<ui::Node(ImageTabIntroContent)>;

struct LumoraIntroInputs {
  runtime::Executor* loop = nullptr;
  // The main view model's copy of the gate: true offers the intro; false
  // and none do not.
  std::optional<runtime::Publisher<std::optional<bool>>> gate;
  // Which side page the main pager shows, and its value now.
  std::optional<runtime::Publisher<chat::SidebarLayout>> sidebarLayout;
  std::function<chat::SidebarLayout()> currentSidebarLayout;
  // The stored "seen" flag and its write.
  std::function<bool()> hasSeenIntro;
  std::function<void()> markIntroSeen;
  // The push-permission prompt has its alert up.
  std::function<bool()> isAlertPresented;
  std::function<int()> appOpenCount;
  // The remote parameter; none: the default.
  std::function<std::optional<int>()> openingsParameter;
  // Lowers the composer's keyboard (nothing while there is no chat).
  std::function<void()> lowerKeyboard;
  // The image-generation engine's app-wide "intro is showing" signal.
  std::shared_ptr<runtime::CurrentValueSubject<bool>> isShowingIntro;
  // The user is signed in (the session's state is "authed").
  std::optional<runtime::Publisher<bool>> signedIn;
  // Switches the main pager to the Lumora page.
  std::function<void()> showLumoraPage;
  // The image tab's sheet view; none: `sheet()` is empty.
  ImageTabIntroSheetFactory makeSheet;
};

class LumoraIntro {
 public:
  explicit LumoraIntro(LumoraIntroInputs inputs);
  LumoraIntro(const LumoraIntro&) = delete;
  LumoraIntro& operator=(const LumoraIntro&) = delete;

  // Subscribes; the checks run at once with the current values. Without
  // the gate, the side pages or the sign-in state nothing is raised. A
  // second call does nothing.
  void start();
  // Whether the sheet is up.
  const runtime::CurrentValuePublisher<bool>& showSheet() const { return showSheet_; }
  bool hasShownThisRun() const { return shownThisRun_; }

  // The sheet to present (dark, corner radius 36, one detent of 720
  // points): its close button runs `dismissed`, its "Try it out"
  // `tryItOut`; once this object is gone they do nothing.
  ui::Node sheet();

  // The sheet's button.
  void tryItOut();
  // The sheet went, whichever way.
  void dismissed();

 private:
  void check(const std::optional<bool>& gate, chat::SidebarLayout layout);
  void raise();

  LumoraIntroInputs in_;
  runtime::CurrentValueSubject<bool> showSheet_{false};
  bool shownThisRun_ = false;
  bool started_ = false;
  runtime::CancellableSet subscriptions_;
  runtime::LifetimeGuard guard_;
};

}  // namespace zorb::conversation::screen

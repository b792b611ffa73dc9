#include "tools/zorb/app_person.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/root/driver.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/ui/testing/screen_reach.h"
#include "platform/ui/views/document_picker_view_controller.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/text_input.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// The index of the open "Please log in again" alert, or none.
std::optional<std::size_t> logInAgainAlert(ui::Window& window) {
  const auto& alerts = window.system().alerts;
  for (std::size_t i = 0; i < alerts.size(); ++i) {
    if (alerts[i].title == "Please log in again" && !alerts[i].dismissed) return i;
  }
  return std::nullopt;
}

// Confirms the "Please log in again" alert with "Log In" as a person does,
// when it is up; the reason it gave (" (REASON)", or empty), or none.
std::optional<std::string> confirmLogInAgain(AppRun& run) {
  ui::Window& window = run.app->window();
  auto index = logInAgainAlert(window);
  if (!index) return std::nullopt;
  const std::string reason = window.system().alerts[*index].message;
  window.system().chooseAlertAction(*index, "Log In");
  return reason.empty() ? std::string() : " (" + reason + ")";
}

// Answers the app's own notification prompt ("Enable Notifications for
// Zorb") with "Don't Allow", as a person in a hurry does; whether one was up.
bool declineNotificationPrompt(ui::Window& window) {
  auto& alerts = window.system().alerts;
  for (std::size_t i = 0; i < alerts.size(); ++i) {
    if (alerts[i].title == "Enable Notifications for Zorb" && !alerts[i].dismissed) {
      return window.system().chooseAlertAction(i, "Don't Allow");
    }
  }
  return false;
}

// The message of an alert the app put up after the first `before` ones, or none.
std::optional<std::string> newAlert(AppRun& run, std::size_t before) {
  const auto& alerts = run.app->window().system().alerts;
  for (std::size_t i = before; i < alerts.size(); ++i) {
    if (!alerts[i].dismissed) return alerts[i].message.empty() ? alerts[i].title : alerts[i].message;
  }
  return std::nullopt;
}

ui::View* composerField(AppRun& run) {
  ui::View* field = run.hands->findVisible(ui::byId("textField"));
  if (!field) return nullptr;
  for (ui::View* input : run.hands->findAll([](const ui::View& v) { return dynamic_cast<const ui::TextInput*>(&v); }, field)) {
    return input;
  }
  return nullptr;
}

// Whether the app shows its sign-in screen with its Skip button in reach.
bool onSignInScreen(AppRun& run) {
  if (!root::shownSession(*run.app).signInScreen) return false;
  ui::View* skip = run.hands->find(ui::byId("onboarding.skip"));
  return skip && run.hands->isHittable(*skip);
}

// Whether the app shows the main screen of a session (`signedIn`: of a
// signed-in one), its composer shown.
bool onMainScreen(AppRun& run, bool signedIn = false) {
  const root::ShownSession session = root::shownSession(*run.app);
  return session.mainScreen && !session.signedOut() && (!signedIn || session.signedIn) && composerField(run);
}

}  // namespace

bool logInAgainShown(AppRun& run) { return logInAgainAlert(run.app->window()).has_value(); }

std::string noFirstScreen(AppRun& run) {
  if (root::shownSession(*run.app).signInScreen && run.hands->findVisible(ui::byId("onboarding.foreground"))) {
    return "the sign-in screen came without Skip: the app offers no anonymous use";
  }
  return "neither the sign-in screen nor the main screen came";
}


bool answerAppPrompts(AppRun& run) {
  bool answered = declineNotificationPrompt(run.app->window());
  for (ui::Window* window : run.app->windows().windows()) {
    ui::WindowDriver hands(*window);
    if (ui::View* age = hands.find(ui::byId("age.continue")); age && hands.isHittable(*age)) {
      hands.tap(*age);
      answered = true;
    }
  }
  return answered;
}

runtime::Task<bool> rejectedSession(AppRun& run) {
  auto reason = confirmLogInAgain(run);
  if (!reason) co_return false;
  TerminalText(personMessages()).print("zorb: session: the server rejected the session" + *reason +
                                       "; signed out, the next run starts as a new user would\n");
  co_return true;
}

runtime::Task<bool> sessionEndedAfter(AppRun& run, const Error& error) {
  // The backend's error for a session it does not accept.
  if (error.domain() != "rpc" || error.code() != 16) co_return false;
  const std::string anonymousID = root::shownSession(*run.app).anonymousAccount;
  root::leaveAndComeBack(*run.app);
  auto ended = [&] {
    if (logInAgainAlert(run.app->window())) return true;
    return !anonymousID.empty() && root::shownSession(*run.app).anonymousAccount != anonymousID;
  };
  if (!co_await run.waitUntil(ended, 30s)) co_return false;
  if (co_await rejectedSession(run)) co_return true;
  TerminalText(personMessages()).print("zorb: session: the server rejected the session (" + error.message() +
                             "); the anonymous account is set aside, the next run starts as a new user would\n");
  co_return true;
}

runtime::Task<bool> waitForFirstScreen(AppRun& run) {
  auto ready = [&] {
    answerAppPrompts(run);
    return onSignInScreen(run) || onMainScreen(run) || logInAgainShown(run);
  };
  if (!co_await run.waitUntil(ready, 60s)) co_return false;
  // A stored session is used only once the server has had its say.
  if (onMainScreen(run)) co_await root::storedSessionChecked(*run.app);
  co_return true;
}

void saySession(AppRun& run, bool stored) {
  const root::ShownSession session = root::shownSession(*run.app);
  const std::string mark = stored ? " (stored)" : "";
  if (session.signedIn) {
    sayLine("session: signed in with " + (session.signInMethod.empty() ? "unknown" : session.signInMethod) + mark);
  } else if (!session.anonymousAccount.empty()) {
    sayLine("session: anonymous account " + session.anonymousAccount + mark);
  }
}

runtime::Task<Result<SignedIn>> signInAsAPersonWould(AppRun& run, bool say) {
  if (!co_await waitForFirstScreen(run)) co_return Error("session", noFirstScreen(run));
  if (co_await rejectedSession(run)) co_return SignedIn{.rejected = true};
  bool tappedSkip = false;
  if (onSignInScreen(run)) {
    // A failure the app meets setting the account up (a stored key it
    // refuses, a call the backend fails) ends the wait at once, named: a
    // failure of this try, numbered after the tries begun before the tap.
    const int triesBefore = root::shownSession(*run.app).setupTries;
    run.hands->tap(*run.hands->find(ui::byId("onboarding.skip")));
    tappedSkip = true;
    auto failureOfThisTry = [&]() -> std::optional<std::string> {
      const auto failure = root::shownSession(*run.app).setupFailure;
      if (!failure || failure->attempt <= triesBefore) return std::nullopt;
      return failure->reason;
    };
    auto made = [&] {
      answerAppPrompts(run);
      return onMainScreen(run) || failureOfThisTry().has_value();
    };
    const bool came = co_await run.waitUntil(made, 60s);
    if (auto failure = failureOfThisTry(); failure && !onMainScreen(run)) {
      co_return Error("session", "the anonymous account could not be set up: " + *failure);
    }
    if (!came) {
      // Another backend that takes connections and answers no call ends here.
      co_return Error("session", run.backend ? "the backend " + run.backend->given + " made no anonymous account in 60 s"
                                             : "the anonymous account was not made");
    }
  }
  if (say) saySession(run, !tappedSkip);
  co_return SignedIn{};
}

runtime::Task<Result<SignedIn>> signInWithGoogleAsAPersonWould(AppRun& run, std::string account, bool say) {
  root::ZorbApp& app = *run.app;
  auto googleButton = [&]() -> ui::View* {
    if (!root::shownSession(app).signInScreen) return nullptr;
    ui::View* button = run.hands->find(ui::byId("login.google"));
    return button && run.hands->isHittable(*button) ? button : nullptr;
  };
  auto ready = [&] {
    answerAppPrompts(run);
    return googleButton() || onMainScreen(run) || logInAgainShown(run);
  };
  if (!co_await run.waitUntil(ready, 60s)) co_return Error("session", "neither the sign-in screen nor the main screen came");
  if (onMainScreen(run)) co_await root::storedSessionChecked(app);
  // A stored session the server no longer knows: "Log In" on the app's
  // alert, and the person signs in again.
  if (auto reason = confirmLogInAgain(run)) {
    TerminalText(personMessages()).print("zorb: session: the server rejected the stored session" + *reason +
                                         "; signing in again\n");
    auto signInShown = [&] {
      answerAppPrompts(run);
      return googleButton() != nullptr;
    };
    if (!co_await run.waitUntil(signInShown, 20s)) co_return Error("session", "the sign-in screen did not come");
  }
  if (onMainScreen(run, true)) {
    if (say) saySession(run, true);
    co_return SignedIn{};
  }
  // An anonymous session: the top bar's "Sign in" leads to the sign-in screen.
  if (!googleButton()) {
    if (!co_await tapWhenShown(run, ui::byAccessibilityLabel("Sign in"), 10s)) {
      co_return Error("session", "the top bar has no Sign in button");
    }
    if (!co_await run.waitUntil([&] { return googleButton() != nullptr; }, 20s)) {
      co_return Error("session", "the sign-in screen did not come");
    }
  }
  // A screen still coming in takes no touches yet (as on the phone): a
  // person whose tap did nothing taps again.
  const std::size_t asked = run.google->attempts().size();
  auto sheetOpened = [&] { return run.google->attempts().size() > asked; };
  const auto tapping = std::chrono::steady_clock::now();
  while (!sheetOpened()) {
    if (std::chrono::steady_clock::now() - tapping > 20s) co_return Error("session", "Continue with Google opened no Google sheet");
    answerAppPrompts(run);
    if (ui::View* button = googleButton()) run.hands->tap(*button);
    (void)co_await run.waitUntil(sheetOpened, 1s);
  }
  // An alert the app puts up meanwhile (but for the one asking to log in
  // again) says why the sign-in failed.
  const std::size_t alerts = app.window().system().alerts.size();
  run.google->finish(asked, {.userID = account, .idToken = account, .email = account, .description = account});
  std::optional<std::string> refused;
  auto signedIn = [&] {
    answerAppPrompts(run);
    if (!logInAgainShown(run)) refused = newAlert(run, alerts);
    return onMainScreen(run, true) || logInAgainShown(run) || refused;
  };
  if (!co_await run.waitUntil(signedIn, 60s)) co_return Error("session", "the Google sign-in did not reach the main screen");
  if (co_await rejectedSession(run)) co_return SignedIn{.rejected = true};
  if (refused) co_return Error("session", "the Google sign-in failed: " + *refused);
  if (say) sayLine("session: signed in with google");
  co_return SignedIn{};
}

bool typeaheadsShown(AppRun& run) {
  // The first suggestion's row, shown over the composer.
  for (ui::Window* window : run.app->windows().windows()) {
    if (!window->isHidden() && ui::WindowDriver(*window).findVisible(ui::byId("typeahead:0"))) return true;
  }
  return false;
}

bool generatingReply(AppRun& run) { return root::replyInProgress(*run.app); }

std::optional<models::Message> lastReply(AppRun& run) {
  std::vector<models::Message> messages = root::shownMessages(*run.app);
  if (messages.size() < 2 || messages.back().sender != models::Sender::zorb) return std::nullopt;
  return std::move(messages.back());
}

bool replyFinished(AppRun& run) { return lastReply(run) && !generatingReply(run); }

runtime::Task<Result<models::Message>> waitForReply(AppRun& run, std::chrono::milliseconds limit) {
  auto finished = [&] {
    answerAppPrompts(run);
    return replyFinished(run);
  };
  if (!co_await run.waitUntil(finished, limit)) co_return Error("chat", "the reply did not finish");
  co_return root::shownMessages(*run.app).back();
}

runtime::Task<bool> tapTabAsAPersonWould(AppRun& run, std::string title) {
  ui::View* button = nullptr;
  auto shown = [&] {
    answerAppPrompts(run);
    button = nullptr;
    for (ui::View* v : run.hands->findAll([](const ui::View& v) { return v.className() == "Button"; })) {
      if (run.hands->find(ui::byText(title), v) && run.hands->isHittable(*v)) button = v;
    }
    return button != nullptr;
  };
  if (!co_await run.waitUntil(shown, 10s)) co_return false;
  run.hands->tap(*button);
  (void)co_await run.waitUntil([] { return false; }, 800ms);
  co_return true;
}

runtime::Task<Result<void>> sendAsAPersonWould(AppRun& run, std::string text) {
  ui::View* field = nullptr;
  if (!co_await run.waitUntil([&] { return (field = composerField(run)) != nullptr; }, 10s)) {
    co_return Error("chat", "the composer does not show");
  }
  run.hands->tap(*field);
  if (!run.hands->type(text)) co_return Error("chat", "the composer takes no text");
  if (!co_await tapWhenShown(run, ui::byId("sendButton:send"), 5s)) co_return Error("chat", "the composer's Send button does not show");
  co_return Result<void>();
}

runtime::Task<Result<void>> openConversationAsAPersonWould(AppRun& run, std::string conversationID) {
  const std::string link = "https://" + root::ZorbAppSettings::fromEnvironment().webHost + "/chat/" +
                           foundation::percentEncode(conversationID, foundation::UrlCharacterSet::pathAllowed());
  ui::SystemRecorder& system = run.app->window().system();
  const std::size_t alertsBefore = system.alerts.size();
  root::openLink(*run.app, link);
  // The app opens it, or says why not in an alert, which the person reads
  // and closes.
  std::optional<std::size_t> refused;
  auto answered = [&] {
    answerAppPrompts(run);
    for (std::size_t i = alertsBefore; i < system.alerts.size(); ++i) {
      if (!system.alerts[i].dismissed) refused = i;
    }
    return refused || root::shownConversationID(*run.app) == conversationID;
  };
  if (!co_await run.waitUntil(answered, 30s) || refused) {
    std::string why;
    if (refused) {
      why = ": " + system.alerts[*refused].title + " (" + system.alerts[*refused].message + ")";
      system.chooseAlertAction(*refused, "OK");
      // The app asks for access both to a conversation another user keeps
      // private and to one that is not there; the backend's answer tells
      // which, so that a mistyped id is said as such.
      if (co_await root::serverHasNoConversation(*run.app, conversationID)) {
        co_return Error("chat", "there is no conversation " + conversationID + " for this user");
      }
    }
    co_return Error("chat", "the app did not open conversation " + conversationID + why);
  }
  co_return Result<void>();
}

runtime::Task<Result<void>> attachFilesAsAPersonWould(AppRun& run, std::vector<std::filesystem::path> paths) {
  if (!co_await tapWhenShown(run, ui::byId("addButton"), 10s)) co_return Error("chat", "the composer has no add button");
  if (!co_await tapWhenShown(run, ui::byId("menuRow:Files"), 5s)) co_return Error("chat", "the add menu has no Files row");
  // The system's picker, over whatever the app's windows present.
  ui::DocumentPickerViewController* picker = nullptr;
  auto shown = [&] {
    return (picker = ui::presentedOfType<ui::DocumentPickerViewController>(run.app->windows().windows())) != nullptr;
  };
  if (!co_await run.waitUntil(shown, 5s)) co_return Error("chat", "Files opened no document picker");
  std::vector<std::string> urls;
  for (const auto& path : paths) urls.push_back(foundation::Url::fileUrl(std::filesystem::absolute(path)).absoluteString());
  if (!picker->pick(urls)) co_return Error("chat", "the document picker does not take these files");
  run.settle(1);
  co_return Result<void>();
}

runtime::Task<bool> showsWithin(AppRun& run, ui::ViewQuery query, std::chrono::milliseconds limit, bool shown) {
  std::function<bool()> done = [&run, query = std::move(query), shown] {
    answerAppPrompts(run);
    return (run.hands->findVisible(query) != nullptr) == shown;
  };
  const bool came = co_await run.waitUntil(std::move(done), limit);
  co_return came;
}

ui::View* shownInApp(AppRun& run, const ui::ViewQuery& query, bool last) {
  return ui::reachableInWindows(run.app->windows().windows(), query, last);
}

runtime::Task<bool> tapWhenShown(AppRun& run, ui::ViewQuery query, std::chrono::milliseconds limit, bool last) {
  ui::View* shown = nullptr;
  if (!co_await run.waitUntil([&] { return (shown = shownInApp(run, query, last)) != nullptr; }, limit)) co_return false;
  ui::WindowDriver(*shown->window()).tap(*shown);
  co_return true;
}

runtime::Task<bool> scrollToAndTap(AppRun& run, ui::ViewQuery query, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < limit) {
    // A match out of reach: the nearest scroll view around it, moved a
    // screenful towards it.
    if (ui::tapOrScrollTowards(run.app->windows().windows(), query, [&run](double seconds) { run.settle(seconds); })) {
      co_return true;
    }
    // A moment for the scrolling and the views coming in, then a new look.
    co_await run.waitUntil([] { return false; }, 100ms);
  }
  co_return false;
}

runtime::Task<bool> typeIntoWhenShown(AppRun& run, ui::ViewQuery field, std::string text,
                                      std::chrono::milliseconds limit) {
  ui::View* input = nullptr;
  auto reached = [&] { return (input = ui::reachableTextInput(run.app->windows().windows(), field)) != nullptr; };
  if (!co_await run.waitUntil(reached, limit)) co_return false;
  ui::WindowDriver hands(*input->window(), [&run](double seconds) { run.settle(seconds); });
  hands.tap(*input);
  co_return hands.type(text);
}

runtime::Task<Result<void>> signOutAsAPersonWould(AppRun& run) {
  if (auto opened = co_await openSidebarAsAPersonWould(run); !opened) co_return opened.error();
  ui::ViewQuery settings = ui::byId("sidebar-settings");
  if (!co_await tapWhenShown(run, settings, 10s)) co_return Error("session", "the sidebar has no Settings button");
  // The row's title takes no touch of its own once it is scrolled to: its
  // button does.
  ui::ViewQuery signOut = ui::byText("Sign Out");
  const bool reached = co_await scrollToAndTap(run, signOut, 5s);
  if (!reached && !co_await tapButtonTitled(run, "Sign Out", 5s)) co_return Error("session", "the settings have no Sign Out");
  std::function<bool()> signedOut = [&] {
    const root::ShownSession session = root::shownSession(*run.app);
    return session.signInScreen && session.signedOut();
  };
  const bool out = co_await run.waitUntil(std::move(signedOut), 30s);
  if (!out) co_return Error("session", "the app did not sign out");
  co_return Result<void>();
}

runtime::Task<Result<void>> openSidebarAsAPersonWould(AppRun& run) {
  if (!co_await tapWhenShown(run, ui::byAccessibilityLabel("Open sidebar"), 10s)) {
    co_return Error("sidebar", "the top bar has no sidebar button");
  }
  auto shown = [&] {
    ui::View* column = run.hands->find(ui::byId("sidebar"));
    return column && run.hands->isHittable(*column);
  };
  if (!co_await run.waitUntil(shown, 10s)) co_return Error("sidebar", "the sidebar did not open");
  co_return Result<void>();
}

runtime::Task<bool> tapButtonTitled(AppRun& run, std::string title, std::chrono::milliseconds limit) {
  ui::View* button = nullptr;
  if (!co_await run.waitUntil([&] { return (button = ui::buttonTitled(*run.hands, title)) != nullptr; }, limit)) {
    co_return false;
  }
  co_return run.hands->tap(*button);
}

}  // namespace zorb::tools

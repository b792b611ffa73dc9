// The app's intents, run by the system (Siri, Shortcuts, the voice-mode
// Live Activity) inside the app's process:
//   "ask"        Ask Zorb: a spoken chat that never opens the app; it asks
//                for a question, sends it as a turn of one new conversation
//                and speaks the answer as the next question's prompt, until
//                the user stops answering or an answer is too long to speak
//   "open"       Open Zorb: opens the app
//   "open-nolu"  Open Nolu: opens the app and asks for voice mode
//
// The questions are never written to the log (only their length).
//
// Lives on the main loop; `perform` runs as a task there.
//
//   AskZorbIntent ask(dependencies);
//   IntentResult result = co_await ask.perform(askUser);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/user/user_manager.h"
#include "app/session/zorb_model.h"
#include "app/shell/view_model.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::shell {

// What an intent gives back: the dialog spoken at the end, or the error that
// ended it.
struct IntentResult {
  std::optional<std::string> dialog;
  std::optional<std::string> error;
};

// Asks the user for a value with a spoken prompt: the answer, or none when
// the user gave none (the request failed).
using ValueRequest = std::function<runtime::Task<std::optional<std::string>>(std::string prompt)>;

struct AskZorbDependencies {
  std::shared_ptr<session::ZorbModel> session;
  std::shared_ptr<chat::UserManager> users;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // Events for the feature-flag service and telemetry (not product analytics).
  std::function<void(const std::string& name)> event;
  // The current year, for the adult-content rule.
  std::function<int()> currentYear;
};

inline constexpr const char* kAskZorbFirstPrompt = "What would you like to ask Zorb about?";
inline constexpr const char* kAskZorbFailed = "Failed to connect to Zorb.";
inline constexpr std::size_t kAskZorbLongestSpokenAnswer = 1000;

class AskZorbIntent {
 public:
  explicit AskZorbIntent(AskZorbDependencies dependencies) : deps_(std::move(dependencies)) {}
  runtime::Task<IntentResult> perform(ValueRequest askUser);

 private:
  AskZorbDependencies deps_;
};

// Open Nolu: voice mode, once the session allows it.
void performOpenNolu(ViewModel& viewModel);

// The application-name token of shortcut phrases; the system puts the
// app's name in its place.
inline constexpr std::string_view kApplicationNameToken = "${applicationName}";

// One app shortcut: the intent it runs (by the names above), its spoken
// phrases, its short title and its symbol.
struct AppShortcut {
  std::string intent;
  std::vector<std::string> phrases;
  std::string shortTitle;
  std::string systemImage;
  friend bool operator==(const AppShortcut&, const AppShortcut&) = default;
};

// The app's shortcuts, in order: "open" and "open-nolu" (Ask Zorb has none;
// it is reached by its title). Built anew on every call.
std::vector<AppShortcut> zorbShortcuts();

}  // namespace zorb::shell

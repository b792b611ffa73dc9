// AgeVerificationPresenter: what the age-verification modifier does with a
// request of the session model: checks it (verification switched on in the
// "settings" config, a known birth year that already fails the age), shows
// the birth-year sheet or the error alert, and handles the year entered,
// the sheet's dismissal and the alert's "Ok" (which signs out after a
// failed precheck when the request asks for it).
//
// Every request ends the pending birth-year wait: a year entered ends it
// with that year; a failed precheck, switched-off verification or a
// dismissed sheet end it as not verified, so no caller is left waiting.
//
// Lives on the main loop.
//
//   AgeVerificationPresenter presenter(hooks, users);
//   auto sub = model->showAgeVerification.sink([&](auto o) { presenter.receive(o); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chat/user/user_manager.h"
#include "app/session/show_age_verification_options.h"

namespace zorb::shell {

// The options of the 18+ modes.
session::ShowAgeVerificationOptions adultVerificationOptions();

struct AgeVerificationHooks {
  std::function<foundation::Json(const std::string& name)> dynamicConfig;
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // Shows or hides the birth-year sheet.
  std::function<void(bool shown)> setSheetShown;
  // Shows the error alert with its title and message.
  std::function<void(std::string title, std::optional<std::string> message)> showError;
  // Clears the session model's request (after a year was entered).
  std::function<void()> clearRequest;
  // Signs out and shows sign-in.
  std::function<void()> signOut;
};

class AgeVerificationPresenter {
 public:
  AgeVerificationPresenter(AgeVerificationHooks hooks, std::shared_ptr<chat::UserManager> users);

  void receive(const std::optional<session::ShowAgeVerificationOptions>& options);
  void yearEntered(int year);
  // The sheet went away, by the user or the code.
  void sheetDismissed();
  // The user closed the sheet: it is hidden and the wait ends unverified.
  void userDismissedSheet() { setSheetShown(false); }
  void dismissErrorAlert();

  const std::optional<session::ShowAgeVerificationOptions>& options() const { return options_; }
  bool sheetShown() const { return sheetShown_; }

 private:
  void log(std::string_view line, telemetry::LogLevel level) const;
  void setSheetShown(bool shown);

  AgeVerificationHooks hooks_;
  std::shared_ptr<chat::UserManager> users_;
  std::optional<session::ShowAgeVerificationOptions> options_;
  bool sheetShown_ = false;
};

// Sends the 18+ request and waits for the entry: `verified` learns whether
// a year of 18 or more came, exactly once.
void waitForBirthYear18Verification(chat::UserManager& users, runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>>& requests,
                                    std::function<void(bool verified)> verified);

}  // namespace zorb::shell

/*
 * Turns a request to prove an age into a birth-year sheet, an error alert or a quiet refusal, and
 * passes the outcome to whoever waits for a birth year. The request is stored before it is
 * checked, and a later entry or alert dismissal acts on that stored copy. The answer travels
 * through the user manager: an entered year is sent as it is, a closing sheet sends an empty
 * value, and a request that never reaches the sheet cancels the wait. An empty hook is skipped or
 * replaced by a default.
 */
#include "app/shell/managers/age_verification_presenter.h"

#include "platform/foundation/json_document.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::shell {

namespace {

using telemetry::LogLevel;

}  // namespace

// The age here has to agree with the 18 that waitForBirthYear18Verification waits for. With
// kickUserOutOnFail false, closing the error alert leaves the user signed in.
session::ShowAgeVerificationOptions adultVerificationOptions() {
  session::ShowAgeVerificationOptions options;
  options.minimumAge = 18;
  options.kickUserOutOnFail = false;
  options.errorTitle = "Age restriction";
  options.errorMessage = "The mode you selected is only available for 18+";
  options.shownEvent = "age_verification_shown_18plus";
  options.passedEvent = "age_verification_passed_18plus";
  options.failedEvent = "age_verification_failed_18plus";
  return options;
}

AgeVerificationPresenter::AgeVerificationPresenter(AgeVerificationHooks hooks, std::shared_ptr<chat::UserManager> users)
    : hooks_(std::move(hooks)), users_(std::move(users)) {}

void AgeVerificationPresenter::log(std::string_view line, LogLevel level) const {
  if (hooks_.log) hooks_.log(line, level);
}

// Acts on changes only: hiding a sheet that is already hidden neither calls the hook nor announces
// a dismissal. The new state is stored before the hook runs, so a hook that calls back with the
// same value finds nothing left to do.
void AgeVerificationPresenter::setSheetShown(bool shown) {
  const bool was = sheetShown_;
  sheetShown_ = shown;
  if (hooks_.setSheetShown && was != shown) hooks_.setSheetShown(shown);
  if (was && !shown) sheetDismissed();
}

void AgeVerificationPresenter::receive(const std::optional<session::ShowAgeVerificationOptions>& options) {
  ZORB_ASSERT_UI_THREAD();
  options_ = options;
  if (!options) return setSheetShown(false);
  const foundation::Json settings = hooks_.dynamicConfig ? hooks_.dynamicConfig("settings") : foundation::Json::object();
  auto enabled = settings.find("is_age_verification_enabled");
  // Only an explicit false switches verification off; a missing or non-boolean setting leaves it
  // on.
  if (enabled != settings.end() && enabled->is_boolean() && !enabled->get<bool>()) {
    setSheetShown(false);
    // No year can come: the waiting feature learns it is not verified.
    users_->cancelBirthYearWait();
    return;
  }
  const auto known = users_->knownBirthYear();
  // A known year can only refuse the request early; one that meets the age still leads to the
  // sheet. options_ stays set on refusal, so dismissErrorAlert can read kickUserOutOnFail.
  if (known && !users_->birthYearMeetsMinimumAge(options->minimumAge, *known)) {
    if (hooks_.showError) hooks_.showError(options->errorTitle.empty() ? "Verification failed" : options->errorTitle,
                                           options->errorMessage.empty() ? std::nullopt
                                                                         : std::optional(options->errorMessage));
    log("Age verification precheck failed", LogLevel::warning);
    users_->cancelBirthYearWait();
    return;
  }
  auto cached = users_->get(chat::keys::cachedUserProfile);
  const foundation::Json year = cached && cached->birthYear ? foundation::Json(*cached->birthYear) : foundation::Json(nullptr);
  if (hooks_.event) hooks_.event(options->shownEvent, {{"birthYear", year}});
  setSheetShown(true);
  log("Showing age verification", LogLevel::success);
}

void AgeVerificationPresenter::yearEntered(int year) {
  ZORB_ASSERT_UI_THREAD();
  if (!options_) return;
  // A copy, because a hook called below may lead back into receive and replace options_.
  const auto options = *options_;
  if (users_->birthYearMeetsMinimumAge(options.minimumAge, year)) {
    log("Age verification succeeded", LogLevel::success);
    if (hooks_.event) hooks_.event(options.passedEvent, foundation::Json::object());
  } else {
    log("Age verification failed", LogLevel::warning);
    if (hooks_.event) hooks_.event(options.failedEvent, foundation::Json::object());
    if (hooks_.showError) hooks_.showError(options.errorTitle.empty() ? "Verification failed" : options.errorTitle,
                                           options.errorMessage.empty() ? std::nullopt
                                                                        : std::optional(options.errorMessage));
  }
  users_->setBirthYear(year);
  // The year must go out before the request is cleared: clearing through receive hides the sheet,
  // which sends an empty value, and a waiter would then see that first.
  users_->didSetBirthYear.send(year);
  if (hooks_.clearRequest) {
    hooks_.clearRequest();
  } else {
    receive(std::nullopt);
  }
}

void AgeVerificationPresenter::sheetDismissed() {
  ZORB_ASSERT_UI_THREAD();
  users_->didSetBirthYear.send(std::nullopt);
}

void AgeVerificationPresenter::dismissErrorAlert() {
  ZORB_ASSERT_UI_THREAD();
  if (options_ && options_->kickUserOutOnFail && hooks_.signOut) hooks_.signOut();
}

void waitForBirthYear18Verification(
    chat::UserManager& users, runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>>& requests,
    std::function<void(bool)> verified) {
  // The wait first: the request may be answered at once.
  users.awaitBirthYearEntry(18, std::move(verified));
  requests.send(adultVerificationOptions());
}

}  // namespace zorb::shell

// The main view model's age check before an 18+ companion.
#include "app/shell/main/main_view_model.h"
#include "platform/runtime/publisher_values.h"

namespace zorb::shell {

session::ShowAgeVerificationOptions companionAgeVerificationOptions() {
  session::ShowAgeVerificationOptions options;
  options.minimumAge = 18;
  options.kickUserOutOnFail = false;
  options.errorTitle = "Age restriction";
  options.errorMessage = "The companion you selected is only available for 18+";
  options.shownEvent = "age_verification_shown";
  options.passedEvent = "age_verification_passed";
  options.failedEvent = "age_verification_failed";
  return options;
}

std::string_view ageVerificationSourceName(AgeVerificationSource source) {
  switch (source) {
    case AgeVerificationSource::banner: return "banner";
    case AgeVerificationSource::settings: return "settings";
    case AgeVerificationSource::sidebar: return "sidebar";
    case AgeVerificationSource::image_tab: return "image_tab";
  }
  return "banner";
}

runtime::Task<void> MainViewModel::verifyAgeForCompanion(AgeVerificationSource source) {
  deps_.loop->assertCurrent();
  auto users = deps_.userManager;
  if (!users || users->knownBirthYear()) co_return;
  auto* prompt = deps_.showAgeVerification;
  // A request nobody receives shows no prompt, so no answer would ever end
  // the wait: the check ends at once and the user stays unverified.
  if (!prompt || prompt->receiverCount() == 0) {
    log("Companion age check with nothing to show the birth-year prompt: not verified", telemetry::LogLevel::warning);
    co_return;
  }
  ageVerificationSource.send(source);
  // Listening before asking: an answer given at once still ends the wait.
  auto answers = runtime::values(users->didSetBirthYear);
  prompt->send(companionAgeVerificationOptions());
  (void)co_await answers.next();
}

void MainViewModel::handleBirthYearSet() {
  deps_.loop->assertCurrent();
  ageVerificationSource.send(std::nullopt);
}

}  // namespace zorb::shell

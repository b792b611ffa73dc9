/*
 * Puts a birth-year question through the session's prompt and suspends the caller until the user
 * manager next publishes an answer. Both checks end at once without a user manager or a prompt
 * receiver, and neither returns a verdict, so the caller has to read the birth year again. The
 * companion check also publishes its source, which stays set until handleBirthYearSet() clears it.
 */
#include "app/shell/main/companion_age_gate.h"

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

session::ShowAgeVerificationOptions accountAgeVerificationOptions() {
  // Starts from the companion options, so kickUserOutOnFail stays false and the three event names
  // are shared; only the minimum age and the error texts differ.
  session::ShowAgeVerificationOptions options = companionAgeVerificationOptions();
  options.minimumAge = 0;
  options.errorTitle = "Verification failed";
  options.errorMessage = "Based on the information you provided, you cannot use Zorb";
  return options;
}

runtime::Task<void> CompanionAgeGate::askAccountBirthYear() {
  auto users = context_.deps().userManager;
  auto* prompt = context_.deps().showAgeVerification;
  if (!users || !prompt || prompt->receiverCount() == 0) co_return;
  // Subscribed before send(), because an answer could arrive inside that call.
  auto answers = runtime::values(users->didSetBirthYear);
  prompt->send(accountAgeVerificationOptions());
  (void)co_await answers.next();
}

runtime::Task<void> CompanionAgeGate::verifyAgeForCompanion(AgeVerificationSource source) {
  context_.loop().assertCurrent();
  auto users = context_.deps().userManager;
  if (!users || users->knownBirthYear()) co_return;
  auto* prompt = context_.deps().showAgeVerification;
  // A request nobody receives shows no prompt, so no answer would ever end
  // the wait: the check ends at once and the user stays unverified.
  if (!prompt || prompt->receiverCount() == 0) {
    context_.log("Companion age check with nothing to show the birth-year prompt: not verified",
                 telemetry::LogLevel::warning);
    co_return;
  }
  // Published only after the early returns above, so a check that shows no prompt leaves no source
  // behind.
  ageVerificationSource_.send(source);
  // Listening before asking: an answer given at once still ends the wait.
  auto answers = runtime::values(users->didSetBirthYear);
  prompt->send(companionAgeVerificationOptions());
  (void)co_await answers.next();
}

void CompanionAgeGate::handleBirthYearSet() {
  context_.loop().assertCurrent();
  ageVerificationSource_.send(std::nullopt);
}

}  // namespace zorb::shell

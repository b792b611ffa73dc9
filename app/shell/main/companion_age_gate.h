// CompanionAgeGate: the birth-year checks before a companion session: the
// 18+ check before an adult companion (which remembers where it started
// until the prompt answers) and the question put to an account whose
// profile has no birth year. Both ask through the session model's
// birth-year prompt and wait for its next answer.
//
// Lives on the main loop; owned by the main view model.
//
//   co_await gate.verifyAgeForCompanion(AgeVerificationSource::banner);
//   if (!users->knownBirthYear()) ...  // still unverified
#pragma once

#include <optional>
#include <string_view>

#include "app/session/show_age_verification_options.h"
#include "app/shell/main/main_context.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/task.h"

namespace zorb::shell {

// Where a pending companion age check started.
enum class AgeVerificationSource { banner, settings, sidebar, image_tab };
std::string_view ageVerificationSourceName(AgeVerificationSource source);
// The birth-year prompt's requests: before an 18+ companion, and for an
// account whose profile has no birth year (no minimum age).
session::ShowAgeVerificationOptions companionAgeVerificationOptions();
session::ShowAgeVerificationOptions accountAgeVerificationOptions();

class CompanionAgeGate {
 public:
  explicit CompanionAgeGate(const MainContext& context) : context_(context) {}

  // The source of the companion age check waiting for the birth-year
  // prompt's answer; none when no check waits.
  const runtime::CurrentValuePublisher<std::optional<AgeVerificationSource>>& ageVerificationSource() const {
    return ageVerificationSource_;
  }
  // Returns at once when the birth year is known; otherwise asks for it
  // and returns on the prompt's next answer, whatever it is (every caller
  // waiting is released by it). Callers re-read the birth year. With
  // nothing to show the prompt it returns at once, the user unverified.
  runtime::Task<void> verifyAgeForCompanion(AgeVerificationSource source);
  // Asks an account for its birth year and returns on the next answer;
  // returns at once with nothing to show the prompt.
  runtime::Task<void> askAccountBirthYear();
  // Any birth-year answer: no check waits any more.
  void handleBirthYearSet();

 private:
  const MainContext& context_;
  runtime::CurrentValueSubject<std::optional<AgeVerificationSource>> ageVerificationSource_{std::nullopt};
};

}  // namespace zorb::shell

// AgeVerification: runs a send behind the age check. A user who meets the
// minimum age (after the stored anonymous birth year is adopted) sends at
// once; anyone else, a user whose age is unknown included, is shown the age
// check, and the send runs only after a qualifying birth year is entered.
// The wait always ends: at the next entry (sent or not), when the check ends
// without an entry, when nobody presents the check, or when a newer wait
// replaces it. Ending without sending leaves the composition as it was.
//
// Lives on the main loop. The clock gives the current year.
//
//   AgeVerification age(user, session, clock);
//   age.run(options, [&] { sendComposition(); });
#pragma once

#include <functional>
#include <memory>

#include "app/chat/user_state_source.h"
#include "app/session/show_age_verification_options.h"
#include "app/session/zorb_model.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/clock.h"

namespace zorb::input {

class AgeVerification {
 public:
  // How a run ended.
  enum class Outcome { passed, entered, refused, ended };

  AgeVerification(std::shared_ptr<chat::UserStateSource> user, std::shared_ptr<session::ZorbModel> session,
                  const runtime::Clock& clock);
  AgeVerification(const AgeVerification&) = delete;
  AgeVerification& operator=(const AgeVerification&) = delete;
  // A wait still open ends without sending.
  ~AgeVerification();

  // Runs `send` once the age check allows it; `done` (optional) learns how
  // the run ended, exactly once. A wait still open ends first, unsent.
  void run(const session::ShowAgeVerificationOptions& options, std::function<void()> send,
           std::function<void(Outcome)> done = {});
  bool isWaiting() const { return wait_ != nullptr; }

 private:
  struct Wait;
  void finish(Outcome outcome);

  std::shared_ptr<chat::UserStateSource> user_;
  std::shared_ptr<session::ZorbModel> session_;
  const runtime::Clock& clock_;
  std::shared_ptr<Wait> wait_;
  runtime::Cancellable entries_;
};

}  // namespace zorb::input

/*
 * Holds back a send callback until a birth year allows it. A run closes any open wait, then
 * settles at once if the known age suffices or nobody can present the check. Otherwise it parks
 * both callbacks in wait_, subscribes to the next birth year entry and asks the session to show
 * the check. A parked wait ends through finish, which the entry sink, a newer run and the
 * destructor share.
 */
#include "app/input/age_verification.h"

#include <chrono>

#include "platform/ui/views/ui_thread.h"

namespace zorb::input {

struct AgeVerification::Wait {
  std::function<void()> send;
  std::function<void(Outcome)> done;
  std::int64_t minimumAge = 13;
};

AgeVerification::AgeVerification(std::shared_ptr<chat::UserStateSource> user,
                                 std::shared_ptr<session::ZorbModel> session, const runtime::Clock& clock)
    : user_(std::move(user)), session_(std::move(session)), clock_(clock) {}

AgeVerification::~AgeVerification() { finish(Outcome::ended); }

void AgeVerification::finish(Outcome outcome) {
  // The wait leaves the member before any callback runs, so a callback that calls run again opens
  // a fresh wait that nothing here clears afterwards.
  auto wait = std::move(wait_);
  wait_.reset();
  entries_ = runtime::Cancellable();
  if (!wait) return;
  if (outcome == Outcome::entered && wait->send) wait->send();
  if (wait->done) wait->done(outcome);
}

void AgeVerification::run(const session::ShowAgeVerificationOptions& options, std::function<void()> send,
                          std::function<void(Outcome)> done) {
  ZORB_ASSERT_UI_THREAD();
  // A newer wait replaces the earlier one, which ends without sending.
  finish(Outcome::ended);
  if (user_ && user_->adoptAnonymousBirthYear) user_->adoptAnonymousBirthYear();
  const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(clock_.wallNow()));
  // An age nobody knows meets no minimum age: the check is shown.
  if (user_ && user_->meetsMinimumAgeInYear(options.minimumAge, static_cast<int>(today.year()))) {
    send();
    if (done) done(Outcome::passed);
    return;
  }
  // Nobody presents the check (or holds the entries): no birth year can come.
  if (!user_ || !session_ || session_->showAgeVerification.receiverCount() == 0) {
    if (done) done(Outcome::ended);
    return;
  }
  wait_ = std::make_shared<Wait>(Wait{std::move(send), std::move(done), options.minimumAge});
  std::weak_ptr<Wait> weak = wait_;
  entries_ = user_->birthYearEntries.first().sink([this, weak](const std::optional<int>& year) {
    auto wait = weak.lock();
    // An entry that arrives for a replaced wait must not settle the newer one.
    if (!wait || wait != wait_) return;
    if (!year) return finish(Outcome::ended);
    // The year is read again, so a check left open over New Year is judged by the new year.
    const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(clock_.wallNow()));
    const bool meets = chat::birthYearMeetsMinimumAge(static_cast<int>(wait->minimumAge), *year,
                                                      static_cast<int>(today.year()));
    finish(meets ? Outcome::entered : Outcome::refused);
  });
  // Sent last, so the entry subscription already exists if a receiver answers during the call.
  session_->showAgeVerification.send(options);
}

}  // namespace zorb::input

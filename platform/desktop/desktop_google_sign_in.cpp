/*
 * Turns an address, either the account given at construction or the one the person enters in a
 * sheet, into the user a sign-in completes with.
 */
#include "platform/desktop/desktop_google_sign_in.h"

#include <glib.h>

namespace zorb::desktop {

googlesignin::GoogleUser DesktopGoogleSignIn::userFor(const std::string& address) {
  return {.userID = address, .idToken = address, .email = address, .description = address};
}

void DesktopGoogleSignIn::signIn(std::shared_ptr<ui::ViewController>, std::optional<std::string>,
                                 std::vector<std::string>, Completion completion) {
  // An empty account counts as none, so it brings up the sheet too.
  if (account_ && !account_->empty()) {
    // Answered from the main context's next turn, as the sheet answers.
    auto answer = new std::function<void()>([completion = std::move(completion), user = userFor(*account_)] {
      completion(user, std::nullopt);
    });
    // GLib carries only a raw pointer, so the job lives on the heap until the callback's
    // unique_ptr frees it; removing the source keeps it from running again on freed memory.
    g_idle_add(
        +[](gpointer job) -> gboolean {
          std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(job));
          (*run)();
          return G_SOURCE_REMOVE;
        },
        answer);
    return;
  }
  if (sheet_) sheet_->close();
  sheet_ = DesktopAccountSheet::show(
      parent_, {.title = kTitle, .prompt = "Choose the Google account to sign in to Zorb with.", .placeholder = "Email"},
      [completion = std::move(completion)](std::optional<std::string> address) {
        if (!address) {
          completion(std::nullopt, Error(std::string(googlesignin::kGoogleSignInErrorDomain),
                                         "The user canceled the sign-in flow.", googlesignin::kGoogleSignInCanceled));
          return;
        }
        completion(userFor(*address), std::nullopt);
      });
}

}  // namespace zorb::desktop

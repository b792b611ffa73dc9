// DesktopGoogleSignIn: Google's sign-in sheet on the desktop, which has no
// Google page of its own: a DesktopAccountSheet titled "Sign in with
// Google" asks for the account's address, unless the account is given
// beforehand (then it signs in at once, the sheet unseen). The user it
// hands back is in the development backend's form: the address as the ID
// token, the user and the e-mail. "Cancel" or closing the sheet ends with
// `kGoogleSignInCanceled`, as a person closing the phone's sheet does.
//
// Threading: the thread that owns GTK (the window's main-loop thread); the
// completion runs there once, after the sheet has gone. A second sign-in
// while a sheet shows ends the first as cancelled; going away closes a
// shown sheet without completing it.
//
//   auto google = std::make_shared<DesktopGoogleSignIn>(gtkWindow, std::nullopt);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/desktop_account_sheet.h"
#include "platform/googlesignin/google_sign_in.h"

namespace zorb::desktop {

class DesktopGoogleSignIn final : public googlesignin::GoogleSignIn {
 public:
  static constexpr const char* kTitle = "Sign in with Google";

  // Sheets show over `parent` (may be null; `setParent` changes it for the
  // sheets after), which must outlive them.
  DesktopGoogleSignIn(GtkWindow* parent, std::optional<std::string> account)
      : parent_(parent), account_(std::move(account)) {}

  void signIn(std::shared_ptr<ui::ViewController> presenting, std::optional<std::string> hint,
              std::vector<std::string> additionalScopes, Completion completion) override;
  // Google's redirects never reach a desktop sheet.
  bool handleURL(const std::string&) override { return false; }

  static googlesignin::GoogleUser userFor(const std::string& address);

  void setParent(GtkWindow* parent) { parent_ = parent; }

 private:
  GtkWindow* parent_;
  std::optional<std::string> account_;
  std::shared_ptr<DesktopAccountSheet> sheet_;
};

}  // namespace zorb::desktop

// DesktopAuthorizationService: the Sign in with Apple sheet on the desktop,
// which has no Apple ID of its own: a DesktopAccountSheet titled
// "Sign in with Apple" asks for the Apple ID's address, and the credential
// it hands back is in the development backend's form, the address as the
// identity token and as the stable user (the address too when the request
// asked for the e-mail scope; never a name). "Cancel" or closing the sheet
// reports `kAuthorizationCanceled`, as the phone's sheet does.
//
// Threading: the thread that owns GTK (the window's main-loop thread),
// where the delegate hears the outcome, once, after the sheet has gone. A
// second request while a sheet shows ends the first as cancelled. Going
// away closes a shown sheet; its delegate hears nothing then.
//
//   auto apple = std::make_shared<DesktopAuthorizationService>(gtkWindow);
//   options.appleSignIn = apple;
#pragma once

#include <memory>

#include "platform/authservices/apple_id_authorization.h"
#include "platform/desktop/desktop_account_sheet.h"

namespace zorb::desktop {

class DesktopAuthorizationService final : public authservices::AuthorizationService {
 public:
  static constexpr const char* kTitle = "Sign in with Apple";

  // Sheets show over `parent` (may be null; `setParent` changes it for the
  // sheets after), which must outlive them.
  explicit DesktopAuthorizationService(GtkWindow* parent) : parent_(parent) {}

  void performRequests(std::vector<authservices::AppleIdRequest> requests,
                       std::weak_ptr<authservices::AuthorizationControllerDelegate> delegate) override;

  // The credential for `address` as the development backend takes it.
  static authservices::AppleIdCredential credentialFor(const std::string& address,
                                                       const std::vector<authservices::AppleIdRequest>& requests);

  void setParent(GtkWindow* parent) { parent_ = parent; }

 private:
  GtkWindow* parent_;
  std::shared_ptr<DesktopAccountSheet> sheet_;
};

}  // namespace zorb::desktop

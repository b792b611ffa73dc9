// DesktopWebAuthenticationSessionFactory: the web authentication sheet on
// the desktop: each started session shows its page live (WebKitGTK) in a
// window of its own over the app's, titled "Sign in", with a "Cancel"
// button above the page. The person uses the page as in the phone's sheet;
// the first navigation to the callback scheme (a link, a form, a server's
// redirect) is not loaded but ends the session with that URL. "Cancel",
// Escape or closing the window ends it with `kCanceledLogin`, as does
// `cancel()`.
// Pages never share cookies or website data with the desktop's browser
// (every sheet is ephemeral, whatever the session prefers).
//
// Threading: the thread that owns GTK and WebKit (the window's main-loop
// thread): sessions are made, started and completed there, the completion
// once, after the sheet has gone, never inside `start` or `cancel`. A
// session dropped while its sheet shows closes it without completing.
//
//   auto sheets = std::make_shared<DesktopWebAuthenticationSessionFactory>(gtkWindow);
//   options.webAuthentication = sheets;
#pragma once

#include <memory>

#include "platform/authservices/web_authentication_session.h"

extern "C" {
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebContext WebKitWebContext;
}

namespace zorb::desktop {

class DesktopWebAuthenticationSessionFactory final : public authservices::WebAuthenticationSessionFactory {
 public:
  static constexpr const char* kTitle = "Sign in";

  // Sheets show over `parent` (may be null; `setParent` changes it for the
  // sheets after), which must outlive them.
  explicit DesktopWebAuthenticationSessionFactory(GtkWindow* parent);
  ~DesktopWebAuthenticationSessionFactory() override;
  DesktopWebAuthenticationSessionFactory(const DesktopWebAuthenticationSessionFactory&) = delete;
  DesktopWebAuthenticationSessionFactory& operator=(const DesktopWebAuthenticationSessionFactory&) = delete;

  std::shared_ptr<authservices::WebAuthenticationSession> makeSession(
      std::string url, std::string callbackURLScheme,
      authservices::WebAuthenticationSession::CompletionHandler completion) override;

  void setParent(GtkWindow* parent) { parent_ = parent; }

 private:
  GtkWindow* parent_;
  // The sheets' web context (ephemeral), made with the first session;
  // each session holds it too.
  std::shared_ptr<WebKitWebContext> context_;
};

}  // namespace zorb::desktop

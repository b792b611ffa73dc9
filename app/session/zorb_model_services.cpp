// The session model's smaller services: the age gate's standard options and
// the car-account link.
#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/url_components.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::session {

using runtime::Task;

void SessionHost::print(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

ShowAgeVerificationOptions ShowAgeVerificationOptions::standard(SessionHost& host) {
  ShowAgeVerificationOptions o;
  o.minimumAge = host.parameterInt("settings", "minimum_age", 13);
  o.kickUserOutOnFail = true;
  o.errorTitle = "Verification failed";
  o.errorMessage = "Based on the information you provided, you cannot use Zorb";
  o.shownEvent = "age_verification_shown";
  o.passedEvent = "age_verification_passed";
  o.failedEvent = "age_verification_failed";
  return o;
}

void ZorbModel::openPendingAccountLink() {
  config_.loop->assertCurrent();
  SessionHost& host = *config_.host;
  const PendingAccountLink link = host.pendingAccountLink();
  if (!link.environment || !link.redirectID) return;
  host.setPendingAccountLink({});  // a link is used at most once
  const std::optional<Credentials> current = credentials.value();
  const AuthedCredentials* signedIn = current ? current->authedCredentials() : nullptr;
  if (!signedIn) return;
  auto components = foundation::UrlComponents::parse(*link.environment);
  if (!components) return;
  components->setQueryItems(std::vector<foundation::UrlQueryItem>{
      {"client", "orda"}, {"token", signedIn->sessionCookie}, {"request_id", *link.redirectID}});
  Result<std::string> url = components->string();
  if (!url) return;
  std::weak_ptr<ZorbModel> weak = weak_from_this();
  config_.loop->async([weak, url = *url] {
    auto model = weak.lock();
    if (!model) return;
    auto root = model->host().rootViewController();
    ui::Window* window = root ? root->window() : nullptr;
    // Universal links only: the partner's app, when installed, takes it;
    // otherwise the chat's own web view shows it.
    auto fallBack = [weak, url](bool opened) {
      if (opened) return;
      if (auto m = weak.lock()) m->host().showInChatWebView(url);
    };
    if (window) {
      window->system().openURL(url, fallBack);
    } else {
      fallBack(false);
    }
  });
}

}  // namespace zorb::session

#include "tools/zorb/sign_in_run.h"

#include <future>

#include "app/session/screens/recoverable_auth_status_view.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/http/url_session.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/text_input.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/accounts_site.h"

namespace zorb::tools::sign_in {

namespace {

using namespace session::screens;

Result<http::HttpResponse> browse(const std::string& url) {
  std::promise<Result<http::HttpResponse>> answer;
  auto transfer = http::UrlSession::shared().start({.url = url, .followRedirects = false},
                                                   [&](Result<http::HttpResponse> r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

// A query value: everything but the unreserved characters percent-encoded.
std::string percentEncoded(const std::string& text) {
  return foundation::percentEncode(text, foundation::UrlCharacterSet::unreserved());
}

}  // namespace

void Run::showRecovery() {
  auto recovery = std::make_shared<ui::HostingController>(RecoverableAuthStatusView(context));
  app->setRoot(recovery);
  host->root = recovery;
  app->advance(0.1);
}

int Run::recover(const std::string& cookie) {
  showRecovery();
  const auto status = *model->recoverableAuthStatus.value();
  if (status == session::RecoverableAuthStatus::needMFA) {
    if (!pump([&] { return !app->findAll(ui::byId("mfa.icon.app.badge")).empty(); })) {
      return fail("the second-factor devices did not arrive");
    }
    picture("mfa-devices");
    app->tap(*app->findAll(ui::byId("mfa.icon.app.badge"))[0]);
    app->advance(0.6);
    // The code is typed once the verification has started, as a person
    // reading it off their phone would (a loaded machine answers slowly).
    if (!pump([&] {
          const auto session = backend.accounts().session(cookie);
          return session && session->verificationStarted;
        })) {
      return fail("the second-factor verification did not start");
    }
    auto* input = dynamic_cast<ui::TextInput*>(app->find(ui::byType("TextField"), find("mfa.code")));
    if (!input) return fail("no code field");
    input->replace({0, input->utf16().size()}, devbackend::kDevOneTimePassword);
    app->advance(0.1);
    picture("mfa-code");
    // No screen time passes until the answer: the success line shows for
    // half a second of it, and a slow answer must not land inside a step.
    tap("action.Verify", 0);
    if (!pump([&] { return find("mfa.success") != nullptr; })) return fail("the one-time password was not accepted");
    picture("mfa-success");
  } else if (status == session::RecoverableAuthStatus::unconfirmedEmail) {
    picture("unconfirmed-email");
    tap("action.Verify");
    const auto& opened = app->window().system().openedURLs;
    if (opened.empty()) return fail("Verify opened nothing");
    auto page = browse(opened.back() + "?sessionCookie=" + percentEncoded(cookie));
    if (!page || page->statusCode != 200) return fail("the accounts site did not confirm the address");
    context->sceneDidBecomeActive.send({});
    if (!pump([&] { return model->zorbState.value() == session::ZorbState::authed(); })) {
      return fail("the confirmed address was not accepted");
    }
  } else if (status == session::RecoverableAuthStatus::deletedUser) {
    picture("deleted-account");
    tap("action.Re-enable account");
    if (!pump([&] { return model->zorbState.value() == session::ZorbState::authed(); })) {
      return fail("the account was not re-enabled");
    }
  }
  app->advance(0.6);
  if (model->recoverableAuthStatus.value()) return fail("the recovery did not finish");
  return 0;
}

int Run::signInWithEmail(const std::string& address) {
  tap("login.otherOptions");
  picture("other-options");
  tap("login.email");
  if (!pump([&] { return web->latest() != nullptr; })) return fail("the web sheet did not open");
  picture("busy-provider");
  auto page = browse(site.baseURL() + "/sign-in/email?address=" + percentEncoded(address));
  if (!page) return fail(page.error().describe());
  std::string location;
  for (const auto& [name, value] : page->headers) {
    if (name == "location") location = value;
  }
  if (page->statusCode != 302 || location.empty()) return fail("the accounts site refused: " + page->body);
  const std::string cookie = location.substr(location.find("sessionCookie=") + 14);
  web->latest()->redirect(location);
  if (!pump([&] {
        return model->recoverableAuthStatus.value().has_value() ||
               model->zorbState.value() == session::ZorbState::authed();
      })) {
    return fail("the sign-in did not finish");
  }
  if (model->recoverableAuthStatus.value()) {
    if (int status = recover(cookie)) return status;
  }
  picture("signed-in");
  std::printf("sign-in: signed in with email\n");
  return 0;
}

int Run::run() {
  if (!backend.start()) return fail("the development backend did not start");
  devbackend::serveAccountsSite(site, backend.accounts());
  if (!site.start()) return fail("the accounts site did not start");
  if (auto made = ui::FreeTypeTextMeasurer::create()) fonts = std::move(made.value());
  return 0;
}

}  // namespace zorb::tools::sign_in

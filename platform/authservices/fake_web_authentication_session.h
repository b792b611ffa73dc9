// FakeWebAuthenticationSessionFactory: web authentication sessions for tests
// and the headless app. Each session made is kept with its page, callback
// scheme and settings; the caller plays the accounts site and the user:
// redirect to a callback URL, fail, or close the sheet.
//
// Lives on the main loop; the completion runs during `redirect`, `fail` or
// `cancel`, at most once per session.
//
//   FakeWebAuthenticationSessionFactory web;
//   ... the app starts a session ...
//   web.latest()->redirect("com.zorbapp://done?sessionCookie=abc");
#pragma once

#include <memory>
#include <vector>

#include "platform/authservices/web_authentication_session.h"

namespace zorb::authservices {

class FakeWebAuthenticationSession : public WebAuthenticationSession {
 public:
  FakeWebAuthenticationSession(std::string url, std::string scheme, CompletionHandler completion, bool startable)
      : url_(std::move(url)), scheme_(std::move(scheme)), completion_(std::move(completion)), startable_(startable) {}

  void setPrefersEphemeralWebBrowserSession(bool ephemeral) override { ephemeral_ = ephemeral; }
  bool start() override {
    if (!startable_ || started_) return false;
    started_ = true;
    return true;
  }
  void cancel() override {
    finish(std::nullopt, Error(std::string(kWebAuthenticationSessionErrorDomain),
                               "The operation couldn't be completed.", kCanceledLogin));
  }

  // The page redirects to `callbackURL`.
  void redirect(std::string callbackURL) { finish(std::move(callbackURL), std::nullopt); }
  // The session ends with `error`, or with neither a URL nor an error.
  void fail(std::optional<Error> error) { finish(std::nullopt, std::move(error)); }

  const std::string& url() const { return url_; }
  const std::string& callbackURLScheme() const { return scheme_; }
  bool prefersEphemeralWebBrowserSession() const { return ephemeral_; }
  bool started() const { return started_; }
  bool finished() const { return !completion_; }

 private:
  void finish(std::optional<std::string> url, std::optional<Error> error) {
    if (!started_ || !completion_) return;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    completion(std::move(url), std::move(error));
  }

  std::string url_;
  std::string scheme_;
  CompletionHandler completion_;
  bool startable_;
  bool ephemeral_ = false;
  bool started_ = false;
};

class FakeWebAuthenticationSessionFactory : public WebAuthenticationSessionFactory {
 public:
  std::shared_ptr<WebAuthenticationSession> makeSession(std::string url, std::string callbackURLScheme,
                                                        WebAuthenticationSession::CompletionHandler completion) override {
    auto session = std::make_shared<FakeWebAuthenticationSession>(std::move(url), std::move(callbackURLScheme),
                                                                  std::move(completion), sessionsStart);
    sessions_.push_back(session);
    return session;
  }

  // Whether new sessions can be shown (false: `start` refuses them).
  bool sessionsStart = true;

  const std::vector<std::shared_ptr<FakeWebAuthenticationSession>>& sessions() const { return sessions_; }
  std::shared_ptr<FakeWebAuthenticationSession> latest() const {
    return sessions_.empty() ? nullptr : sessions_.back();
  }

 private:
  std::vector<std::shared_ptr<FakeWebAuthenticationSession>> sessions_;
};

}  // namespace zorb::authservices

// FakeGoogleSignIn: the Google sign-in SDK for tests and the headless app.
// Records each sign-in with what it was given; the caller plays the user:
// finish with a user, cancel, or fail. The presenting controller is kept
// weakly, as the SDK lets go of it once its sheet is gone: a recorded
// sign-in never keeps the app's screens alive.
//
// Lives on the main loop; the completion runs during `finish`, `cancel` or
// `fail`, once per sign-in.
//
//   FakeGoogleSignIn google;
//   ... the app starts a sign-in ...
//   google.finish(0, GoogleUser{.userID = "1", .idToken = "jwt"});
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/googlesignin/google_sign_in.h"

namespace zorb::googlesignin {

class FakeGoogleSignIn : public GoogleSignIn {
 public:
  struct Attempt {
    std::weak_ptr<ui::ViewController> presenting;
    std::optional<std::string> hint;
    std::vector<std::string> additionalScopes;
    Completion completion;  // empty once answered
  };

  void signIn(std::shared_ptr<ui::ViewController> presenting, std::optional<std::string> hint,
              std::vector<std::string> additionalScopes, Completion completion) override {
    attempts_.push_back({presenting, std::move(hint), std::move(additionalScopes), std::move(completion)});
  }

  const std::vector<Attempt>& attempts() const { return attempts_; }

  // Takes the links of the SDK's redirect scheme, as the SDK does, and
  // keeps them in `handledURLs`.
  bool handleURL(const std::string& url) override {
    if (url.rfind(kGoogleRedirectSchemePrefix, 0) != 0) return false;
    handled_.push_back(url);
    return true;
  }
  const std::vector<std::string>& handledURLs() const { return handled_; }

  // Answers sign-in number `index`; false when there is none left to answer.
  bool finish(std::size_t index, GoogleUser user) { return answer(index, std::move(user), std::nullopt); }
  bool cancel(std::size_t index) {
    return answer(index, std::nullopt,
                  Error(std::string(kGoogleSignInErrorDomain), "The user canceled the sign-in flow.",
                        kGoogleSignInCanceled));
  }
  // An error, or (with none) the SDK's report of neither a user nor an error.
  bool fail(std::size_t index, std::optional<Error> error) { return answer(index, std::nullopt, std::move(error)); }

 private:
  bool answer(std::size_t index, std::optional<GoogleUser> user, std::optional<Error> error) {
    if (index >= attempts_.size() || !attempts_[index].completion) return false;
    auto completion = std::move(attempts_[index].completion);
    attempts_[index].completion = nullptr;
    completion(std::move(user), std::move(error));
    return true;
  }

  std::vector<Attempt> attempts_;
  std::vector<std::string> handled_;
};

}  // namespace zorb::googlesignin

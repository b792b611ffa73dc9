// The sign-in screens' test bed: the development backend on loopback, a
// session model on a virtual-time main loop shared with a headless window
// (so the screens' delayed steps move with `advance`), the recording
// session host, a notification centre with a scripted dialog, a settings
// store in a fresh folder, and the onboarding context over all of them.
#pragma once

#include <chrono>
#include <thread>

#include "app/session/model_fixture.h"
#include "app/session/screens/app_shell_hooks.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::session::screens::testing {

using session::testing::RecordingHost;

class ScreensFixture : public session::testing::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    auto defaults = foundation::UserDefaults::open(root_ / "settings.json");
    ASSERT_TRUE(defaults.ok());
    defaults_ = std::move(*defaults);
    context_->notifications = std::make_shared<NotificationsManager>(center_, defaults_.get());
    context_->dynamicConfig = [this](const std::string& name) {
      auto it = configs_.find(name);
      return it == configs_.end() ? foundation::Json() : it->second;
    };
    context_->currentYear = [] { return 2026; };
  }
  void TearDown() override {
    app_.reset();
    if (model_) model_.reset();
    context_->model.reset();
    SessionFixture::TearDown();
  }

  // The model against the development backend (or a refusing port).
  std::shared_ptr<ZorbModel> makeModel(bool offline = false) {
    ZorbModelConfig c;
    c.loop = &loop_;
    c.makeBackend = [this, offline]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
      return offline ? offlineBackend() : makeBackend();
    };
    c.keychain = keychain_;
    c.host = host_;
    c.appleSignIn = apple_;
    c.webAuthentication = web_;
    c.googleSignIn = google_;
    c.accountsHost = "https://accounts.example";
    c.kidsModePinIterations = 1000;
    auto made = ZorbModel::create(std::move(c));
    EXPECT_TRUE(made);
    model_ = *made;
    context_->model = model_;
    return model_;
  }

  ui::TestApp& makeApp(ui::TestAppOptions options = {}) {
    options.loop = &loop_;
    app_ = std::make_unique<ui::TestApp>(options);
    return *app_;
  }

  // Serves the loop (replies of the backend included) until `done` holds;
  // fails the test after five seconds of real time.
  void waitFor(const std::function<bool()>& done) {
    const auto started = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(5)) {
        ADD_FAILURE() << "timed out";
        return;
      }
      if (app_) {
        app_->runUntilIdle();
      } else {
        loop_.runUntilIdle();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (app_) app_->layout();
  }

  ui::View* find(const std::string& id) { return app_->find(ui::byId(id)); }
  bool visible(const std::string& id) {
    ui::View* v = find(id);
    return v && app_->isVisible(*v);
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::ThreadPool pool_{1, loop_};
  usernotifications::UserNotificationCenter center_{pool_};
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
  std::shared_ptr<authservices::FakeAuthorizationService> apple_ = std::make_shared<authservices::FakeAuthorizationService>();
  std::shared_ptr<authservices::FakeWebAuthenticationSessionFactory> web_ =
      std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  std::shared_ptr<googlesignin::FakeGoogleSignIn> google_ = std::make_shared<googlesignin::FakeGoogleSignIn>();
  std::shared_ptr<OnboardingContext> context_ = std::make_shared<OnboardingContext>();
  std::map<std::string, foundation::Json> configs_;
  std::shared_ptr<ZorbModel> model_;
  std::unique_ptr<ui::TestApp> app_;
};

}  // namespace zorb::session::screens::testing

// The sign-in screens' test bed: the development backend on loopback, a
// session model on a virtual-time main loop shared with a headless window
// (so the screens' delayed steps move with `advance`), the recording
// session host, a notification centre with a scripted dialog, a settings
// store in a fresh folder, and the onboarding context over all of them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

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
  ScreensFixture();
  ~ScreensFixture() override;

  void SetUp() override;
  void TearDown() override;

  // The model against the development backend (or a refusing port).
  std::shared_ptr<ZorbModel> makeModel(bool offline = false);
  ui::TestApp& makeApp(ui::TestAppOptions options = {});

  // Serves the loop (replies of the backend included) until `done` holds;
  // fails the test after five seconds of real time.
  void waitFor(const std::function<bool()>& done);

  ui::View* find(const std::string& id);
  bool visible(const std::string& id);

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

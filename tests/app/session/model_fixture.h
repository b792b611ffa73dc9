// The session model's test bed: a recording SessionHost, a window whose
// root view controller receives the model's alerts and opened URLs, the
// sign-in sheet fakes, and a model on a real-time main loop against the
// development backend (or against a refusing port).
#pragma once

#include <atomic>
#include <deque>

#include "app/session/session_fixture.h"
#include "app/session/zorb_model.h"
#include "platform/authservices/fake_authorization_service.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/foundation/json_fwd.h"
#include "platform/googlesignin/fake_google_sign_in.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::session::testing {

// The events it records are read through recording_host_event.h, which
// defines RecordingHost::Event; this header names JSON only by declaration.
class RecordingHost : public SessionHost {
 public:
  RecordingHost();
  ~RecordingHost() override;

  void log(std::string_view line, telemetry::LogLevel level) override { log_.sink()(line, level); }
  void logEvent(const std::string& name, const foundation::Json& properties) override;
  void print(std::string_view line) override { printed.emplace_back(line); }
  bool checkGate(const std::string& name) override { return gates.contains(name) && gates[name]; }
  std::int64_t parameterInt(const std::string& store, const std::string& key, std::int64_t fallback) override {
    auto it = parameters.find(store + "." + key);
    return it == parameters.end() ? fallback : it->second;
  }
  runtime::Task<void> nextFeatureFlagUpdate() override {
    auto wait = runtime::awaitCompletion<bool>([this](runtime::Completion<bool> c) { flagWaiters.push_back(c); });
    (void)co_await wait;
  }
  std::shared_ptr<ui::ViewController> rootViewController() override { return root; }
  runtime::Task<bool> shouldRequestNotificationPermission(bool force) override {
    permissionChecks.push_back(force);
    co_return notificationsUndetermined;
  }
  void syncStoredPushToken() override { calls.push_back("syncStoredPushToken"); }
  void setVaneLoginHasWritePermissions() override { calls.push_back("setVaneLoginHasWritePermissions"); }
  void resetUserOnLogout() override { calls.push_back("resetUserOnLogout"); }
  void closeVoiceModeAndSidebars() override { calls.push_back("closeVoiceModeAndSidebars"); }
  void resetAssets() override { calls.push_back("resetAssets"); }
  void clearModelSelectorNamespace() override { calls.push_back("clearModelSelectorNamespace"); }
  bool showInChatWebView(const std::string& url) override {
    webViews.push_back(url);
    return true;
  }
  PendingAccountLink pendingAccountLink() override { return link; }
  void setPendingAccountLink(PendingAccountLink l) override { link = std::move(l); }

  // The feature flags were updated: every waiter goes on.
  void flagsUpdated() {
    auto waiters = std::move(flagWaiters);
    for (auto& w : waiters) w(true);
  }

  struct Event;
  std::vector<const Event*> eventsNamed(const std::string& name) const;

  LogRecorder log_;
  std::vector<Event> events;
  std::vector<std::string> printed;
  std::map<std::string, bool> gates;
  std::map<std::string, std::int64_t> parameters;
  std::vector<runtime::Completion<bool>> flagWaiters;
  std::shared_ptr<ui::ViewController> root;
  bool notificationsUndetermined = true;
  std::vector<bool> permissionChecks;
  std::vector<std::string> calls;
  std::vector<std::string> webViews;
  PendingAccountLink link;
};

class ModelFixture : public SessionFixture {
 protected:
  ModelFixture();
  ~ModelFixture() override;

  void SetUp() override;
  void TearDown() override;

  // The window's root controller becomes the host's root view controller.
  void showRoot() { host_->root = root_; }

  ZorbModelConfig config(bool offline = false);
  std::shared_ptr<ZorbModel> makeModel(bool offline = false);

  // Serves the loop until `done` holds (checked every millisecond); fails
  // the test after a minute, which only a hang takes: a turn over loopback
  // takes a fraction of a second, which a loaded machine stretches many
  // times over.
  void runUntil(const std::function<bool()>& done);
  // Lets jobs already posted run (remote replies included) for `d`.
  void serve(std::chrono::milliseconds d);

  template <class T>
  T complete(runtime::Task<T> task) {
    std::optional<T> out;
    auto handle = runtime::spawn(loop_, store(std::move(task), &out));
    runUntil([&] { return out.has_value(); });
    return std::move(*out);
  }
  void complete(runtime::Task<void> task);

  std::vector<ui::AlertRecord>& alerts();
  std::vector<std::string>& openedURLs();

  runtime::MainLoop loop_;
  ui::ManualTimeline timeline_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::ViewController> root_ = std::make_shared<ui::ViewController>();
  std::shared_ptr<RecordingHost> host_ = std::make_shared<RecordingHost>();
  std::shared_ptr<authservices::FakeAuthorizationService> apple_ = std::make_shared<authservices::FakeAuthorizationService>();
  std::shared_ptr<authservices::FakeWebAuthenticationSessionFactory> web_ =
      std::make_shared<authservices::FakeWebAuthenticationSessionFactory>();
  std::shared_ptr<googlesignin::FakeGoogleSignIn> google_ = std::make_shared<googlesignin::FakeGoogleSignIn>();
  std::shared_ptr<ZorbModel> model_;
  int backendsMade_ = 0;
  bool failBackends_ = false;

 private:
  template <class T>
  static runtime::Task<void> store(runtime::Task<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
  }
  static runtime::Task<void> flag(runtime::Task<void> task, bool* done);
};

}  // namespace zorb::session::testing

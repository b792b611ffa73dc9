#include "app/session/screens/screens_fixture.h"

#include <chrono>
#include <thread>

namespace zorb::session::screens::testing {

ScreensFixture::ScreensFixture() = default;
ScreensFixture::~ScreensFixture() = default;

void ScreensFixture::SetUp() {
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

void ScreensFixture::TearDown() {
  app_.reset();
  if (model_) model_.reset();
  context_->model.reset();
  SessionFixture::TearDown();
}

std::shared_ptr<ZorbModel> ScreensFixture::makeModel(bool offline) {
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

ui::TestApp& ScreensFixture::makeApp(ui::TestAppOptions options) {
  options.loop = &loop_;
  app_ = std::make_unique<ui::TestApp>(options);
  return *app_;
}

void ScreensFixture::waitFor(const std::function<bool()>& done) {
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

ui::View* ScreensFixture::find(const std::string& id) { return app_->find(ui::byId(id)); }

bool ScreensFixture::visible(const std::string& id) {
  ui::View* v = find(id);
  return v && app_->isVisible(*v);
}

}  // namespace zorb::session::screens::testing

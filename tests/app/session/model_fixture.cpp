#include "app/session/model_fixture.h"

#include "app/session/recording_host_event.h"

namespace zorb::session::testing {

RecordingHost::RecordingHost() = default;
RecordingHost::~RecordingHost() = default;

void RecordingHost::logEvent(const std::string& name, const foundation::Json& properties) {
  events.push_back({name, properties});
}

std::vector<const RecordingHost::Event*> RecordingHost::eventsNamed(const std::string& name) const {
  std::vector<const Event*> out;
  for (const auto& e : events) {
    if (e.name == name) out.push_back(&e);
  }
  return out;
}

ModelFixture::ModelFixture() = default;
ModelFixture::~ModelFixture() = default;

void ModelFixture::SetUp() {
  SessionFixture::SetUp();
  ui::UiThread::bindToCurrentThread();
  window_ = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_);
  window_->setRootViewController(root_);
}

void ModelFixture::TearDown() {
  model_.reset();
  window_->setRootViewController(nullptr);
  SessionFixture::TearDown();
}

ZorbModelConfig ModelFixture::config(bool offline) {
  ZorbModelConfig c;
  c.loop = &loop_;
  c.makeBackend = [this, offline]() -> Result<std::shared_ptr<backend::ZorbBackend>> {
    ++backendsMade_;
    if (failBackends_) return Error("test", "no backend today");
    return offline ? offlineBackend() : makeBackend();
  };
  c.keychain = keychain_;
  c.host = host_;
  c.appleSignIn = apple_;
  c.webAuthentication = web_;
  c.googleSignIn = google_;
  c.accountsHost = "https://accounts.example";
  c.kidsModePinIterations = 1000;
  return c;
}

std::shared_ptr<ZorbModel> ModelFixture::makeModel(bool offline) {
  auto made = ZorbModel::create(config(offline));
  EXPECT_TRUE(made);
  model_ = *made;
  return model_;
}

void ModelFixture::runUntil(const std::function<bool()>& done) {
  if (done()) return;
  bool timedOut = false;
  const auto started = std::chrono::steady_clock::now();
  auto timer = loop_.scheduleTimer(std::chrono::milliseconds(1), true, [&] {
    if (done()) {
      loop_.stop();
    } else if (std::chrono::steady_clock::now() - started > std::chrono::minutes(1)) {
      timedOut = true;
      loop_.stop();
    }
  });
  loop_.run();
  EXPECT_FALSE(timedOut) << "timed out";
}

void ModelFixture::serve(std::chrono::milliseconds d) {
  const auto until = std::chrono::steady_clock::now() + d;
  runUntil([until] { return std::chrono::steady_clock::now() >= until; });
}

void ModelFixture::complete(runtime::Task<void> task) {
  bool done = false;
  auto handle = runtime::spawn(loop_, flag(std::move(task), &done));
  runUntil([&] { return done; });
}

std::vector<ui::AlertRecord>& ModelFixture::alerts() { return window_->system().alerts; }
std::vector<std::string>& ModelFixture::openedURLs() { return window_->system().openedURLs; }

runtime::Task<void> ModelFixture::flag(runtime::Task<void> task, bool* done) {
  co_await std::move(task);
  *done = true;
}

}  // namespace zorb::session::testing

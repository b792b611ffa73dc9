/*
 * Sets up the settings, user manager and feature flags that the main-screen tests share, and
 * builds main view models whose hooks report into the fixture's fields. A test adjusts the fields,
 * calls makeModel(), and afterwards reads the gathered calls, events and lines.
 */
#include "app/shell/main/main_screen_fixture.h"

#include <fstream>

namespace zorb::shell::testing {

MainScreenFixture::MainScreenFixture() {
  // Opened before the user manager is created, because the manager is given a plain pointer to it.
  defaults = foundation::UserDefaults::open(folder.path() / "settings.json").value();
  chat::UserManagerDependencies u;
  u.loop = &loop;
  u.store = defaults.get();
  users = chat::UserManager::create(std::move(u));
  setFlags(foundation::Json::object());
}

MainScreenFixture::~MainScreenFixture() = default;

void MainScreenFixture::setFlags(const foundation::Json& values) {
  const auto file = folder.path() / "flags.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the flags are started from its path.
  std::ofstream(file) << values.dump();
  featureflags::FeatureFlagOptions options;
  options.overridePath = file.string();
  flags.start("test-key", std::nullopt, options, nullptr);
}

std::shared_ptr<MainViewModel> MainScreenFixture::makeModel() {
  MainViewModelDependencies d;
  d.loop = &loop;
  d.userManager = users;
  d.conversationsManager = store;
  d.viewModel = &viewModel;
  d.flags = &flags;
  d.isTemporaryChat = [this] { return temporaryChat; };
  d.endTemporaryChat = [this] { temporaryChat = false; };
  d.voiceManager = [this] { return withVoice ? makeVoice() : nullptr; };
  // offerCompanions is read once, here, and decides whether the hook exists; withCompanions is
  // read on each call and decides whether it returns null.
  if (offerCompanions) d.companions = [this]() -> MainCompanions* { return withCompanions ? &companions : nullptr; };
  d.isSignedIn = [this] { return signedIn; };
  d.appVersion = appVersion;
  d.imageGeneration.reloadData = [this] { imageCalls.push_back("reload"); };
  d.imageGeneration.reset = [this] { imageCalls.push_back("reset"); };
  d.imageGeneration.setCameraRollLimit = [this](std::int64_t n) { imageCalls.push_back("camera roll " + std::to_string(n)); };
  d.imageGeneration.setHasCreatedAVideo = [this](bool made) { imageCalls.push_back(made ? "video made" : "no video"); };
  d.showAgeVerification = &ageRequests;
  d.requestReload = [this] { ++reloads; };
  d.logUserActiveTime = [this] { ++activeTimes; };
  d.log = [this](std::string_view line, telemetry::LogLevel) { lines.emplace_back(line); };
  d.event = [this](const std::string& name, const foundation::Json& properties) {
    events.push_back({name, properties});
  };
  return MainViewModel::create(std::move(d));
}

// Returns copies in the order the events were sent, or an empty list when none has the name.
std::vector<RecordedEvent> MainScreenFixture::eventsNamed(const std::string& name) const {
  std::vector<RecordedEvent> out;
  for (const auto& e : events) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

}  // namespace zorb::shell::testing

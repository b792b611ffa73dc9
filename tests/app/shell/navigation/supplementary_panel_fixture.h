// The drop-down panel's test bed: a user manager on a real settings file and
// a flag client fed from a values file, a main view model, the top bar's
// model, and a record of what the panel asks of its other neighbours.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/navigation/supplementary_model_selector.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"

namespace zorb::shell::navigation::testing {

inline models::ZorbLanguageModel languageModel(std::string id, std::string title, bool official) {
  models::ZorbLanguageModel m;
  m.id = std::move(id);
  m.title = std::move(title);
  m.isOfficialModel = official;
  m.normalModelIdentifier = "text-" + m.id;
  m.visionModelIdentifier = "vision-" + m.id;
  return m;
}

inline constexpr const char* kTwoVoices = R"("voice_mode_config": {"voices": [
    {"id": "v1", "name": "Juniper", "description": "Open and upbeat"},
    {"id": "v2", "name": "Breeze", "description": "Calm and clear"}], "personalities": []})";

class SupplementaryPanelFixture : public ::testing::Test {
 protected:
  // `values`: the flag client's values file (gates and configs).
  void start(const std::string& values = "{}") {
    main.reset();
    users.reset();
    store.reset();
    store = foundation::UserDefaults::open(folder.path() / "settings.json").value();
    const auto path = (folder.path() / "flags.json").string();
    std::ofstream(path) << values;
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = path;
    flags.start("key", std::nullopt, options, nullptr);
    UserManagerDependencies u;
    u.loop = &loop;
    u.store = store.get();
    u.flags = &flags;
    u.credentials = [this] { return credentials; };
    users = UserManager::create(std::move(u));
    MainViewModelDependencies m;
    m.loop = &loop;
    m.userManager = users;
    main = MainViewModel::create(std::move(m));
  }

  // The backend's list (the gate "ios_use_backend_models" on).
  void backendModels(std::vector<models::ZorbLanguageModel> list, std::string fallback) {
    models::AvailableModels available;
    available.defaultModel.anon = std::move(fallback);
    available.models = std::move(list);
    users->availableModels.send(available);
    users->set(settings::selectedModelID, users->get(settings::selectedModelID));
  }

  SupplementaryPanel panel() {
    SupplementaryPanel p;
    p.navigationBar = bar;
    p.userManager = users;
    p.mainViewModel = main;
    p.checkGate = [this](const std::string& name) { return flags.checkGate(name); };
    p.dynamicConfig = [this](const std::string& name) {
      return foundation::Json::parse(flags.getDynamicConfig(name).value.dump());
    };
    p.credentials = [this] { return credentials; };
    p.closeAudioMode = [this](bool companion) { calls.push_back(companion ? "close-audio:companion" : "close-audio"); };
    p.sendSessionUpdate = [this] { calls.push_back("session-update"); };
    p.showCustomizeZorb = [this] { calls.push_back(std::string("customize, panel ") + (bar->isPresentingSupplementary.value() ? "open" : "closed")); };
    p.event = [this](const std::string& name, const foundation::Json& properties) {
      calls.push_back(name + " " + properties.dump());
    };
    p.changed = [this] { ++changes; };
    return p;
  }

  foundation::testing::TempFolder folder;
  std::unique_ptr<foundation::UserDefaults> store;
  featureflags::FeatureFlagClient flags{runtime::RealClock::shared()};
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::optional<session::Credentials> credentials = session::Credentials::authed({});
  std::shared_ptr<UserManager> users;
  std::shared_ptr<MainViewModel> main;
  std::shared_ptr<chat::NavigationBarViewModel> bar = std::make_shared<chat::NavigationBarViewModel>();
  std::vector<std::string> calls;
  int changes = 0;
};

}  // namespace zorb::shell::navigation::testing

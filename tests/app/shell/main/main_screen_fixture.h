// The main screen's test bed: a main view model over a real conversation
// store and user manager on a virtual-time main loop, recording what the
// model logs and the events it sends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/chat/store_fixture.h"
#include "app/shell/main/main_view_model.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/foundation/user_defaults.h"

namespace zorb::shell::testing {

struct RecordedEvent {
  std::string name;
  foundation::Json properties;
};

class MainScreenFixture : public chat::testing::StoreFixture, public ::testing::Test {
 public:
  MainScreenFixture() {
    defaults = foundation::UserDefaults::open(folder.path() / "settings.json").value();
    UserManagerDependencies u;
    u.loop = &loop;
    u.store = defaults.get();
    users = UserManager::create(std::move(u));
  }

  std::shared_ptr<MainViewModel> makeModel() {
    MainViewModelDependencies d;
    d.loop = &loop;
    d.userManager = users;
    d.conversationsManager = store;
    d.isTemporaryChat = [this] { return temporaryChat; };
    d.showAgeVerification = &ageRequests;
    d.requestReload = [this] { ++reloads; };
    d.log = [this](std::string_view line, telemetry::LogLevel) { lines.emplace_back(line); };
    d.event = [this](const std::string& name, const foundation::Json& properties) {
      events.push_back({name, properties});
    };
    return MainViewModel::create(std::move(d));
  }

  foundation::testing::TempFolder folder;
  std::unique_ptr<foundation::UserDefaults> defaults;
  std::shared_ptr<UserManager> users;
  bool temporaryChat = false;
  // The session model's birth-year prompt requests.
  runtime::PassthroughSubject<std::optional<session::ShowAgeVerificationOptions>> ageRequests;
  int reloads = 0;
  std::vector<std::string> lines;
  std::vector<RecordedEvent> events;
};

}  // namespace zorb::shell::testing

// The drop-down panel's test bed: a user manager on a real settings file and
// a flag client fed from a values file, a main view model, the top bar's
// model, and a record of what the panel asks of its other neighbours.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/main/main_view_model.h"
#include "app/shell/navigation/supplementary_model_selector.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/temp_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"

namespace zorb::shell::navigation::testing {

// A model of the list: its text and vision identifiers derived from `id`.
models::ZorbLanguageModel languageModel(std::string id, std::string title, bool official);

inline constexpr const char* kTwoVoices = R"("voice_mode_config": {"voices": [
    {"id": "v1", "name": "Juniper", "description": "Open and upbeat"},
    {"id": "v2", "name": "Breeze", "description": "Calm and clear"}], "personalities": []})";

class SupplementaryPanelFixture : public ::testing::Test {
 protected:
  SupplementaryPanelFixture();
  ~SupplementaryPanelFixture() override;

  // `values`: the flag client's values file (gates and configs).
  void start(const std::string& values = "{}");
  // The backend's list (the gate "ios_use_backend_models" on).
  void backendModels(std::vector<models::ZorbLanguageModel> list, std::string fallback);
  SupplementaryPanel panel();

  foundation::testing::TempFolder folder;
  std::unique_ptr<foundation::UserDefaults> store;
  featureflags::FeatureFlagClient flags{runtime::RealClock::shared()};
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::optional<session::Credentials> credentials = session::Credentials::authed({});
  std::shared_ptr<chat::UserManager> users;
  std::shared_ptr<MainViewModel> main;
  std::shared_ptr<chat::NavigationBarViewModel> bar = std::make_shared<chat::NavigationBarViewModel>();
  std::vector<std::string> calls;
  int changes = 0;
};

}  // namespace zorb::shell::navigation::testing

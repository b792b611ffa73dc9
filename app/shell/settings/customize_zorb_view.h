// CustomizeZorbView: the "Customize Zorb" page: a master switch, the
// personality presets as tiles (the user's own "Custom" entry first, then
// the presets of the "personality_presets" config) and the instructions of
// the chosen one, editable for Custom only. Nothing is stored before Save;
// Save stores the switch and the choice and, for Custom, uploads the
// instructions as a new saved prompt, the newest of which the page shows
// next time. Custom instructions longer than 5000 characters are never
// saved, whether the switch is on or off.
//
// CustomizeZorbModel holds the page's state and operations; the view draws
// it. Lives on the main loop; the listing and the upload run as tasks on
// `loop`.
//
//   auto model = std::make_shared<CustomizeZorbModel>(services);
//   Node page = CustomizeZorbView(model);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/user_manager.h"
#include "app/models/presets.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct CustomizeZorbServices {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::UserManager> userManager;
  const featureflags::FeatureFlagClient* flags = nullptr;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // Shown as a sheet of its own rather than pushed in the settings.
  bool isModalPresented = false;
};

class CustomizeZorbModel {
 public:
  explicit CustomizeZorbModel(std::shared_ptr<const CustomizeZorbServices> services);
  // A started upload goes on after the page is gone.
  ~CustomizeZorbModel();

  // Reads the stored switch; starts loading the presets.
  void appear();
  // The Custom entry from the server, then the config's presets; selects
  // the stored choice, else Custom.
  runtime::Task<void> loadPresets();
  void selectPreset(const models::PersonalityPreset& preset);
  bool isSaveAllowed() const;
  // Stores the choice and uploads Custom's instructions; false (and the
  // "too long" alert) when they are over the limit.
  bool save();

  std::size_t characterCount() const;
  runtime::MainLoop* loop() const { return s_->loop; }
  bool customSelected() const;

  bool enableCustomization = false;
  std::optional<models::PersonalityPreset> selected;
  std::vector<models::PersonalityPreset> presets;
  std::string draftInstructions;
  bool isShowingAlert = false;
  std::size_t characterLimit = 5000;
  std::function<void()> changed;

 private:
  std::shared_ptr<const CustomizeZorbServices> s_;
  std::optional<runtime::TaskHandle<void>> upload_;
};

ui::Node CustomizeZorbView(std::shared_ptr<CustomizeZorbModel> model);
// The page with a model of its own, made when it is first shown.
ui::Node CustomizeZorbView(std::shared_ptr<const CustomizeZorbServices> services);

}  // namespace zorb::shell::settings

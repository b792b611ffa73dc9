// The toolbar scene's review: the chat screen with its toolbar in each look
// of the run over one chat view model (the toolbar's development flag
// values in force), kept on screen for the whole run, and what the scene
// shows over the bar besides the toolbar's own rows.
//
// Main loop only; the review borrows the loop and the scene's run, which
// outlive it.
//
//   ToolbarReview review(loop, model, run);
//   review.refresh();
//   Result<void> written = review.draw("presets");  // as "toolbar-presets"
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/chat/chat_view_model_host.h"
#include "app/chat/model_selection.h"
#include "app/chat/user_manager.h"
#include "app/conversation/standins/main_view_model.h"
#include "app/conversation/standins/toolbar_sizes.h"
#include "app/input/toolbar/text_to_speech_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"
#include "tools/zorb/scene.h"

namespace zorb::backend {
class ZorbBackend;
}
namespace zorb::chat {
class ChatViewModel;
}
namespace zorb::conversation {
class ChatViewController;
}
namespace zorb::input {
class CompositionManager;
class ToolbarContentModel;
class ToolbarSupplementaryWindow;
class ToolbarViewModel;
class TypeaheadsManager;
struct ModelSelectorEnvironment;
}  // namespace zorb::input
namespace zorb::session {
class ZorbModel;
}
namespace zorb::ui {
class Node;
class TestApp;
}  // namespace zorb::ui

namespace zorb::tools {

// The chat view model's host in the scene: warnings and errors on standard
// error, the toolbar's development flag values for gates and configs.
class ToolbarSceneHost final : public chat::ChatViewModelHost {
 public:
  explicit ToolbarSceneHost(foundation::Json flags) : flags_(std::move(flags)) {}
  void log(std::string_view line, telemetry::LogLevel level) override {
    if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
      std::fprintf(stderr, "zorb: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  }
  void logEvent(const std::string&, const foundation::Json&, const telemetry::Trackers&) override {}
  bool checkGate(const std::string& gate) override { return flags_["feature_gates"].value(gate, false); }
  std::optional<foundation::Json> parameter(const std::string&, const std::string&) override { return std::nullopt; }
  foundation::Json dynamicConfig(const std::string& name) {
    return flags_["dynamic_configs"].value(name, foundation::Json());
  }

 private:
  foundation::Json flags_;
};

// What the scene shows over the bar besides the toolbar's own rows.
struct Overlays {
  bool modelMenu = false;
  bool modelPopover = false;
};

// Everything one look keeps alive: the window, the chat screen with the
// transcript and the toolbar, and the toolbar's own state.
struct Look {
  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<input::ToolbarViewModel> toolbar;
  std::shared_ptr<input::ToolbarContentModel> content;
  std::shared_ptr<conversation::ChatViewController> screen;
  std::shared_ptr<input::ToolbarSupplementaryWindow> panel;
};

class ToolbarReview {
 public:
  ToolbarReview(runtime::MainLoop& loop, const std::shared_ptr<session::ZorbModel>& model, const SceneRun& run);
  ~ToolbarReview();

  chat::ChatViewModel& chat() { return *chat_; }
  std::shared_ptr<input::CompositionManager>& composer() { return composer_; }
  std::shared_ptr<chat::UserManager>& user() { return user_; }
  std::shared_ptr<chat::ModelSelection>& selection() { return selection_; }
  backend::ZorbBackend& api() { return *api_; }
  std::vector<Look>& looks() { return looks_; }
  Overlays& overlays() { return overlays_; }
  input::TextToSpeechManager& readAloud() { return *textToSpeech_; }
  runtime::PassthroughSubject<std::monostate>& flagsUpdated() { return flagsUpdated_; }
  runtime::PassthroughSubject<std::monostate>& sceneDidBecomeActive() { return sceneDidBecomeActive_; }
  runtime::CurrentValueSubject<bool>& keyboard() { return keyboard_; }

  // Redraws every look after a change the content does not announce.
  void refresh();
  void settle();
  // Draws `state` in every look, the panel's window over the main one while
  // it shows.
  Result<void> draw(const std::string& state);

 private:
  void makeChat(const std::shared_ptr<session::ZorbModel>& model);
  input::ModelSelectorEnvironment pickerEnvironment(const std::shared_ptr<input::ToolbarViewModel>& toolbar);
  // The chat bar with the rows it draws itself above it: typeaheads,
  // presets, the read-aloud bar and the scene's menus.
  ui::Node inputBar(const std::shared_ptr<input::ToolbarViewModel>& toolbar, bool presets, bool typeaheads);
  Look makeLook(const ScreenLook& screenLook, bool first);

  runtime::MainLoop& loop_;
  const SceneRun& run_;
  ToolbarSceneHost host_;
  std::shared_ptr<backend::ZorbBackend> api_;
  std::shared_ptr<chat::UserManager> user_ = std::make_shared<chat::UserManager>();
  std::shared_ptr<chat::ModelSelection> selection_ = std::make_shared<chat::ModelSelection>();
  std::shared_ptr<input::TextToSpeechManager> textToSpeech_ = std::make_shared<input::TextToSpeechManager>();
  std::shared_ptr<input::TypeaheadsManager> typeaheads_;
  std::shared_ptr<input::CompositionManager> composer_;
  std::shared_ptr<input::ToolbarViewModel> chatToolbar_;
  std::shared_ptr<chat::ChatViewModel> chat_;
  std::shared_ptr<conversation::MainViewModel> main_ = std::make_shared<conversation::MainViewModel>();
  std::shared_ptr<conversation::ToolbarSizes> sizes_ = std::make_shared<conversation::ToolbarSizes>();
  runtime::CurrentValueSubject<bool> keyboard_{false};
  runtime::PassthroughSubject<std::monostate> flagsUpdated_;
  runtime::PassthroughSubject<std::monostate> sceneDidBecomeActive_;
  runtime::PassthroughSubject<std::monostate> sceneWillResignActive_;
  Overlays overlays_;
  std::vector<Look> looks_;
};

}  // namespace zorb::tools

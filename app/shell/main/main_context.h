// MainContext: what the parts of the main view model share: its
// dependencies, the helpers over them (log, analytics, gates, the voice mode
// config, the companion objects) and the lifetime of the main view model
// that owns them all. A part's delayed work holds the owner weakly and is
// dropped once it is gone; a running flow holds it strongly until it ends.
//
// Lives on the main loop; owned by the main view model, which binds its own
// lifetime once, right after it is made.
//
//   context.async([this] { updateNames(); });   // dropped once the owner is gone
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/models/voice_mode_config.h"
#include "app/shell/main/main_view_model_dependencies.h"
#include "platform/runtime/main_loop.h"

namespace zorb::shell {

class MainContext {
 public:
  explicit MainContext(MainViewModelDependencies dependencies);
  MainContext(const MainContext&) = delete;
  MainContext& operator=(const MainContext&) = delete;

  const MainViewModelDependencies& deps() const { return deps_; }
  runtime::MainLoop& loop() const { return *deps_.loop; }

  // The owner's lifetime; set once by the main view model as it is made.
  void bindOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }
  // The owner held strongly, for a flow that must finish; null once gone.
  std::shared_ptr<const void> retainOwner() const { return owner_.lock(); }
  const std::weak_ptr<const void>& owner() const { return owner_; }
  // Runs `job` on a later turn of the main loop (after `delay`), unless the
  // owner is gone by then.
  void async(std::function<void()> job) const;
  void asyncAfter(runtime::MainLoop::Duration delay, std::function<void()> job) const;

  void log(std::string_view line, telemetry::LogLevel level) const;
  void event(const std::string& name, const foundation::Json& properties) const;
  bool gate(const std::string& name) const;
  // The dynamic config "voice_mode_config"; none when absent or empty.
  std::optional<models::VoiceModeConfig> voiceModeConfig() const;
  // The voice session's companion objects; null while there are none.
  MainCompanions* companions() const { return deps_.companions ? deps_.companions() : nullptr; }
  // Whether the app hands in companion objects at all.
  bool hasCompanionObjects() const { return static_cast<bool>(deps_.companions); }
  const MainImageGeneration& imageGeneration() const { return deps_.imageGeneration; }
  // The backend of the session; null without one.
  std::shared_ptr<backend::ZorbBackendProtocol> backend() const { return deps_.backend ? deps_.backend() : nullptr; }
  // Whether the conversation is a companion's (one of the user's friend
  // conversations).
  bool isFriendConversation(const std::string& conversationID) const;
  // The selected companion's id, none without a store or a selection.
  std::optional<std::string> selectedCompanionID() const;

 private:
  MainViewModelDependencies deps_;
  std::weak_ptr<const void> owner_;
};

}  // namespace zorb::shell

// StoreContext: what the parts of the conversation store share: the main
// loop they live on, the backend their requests go through, and the services
// of the app around them (log, analytics, gates and configs, hooks into the
// user manager, the scene and the image generation engine), with the helpers
// that read those services and their defaults.
//
// Threading: immutable once made; every member may be called from any
// thread. `assertOnLoop` checks (in builds with checks on) that the caller is
// on the main loop.
// Ownership: made by the store and held by each of its parts.
//
//   auto context = std::make_shared<const StoreContext>(loop, [api] { return api; }, services);
//   context->log("Loading", telemetry::LogLevel::network);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/chat/chat_store_services.h"
#include "app/models/conversation.h"
#include "app/models/date.h"

namespace zorb::runtime {
class MainLoop;
}  // namespace zorb::runtime

namespace zorb::chat {

// The backend of the session of this moment; null while there is none.
using BackendProvider = std::function<std::shared_ptr<backend::ZorbBackendProtocol>()>;

class StoreContext {
 public:
  // `backend` is required: a store without one is a wiring mistake and fails
  // the check here.
  StoreContext(runtime::MainLoop& loop, BackendProvider backend, ChatStoreServices services);

  StoreContext(const StoreContext&) = delete;
  StoreContext& operator=(const StoreContext&) = delete;

  runtime::MainLoop& loop() const { return loop_; }
  const ChatStoreServices& services() const { return services_; }

  // Stops the program (checks on) when called off the main loop: every change
  // of the store's state runs there.
  void assertOnLoop() const;

  // The session's backend; null while there is no session.
  std::shared_ptr<backend::ZorbBackendProtocol> backend() const { return backend_(); }
  // The current time of the loop's clock.
  models::Date now() const;
  // A fresh empty conversation: a new local id, created now, nothing else.
  models::Conversation makeEmptyConversation() const;

  // One log line through the services (the app log when they have none).
  void log(std::string_view line, telemetry::LogLevel level) const;
  // One analytics event through the services; nothing when they have none.
  void logEvent(const std::string& name, std::optional<double> value,
                const std::optional<telemetry::AnalyticsProperties>& properties,
                const telemetry::Trackers& trackers) const;
  // A feature gate; false without the service.
  bool checkGate(const std::string& gate) const;
  // A dynamic config's parameter, or `fallback`.
  std::int64_t configInt(const std::string& config, const std::string& key, std::int64_t fallback) const;
  std::string configText(const std::string& config, const std::string& key, std::string fallback) const;
  // The image generation manager; null while there is none.
  std::shared_ptr<ImageGenerationHooks> imageGenerationManager() const;

 private:
  runtime::MainLoop& loop_;
  BackendProvider backend_;
  ChatStoreServices services_;
};

}  // namespace zorb::chat

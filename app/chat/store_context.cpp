/*
 * Reads the app's optional service hooks and supplies a default where one is not set, so the
 * store's parts can call these helpers without testing the hooks themselves. The hooks and the
 * backend provider are fixed at construction, while the values they return are asked for again on
 * each call.
 */
#include "app/chat/store_context.h"

#include <utility>

#include "app/telemetry/app_log.h"
#include "platform/runtime/check.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat {

StoreContext::StoreContext(runtime::MainLoop& loop, BackendProvider backend, ChatStoreServices services)
    : loop_(loop), backend_(std::move(backend)), services_(std::move(services)) {
  // Tests the provider, not its result: a provider that returns null is fine, but an empty
  // `std::function` would throw when `backend()` calls it.
  ZORB_DCHECK_MSG(static_cast<bool>(backend_), "the conversation store needs a backend provider");
}

void StoreContext::assertOnLoop() const {
  ZORB_DCHECK_MSG(loop_.isCurrent(), "conversation store changed off the main loop");
}

// Takes the time from the loop's clock, so the store's dates follow the same clock as its loop.
models::Date StoreContext::now() const { return models::Date::now(loop_.clock()); }

models::Conversation StoreContext::makeEmptyConversation() const {
  return models::Conversation(models::Conversation::Fields{}, {}, now());
}

void StoreContext::log(std::string_view line, telemetry::LogLevel level) const {
  if (services_.log) {
    services_.log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

void StoreContext::logEvent(const std::string& name, std::optional<double> value,
                            const std::optional<telemetry::AnalyticsProperties>& properties,
                            const telemetry::Trackers& trackers) const {
  if (services_.logEvent) services_.logEvent(name, value, properties, trackers);
}

// The hook is tested first because calling an empty `std::function` throws; without one the gate
// counts as closed.
bool StoreContext::checkGate(const std::string& gate) const {
  return services_.checkGate && services_.checkGate(gate);
}

std::int64_t StoreContext::configInt(const std::string& config, const std::string& key,
                                     std::int64_t fallback) const {
  if (!services_.configInt) return fallback;
  // The fallback also covers a hook that has no value for the key. A configured 0 is a value and
  // is returned as 0.
  return services_.configInt(config, key).value_or(fallback);
}

std::string StoreContext::configText(const std::string& config, const std::string& key,
                                     std::string fallback) const {
  if (!services_.configText) return fallback;
  return services_.configText(config, key).value_or(std::move(fallback));
}

// Asked for on each call and not cached, so callers should test each result for null.
std::shared_ptr<ImageGenerationHooks> StoreContext::imageGenerationManager() const {
  return services_.imageGenerationManager ? services_.imageGenerationManager() : nullptr;
}

}  // namespace zorb::chat

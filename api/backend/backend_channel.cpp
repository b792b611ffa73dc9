/*
 * Keeps the session headers behind one mutex and gives them out as copies, so a caller can read or
 * change its copy while another thread updates the map. The request-id and flattened forms both
 * start from headers(), which takes the lock itself; the mutex is not recursive, so calling either
 * with it held would deadlock.
 */
#include "api/backend/backend_channel.h"

#include "platform/foundation/uuid.h"

namespace zorb::backend {

BackendChannel::BackendChannel(std::shared_ptr<rpc::ProtocolClient> protocol,
                               std::shared_ptr<BackendContext> context, rpc::Headers headers)
    : protocol_(std::move(protocol)), context_(std::move(context)), headers_(std::move(headers)) {}

void BackendChannel::setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::lock_guard lock(mutex_);
  for (const auto& [name, value] : pairs) headers_[name] = {value};
}

void BackendChannel::removeHeaders(const std::map<std::string, std::string>& names) {
  std::lock_guard lock(mutex_);
  for (const auto& entry : names) headers_.erase(entry.first);
}

rpc::Headers BackendChannel::headers() const {
  std::lock_guard lock(mutex_);
  return headers_;
}

rpc::Headers BackendChannel::headersWithRequestID() const {
  rpc::Headers copy = headers();
  // Written to the copy, so the id stays out of the shared map and the next call draws its own.
  copy[kRequestIdHeader] = {foundation::Uuid::random().uuidString()};
  return copy;
}

std::map<std::string, std::string> BackendChannel::flatHeaders() const {
  std::map<std::string, std::string> flat;
  for (const auto& [name, values] : headers()) {
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Values "a" and "b" become "a,b"; a header without values keeps its name with an empty
      // text.
      if (i) joined += ",";
      joined += values[i];
    }
    flat[name] = std::move(joined);
  }
  return flat;
}

}  // namespace zorb::backend

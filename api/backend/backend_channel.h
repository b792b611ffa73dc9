// BackendChannel: what every group of the backend's procedures shares: the
// one RPC protocol client, the session headers every call carries and the
// context the calls report to. Each procedure group builds its service
// clients on `protocolClient()` and runs its calls through `tracked`.
//
// Threading: any method may be called from any thread; the header map is
// guarded by a lock and every call takes a copy when it starts, so a header
// change affects only calls that begin after it. Ownership: made by
// `ZorbBackend` and shared by its procedure groups; the transport lives as
// long as the last call in flight.
//
//   auto channel = std::make_shared<BackendChannel>(protocol, context, rpc::Headers{});
//   channel->setHeaders({{"x-anonuserid", id}});
//   return channel->tracked<Done>("delete_memory", [client](const rpc::Headers& h) { ... });
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "api/backend/backend_context.h"
#include "api/backend/tracked_call.h"
#include "platform/rpc/protocol_client.h"

namespace zorb::backend {

class BackendChannel {
 public:
  // `headers` are the session headers every call starts with.
  BackendChannel(std::shared_ptr<rpc::ProtocolClient> protocol, std::shared_ptr<BackendContext> context,
                 rpc::Headers headers);

  const std::shared_ptr<rpc::ProtocolClient>& protocolClient() const { return protocol_; }
  const std::shared_ptr<BackendContext>& context() const { return context_; }

  // Session headers. `setHeaders` sets each name to the one value of its last
  // pair; `removeHeaders` removes the given names (values ignored).
  void setHeaders(const std::vector<std::pair<std::string, std::string>>& pairs);
  void removeHeaders(const std::map<std::string, std::string>& names);
  rpc::Headers headers() const;
  // A copy of the headers with a fresh upper-case UUID as "x-orda-request-id".
  rpc::Headers headersWithRequestID() const;
  // Each header's values joined by ",".
  std::map<std::string, std::string> flatHeaders() const;

  // Runs `call(headers)` as a tracked call named `eventName` with fresh
  // request headers. `call` returns the task of the remote call.
  template <class T, class Call>
  runtime::Task<CallOutcome<T>> tracked(std::string eventName, Call call,
                                        std::shared_ptr<const foundation::Json> extra = nullptr) {
    rpc::Headers headers = headersWithRequestID();
    return performTrackedCall<T>(context_, std::move(eventName), headers, std::move(extra),
                                 [call = std::move(call), headers]() mutable { return call(headers); });
  }

 private:
  std::shared_ptr<rpc::ProtocolClient> protocol_;
  std::shared_ptr<BackendContext> context_;
  mutable std::mutex mutex_;
  rpc::Headers headers_;
};

}  // namespace zorb::backend

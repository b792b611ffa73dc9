// performTrackedCall: runs one remote call between its start event and, when
// it fails, its failure report, and hands back the call's outcome unchanged.
//
// Every unary procedure of the backend runs through it. The call starts only
// after the start event was recorded; its failure is reported with the
// cancellation state of the running task and then returned as it came.
//
// Threading: runs on the task of its caller; no state of its own.
//
//   auto outcome = co_await performTrackedCall<prod_auth::User>(
//       context, "get_user", headers, nullptr,
//       [&] { return rpcCall(client.getUser(google::protobuf::Empty(), headers)); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/backend/backend_error.h"
#include "api/backend/call_events.h"
#include "api/backend/call_outcome.h"
#include "platform/foundation/json_fwd.h"
#include "platform/rpc/typed_calls.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::backend {

// The outcome of an awaited unary RPC: the response message or its RPC error.
template <class Resp>
runtime::Task<CallOutcome<Resp>> rpcCall(rpc::UnaryTask<Resp> task) {
  rpc::UnaryResult<Resp> result = co_await std::move(task);
  if (result.ok()) co_return CallOutcome<Resp>(std::in_place, std::move(result).message());
  co_return CallOutcome<Resp>(BackendError(result.error()));
}

template <class T>
runtime::Task<CallOutcome<T>> performTrackedCall(std::shared_ptr<BackendContext> context,
                                                 std::string eventName, rpc::Headers headers,
                                                 std::shared_ptr<const foundation::Json> extra,
                                                 std::function<runtime::Task<CallOutcome<T>>()> call) {
  recordTrackedCallStart(*context, eventName, headers, extra.get());
  CallOutcome<T> outcome = co_await call();
  if (!outcome.ok()) {
    const bool cancelled = co_await runtime::isCancelled();
    reportTrackedCallFailure(*context, eventName, headers, extra.get(), outcome.error(), cancelled);
  }
  co_return outcome;
}

}  // namespace zorb::backend

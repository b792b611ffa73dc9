// How the development backend's route families find who is calling: a
// resolver gives the caller's user id or the failure to answer with (see
// account_routes.h), and `forCaller` runs a handler for accepted callers only.
//
// Threading: resolvers run on gRPC's threads and must be safe there.
//
//   router.route<Req>(path, forCaller<Req>(who, [](const Req& r, const std::string& user) { ... }));
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "tools/devbackend/call_plan.h"
#include "tools/devbackend/call_router.h"

namespace zorb::devbackend {

using CallerResolver = std::function<std::variant<std::string, CallPlan>(const CallInfo&)>;

template <class Request, class Fn>
std::function<CallPlan(const Request&, const CallInfo&)> forCaller(CallerResolver who, Fn fn) {
  return [who = std::move(who), fn = std::move(fn)](const Request& request, const CallInfo& info) -> CallPlan {
    auto caller = who(info);
    if (auto* failed = std::get_if<CallPlan>(&caller)) return std::move(*failed);
    return fn(request, std::get<std::string>(caller));
  };
}

}  // namespace zorb::devbackend

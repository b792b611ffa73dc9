// The development backend's sign-in and account procedures of
// auth_frontend.AuthFrontend, and how every procedure finds its caller.
//
// A caller is a signed-in session (the "cookie" header with "sso=<cookie>")
// or an anonymous user's signed challenge. A session is refused while its
// second factor is pending ("account:second-factor-needed"), its account is
// deleted ("account:deleted-user") or its e-mail address is unconfirmed
// ("account:unconfirmed-email"), all with permission denied, so clients reach
// their recovery paths; the second-factor procedures and RestoreDeletedUser
// accept the state they exist to end.
//
// Threading: handlers run on gRPC's threads; the registries synchronise.
//
//   addAccountRoutes(router, accounts, anonUsers);
//   auto who = resolveCaller(accounts, anonUsers, info);   // user id or failure
#pragma once

#include <string>
#include <variant>

#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/call_router.h"

namespace zorb::devbackend {

void addAccountRoutes(CallRouter& router, AccountRegistry& accounts, const AnonUserRegistry& anonUsers);

// The user id of a caller in good standing, or the failure to answer with.
std::variant<std::string, CallPlan> resolveCaller(const AccountRegistry& accounts,
                                                  const AnonUserRegistry& anonUsers, const CallInfo& info);

}  // namespace zorb::devbackend

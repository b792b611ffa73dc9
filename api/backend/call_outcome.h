// CallOutcome: what a backend operation yields: its value or the failure, as
// a Result whose error is a `BackendError`. A caller that reports a plain
// `Result<T>` turns the failure into an Error with `toError`
// (backend_error.h).
//
// Plain value; the threading rules are those of its value type.
//
//   CallOutcome<std::string> id = co_await backend->signIn().createAnonUser(publicKey);
//   if (!id.ok()) return toError(id.error());
#pragma once

#include <variant>

#include "api/backend/backend_error.h"
#include "platform/runtime/result.h"

namespace zorb::backend {

template <class T>
using CallOutcome = Result<T, BackendError>;

// The value of an operation that returns nothing.
using Done = std::monostate;

}  // namespace zorb::backend

// SignInMethod: how an account signs in, as the backend names it when it
// reports an existing account with the same e-mail address. The type is the
// backend's; this header gives it its JSON form.
//
// Raw values "email", "google", "apple", "vane", "unrecognized"; building
// from text is an exact, case-sensitive match, and the JSON form is the raw
// value (an unknown text is a data-corrupted error, not `unrecognized`).
//
//   auto m = foundation::fromRawValue<SignInMethod>("apple");   // SignInMethod::apple
#pragma once

#include <string_view>
#include <utility>

#include "api/backend/sign_in_types.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::session {

using SignInMethod = backend::SignInMethod;

}  // namespace zorb::session

template <>
struct zorb::foundation::RawEnum<zorb::backend::SignInMethod> {
  static constexpr std::pair<zorb::backend::SignInMethod, std::string_view> kValues[] = {
      {zorb::backend::SignInMethod::email, "email"},
      {zorb::backend::SignInMethod::google, "google"},
      {zorb::backend::SignInMethod::apple, "apple"},
      {zorb::backend::SignInMethod::vane, "vane"},
      {zorb::backend::SignInMethod::unrecognized, "unrecognized"},
  };
};

// SignInMethod: how an account signs in, as the backend names it when it
// reports an existing account with the same e-mail address.
//
// Raw values "email", "google", "apple", "vane", "unrecognized"; building
// from text is an exact, case-sensitive match, and the JSON form is the raw
// value (an unknown text is a data-corrupted error, not `unrecognized`).
//
//   auto m = foundation::fromRawValue<SignInMethod>("apple");   // SignInMethod::apple
#pragma once

#include <string_view>
#include <utility>

#include "platform/foundation/json_coding.h"

namespace zorb::session {

enum class SignInMethod { email, google, apple, vane, unrecognized };

}  // namespace zorb::session

template <>
struct zorb::foundation::RawEnum<zorb::session::SignInMethod> {
  static constexpr std::pair<zorb::session::SignInMethod, std::string_view> kValues[] = {
      {zorb::session::SignInMethod::email, "email"},
      {zorb::session::SignInMethod::google, "google"},
      {zorb::session::SignInMethod::apple, "apple"},
      {zorb::session::SignInMethod::vane, "vane"},
      {zorb::session::SignInMethod::unrecognized, "unrecognized"},
  };
};

// OAuth2Provider: the identity providers of the account service, numbered as
// the service numbers them. A number outside the named ones is an
// unrecognised provider and keeps its number; equality compares numbers.
//
//   OAuth2Provider p = OAuth2Provider::vaneIos;
//   oauth2ProviderName(p);                         // "vaneIos"
//   oauth2ProviderName(OAuth2Provider{42});        // "UNRECOGNIZED(42)"
#pragma once

#include <string>

namespace zorb::session {

enum class OAuth2Provider : int {
  vane = 0,
  google = 1,
  microsoft = 2,
  vaneIos = 3,
  appleIos = 4,
  googleIos = 5,
  vaneAndroid = 6,
  googleAndroid = 7,
  appleWeb = 8,
  googleDrive = 9,
  microsoftOnedrive = 10,
  slack = 11,
  googleCalendar = 12,
  sso = 13,
  googleGmail = 14,
  notion = 15,
};

// The case name, or "UNRECOGNIZED(<number>)".
std::string oauth2ProviderName(OAuth2Provider provider);

}  // namespace zorb::session

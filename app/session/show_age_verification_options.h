// ShowAgeVerificationOptions: one request for the age gate: the youngest age
// that passes, whether failing logs the user out, the failure alert's texts
// and the analytics events of the gate.
//
// `standard` gives the general gate's options; `minimumAge` comes from the
// parameter "minimum_age" of the feature-flag store "settings" (13 when the
// store or the key is missing), read on each call.
//
// Plain value.
//
//   model->showAgeVerification.send(ShowAgeVerificationOptions::standard(*host));
#pragma once

#include <cstdint>
#include <string>

namespace zorb::session {

class SessionHost;

struct ShowAgeVerificationOptions {
  std::int64_t minimumAge = 13;
  bool kickUserOutOnFail = false;
  std::string errorTitle;
  std::string errorMessage;
  std::string shownEvent;
  std::string passedEvent;
  std::string failedEvent;

  static ShowAgeVerificationOptions standard(SessionHost& host);

  friend bool operator==(const ShowAgeVerificationOptions&, const ShowAgeVerificationOptions&) = default;
};

}  // namespace zorb::session

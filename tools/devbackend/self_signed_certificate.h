// A fresh self-signed TLS certificate for the development backend, made with
// OpenSSL when the backend starts: an EC P-256 key and a certificate for
// "localhost" and 127.0.0.1, valid for one day.
//
// Pure function; any thread.
//
//   auto cert = devbackend::makeSelfSignedCertificate();
//   if (cert) serve(cert->certificatePem, cert->privateKeyPem);
#pragma once

#include <optional>
#include <string>

namespace zorb::devbackend {

struct SelfSignedCertificate {
  std::string certificatePem;
  std::string privateKeyPem;
};

// Nothing when OpenSSL fails.
std::optional<SelfSignedCertificate> makeSelfSignedCertificate();

}  // namespace zorb::devbackend

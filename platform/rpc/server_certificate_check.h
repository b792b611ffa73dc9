// The checks of a TLS client's handshake on the server's certificate: the
// system's trusted roots (set on the SSL_CTX by its owner), the host name or
// address the client asked for, and, when the chain does not verify, the
// first certificate that failed: why, for whom it is and who signed it, for
// an error that says more than "handshake failed".
//
// Plain functions over OpenSSL objects; any thread, one handshake at a time
// for each UntrustedCertificate.
//
//   SSL_CTX_set_verify(context, SSL_VERIFY_PEER, noteUntrustedCertificate);
//   UntrustedCertificate untrusted;
//   checkServerAs(ssl, "backend.example", &untrusted);
//   if (SSL_connect(ssl) != 1 && untrusted.failed()) log(describe(untrusted));
//   SSL_set_app_data(ssl, nullptr);  // before `untrusted` goes
#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

namespace zorb::rpc {

// The first certificate of the server's chain that did not verify.
struct UntrustedCertificate {
  int error = X509_V_OK;
  std::string subject;  // "CN=..., O=..."
  std::string issuer;

  bool failed() const { return error != X509_V_OK; }
};

// A verify callback for SSL_CTX_set_verify: notes the first failure into the
// UntrustedCertificate that is the SSL's app data (none: notes nothing), and
// answers what OpenSSL found.
int noteUntrustedCertificate(int verified, X509_STORE_CTX* store);

// Before the handshake: `ssl` checks that the certificate is for `host` (a
// name, also sent as the server name, or an IPv4 or IPv6 address; an IPv6
// address may stand in brackets), and notes a failure into `untrusted`,
// which must outlive the handshake or be taken off with
// SSL_set_app_data(ssl, nullptr).
void checkServerAs(SSL* ssl, std::string host, UntrustedCertificate* untrusted);

// "self-signed certificate): it is for CN=a, signed by CN=b": the reason
// and the names, to follow "... is not trusted (".
std::string describe(const UntrustedCertificate& untrusted);

}  // namespace zorb::rpc

#include "platform/rpc/server_certificate_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/x509v3.h>

#include <cstddef>
#include <memory>

namespace zorb::rpc {
namespace {

// A certificate's subject or issuer, as "CN=..., O=...".
std::string nameOf(X509_NAME* name) {
  if (!name) return "nobody named";
  std::unique_ptr<BIO, decltype(&::BIO_free)> out(BIO_new(BIO_s_mem()), &::BIO_free);
  if (!out) return "nobody named";
  X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* bytes = nullptr;
  const long size = BIO_get_mem_data(out.get(), &bytes);
  return size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : "nobody named";
}

}  // namespace

int noteUntrustedCertificate(int verified, X509_STORE_CTX* store) {
  if (verified) return verified;
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* untrusted = ssl ? static_cast<UntrustedCertificate*>(SSL_get_app_data(ssl)) : nullptr;
  if (untrusted && !untrusted->failed()) {
    untrusted->error = X509_STORE_CTX_get_error(store);
    X509* certificate = X509_STORE_CTX_get_current_cert(store);
    untrusted->subject = nameOf(certificate ? X509_get_subject_name(certificate) : nullptr);
    untrusted->issuer = nameOf(certificate ? X509_get_issuer_name(certificate) : nullptr);
  }
  return verified;
}

void checkServerAs(SSL* ssl, std::string host, UntrustedCertificate* untrusted) {
  SSL_set_app_data(ssl, untrusted);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in6_addr address{};
  X509_VERIFY_PARAM* verify = SSL_get0_param(ssl);
  if (::inet_pton(AF_INET, host.c_str(), &address) == 1 || ::inet_pton(AF_INET6, host.c_str(), &address) == 1) {
    X509_VERIFY_PARAM_set1_ip_asc(verify, host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    X509_VERIFY_PARAM_set1_host(verify, host.c_str(), 0);
  }
}

std::string describe(const UntrustedCertificate& untrusted) {
  return std::string(X509_verify_cert_error_string(untrusted.error)) + "): it is for " + untrusted.subject +
         ", signed by " + untrusted.issuer;
}

}  // namespace zorb::rpc

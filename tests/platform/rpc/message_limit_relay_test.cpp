#include "platform/rpc/message_limit_relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/rpc/grpc_protocol_client.h"
#include "rpc_test_util.h"
#include "scripted_http2_server.h"

namespace zorb::rpc {
namespace {

// The threads of this process with the relay's thread name.
int relayThreads() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "rpc-relay") ++n;
  }
  return n;
}

// Waits until `n` relay threads run (for at most a minute, which only a fault
// takes); how many run then.
int relayThreadsOnceThere(int n) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (relayThreads() != n && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return relayThreads();
}

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

TEST(MessageLimitRelayTest, NoThreadOfTheRelayOutlivesIt) {
  // A thread left running past the relay may still be in the TLS library's
  // thread clean-up when the program's end cleans up the library itself.
  // The clients of the cases before this one may let go of their relays a
  // moment after their case, once gRPC is done with their last calls.
  ASSERT_EQ(relayThreadsOnceThere(0), 0);
  testing::ScriptedHttp2Server server;
  auto relay = MessageLimitRelay::start({.host = "127.0.0.1", .port = server.port(), .tls = false}, 1024);
  ASSERT_TRUE(relay.ok()) << relay.error().describe();
  const int client = connectTo((*relay)->port());
  EXPECT_EQ(relayThreadsOnceThere(2), 2);  // the acceptor and the connection's thread
  (*relay).reset();
  EXPECT_EQ(relayThreads(), 0);  // joined, not only on their way out
  ::close(client);
}

// A TLS server on loopback whose certificate, made here and signed by its
// own key, nobody trusts. It takes every connection and runs the handshake,
// which the client ends.
class UntrustedTlsServer {
 public:
  static constexpr const char* kSubject = "zorb-untrusted-test";

  UntrustedTlsServer() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kSubject), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509_set_pubkey(certificate, key);
    X509_sign(certificate, key, EVP_sha256());
    context_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context_, certificate);
    SSL_CTX_use_PrivateKey(context_, key);
    static const unsigned char kAlpn[] = {2, 'h', '2'};
    SSL_CTX_set_alpn_select_cb(
        context_,
        [](SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in, unsigned inLength,
           void*) {
          return SSL_select_next_proto(const_cast<unsigned char**>(out), outLength, kAlpn, sizeof kAlpn, in,
                                       inLength) == OPENSSL_NPN_NEGOTIATED
                     ? SSL_TLSEXT_ERR_OK
                     : SSL_TLSEXT_ERR_NOACK;
        },
        nullptr);
    X509_free(certificate);
    EVP_PKEY_free(key);

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 16), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;  // shut down
        SSL* ssl = SSL_new(context_);
        SSL_set_fd(ssl, fd);
        SSL_accept(ssl);
        ERR_clear_error();
        SSL_free(ssl);
        ::close(fd);
      }
    });
  }
  ~UntrustedTlsServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
  }

  int port() const { return port_; }

 private:
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(MessageLimitRelayTest, CallsToAServerWithAnUntrustedCertificateEndAtOnceNamingTheCertificate) {
  UntrustedTlsServer server;
  GrpcClientConfig config;
  config.host = "https://127.0.0.1";
  config.port = server.port();
  config.requestTimeout = std::chrono::seconds(60);
  {
    GrpcProtocolClient client(config);
    const std::string reason = X509_verify_cert_error_string(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT);
    // Each call the channel sends over the failed connection is told why.
    for (int i = 0; i < 3; ++i) {
      const auto started = std::chrono::steady_clock::now();
      testing::UnaryWaiter waiter;
      client.unary("/test.T/Echo", Idempotency::IDEMPOTENCY_UNKNOWN, "hello", {}, waiter.completion());
      const RawUnaryResult result = waiter.wait();
      ASSERT_FALSE(result.ok()) << i;
      EXPECT_EQ(result.code, Code::unavailable) << i;
      const std::string message = result.error().message.value_or("");
      EXPECT_NE(message.find("certificate is not trusted"), std::string::npos) << message;
      EXPECT_NE(message.find(reason), std::string::npos) << message;
      EXPECT_NE(message.find(std::string("it is for CN=") + UntrustedTlsServer::kSubject), std::string::npos)
          << message;
      EXPECT_NE(message.find(std::string("signed by CN=") + UntrustedTlsServer::kSubject), std::string::npos)
          << message;
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << i;
    }
  }
  // The client's last call lets go of its channel, and with it the relay, on
  // gRPC's thread a moment after its answer came. The relay's threads ran TLS
  // handshakes: they are to be gone before the program's end cleans up the TLS
  // library, or the state each thread keeps in it is left behind.
  EXPECT_EQ(relayThreadsOnceThere(0), 0);
}

}  // namespace
}  // namespace zorb::rpc

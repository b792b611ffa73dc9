#include "platform/rpc/message_limit_relay.h"

#include <arpa/inet.h>
#include <grpcpp/create_channel_posix.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>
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

#include "generic_test_server.h"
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

// How many descriptors this process has open.
int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Waits until the process has `n` descriptors open (for at most a minute,
// which only a fault takes: gRPC closes a channel's socket on its own
// threads); how many it has then.
int openDescriptorsOnceThere(int n) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (openDescriptors() != n && std::chrono::steady_clock::now() < bound) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return openDescriptors();
}

// A relay to a server on loopback and a channel made from the relay's socket
// pair (no listener between them).
struct SocketRelayed {
  SocketRelayed(int serverPort, std::size_t limit) {
    auto started = MessageLimitRelay::start({.host = "127.0.0.1", .port = serverPort, .tls = false}, limit);
    EXPECT_TRUE(started.ok()) << started.error().describe();
    if (!started.ok()) return;
    relay = std::move(*started);
    auto socket = relay->openSocket();
    EXPECT_TRUE(socket.ok()) << socket.error().describe();
    if (!socket.ok()) return;
    grpc::ChannelArguments args;
    args.SetString(GRPC_ARG_DEFAULT_AUTHORITY, "127.0.0.1:" + std::to_string(serverPort));
    channel = grpc::CreateCustomInsecureChannelFromFd("relay", *socket, args);
  }

  // Calls `method` with `request` on a completion queue of its own (not the
  // callback queue, which outlives no channel here): the status, and the
  // reply's bytes in `reply`.
  grpc::Status call(const std::string& method, const std::string& request, std::string* reply = nullptr) {
    grpc::GenericStub stub(channel);
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
    grpc::CompletionQueue queue;
    grpc::Slice slice(request);
    const grpc::ByteBuffer bytes(&slice, 1);
    auto reader = stub.PrepareUnaryCall(&context, method, bytes, &queue);
    reader->StartCall();
    grpc::ByteBuffer response;
    grpc::Status status;
    reader->Finish(&response, &status, this);
    void* tag = nullptr;
    bool ok = false;
    EXPECT_TRUE(queue.Next(&tag, &ok));
    if (reply) {
      std::vector<grpc::Slice> slices;
      (void)response.Dump(&slices);
      for (const auto& s : slices) reply->append(reinterpret_cast<const char*>(s.begin()), s.size());
    }
    queue.Shutdown();
    while (queue.Next(&tag, &ok)) {
    }
    return status;
  }

  std::unique_ptr<MessageLimitRelay> relay;
  std::shared_ptr<grpc::Channel> channel;
};

TEST(MessageLimitRelayTest, AChannelOnTheRelaysSocketPairIsRelayedAndLeavesNoDescriptorOpen) {
  testing::GenericTestServer server;
  testing::ScriptedHttp2Server scripted;
  const int before = openDescriptors();
  {
    SocketRelayed relayed(server.port(), 1024 * 1024);
    ASSERT_TRUE(relayed.channel);
    std::string reply;
    ASSERT_TRUE(relayed.call("/test.T/Echo", "hello", &reply).ok());
    EXPECT_EQ(reply, "hello");
    EXPECT_TRUE(relayed.relay->connected());
    // A message over the limit fails the call; the channel goes on.
    EXPECT_EQ(relayed.call("/test.T/Big", "").error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);

    // A call cancelled while the server holds it ends cancelled, there too.
    grpc::GenericStub stub(relayed.channel);
    grpc::ClientContext context;
    grpc::CompletionQueue queue;
    auto stream = stub.PrepareCall(&context, "/test.T/Hold", &queue);
    void* tag = nullptr;
    bool ok = false;
    const auto next = [&] { return queue.Next(&tag, &ok) && ok; };
    stream->StartCall(nullptr);
    ASSERT_TRUE(next());
    grpc::Slice slice(std::string("held"));
    stream->WriteLast(grpc::ByteBuffer(&slice, 1), grpc::WriteOptions(), nullptr);
    ASSERT_TRUE(next());
    grpc::ByteBuffer held;
    stream->Read(&held, nullptr);
    ASSERT_TRUE(next());  // the server has the call
    context.TryCancel();
    grpc::Status status;
    stream->Finish(&status, nullptr);
    queue.Next(&tag, &ok);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::CANCELLED);
    queue.Shutdown();
    while (queue.Next(&tag, &ok)) {
    }
    const auto bound = std::chrono::steady_clock::now() + testing::kWaitLimit;
    while (server.cancelledCalls.load() == 0 && std::chrono::steady_clock::now() < bound) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(server.cancelledCalls.load(), 1);
    EXPECT_TRUE(relayed.call("/test.T/Echo", "again").ok());

    // A message announced over the limit fails at once, not at the deadline.
    SocketRelayed limited(scripted.port(), 1024);
    ASSERT_TRUE(limited.channel);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(limited.call("/fault.F/HugePrefix", "x").error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    EXPECT_LT(std::chrono::steady_clock::now() - started, testing::kWaitLimit);
  }
  // The channels' ends, the relays' ends and their connections to the
  // servers are all closed.
  EXPECT_EQ(openDescriptorsOnceThere(before), before);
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
    EXPECT_NE(message.find(std::string("it is for CN=") + UntrustedTlsServer::kSubject), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("signed by CN=") + UntrustedTlsServer::kSubject), std::string::npos)
        << message;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << i;
  }
}

}  // namespace
}  // namespace zorb::rpc

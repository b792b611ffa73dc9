/*
 * Builds the gRPC channel behind a client and hands each call to a unary or stream call object
 * that shares it. Construction parses the host, tries to start the message limit relay, then
 * points the channel at the relay or, without one, straight at the server. Calls receive the
 * channel as a shared pointer, so it can outlive the client while they run. The helpers near the
 * end check headers, set the deadline and move bytes in and out of gRPC buffers.
 */
#include "platform/rpc/grpc_protocol_client.h"

#include <grpc/grpc.h>
#include <grpcpp/security/credentials.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/rpc/grpc_channel.h"
#include "platform/rpc/grpc_stream_call.h"
#include "platform/rpc/grpc_unary_call.h"

namespace zorb::rpc {

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Used only when the channel goes to the server itself. Without an extra certificate the root
// option stays empty, which leaves gRPC on its default roots.
std::shared_ptr<grpc::ChannelCredentials> credentialsFor(const HostAddress& address,
                                                         const GrpcClientConfig& config) {
  if (!address.tls) return grpc::InsecureChannelCredentials();
  grpc::SslCredentialsOptions options;
  if (config.extraRootCertificatePem) {
    // Setting roots replaces gRPC's defaults, so the system bundle goes first.
    options.pem_root_certs = readFile("/etc/ssl/certs/ca-certificates.crt");
    // Keeps the bundle's last END line and the next BEGIN line from running together, which would
    // break the PEM text.
    if (!options.pem_root_certs.empty() && options.pem_root_certs.back() != '\n') {
      options.pem_root_certs += '\n';
    }
    options.pem_root_certs += *config.extraRootCertificatePem;
  }
  return grpc::SslCredentials(options);
}

// gRPC 1.51 serves callback calls from one process-wide completion queue that
// it frees when the last channel using it goes and makes again with the next
// one; under churn (clients made and dropped in turn) that teardown frees the
// queue twice. One channel that has made a callback call and is never
// released keeps the queue for the life of the process.
void pinCallbackQueue() {
  // Every new channel comes through here, but the pinned call is made once per process, even when
  // clients are created on several threads.
  static std::once_flag once;
  std::call_once(once, [] {
    static auto* anchor = new std::shared_ptr<grpc::Channel>(
        grpc::CreateChannel("127.0.0.1:1", grpc::InsecureChannelCredentials()));
    static grpc::GenericStub* stub = new grpc::GenericStub(*anchor);
    // The context and both buffers must outlive this function, because the call finishes later on
    // a gRPC thread; like the channel, they are never freed.
    static grpc::ClientContext* context = new grpc::ClientContext;
    grpc::Slice empty("");
    static grpc::ByteBuffer* request = new grpc::ByteBuffer(&empty, 1);
    static grpc::ByteBuffer* response = new grpc::ByteBuffer;
    // A deadline of now makes the call end at once; it needs no server, since only its use of the
    // callback queue matters.
    context->set_deadline(std::chrono::system_clock::now());
    stub->UnaryCall(context, "/pin/Pin", grpc::StubOptions(), request, response,
                    [](grpc::Status) {});
  });
}

// Gives null when the relay does not start, and makeChannel then connects directly. The relay gets
// the same size limit as the channel's own receive limit.
std::unique_ptr<MessageLimitRelay> startRelay(const GrpcClientConfig& config) {
  const HostAddress address = parseHost(config.host);
  auto relay = MessageLimitRelay::start({.host = address.name,
                                         .port = config.port,
                                         .tls = address.tls,
                                         .extraRootCertificatePem = config.extraRootCertificatePem},
                                        config.maxReceiveMessageSize);
  return relay ? std::move(*relay) : nullptr;
}

std::shared_ptr<grpc::Channel> makeChannel(const GrpcClientConfig& config, const MessageLimitRelay* relay) {
  pinCallbackQueue();
  const HostAddress address = parseHost(config.host);
  grpc::ChannelArguments args;
  args.SetMaxReceiveMessageSize(static_cast<int>(config.maxReceiveMessageSize));
  if (!config.userAgent.empty()) args.SetUserAgentPrefix(config.userAgent);
  // Each client keeps its own connection rather than sharing one with other
  // clients of the same address.
  args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  const std::string authority = address.name + ":" + std::to_string(config.port);
  if (relay) {
    // The relay speaks to the server (with TLS when the address asks for it);
    // the requests still name the server.
    args.SetString(GRPC_ARG_DEFAULT_AUTHORITY, authority);
    return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(relay->port()), grpc::InsecureChannelCredentials(),
                                     args);
  }
  return grpc::CreateCustomChannel(authority, credentialsFor(address, config), args);
}

// Upper-case letters fail too, so names have to be lower-cased before they get here: "x-id"
// passes, "X-Id" does not.
bool legalKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) {
      return false;
    }
  }
  return true;
}

// Accepts printable ASCII, space to tilde, and the empty value. Bytes from 0x80 up fail whether
// char is signed (they are negative, below 0x20) or unsigned (they are above 0x7e).
bool legalTextValue(const std::string& value) {
  for (char c : value) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

}  // namespace

// The members are built in the order the struct declares them, and each step needs the earlier
// ones: urlBase and the relay read the stored config, the channel needs the relay's port, and the
// stub needs the channel. Destruction runs in reverse, so this object lets go of its channel
// before the relay stops. Reordering the declarations would break both.
GrpcProtocolClient::Channel::Channel(GrpcClientConfig c)
    : config(std::move(c)),
      urlBase((parseHost(config.host).tls ? "https://" : "http://") + parseHost(config.host).name +
              ":" + std::to_string(config.port)),
      relay(startRelay(config)),
      channel(makeChannel(config, relay.get())),
      stub(channel) {}

// Entries are never removed, so a returned pointer stays valid as long as this Channel, and
// callers may use it after the lock is released. With 512 paths stored, a known path is still
// found, while a new one gives null.
const grpc::internal::RpcMethod* GrpcProtocolClient::Channel::unaryMethod(const std::string& path) {
  std::lock_guard lock(methodsMutex);
  if (auto it = methods.find(path); it != methods.end()) return it->second.get();
  if (methods.size() >= kMaxMethods) return nullptr;
  auto it = methods.emplace(path, nullptr).first;
  // The map's keys stay where they are, so the method may point at its own.
  it->second = std::make_unique<grpc::internal::RpcMethod>(it->first.c_str(),
                                                           grpc::internal::RpcMethod::NORMAL_RPC, channel);
  return it->second.get();
}

// Checks every header before adding the first, so an error leaves the context untouched. Names
// ending in "-bin" may carry arbitrary bytes, which gRPC encodes itself; other values must be
// printable text. The deadline counts from this moment, so for a stream the time spent in its
// request interceptors is not part of requestTimeout.
std::optional<RpcError> prepareContext(grpc::ClientContext& context, const Headers& headers,
                                       const GrpcClientConfig& config) {
  for (const auto& [name, values] : headers) {
    if (!legalKey(name)) return RpcError(Code::invalidArgument, "invalid header name: " + name);
    const bool binary = name.ends_with("-bin");
    for (const auto& v : values) {
      if (!binary && !legalTextValue(v)) {
        return RpcError(Code::invalidArgument, "invalid value of header " + name);
      }
    }
  }
  for (const auto& [name, values] : headers) {
    for (const auto& v : values) context.AddMetadata(name, v);
  }
  context.set_deadline(std::chrono::system_clock::now() + config.requestTimeout);
  return std::nullopt;
}

grpc::ByteBuffer toByteBuffer(const std::string& bytes) {
  grpc::Slice slice(bytes);
  return grpc::ByteBuffer(&slice, 1);
}

std::string fromByteBuffer(const grpc::ByteBuffer& buffer) {
  std::string out;
  // The common case, a message in one uncompressed slice, needs a single copy. Otherwise Dump
  // yields the pieces, which are joined in order.
  if (grpc::Slice single; buffer.TrySingleSlice(&single).ok()) {
    out.assign(reinterpret_cast<const char*>(single.begin()), single.size());
    return out;
  }
  std::vector<grpc::Slice> slices;
  if (!buffer.Dump(&slices).ok()) return out;
  out.reserve(buffer.Length());
  for (const auto& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

RpcError interceptorDroppedError() {
  return RpcError(Code::internal, "an interceptor dropped the call without continuing it");
}

GrpcProtocolClient::GrpcProtocolClient(GrpcClientConfig config)
    : channel_(std::make_shared<Channel>(std::move(config))) {}

GrpcProtocolClient::~GrpcProtocolClient() = default;

const GrpcClientConfig& GrpcProtocolClient::config() const { return channel_->config; }

Cancelable GrpcProtocolClient::unary(std::string_view path, Idempotency, std::string requestBytes,
                                     Headers headers, UnaryCompletion completion) {
  // The path is copied because the call can outlive the caller's string_view.
  return GrpcUnaryCall::start(channel_, std::string(path), std::move(requestBytes), std::move(headers),
                              /*checked=*/false, nullptr, std::move(completion));
}

Cancelable GrpcProtocolClient::unaryChecked(std::string_view path, Idempotency,
                                            std::string requestBytes, Headers headers,
                                            ReplyCheck check, UnaryCompletion completion) {
  return GrpcUnaryCall::start(channel_, std::string(path), std::move(requestBytes), std::move(headers),
                              /*checked=*/true, std::move(check), std::move(completion));
}

std::shared_ptr<RawServerStream> GrpcProtocolClient::serverStream(std::string_view path,
                                                                  Headers headers,
                                                                  StreamHandler onResult) {
  // Normalizing comes first because prepareContext rejects names with upper-case letters.
  return GrpcStreamCall::open(channel_, std::string(path), normalizedHeaders(std::move(headers)),
                              std::move(onResult));
}

}  // namespace zorb::rpc

#include "platform/rpc/grpc_protocol_client.h"

#include <grpc/grpc.h>
#include <grpcpp/security/credentials.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/rpc/grpc_channel.h"
#include "platform/rpc/grpc_stream_call.h"
#include "platform/rpc/interceptor_chain.h"

namespace zorb::rpc {

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::shared_ptr<grpc::ChannelCredentials> credentialsFor(const HostAddress& address,
                                                         const GrpcClientConfig& config) {
  if (!address.tls) return grpc::InsecureChannelCredentials();
  grpc::SslCredentialsOptions options;
  if (config.extraRootCertificatePem) {
    // Setting roots replaces gRPC's defaults, so the system bundle goes first.
    options.pem_root_certs = readFile("/etc/ssl/certs/ca-certificates.crt");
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
  static std::once_flag once;
  std::call_once(once, [] {
    static auto* anchor = new std::shared_ptr<grpc::Channel>(
        grpc::CreateChannel("127.0.0.1:1", grpc::InsecureChannelCredentials()));
    static grpc::GenericStub* stub = new grpc::GenericStub(*anchor);
    static grpc::ClientContext* context = new grpc::ClientContext;
    grpc::Slice empty("");
    static grpc::ByteBuffer* request = new grpc::ByteBuffer(&empty, 1);
    static grpc::ByteBuffer* response = new grpc::ByteBuffer;
    context->set_deadline(std::chrono::system_clock::now());
    stub->UnaryCall(context, "/pin/Pin", grpc::StubOptions(), request, response,
                    [](grpc::Status) {});
  });
}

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

bool legalKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) {
      return false;
    }
  }
  return true;
}

bool legalTextValue(const std::string& value) {
  for (char c : value) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

// One unary call, alive until its completion has run and gRPC is done with it.
//
// The call runs as a stream so that the reply is read as it arrives: gRPC only
// finishes a call once every message has been read, so a reply that cannot be
// used (one the check rejects, or a second message) would otherwise leave the
// call waiting for the server to end it or for the deadline.
class UnaryCallState : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer>,
                       public std::enable_shared_from_this<UnaryCallState> {
 public:
  UnaryCallState(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                 ProtocolClient::ReplyCheck check, ProtocolClient::UnaryCompletion completion)
      : channel_(std::move(channel)),
        path_(std::move(path)),
        check_(std::move(check)),
        completion_(std::move(completion)),
        chain_(channel_->config.interceptors, /*forStreams=*/false),
        started_(std::chrono::steady_clock::now()) {}

  void start(std::string bytes, Headers headers) {
    OutgoingRequest request{channel_->urlBase + path_, normalizedHeaders(std::move(headers)),
                            std::move(bytes)};
    if (chain_.empty()) {
      send(std::move(request));
      return;
    }
    auto self = shared_from_this();
    auto dropped = [self] { self->finish(RawUnaryResult::failure(interceptorDroppedError())); };
    chain_.runRequest(
        &Interceptor::unaryRequest, std::move(request),
        [self, dropped](RequestOutcome outcome) {
          if (auto* e = std::get_if<RpcError>(&outcome)) {
            self->finish(RawUnaryResult::failure(std::move(*e)));
            return;
          }
          auto r = std::get<OutgoingRequest>(std::move(outcome));
          r.body = frameMessage(r.body);
          self->chain_.run<OutgoingRequest>(
              &Interceptor::unaryRawRequest, true, std::move(r),
              [self](OutgoingRequest raw) {
                auto body = unframeMessage(raw.body);
                if (!body) {
                  self->finish(RawUnaryResult::failure(
                      RpcError(Code::internal, "request frame changed into a malformed frame")));
                  return;
                }
                raw.body = std::move(*body);
                self->send(std::move(raw));
              },
              dropped);
        },
        dropped);
  }

  void cancel() {
    bool sent;
    {
      std::lock_guard lock(mutex_);
      if (cancelled_) return;
      cancelled_ = true;
      sent = sent_;
    }
    if (sent) {
      context_.TryCancel();
    } else {
      finish(RawUnaryResult::failure(RpcError(Code::canceled, "call cancelled")));
    }
  }

  void OnReadInitialMetadataDone(bool ok) override {
    if (!ok) return;
    Headers headers = headersFromMetadata(context_.GetServerInitialMetadata());
    std::lock_guard lock(mutex_);
    headers_ = std::move(headers);
  }

  void OnReadDone(bool ok) override {
    if (!ok) return;  // the reply has ended; OnDone follows
    std::string bytes = fromByteBuffer(response_);
    response_.Clear();
    std::optional<RpcError> error;
    {
      std::lock_guard lock(mutex_);
      if (reply_) {
        error = RpcError(Code::internal, "the reply to a unary call carried more than one message");
      }
    }
    if (!error && check_) error = check_(bytes);
    if (error) {
      failAtOnce(std::move(*error));
      return;
    }
    {
      std::lock_guard lock(mutex_);
      reply_ = std::move(bytes);
    }
    // Reading on lets the call end, and shows a second message if one comes.
    StartRead(&response_);
  }

  void OnDone(const grpc::Status& status) override {
    auto self = std::move(self_);
    if (finished_.load()) return;
    FailureContext fc;
    std::string reply;
    {
      std::lock_guard lock(mutex_);
      fc.headers = headers_;
      reply = std::move(reply_).value_or(std::string());
    }
    fc.trailers = headersFromMetadata(context_.GetServerTrailingMetadata());
    fc.receivedHeaders = !fc.headers.empty();
    RawUnaryResult result;
    if (status.ok()) {
      result = RawUnaryResult::success(std::move(reply), fc.headers, fc.trailers);
    } else {
      fc.channelConnected = channel_->connected();
      result = RawUnaryResult::failure(errorFromStatus(status, fc), fc.headers, fc.trailers);
    }
    if (chain_.empty()) {
      finish(std::move(result));
      return;
    }
    auto dropped = [self] { self->finish(RawUnaryResult::failure(interceptorDroppedError())); };
    if (result.ok()) result.message() = frameMessage(result.message());
    chain_.run<RawUnaryResult>(
        &Interceptor::unaryRawResponse, false, std::move(result),
        [self, dropped](RawUnaryResult raw) {
          if (raw.ok()) {
            auto body = unframeMessage(raw.message());
            if (!body) {
              self->finish(RawUnaryResult::failure(
                  RpcError(Code::internal, "response frame changed into a malformed frame"),
                  raw.headers, raw.trailers));
              return;
            }
            raw.message() = std::move(*body);
          }
          self->chain_.run<RawUnaryResult>(
              &Interceptor::unaryResponse, false, std::move(raw),
              [self](RawUnaryResult r) { self->finish(std::move(r)); }, dropped);
        },
        dropped);
  }

 private:
  void send(OutgoingRequest request) {
    if (auto error = prepareContext(context_, request.headers, channel_->config)) {
      finish(RawUnaryResult::failure(std::move(*error)));
      return;
    }
    {
      std::lock_guard lock(mutex_);
      if (cancelled_) return;  // cancel() has completed the call
      sent_ = true;
      self_ = shared_from_this();
    }
    request_ = toByteBuffer(request.body);
    channel_->stub.PrepareBidiStreamingCall(&context_, path_, grpc::StubOptions(), this);
    StartWriteLast(&request_, grpc::WriteOptions());
    StartRead(&response_);
    StartCall();
  }

  // Completes the call with an error found in the reply, then stops it on the
  // wire; what gRPC reports afterwards is dropped.
  void failAtOnce(RpcError error) {
    Headers headers;
    {
      std::lock_guard lock(mutex_);
      headers = headers_;
    }
    error.metadata = headers;
    finish(RawUnaryResult::failure(std::move(error), std::move(headers)));
    context_.TryCancel();
  }

  // Runs the completion once; later results are dropped.
  void finish(RawUnaryResult result) {
    if (finished_.exchange(true)) return;
    const Code code = result.code;
    auto completion = std::move(completion_);
    completion(std::move(result));
    if (!chain_.empty()) {
      CallMetrics m{path_, code, std::chrono::steady_clock::now() - started_};
      chain_.run<CallMetrics>(&Interceptor::responseMetrics, false, std::move(m),
                              [](CallMetrics) {}, [] {});
    }
  }

  std::shared_ptr<GrpcProtocolClient::Channel> channel_;
  std::string path_;
  ProtocolClient::ReplyCheck check_;
  ProtocolClient::UnaryCompletion completion_;
  InterceptorChain chain_;
  std::chrono::steady_clock::time_point started_;
  grpc::ClientContext context_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer response_;
  std::mutex mutex_;
  bool cancelled_ = false;
  bool sent_ = false;
  Headers headers_;                   // the response headers, once read
  std::optional<std::string> reply_;  // the reply message, once read
  std::atomic<bool> finished_{false};
  // Keeps the call alive while gRPC runs it; released when gRPC is done.
  std::shared_ptr<UnaryCallState> self_;
};

}  // namespace

GrpcProtocolClient::Channel::Channel(GrpcClientConfig c)
    : config(std::move(c)),
      urlBase((parseHost(config.host).tls ? "https://" : "http://") + parseHost(config.host).name +
              ":" + std::to_string(config.port)),
      relay(startRelay(config)),
      channel(makeChannel(config, relay.get())),
      stub(channel) {}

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
  std::vector<grpc::Slice> slices;
  std::string out;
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

Cancelable GrpcProtocolClient::unary(std::string_view path, Idempotency idempotency,
                                     std::string requestBytes, Headers headers,
                                     UnaryCompletion completion) {
  return unaryChecked(path, idempotency, std::move(requestBytes), std::move(headers), nullptr,
                      std::move(completion));
}

Cancelable GrpcProtocolClient::unaryChecked(std::string_view path, Idempotency,
                                            std::string requestBytes, Headers headers,
                                            ReplyCheck check, UnaryCompletion completion) {
  auto call = std::make_shared<UnaryCallState>(channel_, std::string(path), std::move(check),
                                               std::move(completion));
  std::weak_ptr<UnaryCallState> weak = call;
  call->start(std::move(requestBytes), std::move(headers));
  return Cancelable([weak] {
    if (auto c = weak.lock()) c->cancel();
  });
}

std::shared_ptr<RawServerStream> GrpcProtocolClient::serverStream(std::string_view path,
                                                                  Headers headers,
                                                                  StreamHandler onResult) {
  return GrpcStreamCall::open(channel_, std::string(path), normalizedHeaders(std::move(headers)),
                              std::move(onResult));
}

}  // namespace zorb::rpc

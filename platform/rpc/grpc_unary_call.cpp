#include "platform/rpc/grpc_unary_call.h"

#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/support/client_callback.h>

#include <optional>
#include <utility>

namespace zorb::rpc {

namespace {

// gRPC's unary call: one batch, one callback when the call has ended. A
// checked call's reply is checked by the relay on its way.
class PlainUnaryCall final : public GrpcUnaryCall {
 public:
  PlainUnaryCall(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                 std::shared_ptr<MessageLimitRelay::CheckedReply> watched,
                 ProtocolClient::UnaryCompletion completion)
      : GrpcUnaryCall(std::move(channel), std::move(path), std::move(completion)),
        watched_(std::move(watched)) {}

 private:
  void transmit() override {
    if (watched_) {
      watchId_ = channel_->relay->watch(watched_);
      context_.AddMetadata(std::string(MessageLimitRelay::kCheckHeader), watchId_);
    }
    auto done = [this](grpc::Status status) {
      // The response headers are complete once the call has ended.
      Headers headers = headersFromMetadata(context_.GetServerInitialMetadata());
      std::string reply = status.ok() ? fromByteBuffer(response_) : std::string();
      std::optional<RpcError> refused;
      if (watched_) refused = verdict(status, reply);
      end(status, std::move(headers), std::move(reply), std::move(refused));
    };
    // The call may end, and go, before the calls below return.
    const std::shared_ptr<GrpcProtocolClient::Channel> channel = channel_;
    if (const grpc::internal::RpcMethod* method = channel_->unaryMethod(path_)) {
      grpc::internal::CallbackUnaryCall<grpc::ByteBuffer, grpc::ByteBuffer>(
          channel_->channel.get(), *method, &context_, &request_, &response_, std::move(done));
    } else {
      channel_->stub.UnaryCall(&context_, path_, grpc::StubOptions(), &request_, &response_,
                               std::move(done));
    }
    // gRPC has written the request to the relay on this thread; it goes on
    // to the server from here.
    if (channel->relay) channel->relay->forwardRequests();
  }

  // The relay's error for a reply it refused; for a reply it did not check,
  // the check's.
  std::optional<RpcError> verdict(const grpc::Status& status, const std::string& reply) {
    channel_->relay->forget(watchId_);
    bool checked;
    std::optional<RpcError> failure;
    {
      std::lock_guard lock(watched_->mutex);
      failure = std::move(watched_->failure);
      checked = watched_->checked;
    }
    if (!failure && status.ok() && !checked && watched_->check) failure = watched_->check(reply);
    return failure;
  }

  std::shared_ptr<MessageLimitRelay::CheckedReply> watched_;
  std::string watchId_;
};

// A unary call run as gRPC's server-streaming call, its reply read as it
// arrives. The request, its headers and the end of the request go out in one
// batch, as in gRPC's unary call; the reply's headers, each reply message and
// the status come back on their own.
class ReadingUnaryCall final : public GrpcUnaryCall,
                               public grpc::ClientReadReactor<grpc::ByteBuffer> {
 public:
  ReadingUnaryCall(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                   ProtocolClient::ReplyCheck check, ProtocolClient::UnaryCompletion completion)
      : GrpcUnaryCall(std::move(channel), std::move(path), std::move(completion)),
        check_(std::move(check)) {}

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
    Headers headers;
    std::string reply;
    {
      std::lock_guard lock(mutex_);
      headers = std::move(headers_);
      reply = std::move(reply_).value_or(std::string());
    }
    end(status, std::move(headers), std::move(reply));
  }

 private:
  void transmit() override {
    // What a generated stub's server-streaming method does, on serialized bytes.
    const grpc::internal::RpcMethod method(path_.c_str(), grpc::internal::RpcMethod::SERVER_STREAMING);
    grpc::internal::ClientCallbackReaderFactory<grpc::ByteBuffer>::Create(
        channel_->channel.get(), method, &context_, &request_, this);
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

  ProtocolClient::ReplyCheck check_;
  Headers headers_;                   // the response headers, once read; guarded by mutex_
  std::optional<std::string> reply_;  // the reply message, once read; guarded by mutex_
};

}  // namespace

Cancelable GrpcUnaryCall::start(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                                std::string requestBytes, Headers headers, bool checked,
                                ProtocolClient::ReplyCheck check,
                                ProtocolClient::UnaryCompletion completion) {
  std::shared_ptr<GrpcUnaryCall> call;
  if (checked && !channel->relay) {
    call = std::make_shared<ReadingUnaryCall>(std::move(channel), std::move(path), std::move(check),
                                              std::move(completion));
  } else {
    std::shared_ptr<MessageLimitRelay::CheckedReply> watched;
    if (checked) watched = std::make_shared<MessageLimitRelay::CheckedReply>(std::move(check));
    call = std::make_shared<PlainUnaryCall>(std::move(channel), std::move(path), std::move(watched),
                                            std::move(completion));
  }
  std::weak_ptr<GrpcUnaryCall> weak = call;
  call->begin(std::move(requestBytes), std::move(headers));
  return Cancelable([weak] {
    if (auto c = weak.lock()) c->cancel();
  });
}

GrpcUnaryCall::GrpcUnaryCall(std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path,
                             ProtocolClient::UnaryCompletion completion)
    : channel_(std::move(channel)),
      path_(std::move(path)),
      completion_(std::move(completion)),
      chain_(channel_->config.interceptors, /*forStreams=*/false),
      started_(std::chrono::steady_clock::now()) {}

void GrpcUnaryCall::begin(std::string bytes, Headers headers) {
  if (chain_.empty()) {
    // Only interceptors read the request's address.
    send(OutgoingRequest{std::string(), normalizedHeaders(std::move(headers)), std::move(bytes)});
    return;
  }
  OutgoingRequest request{channel_->urlBase + path_, normalizedHeaders(std::move(headers)),
                          std::move(bytes)};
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

void GrpcUnaryCall::send(OutgoingRequest request) {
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
  transmit();
}

void GrpcUnaryCall::cancel() {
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

void GrpcUnaryCall::end(const grpc::Status& status, Headers headers, std::string reply,
                        std::optional<RpcError> refused) {
  auto self = std::move(self_);
  if (finished_.load()) return;
  FailureContext fc;
  fc.headers = std::move(headers);
  fc.trailers = headersFromMetadata(context_.GetServerTrailingMetadata());
  fc.receivedHeaders = !fc.headers.empty();
  RawUnaryResult result;
  if (refused) {
    refused->metadata = fc.headers;
    for (const auto& [k, v] : fc.trailers) {
      auto& target = refused->metadata[k];
      target.insert(target.end(), v.begin(), v.end());
    }
    result = RawUnaryResult::failure(std::move(*refused), fc.headers, fc.trailers);
  } else if (status.ok()) {
    result = RawUnaryResult::success(std::move(reply), std::move(fc.headers), std::move(fc.trailers));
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

void GrpcUnaryCall::finish(RawUnaryResult result) {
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

}  // namespace zorb::rpc

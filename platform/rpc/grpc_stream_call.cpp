/*
 * Runs one server stream from the single request to the completion. send() takes the request
 * through the interceptors and starts the call; gRPC's callbacks then pass headers, messages and
 * the final status through deliver() to handOver(), the one place that calls the handler. Each
 * result carries a `then` step, which starts the next read or finishes the stream, so reading
 * advances only after delivery. The mutex guards the phase and the flags that cancel(), send() and
 * the callbacks share.
 */
#include "platform/rpc/grpc_stream_call.h"

namespace zorb::rpc {

namespace {

// The caller gets this handle rather than the call, because a running call holds a reference to
// itself and its destructor would not run when the caller let go. Dropping the handle cancels the
// stream.
class StreamHandle : public RawServerStream {
 public:
  explicit StreamHandle(std::shared_ptr<GrpcStreamCall> call) : call_(std::move(call)) {}
  ~StreamHandle() override { call_->cancel(); }
  std::optional<RpcError> send(std::string bytes) override { return call_->send(std::move(bytes)); }
  void cancel() override { call_->cancel(); }

 private:
  std::shared_ptr<GrpcStreamCall> call_;
};

}  // namespace

std::shared_ptr<RawServerStream> GrpcStreamCall::open(
    std::shared_ptr<GrpcProtocolClient::Channel> channel, std::string path, Headers headers,
    ProtocolClient::StreamHandler handler) {
  auto call = std::make_shared<GrpcStreamCall>(std::move(channel), std::move(path),
                                               std::move(headers), std::move(handler));
  return std::make_shared<StreamHandle>(std::move(call));
}

GrpcStreamCall::GrpcStreamCall(std::shared_ptr<GrpcProtocolClient::Channel> channel,
                               std::string path, Headers headers,
                               ProtocolClient::StreamHandler handler)
    : channel_(std::move(channel)),
      path_(std::move(path)),
      headers_(std::move(headers)),
      handler_(std::move(handler)),
      chain_(channel_->config.interceptors, /*forStreams=*/true),
      started_(std::chrono::steady_clock::now()) {}

bool GrpcStreamCall::isCancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

// Accepts one request per stream. The returned error covers only a cancelled or already used
// stream; later failures, such as an illegal header or a dropped interceptor, reach the handler as
// a completion.
std::optional<RpcError> GrpcStreamCall::send(std::string bytes) {
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return RpcError(Code::canceled, "stream cancelled");
    if (phase_ != Phase::idle) return RpcError(Code::failedPrecondition, "request already sent");
    phase_ = Phase::preparing;
  }
  if (chain_.empty()) {
    startCall(std::move(bytes));
    return std::nullopt;
  }
  auto self = shared_from_this();
  auto dropped = [self] { self->failBeforeStart(interceptorDroppedError()); };
  chain_.runRequest(
      &Interceptor::streamStart, OutgoingRequest{channel_->urlBase + path_, headers_, {}},
      [self, dropped, bytes = std::move(bytes)](RequestOutcome outcome) mutable {
        if (auto* e = std::get_if<RpcError>(&outcome)) {
          self->failBeforeStart(std::move(*e));
          return;
        }
        // Only the headers are taken from the interceptors' outcome; the call still goes to
        // `path_`.
        self->headers_ = std::get<OutgoingRequest>(std::move(outcome)).headers;
        self->chain_.run<std::string>(
            &Interceptor::streamOutgoingMessage, true, std::move(bytes),
            [self, dropped](std::string message) {
              self->chain_.run<std::string>(
                  &Interceptor::streamOutgoingRawFrame, true, frameMessage(message),
                  [self](std::string frame) {
                    // Raw-frame interceptors see the message with its frame prefix. It is removed
                    // again here because gRPC adds its own when writing.
                    auto message = unframeMessage(frame);
                    if (!message) {
                      self->failBeforeStart(
                          RpcError(Code::internal, "request frame changed into a malformed frame"));
                      return;
                    }
                    self->startCall(std::move(*message));
                  },
                  dropped);
            },
            dropped);
      },
      dropped);
  return std::nullopt;
}

// Does nothing once the call is running or finished, so a late failure cannot add a second ending.
// There is no hold to release and no read to start, hence the empty `then`.
void GrpcStreamCall::failBeforeStart(RpcError error) {
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::finished || phase_ == Phase::running) return;
    phase_ = Phase::finished;
  }
  StreamCompletion c{error.code, std::move(error), {}};
  handOver(RawStreamResult::ofCompletion(std::move(c)), [] {});
}

void GrpcStreamCall::startCall(std::string message) {
  if (auto error = prepareContext(context_, headers_, channel_->config)) {
    failBeforeStart(std::move(*error));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // cancel() sets its flag under the same lock. It either comes first and the call never starts,
    // or it finds the phase running and cancels through the context.
    if (cancelled_ || phase_ != Phase::preparing) return;
    phase_ = Phase::running;
    // gRPC keeps only a plain pointer to this reactor, so the call must own itself until OnDone.
    self_ = shared_from_this();
  }
  // A member, not a local, because the buffer must last until the write completes.
  request_ = toByteBuffer(message);
  channel_->stub.PrepareBidiStreamingCall(&context_, path_, grpc::StubOptions(), this);
  // Between reads, while interceptors may still hold a result, no operation is pending; without
  // the hold gRPC could report OnDone before that result is delivered. The hold is removed once,
  // by the first callback that reports failure, after which no read is started.
  AddHold();  // released when reading ends
  StartWriteLast(&request_, grpc::WriteOptions());
  StartCall();
}

void GrpcStreamCall::cancel() {
  bool running;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    running = phase_ == Phase::running;
  }
  // Called outside the lock. An earlier phase needs no call to gRPC, since startCall checks the
  // flag.
  if (running) context_.TryCancel();
}

void GrpcStreamCall::OnReadInitialMetadataDone(bool ok) {
  if (!ok) {
    RemoveHold();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    receivedHeaders_ = true;
  }
  deliver(RawStreamResult::ofHeaders(headersFromMetadata(context_.GetServerInitialMetadata())),
          [this] { StartRead(&response_); });
}

void GrpcStreamCall::OnReadDone(bool ok) {
  if (!ok) {
    RemoveHold();
    return;
  }
  std::string bytes = fromByteBuffer(response_);
  response_.Clear();
  deliver(RawStreamResult::ofMessage(std::move(bytes)), [this] { StartRead(&response_); });
}

void GrpcStreamCall::OnDone(const grpc::Status& status) {
  Headers trailers = headersFromMetadata(context_.GetServerTrailingMetadata());
  StreamCompletion completion;
  completion.trailers = trailers;
  if (!status.ok()) {
    FailureContext fc;
    {
      std::lock_guard lock(mutex_);
      fc.receivedHeaders = receivedHeaders_;
    }
    // The initial metadata may be read only after it has arrived.
    if (fc.receivedHeaders) fc.headers = headersFromMetadata(context_.GetServerInitialMetadata());
    fc.trailers = std::move(trailers);
    fc.channelConnected = channel_->connected();
    completion.code = codeFromNumber(static_cast<int>(status.error_code()));
    completion.error = errorFromStatus(status, fc);
  }
  // Breaks the self-reference. The continuation now keeps the call alive, so it can be destroyed
  // once the interceptors and the metrics are finished.
  auto self = std::move(self_);
  const Code code = completion.code;
  deliver(RawStreamResult::ofCompletion(std::move(completion)), [self, code] {
    {
      std::lock_guard lock(self->mutex_);
      self->phase_ = Phase::finished;
    }
    if (!self->chain_.empty()) {
      CallMetrics m{self->path_, code, std::chrono::steady_clock::now() - self->started_};
      self->chain_.run<CallMetrics>(&Interceptor::responseMetrics, false, std::move(m),
                                    [](CallMetrics) {}, [] {});
    }
  });
}

// With no interceptors the result goes straight to the handler. Otherwise raw interceptors see a
// message in framed form, the frame is removed, and the next set sees the plain message; headers
// and completions pass without framing. Each path ends by running `then`, or the stream would stop
// reading and never release its hold.
void GrpcStreamCall::deliver(RawStreamResult result, std::function<void()> then) {
  if (chain_.empty()) {
    handOver(std::move(result), then);
    return;
  }
  auto self = shared_from_this();
  // A dropped continuation ends the stream: the call is cancelled and the
  // handler learns why.
  auto dropped = [self, then] { self->endWithError(interceptorDroppedError(), then); };
  if (auto* m = result.message()) *m = frameMessage(*m);
  chain_.run<RawStreamResult>(
      &Interceptor::streamIncomingRawResult, false, std::move(result),
      [self, then, dropped](RawStreamResult raw) {
        if (auto* m = raw.message()) {
          auto body = unframeMessage(*m);
          if (!body) {
            self->endWithError(
                RpcError(Code::internal, "response frame changed into a malformed frame"), then);
            return;
          }
          *m = std::move(*body);
        }
        self->chain_.run<RawStreamResult>(
            &Interceptor::streamIncomingResult, false, std::move(raw),
            [self, then](RawStreamResult r) { self->handOver(std::move(r), then); }, dropped);
      },
      dropped);
}

// After endWithError has delivered its completion, `ended_` suppresses the one OnDone brings
// later, but that one's `then` still runs and finishes the stream.
void GrpcStreamCall::handOver(RawStreamResult result, const std::function<void()>& then) {
  bool deliverIt;
  {
    std::lock_guard lock(mutex_);
    // Nothing reaches the handler after the caller cancels or after the
    // completion has been delivered.
    deliverIt = !cancelled_ && !ended_;
    if (result.completion()) ended_ = true;
  }
  // The lock is released first so the handler may call cancel() or send(), which take the same
  // mutex.
  if (deliverIt && handler_) handler_(std::move(result));
  then();
}

// `then` still runs, so a pending read is started, fails after the cancel, and releases the hold.
void GrpcStreamCall::endWithError(RpcError error, const std::function<void()>& then) {
  StreamCompletion c{error.code, std::move(error), {}};
  handOver(RawStreamResult::ofCompletion(std::move(c)), then);
  context_.TryCancel();
}

}  // namespace zorb::rpc

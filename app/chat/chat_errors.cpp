/*
 * Converts backend and session errors to the chat's general Error and wraps a backend reply stream
 * so that errors in it are converted the same way.
 */
#include "app/chat/chat_errors.h"

#include "api/backend/streams/reply_chunks.h"

namespace zorb::chat {

Error chatError(const backend::BackendError& error) {
  if (const auto* rpcError = std::get_if<rpc::RpcError>(&error)) {
    if (backend::isConnectionError(error)) {
      return Error(std::string(kConnectionErrorDomain), backend::displayMessage(error), static_cast<int>(rpcError->code));
    }
    // The server's message is passed on unaltered, since isResponseNotFound compares it word for
    // word.
    return Error(kRpcErrorDomain, rpcError->message.value_or(std::string()), static_cast<int>(rpcError->code));
  }
  return backend::toError(error);
}

Error chatError(const session::SessionError& error) {
  if (const auto* backendError = std::get_if<backend::BackendError>(&error)) return chatError(*backendError);
  if (const auto* plain = std::get_if<Error>(&error)) return *plain;
  return Error("session", session::readableDescription(error));
}

namespace {

// From next, nullopt means the end of the stream, which a null stream_ reaches at once; a failure
// arrives as a Result holding the converted error.
class ChatChunkStream final : public ResponseChunkStream {
 public:
  explicit ChatChunkStream(std::shared_ptr<backend::ReplyChunks> stream) : stream_(std::move(stream)) {}
  runtime::Task<std::optional<Result<ResponseChunk>>> next() override {
    if (!stream_) co_return std::nullopt;
    auto pulled = co_await stream_->next();
    if (!pulled) co_return std::nullopt;
    if (!pulled->ok()) co_return Result<ResponseChunk>(chatError(pulled->error()));
    co_return Result<ResponseChunk>(std::move(*pulled).value());
  }

 private:
  std::shared_ptr<backend::ReplyChunks> stream_;
};

}  // namespace

std::shared_ptr<ResponseChunkStream> chatChunkStream(std::shared_ptr<backend::ReplyChunks> stream) {
  return std::make_shared<ChatChunkStream>(std::move(stream));
}

// Domain, code and message must all match: a notFound with other text, or the same text under
// another domain, gives false.
bool isResponseNotFound(const Error& error) {
  return error.domain() == kRpcErrorDomain && error.code() == static_cast<int>(rpc::Code::notFound) &&
         error.message() == kResponseNotFoundMessage;
}

}  // namespace zorb::chat

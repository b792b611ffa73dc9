/*
 * Puts three sources of reply chunks behind one pull interface: a backend call's shared stream, an
 * async stream of call outcomes, and a list held in memory. The type of the argument to
 * `chunkStreamOf` picks the adapter. The two backed by a call turn what they pull into chunks or
 * errors through `fromOutcome`, while the memory one builds its results itself.
 */
#include "app/chat/response_chunk_stream.h"

#include <utility>

#include "api/backend/streams/reply_chunks.h"

namespace zorb::chat {

Error backendFailure(const backend::BackendError& error) {
  const bool connection = backend::isConnectionError(error);
  return Error(std::string(connection ? kConnectionErrorDomain : "backend"), backend::displayMessage(error));
}

namespace {

// The outer optional tells the end of the stream, the inner result tells a failure from a chunk;
// the two must stay apart, since the consumer finishes a reply on the first and returns an error
// on the second.
std::optional<Result<ResponseChunk>> fromOutcome(std::optional<backend::CallOutcome<ResponseChunk>> pulled) {
  if (!pulled) return std::nullopt;
  if (!pulled->ok()) return Result<ResponseChunk>(backendFailure(pulled->error()));
  return Result<ResponseChunk>(std::move(*pulled).value());
}

class BackendChunkStream final : public ResponseChunkStream {
 public:
  explicit BackendChunkStream(std::shared_ptr<backend::ReplyChunks> stream) : stream_(std::move(stream)) {}
  runtime::Task<std::optional<Result<ResponseChunk>>> next() override {
    // A null stream reads as one that has already ended.
    if (!stream_) co_return std::nullopt;
    auto pulled = co_await stream_->next();
    co_return fromOutcome(std::move(pulled));
  }

 private:
  std::shared_ptr<backend::ReplyChunks> stream_;
};

class AsyncChunkStream final : public ResponseChunkStream {
 public:
  explicit AsyncChunkStream(runtime::AsyncStream<backend::CallOutcome<ResponseChunk>> stream)
      : stream_(std::move(stream)) {}
  runtime::Task<std::optional<Result<ResponseChunk>>> next() override {
    // Once the end or a failure has been given, the source is not pulled again, so its error comes
    // out a single time.
    if (done_) co_return std::nullopt;
    auto pulled = co_await stream_.next();
    if (!pulled) {
      done_ = true;
      // The stream can end with an error of its own, apart from a failed outcome, so an empty pull
      // is not yet a normal end.
      if (auto error = stream_.error()) co_return Result<ResponseChunk>(*error);
      co_return std::nullopt;
    }
    if (!pulled->ok()) done_ = true;
    co_return fromOutcome(std::move(pulled));
  }

 private:
  runtime::AsyncStream<backend::CallOutcome<ResponseChunk>> stream_;
  bool done_ = false;
};

class MemoryChunkStream final : public ResponseChunkStream {
 public:
  // A deque lets each chunk be dropped from the front without shifting the rest.
  MemoryChunkStream(std::vector<ResponseChunk> chunks, std::optional<Error> failure)
      : chunks_(std::make_move_iterator(chunks.begin()), std::make_move_iterator(chunks.end())),
        failure_(std::move(failure)) {}
  runtime::Task<std::optional<Result<ResponseChunk>>> next() override {
    // A chunk every so often arrives on a later turn of the executor, so a long
    // list is not consumed in one deepening chain of resumptions.
    if (++pulled_ % 64 == 0) (void)co_await runtime::sleep(std::chrono::nanoseconds(0));
    if (!chunks_.empty()) {
      ResponseChunk chunk = std::move(chunks_.front());
      chunks_.pop_front();
      co_return Result<ResponseChunk>(std::move(chunk));
    }
    if (failure_) {
      // Clearing the failure makes the next pull report the end.
      Error error = *failure_;
      failure_.reset();
      co_return Result<ResponseChunk>(std::move(error));
    }
    co_return std::nullopt;
  }

 private:
  std::deque<ResponseChunk> chunks_;
  std::optional<Error> failure_;
  std::size_t pulled_ = 0;
};

}  // namespace

std::shared_ptr<ResponseChunkStream> chunkStreamOf(std::shared_ptr<backend::ReplyChunks> stream) {
  return std::make_shared<BackendChunkStream>(std::move(stream));
}

std::shared_ptr<ResponseChunkStream> chunkStreamOf(
    runtime::AsyncStream<backend::CallOutcome<ResponseChunk>> stream) {
  return std::make_shared<AsyncChunkStream>(std::move(stream));
}

std::shared_ptr<ResponseChunkStream> chunkStreamOf(std::vector<ResponseChunk> chunks,
                                                   std::optional<Error> failure) {
  return std::make_shared<MemoryChunkStream>(std::move(chunks), std::move(failure));
}

}  // namespace zorb::chat

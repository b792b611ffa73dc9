/*
 * Wraps the backend's wire streams as the pull interfaces the app reads, converting each element
 * as it is pulled. A pull goes to the wrapped stream first; its end and its failure pass through
 * unchanged, and only a real message is converted. Nothing is buffered here, so the reader sets
 * the pace.
 */
#include "api/backend/streams/reply_chunks.h"

#include <utility>

#include "api/backend/streams/response_stream.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_turns.pb.h"

namespace zorb::backend {

namespace {

// One adapter serves add-response and reconnect calls alike, since the messages of both are
// accepted by `chunkFromWire`.
template <class Stream>
class ConvertedChunks final : public ReplyChunks {
 public:
  ConvertedChunks(std::shared_ptr<Stream> stream, std::shared_ptr<BackendContext> context, ConversionHooks hooks)
      : stream_(std::move(stream)), context_(std::move(context)), hooks_(std::move(hooks)) {}

  runtime::Task<std::optional<CallOutcome<models::ResponseChunk>>> next() override {
    // A null stream behaves like one that has already ended, and `cancel` on it does nothing.
    if (!stream_) co_return std::nullopt;
    auto pulled = co_await stream_->next();
    if (!pulled) co_return std::nullopt;
    if (!pulled->ok()) co_return CallOutcome<models::ResponseChunk>(pulled->error());
    // The conversion can register images through the hooks, so it belongs here, where it runs once
    // for each pulled message.
    co_return CallOutcome<models::ResponseChunk>(std::in_place, chunkFromWire(pulled->value(), *context_, hooks_));
  }

  void cancel() override {
    if (stream_) stream_->cancel();
  }

 private:
  std::shared_ptr<Stream> stream_;
  std::shared_ptr<BackendContext> context_;
  ConversionHooks hooks_;
};

class ReadAloudChunks final : public ReadAloudAudio {
 public:
  explicit ReadAloudChunks(std::shared_ptr<ReadResponseStream> stream) : stream_(std::move(stream)) {}

  runtime::Task<std::optional<CallOutcome<std::string>>> next() override {
    if (!stream_) co_return std::nullopt;
    auto pulled = co_await stream_->next();
    if (!pulled) co_return std::nullopt;
    if (!pulled->ok()) co_return CallOutcome<std::string>(pulled->error());
    // A message without audio gives an empty string, which is still an element. Only nullopt means
    // the end.
    co_return CallOutcome<std::string>(std::in_place, pulled->value().audio_chunk());
  }

  void cancel() override {
    if (stream_) stream_->cancel();
  }

 private:
  std::shared_ptr<ReadResponseStream> stream_;
};

}  // namespace

std::shared_ptr<ReadAloudAudio> readAloudAudioOf(std::shared_ptr<ReadResponseStream> stream) {
  return std::make_shared<ReadAloudChunks>(std::move(stream));
}

std::shared_ptr<ReplyChunks> replyChunksOf(std::shared_ptr<AddResponseStream> stream,
                                           std::shared_ptr<BackendContext> context, ConversionHooks hooks) {
  return std::make_shared<ConvertedChunks<AddResponseStream>>(std::move(stream), std::move(context), std::move(hooks));
}

std::shared_ptr<ReplyChunks> replyChunksOf(std::shared_ptr<ReconnectStream> stream,
                                           std::shared_ptr<BackendContext> context, ConversionHooks hooks) {
  return std::make_shared<ConvertedChunks<ReconnectStream>>(std::move(stream), std::move(context), std::move(hooks));
}

}  // namespace zorb::backend

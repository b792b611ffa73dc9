// ResponseStream: the element stream a caller pulls the messages of one chat
// server stream from. Each `next()` yields the next message, the stream's
// failure, or nothing at the end; after the end or a failure every pull gives
// nothing.
//
// Headers and clean completions are skipped. Every message tells the context
// the backend is reachable. A completion with an error runs the stream's
// failure report first and then yields that error. A stream made with an
// `isAnswer` test that ends cleanly before any message passed it (a server
// that answers with an empty OK) yields an internal error instead of a
// silent end. When the pulling task was cancelled, the end runs the cancel
// note and cancels the call.
//
// Threading: one pulling task at a time. Ownership: holds the call's sequence;
// dropping the stream cancels the call.
//
//   auto stream = ResponseStream<Req, Resp>::make(sequence, context, report);
//   for (;;) {
//     auto pulled = co_await stream->next();
//     if (!pulled) break;                         // the end
//     if (!pulled->ok()) co_return fail(pulled->error());
//     use(pulled->value());
//   }
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "api/backend/backend_context.h"
#include "api/backend/call_outcome.h"
#include "platform/rpc/server_stream_sequence.h"

namespace zorb::backend {

template <class Req, class Resp>
class ResponseStream {
 public:
  using Sequence = rpc::ServerStreamSequence<Req, Resp>;
  using FailureReport = std::function<void(const rpc::RpcError&)>;
  using AnswerTest = std::function<bool(const Resp&)>;

  static std::shared_ptr<ResponseStream> make(std::shared_ptr<Sequence> sequence,
                                              std::shared_ptr<BackendContext> context,
                                              FailureReport report,
                                              std::function<void()> onCancelled = nullptr,
                                              AnswerTest isAnswer = nullptr) {
    return std::shared_ptr<ResponseStream>(new ResponseStream(std::move(sequence), std::move(context),
                                                              std::move(report), std::move(onCancelled),
                                                              std::move(isAnswer)));
  }

  // The next message, the failure, or nothing at the end.
  runtime::Task<std::optional<CallOutcome<Resp>>> next() {
    if (finished_) co_return std::nullopt;
    for (;;) {
      auto result = co_await sequence_->next();
      if (!result) {
        finished_ = true;
        const bool cancelled = co_await runtime::isCancelled();
        if (cancelled) {
          if (onCancelled_) onCancelled_();
          sequence_->cancel();
        } else if (isAnswer_ && !answered_) {
          rpc::RpcError empty(rpc::Code::internal, "the server ended the stream without an answer");
          if (report_) report_(empty);
          co_return CallOutcome<Resp>(BackendError(std::move(empty)));
        }
        co_return std::nullopt;
      }
      if (Resp* message = result->message()) {
        context_->setIsReachable();
        if (isAnswer_ && !answered_) answered_ = isAnswer_(*message);
        co_return CallOutcome<Resp>(std::in_place, std::move(*message));
      }
      if (const rpc::StreamCompletion* completion = result->completion()) {
        if (completion->error) {
          finished_ = true;
          if (report_) report_(*completion->error);
          co_return CallOutcome<Resp>(BackendError(*completion->error));
        }
      }
    }
  }

  void cancel() {
    finished_ = true;
    sequence_->cancel();
  }

 private:
  ResponseStream(std::shared_ptr<Sequence> s, std::shared_ptr<BackendContext> c, FailureReport r,
                 std::function<void()> onCancelled, AnswerTest isAnswer)
      : sequence_(std::move(s)), context_(std::move(c)), report_(std::move(r)),
        onCancelled_(std::move(onCancelled)), isAnswer_(std::move(isAnswer)) {}

  std::shared_ptr<Sequence> sequence_;
  std::shared_ptr<BackendContext> context_;
  FailureReport report_;
  std::function<void()> onCancelled_;
  AnswerTest isAnswer_;
  bool answered_ = false;
  bool finished_ = false;
};

}  // namespace zorb::backend

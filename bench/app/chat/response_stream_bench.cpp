// Client CPU of applying a streamed reply to its message: 20,000 text tokens,
// each converted from the wire as the backend converts a streamed chunk,
// through the conversation store's stream loop, with the store's
// subscriptions in place. Reports the time of the first and of the last
// 1,000 tokens and their ratio ("last_over_first"): the cost of a token must
// not grow with the length of the reply. The store's clock is virtual; the
// times reported are real.
//
// Two pacings: "burst" hands the chunks over as fast as the loop takes them
// (the client is the bottleneck); "paced" moves the store's clock 20 ms per
// chunk, as a reply streaming at 50 tokens a second does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "zorb_api/chat.pb.h"

namespace zorb::chat {
namespace {

using models::Conversation;
using models::Message;
using Steady = std::chrono::steady_clock;

constexpr int kTokens = 20000;
constexpr int kBlock = 1000;

// A backend context that records nothing.
class QuietContext final : public backend::BackendContext {
 public:
  void logEvent(const std::string&, const foundation::Json&, const std::vector<backend::EventDestination>&) override {}
  void logLine(std::string_view, foundation::LogLevel) override {}
  bool checkGate(const std::string&) override { return false; }
  std::optional<foundation::Json> dynamicConfig(const std::string&) override { return std::nullopt; }
  std::optional<bool> isNetworkConnected() override { return true; }
  void sendRecoverableAuthStatus(backend::RecoverableAuthStatus) override {}
  void setIsReachable() override {}
};

// Hands out `kTokens` token chunks and notes the real time at the edges of
// the first and the last block.
class TimedTokens final : public ResponseChunkStream {
 public:
  explicit TimedTokens(std::chrono::milliseconds gap) : gap_(gap) {
    wire_.set_response_id("reply-1");
  }
  runtime::Task<std::optional<Result<ResponseChunk>>> next() override {
    mark();
    if (index_ == kTokens) co_return std::nullopt;
    // Each chunk arrives as a job of the loop, as one from the network does
    // (and the coroutine stack unwinds between chunks).
    (void)co_await runtime::sleep(gap_);
    ++index_;
    wire_.set_token(index_ % 7 == 0 ? "fox.\n" : "fox ");
    co_return Result<ResponseChunk>(backend::chunkFromWire(wire_, context_, hooks_));
  }
  Steady::duration firstBlock() const { return firstEnd_ - firstStart_; }
  Steady::duration lastBlock() const { return lastEnd_ - lastStart_; }

 private:
  void mark() {
    const auto now = Steady::now();
    if (index_ == 0) firstStart_ = now;
    if (index_ == kBlock) firstEnd_ = now;
    if (index_ == kTokens - kBlock) lastStart_ = now;
    if (index_ == kTokens) lastEnd_ = now;
  }

  std::chrono::milliseconds gap_;
  zorb_api::AddResponseResponse wire_;
  QuietContext context_;
  backend::ConversionHooks hooks_;
  int index_ = 0;
  Steady::time_point firstStart_, firstEnd_, lastStart_, lastEnd_;
};

void BM_ApplyStreamedReply(benchmark::State& state) {
  const std::chrono::milliseconds gap(state.range(0));
  double first = 0;
  double last = 0;
  for (auto _ : state) {
    runtime::VirtualClock clock(runtime::Clock::WallTime(std::chrono::seconds(1'800'000'000)));
    runtime::MainLoop loop(clock);
    ChatStoreServices services;
    services.log = [](std::string_view, telemetry::LogLevel) {};
    auto store = ConversationsManager::create(loop, [] { return std::shared_ptr<backend::ZorbBackendProtocol>(); },
                                              services);
    // A transcript and a sidebar following the store, as in the app.
    std::size_t seen = 0;
    auto transcript = store->list().messageChanged().sink([&](const Message& m) { seen += m.message.size() > 0; });
    auto sidebar = store->list().conversations().sink([&](const ConversationListSnapshot& list) { seen += list->size(); });

    Message user;
    user.localID = "u1";
    user.sender = models::Sender::user;
    user.message = "Tell me a long story about foxes";
    user.createTime = store->context().now();
    Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, store->context().now());
    Conversation::Fields fields;
    fields.conversationID = "c1";
    Conversation conversation(fields, {user, reply}, store->context().now());
    store->list().replaceConversations({conversation});
    store->list().select(conversation.localID);

    auto tokens = std::make_shared<TimedTokens>(gap);
    ConversationsManager::StreamTurn turn;
    turn.conversationLocalID = conversation.localID;
    turn.conversationID = "c1";
    turn.userMessageLocalID = user.localID;
    turn.zorbMessageLocalID = reply.localID;
    auto handle = runtime::spawn(loop, store->consumeResponseStream(turn, tokens));
    loop.advance(gap * kTokens + std::chrono::seconds(1));
    benchmark::DoNotOptimize(seen);
    first += std::chrono::duration<double, std::micro>(tokens->firstBlock()).count();
    last += std::chrono::duration<double, std::micro>(tokens->lastBlock()).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_1000_us"] = first / n;
  state.counters["last_1000_us"] = last / n;
  state.counters["last_over_first"] = last / first;
}
BENCHMARK(BM_ApplyStreamedReply)->Arg(0)->ArgName("burst_gap_ms")->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyStreamedReply)->Arg(20)->ArgName("paced_gap_ms")->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::chat
BENCHMARK_MAIN();

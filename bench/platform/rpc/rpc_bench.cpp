// Unary round trips and streamed messages per second against the development
// backend on loopback, through the app's RPC client and, side by side, through
// the calls gRPC C++'s generated stubs make, on the same server. The pairs
// share a server and a request, so their ratio is the cost of the client layer.

#include <benchmark/benchmark.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/support/client_callback.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <secp256k1.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include "anon_user/anon_user.pb.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "echo/echo.pb.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/message_limit_relay.h"
#include "platform/rpc/typed_calls.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/dev_backend.h"
#include "zorb_api/chat.pb.h"

namespace {

using namespace zorb;

template <class Resp, class Req>
rpc::UnaryResult<Resp> callSync(rpc::ProtocolClient& client, const std::string& path,
                                const Req& req, rpc::Headers headers = {}) {
  std::promise<rpc::UnaryResult<Resp>> done;
  rpc::unary<Resp>(client, path, rpc::Idempotency::IDEMPOTENCY_UNKNOWN, req, std::move(headers),
                   [&](rpc::UnaryResult<Resp> r) { done.set_value(std::move(r)); });
  return done.get_future().get();
}

// One backend, one conversation and credentials for the whole run.
struct Fixture {
  Fixture() : backend({.port = 0, .tls = false, .tokenInterval = std::chrono::milliseconds(0)}) {
    backend.start();
    rpc::GrpcClientConfig config;
    config.host = backend.address();
    config.port = backend.port();
    client = std::make_shared<rpc::GrpcProtocolClient>(config);
    channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(backend.port()),
                                  grpc::InsecureChannelCredentials());
    signIn();
    zorb_api::CreateConversationRequest create;
    conversationId =
        callSync<zorb_api::Conversation>(*client, "/zorb_api.Chat/CreateConversation", create, creds)
            .message()
            .conversation_id();
  }

  void signIn() {
    auto* ctx = secp256k1_context_create(SECP256K1_CONTEXT_SIGN);
    unsigned char secret[32];
    do {
      RAND_bytes(secret, sizeof secret);
    } while (!secp256k1_ec_seckey_verify(ctx, secret));
    secp256k1_pubkey pub;
    if (!secp256k1_ec_pubkey_create(ctx, &pub, secret)) std::abort();
    unsigned char key[33];
    size_t len = sizeof key;
    secp256k1_ec_pubkey_serialize(ctx, key, &len, &pub, SECP256K1_EC_COMPRESSED);
    auth_frontend::CreateAnonUserRequest create;
    create.set_user_public_key(std::string(reinterpret_cast<char*>(key), len));
    auto id = callSync<anon_user::CreateAnonUserResponse>(
                  *client, "/auth_frontend.AuthFrontend/CreateAnonUser", create)
                  .message()
                  .anon_user_id();
    anon_user::CreateChallengeRequest ask;
    ask.set_anon_user_id(id);
    auto challenge = callSync<anon_user::CreateChallengeResponse>(
                         *client, "/auth_frontend.AuthFrontend/CreateAnonUserChallenge", ask)
                         .message()
                         .challenge();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest);
    secp256k1_ecdsa_signature sig;
    if (!secp256k1_ecdsa_sign(ctx, &sig, digest, secret, nullptr, nullptr)) std::abort();
    unsigned char compact[64];
    secp256k1_ecdsa_signature_serialize_compact(ctx, compact, &sig);
    secp256k1_context_destroy(ctx);
    creds = {{"x-anonuserid", {id}},
             {"x-challenge", {devbackend::base64Encode(challenge)}},
             {"x-signature", {devbackend::base64Encode(std::string(reinterpret_cast<char*>(compact), 64))}}};
  }

  zorb_api::AddResponseRequest turn() const {
    zorb_api::AddResponseRequest req;
    req.set_conversation_id(conversationId);
    req.set_message("a long answer please");
    return req;
  }

  devbackend::DevBackend backend;
  std::shared_ptr<rpc::GrpcProtocolClient> client;
  std::shared_ptr<grpc::Channel> channel;
  rpc::Headers creds;
  std::string conversationId;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The echo server behind a message limit relay of its own, as the app's
// client reaches the backend: the relay, a channel to it and the echo method
// on that channel.
struct RelayedEcho {
  std::unique_ptr<rpc::MessageLimitRelay> relay;
  std::shared_ptr<grpc::Channel> channel;
  grpc::internal::RpcMethod method;
};

// The echo server through a relay of its own; none (the case marked
// skipped) when the relay cannot start.
std::optional<RelayedEcho> relayedEcho(Fixture& f, benchmark::State& state) {
  auto relay = rpc::MessageLimitRelay::start({.host = "127.0.0.1", .port = f.backend.port(), .tls = false},
                                             4 * 1024 * 1024);
  if (!relay.ok()) {
    state.SkipWithError("no relay");
    return std::nullopt;
  }
  auto channel = grpc::CreateChannel("127.0.0.1:" + std::to_string((*relay)->port()),
                                     grpc::InsecureChannelCredentials());
  grpc::internal::RpcMethod method("/echo.Echo/Echo", grpc::internal::RpcMethod::NORMAL_RPC, channel);
  return RelayedEcho{std::move(*relay), std::move(channel), std::move(method)};
}

echo::EchoRequest echoRequest() {
  echo::EchoRequest req;
  req.set_message(std::string(64, 'e'));
  return req;
}

void BM_UnaryEcho_Layer(benchmark::State& state) {
  auto& f = fixture();
  const auto req = echoRequest();
  for (auto _ : state) {
    auto r = callSync<echo::EchoResponse>(*f.client, "/echo.Echo/Echo", req, f.creds);
    if (!r.ok()) state.SkipWithError("echo failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnaryEcho_Layer)->UseRealTime();

// One echo the way the generated stub's async()->Echo makes it, with a
// deadline when `timeout` is given.
bool stubEcho(grpc::Channel& channel, const grpc::internal::RpcMethod& method,
              const rpc::Headers& creds, const echo::EchoRequest& req,
              std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
  grpc::ClientContext ctx;
  if (timeout) ctx.set_deadline(std::chrono::system_clock::now() + *timeout);
  for (const auto& [k, vs] : creds) {
    for (const auto& v : vs) ctx.AddMetadata(k, v);
  }
  echo::EchoResponse resp;
  std::promise<grpc::Status> done;
  grpc::internal::CallbackUnaryCall<echo::EchoRequest, echo::EchoResponse, grpc::protobuf::MessageLite,
                                    grpc::protobuf::MessageLite>(
      &channel, method, &ctx, &req, &resp, [&](grpc::Status s) { done.set_value(s); });
  return done.get_future().get().ok();
}

void BM_UnaryEcho_GrpcStub(benchmark::State& state) {
  auto& f = fixture();
  const grpc::internal::RpcMethod method("/echo.Echo/Echo", grpc::internal::RpcMethod::NORMAL_RPC,
                                          f.channel);
  const auto req = echoRequest();
  for (auto _ : state) {
    if (!stubEcho(*f.channel, method, f.creds, req)) state.SkipWithError("echo failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnaryEcho_GrpcStub)->UseRealTime();

// The pairs above run one after the other, so on a shared machine a change of
// load between them shows in their ratio. These cases make one call of each
// side per iteration, in alternating order, and report the time of each side
// per call (`first_us`, `second_us`) and their ratio (`ratio`, first over
// second); the median of `ratio` over repetitions is the figure to read.
// A stall of the machine that lands on one call moves those means, so each
// case also reports the median time of each side's calls (`first_median_us`,
// `second_median_us`) and the median of the ratios of the two calls of each
// iteration (`pair_ratio`), which such a stall hardly moves.
template <class First, class Second>
void runPaired(benchmark::State& state, First first, Second second) {
  using Clock = std::chrono::steady_clock;
  Clock::duration a{}, b{};
  std::vector<double> firstTimes, secondTimes;
  bool firstLeads = true;
  auto timed = [](auto& call, Clock::duration& total, std::vector<double>& times) {
    const auto start = Clock::now();
    const bool ok = call();
    const auto took = Clock::now() - start;
    total += took;
    times.push_back(std::chrono::duration<double, std::micro>(took).count());
    return ok;
  };
  for (auto _ : state) {
    const bool ok = firstLeads ? timed(first, a, firstTimes) && timed(second, b, secondTimes)
                               : timed(second, b, secondTimes) && timed(first, a, firstTimes);
    firstLeads = !firstLeads;
    if (!ok) state.SkipWithError("echo failed");
  }
  const auto us = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["first_us"] = us(a);
  state.counters["second_us"] = us(b);
  state.counters["ratio"] = us(a) / us(b);
  const std::size_t pairs = std::min(firstTimes.size(), secondTimes.size());
  if (pairs == 0) return;
  std::vector<double> ratios(pairs);
  for (std::size_t i = 0; i < pairs; ++i) ratios[i] = firstTimes[i] / secondTimes[i];
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["first_median_us"] = median(firstTimes);
  state.counters["second_median_us"] = median(secondTimes);
  state.counters["pair_ratio"] = median(ratios);
}

// The app's typed call over the generated stub's call, both on loopback.
void BM_UnaryEchoPaired_LayerOverGrpcStub(benchmark::State& state) {
  auto& f = fixture();
  const grpc::internal::RpcMethod method("/echo.Echo/Echo", grpc::internal::RpcMethod::NORMAL_RPC,
                                          f.channel);
  const auto req = echoRequest();
  runPaired(
      state,
      [&] { return callSync<echo::EchoResponse>(*f.client, "/echo.Echo/Echo", req, f.creds).ok(); },
      [&] { return stubEcho(*f.channel, method, f.creds, req); });
}
BENCHMARK(BM_UnaryEchoPaired_LayerOverGrpcStub);

// A checked call on serialized bytes (the reply looked at as it arrives),
// over the generated stub's call.
void BM_UnaryEchoPaired_CheckedLayerOverGrpcStub(benchmark::State& state) {
  auto& f = fixture();
  const grpc::internal::RpcMethod method("/echo.Echo/Echo", grpc::internal::RpcMethod::NORMAL_RPC,
                                          f.channel);
  const auto req = echoRequest();
  const std::string bytes = req.SerializeAsString();
  auto checked = [&] {
    std::promise<bool> done;
    f.client->unaryChecked("/echo.Echo/Echo", rpc::Idempotency::IDEMPOTENCY_UNKNOWN, bytes, f.creds,
                           &rpc::checkDecodes<echo::EchoResponse>,
                           [&](rpc::RawUnaryResult r) { done.set_value(r.ok()); });
    return done.get_future().get();
  };
  runPaired(state, checked, [&] { return stubEcho(*f.channel, method, f.creds, req); });
}
BENCHMARK(BM_UnaryEchoPaired_CheckedLayerOverGrpcStub);

// A plain call on serialized bytes, over the generated stub's call.
void BM_UnaryEchoPaired_PlainLayerOverGrpcStub(benchmark::State& state) {
  auto& f = fixture();
  const grpc::internal::RpcMethod method("/echo.Echo/Echo", grpc::internal::RpcMethod::NORMAL_RPC,
                                          f.channel);
  const auto req = echoRequest();
  const std::string bytes = req.SerializeAsString();
  auto plain = [&] {
    std::promise<bool> done;
    f.client->unary("/echo.Echo/Echo", rpc::Idempotency::IDEMPOTENCY_UNKNOWN, bytes, f.creds,
                    [&](rpc::RawUnaryResult r) { done.set_value(r.ok()); });
    return done.get_future().get();
  };
  runPaired(state, plain, [&] { return stubEcho(*f.channel, method, f.creds, req); });
}
BENCHMARK(BM_UnaryEchoPaired_PlainLayerOverGrpcStub);

// The generated stub's call through a message limit relay (as the app's
// client is connected) over the same call straight to the server: the
// relay's share of the layer's cost.
void BM_UnaryEchoPaired_RelayedGrpcStubOverGrpcStub(benchmark::State& state) {
  auto& f = fixture();
  auto relayed = relayedEcho(f, state);
  if (!relayed) return;
  const grpc::internal::RpcMethod direct("/echo.Echo/Echo", grpc::internal::RpcMethod::NORMAL_RPC,
                                          f.channel);
  const auto req = echoRequest();
  runPaired(
      state, [&] { return stubEcho(*relayed->channel, relayed->method, f.creds, req); },
      [&] { return stubEcho(*f.channel, direct, f.creds, req); });
}
BENCHMARK(BM_UnaryEchoPaired_RelayedGrpcStubOverGrpcStub);

// The generated stub's call with the deadline every call of the app's client
// carries, over the same call without one: the deadline's share of the
// layer's cost.
void BM_UnaryEchoPaired_DeadlineGrpcStubOverGrpcStub(benchmark::State& state) {
  auto& f = fixture();
  const grpc::internal::RpcMethod method("/echo.Echo/Echo", grpc::internal::RpcMethod::NORMAL_RPC,
                                          f.channel);
  const auto req = echoRequest();
  const auto timeout = f.client->config().requestTimeout;
  runPaired(
      state, [&] { return stubEcho(*f.channel, method, f.creds, req, timeout); },
      [&] { return stubEcho(*f.channel, method, f.creds, req); });
}
BENCHMARK(BM_UnaryEchoPaired_DeadlineGrpcStubOverGrpcStub);

// A checked call over the generated stub's call through a message limit
// relay of its own: both sides pass a relay, so the ratio is the share of the
// checked call's reading alone.
void BM_UnaryEchoPaired_CheckedLayerOverRelayedGrpcStub(benchmark::State& state) {
  auto& f = fixture();
  auto relayed = relayedEcho(f, state);
  if (!relayed) return;
  const auto req = echoRequest();
  const std::string bytes = req.SerializeAsString();
  auto checked = [&] {
    std::promise<bool> done;
    f.client->unaryChecked("/echo.Echo/Echo", rpc::Idempotency::IDEMPOTENCY_UNKNOWN, bytes, f.creds,
                           &rpc::checkDecodes<echo::EchoResponse>,
                           [&](rpc::RawUnaryResult r) { done.set_value(r.ok()); });
    return done.get_future().get();
  };
  runPaired(state, checked, [&] { return stubEcho(*relayed->channel, relayed->method, f.creds, req); });
}
BENCHMARK(BM_UnaryEchoPaired_CheckedLayerOverRelayedGrpcStub);

// The app's typed call over the generated stub's call through a message
// limit relay of its own: the typed layer's cost beyond the relay's.
void BM_UnaryEchoPaired_LayerOverRelayedGrpcStub(benchmark::State& state) {
  auto& f = fixture();
  auto relayed = relayedEcho(f, state);
  if (!relayed) return;
  const auto req = echoRequest();
  runPaired(
      state,
      [&] { return callSync<echo::EchoResponse>(*f.client, "/echo.Echo/Echo", req, f.creds).ok(); },
      [&] { return stubEcho(*relayed->channel, relayed->method, f.creds, req); });
}
BENCHMARK(BM_UnaryEchoPaired_LayerOverRelayedGrpcStub);

void BM_StreamedMessages_Layer(benchmark::State& state) {
  auto& f = fixture();
  const auto req = f.turn();
  std::int64_t messages = 0;
  for (auto _ : state) {
    std::promise<void> done;
    auto stream = rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
        *f.client, "/zorb_api.Chat/AddResponse", f.creds,
        [&](rpc::StreamResult<zorb_api::AddResponseResponse> r) {
          if (r.message()) ++messages;
          if (r.completion()) done.set_value();
        });
    stream.send(req);
    done.get_future().wait();
  }
  state.SetItemsProcessed(messages);
}
BENCHMARK(BM_StreamedMessages_Layer)->UseRealTime()->Unit(benchmark::kMillisecond);

class CountingReader : public grpc::ClientReadReactor<zorb_api::AddResponseResponse> {
 public:
  explicit CountingReader(std::int64_t& messages) : messages_(messages) {}
  void start() {
    StartRead(&message_);
    StartCall();
  }
  void OnReadDone(bool ok) override {
    if (!ok) return;
    ++messages_;
    StartRead(&message_);
  }
  void OnDone(const grpc::Status&) override { done.set_value(); }
  std::promise<void> done;

 private:
  std::int64_t& messages_;
  zorb_api::AddResponseResponse message_;
};

void BM_StreamedMessages_GrpcStub(benchmark::State& state) {
  auto& f = fixture();
  const grpc::internal::RpcMethod method("/zorb_api.Chat/AddResponse",
                                          grpc::internal::RpcMethod::SERVER_STREAMING, f.channel);
  const auto req = f.turn();
  std::int64_t messages = 0;
  for (auto _ : state) {
    grpc::ClientContext ctx;
    for (const auto& [k, vs] : f.creds) {
      for (const auto& v : vs) ctx.AddMetadata(k, v);
    }
    CountingReader reader(messages);
    // What the generated stub's async()->AddResponse does.
    grpc::internal::ClientCallbackReaderFactory<zorb_api::AddResponseResponse>::Create(
        f.channel.get(), method, &ctx, &req, &reader);
    reader.start();
    reader.done.get_future().wait();
  }
  state.SetItemsProcessed(messages);
}
BENCHMARK(BM_StreamedMessages_GrpcStub)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

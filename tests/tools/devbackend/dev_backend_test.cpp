#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/anon_key.h"

#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>

#include "anon_user/anon_user.pb.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "echo/echo.pb.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/typed_calls.h"
#include "tools/devbackend/anon_user_registry.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {
namespace {

using google::protobuf::Empty;
using rpc::Code;
using rpc::Headers;
using rpc::StreamResult;
using rpc::UnaryResult;

constexpr auto kUnknown = rpc::Idempotency::IDEMPOTENCY_UNKNOWN;

template <class Resp, class Req>
UnaryResult<Resp> call(rpc::ProtocolClient& client, const std::string& path, const Req& req,
                       Headers headers = {}) {
  std::promise<UnaryResult<Resp>> done;
  rpc::unary<Resp>(client, path, kUnknown, req, std::move(headers),
                   [&](UnaryResult<Resp> r) { done.set_value(std::move(r)); });
  auto f = done.get_future();
  if (f.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer from " << path;
    return UnaryResult<Resp>::failure(rpc::RpcError(Code::unknown, "timed out in test"));
  }
  return f.get();
}

// Results of one typed stream, read from the test thread.
template <class Resp>
class Collected {
 public:
  std::function<void(StreamResult<Resp>)> handler() {
    return [this](StreamResult<Resp> r) {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(r));
      cv_.notify_all();
    };
  }
  // Waits for `n` results or the completion; returns what arrived.
  std::vector<StreamResult<Resp>> wait(std::size_t n = SIZE_MAX) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(cv_.wait_for(lock, std::chrono::seconds(10), [&] {
      return results_.size() >= n || (!results_.empty() && results_.back().completion());
    })) << "stream stalled";
    return results_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<StreamResult<Resp>> results_;
};

// An anonymous user of the test: a key pair and the credential headers of one
// answered challenge.
class AnonUser {
 public:
  const std::string& publicKey() const { return key_.publicKey(); }
  std::string sign(const std::string& challenge) const { return key_.sign(challenge); }

  // Registers the user and answers one challenge; the credential headers.
  Headers signIn(rpc::ProtocolClient& client) {
    auth_frontend::CreateAnonUserRequest create;
    create.set_user_public_key(key_.publicKey());
    auto created = call<anon_user::CreateAnonUserResponse>(
        client, "/auth_frontend.AuthFrontend/CreateAnonUser", create);
    EXPECT_TRUE(created.ok());
    if (!created.ok()) return {};
    anon_user::CreateChallengeRequest ask;
    ask.set_anon_user_id(created.message().anon_user_id());
    auto challenge = call<anon_user::CreateChallengeResponse>(
        client, "/auth_frontend.AuthFrontend/CreateAnonUserChallenge", ask);
    EXPECT_TRUE(challenge.ok());
    if (!challenge.ok()) return {};
    id_ = created.message().anon_user_id();
    return {{"x-anonuserid", {id_}},
            {"x-challenge", {base64Encode(challenge.message().challenge())}},
            {"x-signature", {base64Encode(sign(challenge.message().challenge()))}}};
  }

 private:
  testing::AnonKey key_;
  std::string id_;
};

class DevBackendTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    DevBackend::Options options;
    options.tls = GetParam();
    options.tokenInterval = std::chrono::milliseconds(1);
    backend = std::make_unique<DevBackend>(options);
    ASSERT_TRUE(backend->start());
    client = makeClient();
  }

  std::unique_ptr<rpc::GrpcProtocolClient> makeClient(
      std::chrono::milliseconds timeout = std::chrono::seconds(300)) {
    rpc::GrpcClientConfig config;
    config.host = backend->address();
    config.port = backend->port();
    config.requestTimeout = timeout;
    if (GetParam()) config.extraRootCertificatePem = backend->certificatePem();
    return std::make_unique<rpc::GrpcProtocolClient>(config);
  }

  zorb_api::Conversation newConversation(const Headers& creds) {
    auto c = call<zorb_api::Conversation>(*client, "/zorb_api.Chat/CreateConversation",
                                          zorb_api::CreateConversationRequest(), creds);
    EXPECT_TRUE(c.ok());
    return c.ok() ? c.message() : zorb_api::Conversation();
  }

  std::unique_ptr<DevBackend> backend;
  std::unique_ptr<rpc::GrpcProtocolClient> client;
};

INSTANTIATE_TEST_SUITE_P(PlaintextAndTls, DevBackendTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "tls" : "plaintext"; });

TEST_P(DevBackendTest, EchoAnswersTheMessageAndSendsHeadersBack) {
  echo::EchoRequest req;
  req.set_message("ping");
  auto r = call<echo::EchoResponse>(*client, "/echo.Echo/Echo", req,
                                    {{"x-orda-request-id", {"ABC"}}, {"x-two", {"1", "2"}}});
  ASSERT_TRUE(r.ok()) << r.error().description();
  EXPECT_EQ(r.message().message(), "ping");
  EXPECT_EQ(r.headers.at("echo-x-orda-request-id"), std::vector<std::string>{"ABC"});
  EXPECT_EQ(r.headers.at("echo-x-two"), (std::vector<std::string>{"1", "2"}));
}

TEST_P(DevBackendTest, CollectorRecordsTelemetryExportsAsTheyArrived) {
  echo::EchoRequest batch;  // any serialized request is kept byte for byte
  batch.set_message("spans");
  auto traces = call<Empty>(*client, "/opentelemetry.proto.collector.trace.v1.TraceService/Export", batch,
                            {{"api-token", {"t"}}});
  ASSERT_EQ(traces.code, Code::ok);
  auto metrics =
      call<Empty>(*client, "/opentelemetry.proto.collector.metrics.v1.MetricsService/Export", echo::EchoRequest());
  ASSERT_EQ(metrics.code, Code::ok);
  auto received = backend->receivedExports();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].signal, "traces");
  EXPECT_EQ(received[0].request, batch.SerializeAsString());
  EXPECT_EQ(received[0].headers.at("api-token"), std::vector<std::string>{"t"});
  EXPECT_EQ(received[1].signal, "metrics");
  EXPECT_TRUE(received[1].request.empty());
}

TEST(DevBackendTls, UntrustedCertificateIsRefused) {
  DevBackend tls({.tls = true});
  ASSERT_TRUE(tls.start());
  rpc::GrpcClientConfig config;
  config.host = tls.address();
  config.port = tls.port();
  rpc::GrpcProtocolClient untrusting(config);
  auto r = call<echo::EchoResponse>(untrusting, "/echo.Echo/Echo", echo::EchoRequest());
  EXPECT_EQ(r.code, Code::unavailable);
}

TEST_P(DevBackendTest, SignInVerifiesTheSignatureOfAnIssuedChallenge) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  const std::string status = "/auth_frontend.AuthFrontend/GetAuthStatus";
  EXPECT_EQ(call<Empty>(*client, status, Empty(), creds).code, Code::ok);
  EXPECT_EQ(call<Empty>(*client, status, Empty()).code, Code::unauthenticated);

  Headers forged = creds;
  forged["x-signature"] = {base64Encode(user.sign("another challenge"))};
  EXPECT_EQ(call<Empty>(*client, status, Empty(), forged).code, Code::unauthenticated);

  Headers unissued = creds;
  unissued["x-challenge"] = {base64Encode("another challenge")};
  unissued["x-signature"] = {base64Encode(user.sign("another challenge"))};
  EXPECT_EQ(call<Empty>(*client, status, Empty(), unissued).code, Code::unauthenticated);

  AnonUser other;
  Headers stolen = other.signIn(*client);
  stolen["x-anonuserid"] = creds["x-anonuserid"];
  EXPECT_EQ(call<Empty>(*client, status, Empty(), stolen).code, Code::unauthenticated);

  auth_frontend::CreateAnonUserRequest bad;
  bad.set_user_public_key(std::string(33, '\x07'));
  EXPECT_EQ(call<anon_user::CreateAnonUserResponse>(
                *client, "/auth_frontend.AuthFrontend/CreateAnonUser", bad)
                .code,
            Code::invalidArgument);
}

TEST_P(DevBackendTest, ChatTurnStreamsTheAnswerAndStoresIt) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  auto conversation = newConversation(creds);

  zorb_api::AddResponseRequest req;
  req.set_conversation_id(conversation.conversation_id());
  req.set_message("a table please");
  Collected<zorb_api::AddResponseResponse> got;
  auto stream = rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
      *client, "/zorb_api.Chat/AddResponse", creds, got.handler());
  ASSERT_FALSE(stream.send(req));
  auto results = got.wait();
  ASSERT_GT(results.size(), 4u);
  ASSERT_TRUE(results.back().completion());
  EXPECT_EQ(results.back().completion()->code, Code::ok);
  EXPECT_TRUE(results.front().headers());
  EXPECT_EQ(results[1].message()->user_response().message(), "a table please");
  std::string tokens;
  for (auto& r : results) {
    if (r.message() && r.message()->has_token()) tokens += r.message()->token();
  }
  const auto& final = results[results.size() - 2].message()->model_response();
  EXPECT_EQ(tokens, final.message());
  EXPECT_NE(tokens.find("|---|"), std::string::npos);

  zorb_api::ListResponsesRequest list;
  list.set_conversation_id(conversation.conversation_id());
  auto stored = call<zorb_api::ListResponsesResponse>(*client, "/zorb_api.Chat/ListResponses",
                                                      list, creds);
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored.message().responses_size(), 2);
  EXPECT_EQ(stored.message().responses(1).message(), final.message());
  EXPECT_FALSE(stored.message().responses(1).partial());
  EXPECT_EQ(stored.message().inflight_responses_size(), 0);

  zorb_api::LoadResponsesRequest load;
  load.set_conversation_id(conversation.conversation_id());
  load.add_response_ids(final.response_id());
  auto loaded = call<zorb_api::LoadResponsesResponse>(*client, "/zorb_api.Chat/LoadResponses",
                                                      load, creds);
  ASSERT_TRUE(loaded.ok());
  ASSERT_EQ(loaded.message().responses_size(), 1);
}

TEST_P(DevBackendTest, ConversationsAreListedUpdatedTitledAndDeletedForTheirOwnerOnly) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  auto a = newConversation(creds);
  auto b = newConversation(creds);

  zorb_api::UpdateConversationRequest update;
  update.set_conversation_id(a.conversation_id());
  update.set_title("Renamed");
  update.set_starred(true);
  auto updated = call<zorb_api::Conversation>(*client, "/zorb_api.Chat/UpdateConversation",
                                              update, creds);
  ASSERT_TRUE(updated.ok());
  EXPECT_EQ(updated.message().title(), "Renamed");
  EXPECT_TRUE(updated.message().starred());

  zorb_api::ListConversationsRequest page;
  page.set_page_size(1);
  auto first = call<zorb_api::ListConversationsResponse>(
      *client, "/zorb_api.Chat/ListConversations", page, creds);
  ASSERT_TRUE(first.ok());
  ASSERT_EQ(first.message().conversations_size(), 1);
  EXPECT_EQ(first.message().conversations(0).conversation_id(), a.conversation_id());
  ASSERT_TRUE(first.message().has_next_page_token());
  page.set_page_token(first.message().next_page_token());
  auto second = call<zorb_api::ListConversationsResponse>(
      *client, "/zorb_api.Chat/ListConversations", page, creds);
  ASSERT_EQ(second.message().conversations_size(), 1);
  EXPECT_EQ(second.message().conversations(0).conversation_id(), b.conversation_id());
  EXPECT_FALSE(second.message().has_next_page_token());

  AnonUser stranger;
  Headers strangerCreds = stranger.signIn(*client);
  zorb_api::GetConversationRequest get;
  get.set_conversation_id(a.conversation_id());
  EXPECT_EQ(call<zorb_api::Conversation>(*client, "/zorb_api.Chat/GetConversation", get,
                                         strangerCreds)
                .code,
            Code::notFound);

  zorb_api::DeleteConversationRequest del;
  del.set_conversation_id(a.conversation_id());
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/DeleteConversation", del, creds).code, Code::ok);
  EXPECT_EQ(call<zorb_api::Conversation>(*client, "/zorb_api.Chat/GetConversation", get, creds).code,
            Code::notFound);

  zorb_api::UploadFileRequest upload;
  upload.set_file_name("notes.txt");
  upload.set_file_mime_type("text/plain");
  upload.set_content("hello");
  auto file = call<zorb_api::FileMetadata>(*client, "/zorb_api.Chat/UploadFile", upload, creds);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.message().file_name(), "notes.txt");
  EXPECT_FALSE(file.message().file_uri().empty());
}

TEST_P(DevBackendTest, UploadFaultsRefuseThenHoldTheNextUploadsAndLaterOnesAreStored) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  zorb_api::UploadFileRequest upload;
  upload.set_file_mime_type("image/jpeg");
  upload.set_content("jpeg bytes");
  backend->uploadFaults().refuseNext(1);
  backend->uploadFaults().stallNext(1);

  auto refused = call<zorb_api::FileMetadata>(*client, "/zorb_api.Chat/UploadFile", upload, creds);
  ASSERT_EQ(refused.code, Code::invalidArgument);
  EXPECT_EQ(refused.error().message, std::optional<std::string>(UploadFaults::kModeratedText));

  // The held upload gets no answer; the client's own limit ends it.
  auto held = std::make_shared<std::promise<Code>>();
  rpc::unary<zorb_api::FileMetadata>(*client, "/zorb_api.Chat/UploadFile", kUnknown, upload, creds,
                                     [held](UnaryResult<zorb_api::FileMetadata> r) {
                                       try {
                                         held->set_value(r.code);
                                       } catch (const std::future_error&) {
                                       }
                                     });
  EXPECT_EQ(held->get_future().wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);

  auto stored = call<zorb_api::FileMetadata>(*client, "/zorb_api.Chat/UploadFile", upload, creds);
  ASSERT_TRUE(stored.ok());
  EXPECT_FALSE(stored.message().file_uri().empty());
  EXPECT_EQ(backend->uploadFaults().taken(), 2);
}

TEST_P(DevBackendTest, PinFilterAndSoftDeletionShapeTheListedConversations) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  auto a = newConversation(creds);
  auto b = newConversation(creds);
  auto c = newConversation(creds);
  zorb_api::UpdateConversationRequest pin;
  pin.set_conversation_id(b.conversation_id());
  pin.set_starred(true);
  ASSERT_TRUE(call<zorb_api::Conversation>(*client, "/zorb_api.Chat/UpdateConversation", pin, creds).ok());

  auto listed = [&](std::optional<bool> starred) {
    zorb_api::ListConversationsRequest req;
    req.set_page_size(10);
    if (starred) req.set_filter_is_starred(*starred);
    auto r = call<zorb_api::ListConversationsResponse>(*client, "/zorb_api.Chat/ListConversations", req, creds);
    std::vector<std::string> ids;
    for (const auto& x : r.message().conversations()) ids.push_back(x.conversation_id());
    return ids;
  };
  using Ids = std::vector<std::string>;
  EXPECT_EQ(listed(true), Ids{b.conversation_id()});
  EXPECT_EQ(listed(false), (Ids{c.conversation_id(), a.conversation_id()}));
  EXPECT_EQ(listed(std::nullopt), (Ids{b.conversation_id(), c.conversation_id(), a.conversation_id()}));

  zorb_api::SoftDeleteConversationRequest del;
  del.set_conversation_id(a.conversation_id());
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/SoftDeleteConversation", del, creds).code, Code::ok);
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/SoftDeleteConversation", del, creds).code, Code::notFound);
  EXPECT_EQ(listed(std::nullopt), (Ids{b.conversation_id(), c.conversation_id()}));
  zorb_api::GetConversationRequest get;
  get.set_conversation_id(a.conversation_id());
  EXPECT_EQ(call<zorb_api::Conversation>(*client, "/zorb_api.Chat/GetConversation", get, creds).code,
            Code::notFound);

  AnonUser stranger;
  Headers strangerCreds = stranger.signIn(*client);
  auto kept = newConversation(strangerCreds);
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/SoftDeleteAllConversations",
                        zorb_api::SoftDeleteAllConversationsRequest(), creds)
                .code,
            Code::ok);
  EXPECT_TRUE(listed(std::nullopt).empty());
  auto deleted = call<zorb_api::ListSoftDeletedConversationsResponse>(
      *client, "/zorb_api.Chat/ListSoftDeletedConversations", zorb_api::ListSoftDeletedConversationsRequest(), creds);
  ASSERT_TRUE(deleted.ok());
  ASSERT_EQ(deleted.message().conversations_size(), 3);
  EXPECT_EQ(deleted.message().conversations(2).conversation_id(), a.conversation_id());

  zorb_api::RestoreSoftDeletedConversationRequest restore;
  restore.set_conversation_id(c.conversation_id());
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/RestoreSoftDeletedConversation", restore, creds).code, Code::ok);
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/RestoreSoftDeletedConversation", restore, creds).code,
            Code::notFound);
  EXPECT_EQ(listed(std::nullopt), Ids{c.conversation_id()});
  get.set_conversation_id(kept.conversation_id());
  EXPECT_TRUE(call<zorb_api::Conversation>(*client, "/zorb_api.Chat/GetConversation", get, strangerCreds).ok());
}

TEST_P(DevBackendTest, CreateConversationAndRespondSendsConversationAnswerThenTitle) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  zorb_api::CreateConversationAndRespondRequest req;
  req.set_message("hello there");
  using Chunk = zorb_api::CreateConversationAndRespondResponseChunk;
  Collected<Chunk> got;
  auto stream = rpc::serverStream<zorb_api::CreateConversationAndRespondRequest, Chunk>(
      *client, "/zorb_api.Chat/CreateConversationAndRespond", creds, got.handler());
  ASSERT_FALSE(stream.send(req));
  auto results = got.wait();
  ASSERT_GT(results.size(), 4u);
  EXPECT_EQ(results.back().completion()->code, Code::ok);
  EXPECT_TRUE(results[1].message()->has_conversation());
  EXPECT_TRUE(results[2].message()->has_response());
  EXPECT_EQ(results[results.size() - 2].message()->title().new_title(), "hello there");
}

TEST_P(DevBackendTest, FaultsEndStreamsWithTheChosenOutcome) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  auto conversation = newConversation(creds);
  // Only the stalled stream waits for its deadline; the other cases run on the
  // normal client so a loaded machine cannot turn them into deadline errors.
  auto shortClient = makeClient(std::chrono::milliseconds(300));
  static const struct {
    const char* header;  // the fault header, or null for a prompt keyword
    const char* prompt;
    Code code;
    std::size_t messages;
    bool headers;
  } cases[] = {
      {"status:14:busy@1", "hi", Code::unavailable, 1, true},
      {nullptr, "hi [fault:status:8:slow down@2]", Code::resourceExhausted, 2, true},
      {"trailers-only:16:expired", "hi", Code::unauthenticated, 0, false},
      {"garbage@1", "hi", Code::internal, 1, true},
      {"stall@1", "hi", Code::deadlineExceeded, 1, true},
      {nullptr, "hi [fault:drop@2]", Code::unavailable, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header ? c.header : c.prompt);
    Headers headers = creds;
    if (c.header) headers["x-devbackend-fault"] = {c.header};
    zorb_api::AddResponseRequest req;
    req.set_conversation_id(conversation.conversation_id());
    req.set_message(c.prompt);
    Collected<zorb_api::AddResponseResponse> got;
    const bool stalls = c.code == Code::deadlineExceeded;
    auto stream = rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
        stalls ? *shortClient : *client, "/zorb_api.Chat/AddResponse", headers, got.handler());
    ASSERT_FALSE(stream.send(req));
    auto results = got.wait();
    ASSERT_FALSE(results.empty());
    const auto* done = results.back().completion();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, c.code);
    ASSERT_TRUE(done->error);
    std::size_t messages = 0;
    bool sawHeaders = false;
    for (auto& r : results) {
      messages += r.message() != nullptr;
      sawHeaders |= r.headers() != nullptr;
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(sawHeaders, c.headers);
  }
  // Unary procedures take the same faults.
  echo::EchoRequest req;
  auto r = call<echo::EchoResponse>(*client, "/echo.Echo/Echo", req,
                                    {{"x-devbackend-fault", {"status:7:no"}}});
  EXPECT_EQ(r.code, Code::permissionDenied);
  EXPECT_EQ(r.error().message, "no");
  // A reply that does not decode fails the call at once rather than at the deadline.
  auto garbled = call<echo::EchoResponse>(*client, "/echo.Echo/Echo", req,
                                          {{"x-devbackend-fault", {"garbage@0"}}});
  EXPECT_EQ(garbled.code, Code::internal);
}

TEST_P(DevBackendTest, CancelledTurnIsStoredPartialAndReconnectReplaysAnAnswerInFlight) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  auto conversation = newConversation(creds);
  zorb_api::AddResponseRequest req;
  req.set_conversation_id(conversation.conversation_id());
  req.set_message("a long story");
  Collected<zorb_api::AddResponseResponse> got;
  auto stream = rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
      *client, "/zorb_api.Chat/AddResponse", creds, got.handler());
  ASSERT_FALSE(stream.send(req));
  got.wait(5);

  zorb_api::ListResponsesRequest list;
  list.set_conversation_id(conversation.conversation_id());
  auto listed = call<zorb_api::ListResponsesResponse>(*client, "/zorb_api.Chat/ListResponses",
                                                      list, creds);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed.message().inflight_responses_size(), 1);
  const std::string inflightId = listed.message().inflight_responses(0).response_id();

  zorb_api::ReconnectResponseRequest reconnect;
  reconnect.set_response_id(inflightId);
  Collected<zorb_api::AddResponseResponse> again;
  auto replay = rpc::serverStream<zorb_api::ReconnectResponseRequest, zorb_api::AddResponseResponse>(
      *client, "/zorb_api.Chat/ReconnectResponse", creds, again.handler());
  ASSERT_FALSE(replay.send(reconnect));
  auto replayed = again.wait(3);
  ASSERT_GE(replayed.size(), 3u);
  // The reply as the server holds it comes first, then the reply from its start.
  ASSERT_TRUE(replayed[1].message() && replayed[2].message());
  EXPECT_EQ(replayed[1].message()->model_response().response_id(), inflightId);
  EXPECT_TRUE(replayed[1].message()->model_response().partial());
  EXPECT_EQ(replayed[2].message()->user_response().message(), "a long story");
  replay.cancel();

  stream.cancel();
  // The backend stores the partial answer once it sees the cancellation.
  bool partial = false;
  for (int i = 0; i < 200 && !partial; ++i) {
    auto now = call<zorb_api::ListResponsesResponse>(*client, "/zorb_api.Chat/ListResponses",
                                                     list, creds);
    partial = now.ok() && now.message().responses_size() == 2 &&
              now.message().responses(1).partial();
    if (!partial) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(partial);
  reconnect.set_response_id(inflightId);
  Collected<zorb_api::AddResponseResponse> gone;
  auto late = rpc::serverStream<zorb_api::ReconnectResponseRequest, zorb_api::AddResponseResponse>(
      *client, "/zorb_api.Chat/ReconnectResponse", creds, gone.handler());
  ASSERT_FALSE(late.send(reconnect));
  EXPECT_EQ(gone.wait().back().completion()->code, Code::notFound);
}

TEST_P(DevBackendTest, StoppingInflightResponsesEndsTheStreamEarlyWithoutError) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  auto conversation = newConversation(creds);
  zorb_api::AddResponseRequest req;
  req.set_conversation_id(conversation.conversation_id());
  req.set_message("a long story");
  Collected<zorb_api::AddResponseResponse> got;
  auto stream = rpc::serverStream<zorb_api::AddResponseRequest, zorb_api::AddResponseResponse>(
      *client, "/zorb_api.Chat/AddResponse", creds, got.handler());
  ASSERT_FALSE(stream.send(req));
  got.wait(5);
  zorb_api::StopConversationInflightResponsesRequest stop;
  stop.set_conversation_id(conversation.conversation_id());
  EXPECT_EQ(call<Empty>(*client, "/zorb_api.Chat/StopConversationInflightResponses", stop, creds).code,
            Code::ok);
  auto results = got.wait();
  ASSERT_TRUE(results.back().completion());
  EXPECT_EQ(results.back().completion()->code, Code::ok);
  EXPECT_LT(results.size(), 1000u);  // far short of the whole long answer
}

}  // namespace
}  // namespace zorb::devbackend

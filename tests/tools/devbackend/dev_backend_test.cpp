// The development backend's unary procedures: echo, the telemetry collector,
// TLS, the anonymous sign-in and the conversations of their owner.
#include "tools/devbackend/dev_backend.h"

#include <google/protobuf/empty.pb.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>

#include "anon_user/anon_user.pb.h"
#include "auth_frontend/auth_frontend.pb.h"
#include "echo/echo.pb.h"
#include "platform/rpc/grpc_protocol_client.h"
#include "platform/rpc/typed_calls.h"
#include "tools/devbackend/anon_user_registry.h"
#include "tools/devbackend/dev_backend_fixture.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::devbackend {
namespace {

using google::protobuf::Empty;
using rpc::Code;
using rpc::Headers;
using rpc::UnaryResult;
using testing::AnonUser;
using testing::call;
using testing::DevBackendTest;
using testing::kUnknown;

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

// A picture's upload, as the image page sends one (no file name).
zorb_api::UploadFileRequest jpegUpload() {
  zorb_api::UploadFileRequest upload;
  upload.set_file_mime_type("image/jpeg");
  upload.set_content("jpeg bytes");
  return upload;
}

TEST_P(DevBackendTest, UploadFaultsRefuseThenHoldTheNextUploadsAndLaterOnesAreStored) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  const zorb_api::UploadFileRequest upload = jpegUpload();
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

TEST_P(DevBackendTest, AHeldUploadIsStoredAndAnsweredOnlyWhenReleased) {
  AnonUser user;
  Headers creds = user.signIn(*client);
  const zorb_api::UploadFileRequest upload = jpegUpload();
  backend->uploadFaults().holdNext(1);

  auto answered = std::make_shared<std::promise<UnaryResult<zorb_api::FileMetadata>>>();
  rpc::unary<zorb_api::FileMetadata>(*client, "/zorb_api.Chat/UploadFile", kUnknown, upload, creds,
                                     [answered](UnaryResult<zorb_api::FileMetadata> r) { answered->set_value(std::move(r)); });
  auto answer = answered->get_future();
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // The next upload is not held.
  auto next = call<zorb_api::FileMetadata>(*client, "/zorb_api.Chat/UploadFile", upload, creds);
  ASSERT_TRUE(next.ok());

  backend->uploadFaults().release();
  auto held = answer.get();
  ASSERT_TRUE(held.ok());
  EXPECT_NE(held.message().file_metadata_id(), next.message().file_metadata_id());
  EXPECT_EQ(backend->uploadFaults().taken(), 0);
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

}  // namespace
}  // namespace zorb::devbackend

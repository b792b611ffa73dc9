// The chat service client: literal paths of the procedures the Parts single
// out, and the stream forms, which take the request through the handle.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/schema/message_coding.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::api {
namespace {

// Records calls; a stream delivers `streamMessages` and a completion once its
// request is sent, a unary call is answered with an empty message.
class RecordingClient : public rpc::ProtocolClient {
 public:
  std::vector<std::string> paths;
  std::vector<std::string> requests;
  std::vector<std::string> streamMessages;

  rpc::Cancelable unary(std::string_view path, rpc::Idempotency idempotency, std::string requestBytes,
                        rpc::Headers, UnaryCompletion completion) override {
    EXPECT_EQ(idempotency, rpc::Idempotency::IDEMPOTENCY_UNKNOWN);
    paths.emplace_back(path);
    requests.push_back(std::move(requestBytes));
    completion(rpc::RawUnaryResult::success(""));
    return rpc::Cancelable();
  }

  class Stream : public rpc::RawServerStream {
   public:
    Stream(RecordingClient& c, StreamHandler h) : client_(c), handler_(std::move(h)) {}
    std::optional<rpc::RpcError> send(std::string bytes) override {
      client_.requests.push_back(std::move(bytes));
      handler_(rpc::RawStreamResult{rpc::StreamHeaders{}});
      for (const auto& m : client_.streamMessages) handler_(rpc::RawStreamResult{m});
      handler_(rpc::RawStreamResult{rpc::StreamCompletion{}});
      return std::nullopt;
    }
    void cancel() override {}

   private:
    RecordingClient& client_;
    StreamHandler handler_;
  };

  std::shared_ptr<rpc::RawServerStream> serverStream(std::string_view path, rpc::Headers,
                                                     StreamHandler onResult) override {
    paths.emplace_back(path);
    return std::make_shared<Stream>(*this, std::move(onResult));
  }
};

TEST(ChatServiceClient, UnaryProceduresUseTheirLiteralPaths) {
  auto protocol = std::make_shared<RecordingClient>();
  zorb_api::ChatClient chat(protocol);
  auto ignore = [](auto) {};
  chat.getConversation(zorb_api::GetConversationRequest(), {}, ignore);
  chat.getConversationV2(zorb_api::GetConversationRequest(), {}, ignore);
  chat.getShareLinkAndIncrementViewCount(zorb_api::GetShareLinkRequest(), {}, ignore);
  chat.softDeleteSingleMemoryV2(zorb_api::DeleteSingleMemoryV2Request(), {}, ignore);
  chat.listImageGenerations(google::protobuf::Empty(), {}, ignore);
  chat.getSuggestions(zorb_api::GetSuggestionsRequest(), {}, ignore);
  const std::vector<std::string> expected = {
      "/zorb_api.Chat/GetConversation",
      "/zorb_api.Chat/GetConversation_V2",
      "/zorb_api.Chat/GetShareLinkAndIncrementViewCount",
      "/zorb_api.Chat/SoftDeleteSingleMemoryV2",
      "/zorb_api.Chat/ListImageGenerations",
      "/zorb_api.Chat/GetSuggestions",
  };
  EXPECT_EQ(protocol->paths, expected);
}

TEST(ChatServiceClient, StreamFormsSendTheRequestThroughTheHandle) {
  auto protocol = std::make_shared<RecordingClient>();
  zorb_api::AddResponseResponse chunk;
  chunk.set_token("hi");
  protocol->streamMessages = {encodeMessage(chunk), std::string("\x12\x05", 2)};  // the second is cut short
  zorb_api::ChatClient chat(protocol);

  std::vector<std::string> tokens;
  std::optional<rpc::StreamCompletion> end;
  auto stream = chat.addResponse({}, [&](rpc::StreamResult<zorb_api::AddResponseResponse> r) {
    if (auto* m = r.message()) tokens.push_back(m->token());
    if (auto* c = r.completion()) end = *c;
  });
  EXPECT_EQ(protocol->paths, std::vector<std::string>{"/zorb_api.Chat/AddResponse"});
  EXPECT_TRUE(protocol->requests.empty());  // nothing is sent before `send`

  zorb_api::AddResponseRequest request;
  request.set_message("hello");
  EXPECT_FALSE(stream.send(request));
  ASSERT_EQ(protocol->requests.size(), 1u);
  EXPECT_EQ(protocol->requests[0], encodeMessage(request));
  EXPECT_EQ(tokens, std::vector<std::string>{"hi"});
  ASSERT_TRUE(end);
  EXPECT_NE(end->code, rpc::Code::ok);  // the broken message ends the stream with an error

  auto sequence = chat.reconnectResponseV2({});
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(protocol->paths.back(), "/zorb_api.Chat/ReconnectResponseV2");
}

TEST(ChatServiceClient, DescriptorsMatchPathsAndKinds) {
  using M = zorb_api::ChatClient::Metadata::Methods;
  const struct {
    const MethodDescriptor& method;
    const char* path;
    MethodKind kind;
  } cases[] = {
      {M::createConversation, "/zorb_api.Chat/CreateConversation", MethodKind::unary},
      {M::createConversationAndRespond, "/zorb_api.Chat/CreateConversationAndRespond", MethodKind::serverStream},
      {M::getConversationV2, "/zorb_api.Chat/GetConversation_V2", MethodKind::unary},
      {M::readResponse, "/zorb_api.Chat/ReadResponse", MethodKind::serverStream},
      {M::readResponseAudioFile, "/zorb_api.Chat/ReadResponseAudioFile", MethodKind::serverStream},
      {M::addResponse, "/zorb_api.Chat/AddResponse", MethodKind::serverStream},
      {M::reconnectResponse, "/zorb_api.Chat/ReconnectResponse", MethodKind::serverStream},
      {M::reconnectResponseV2, "/zorb_api.Chat/ReconnectResponseV2", MethodKind::serverStream},
      {M::stopInflightResponse, "/zorb_api.Chat/StopInflightResponse", MethodKind::unary},
      {M::getSuggestions, "/zorb_api.Chat/GetSuggestions", MethodKind::unary},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.method.path(), c.path);
    EXPECT_EQ(c.method.kind, c.kind) << c.path;
    EXPECT_EQ(c.method.service, "zorb_api.Chat");
  }
}

}  // namespace
}  // namespace zorb::api

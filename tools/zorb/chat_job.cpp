#include "tools/zorb/chat_job.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "api/backend/streams/response_conversion.h"
#include "app/chat/conversations_manager.h"
#include "app/models/message_tree.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/uuid.h"
#include "tools/zorb/session_job.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::tools {

namespace {

using models::Conversation;
using models::Message;

// Keeps the program's output to the reply: the store's warnings and errors
// go to standard error, its other lines are left out.
void storeLog(std::string_view line, telemetry::LogLevel level) {
  if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
    std::fprintf(stderr, "%s\n", telemetry::formatLogLine(line, level, std::chrono::system_clock::now()).c_str());
  }
}

// Prints the part of the reply's text not printed yet.
class ReplyPrinter {
 public:
  void show(const std::string& text) {
    if (text.size() <= printed_.size() || text.compare(0, printed_.size(), printed_) != 0) return;
    if (printed_.empty()) std::fputs("reply: ", stdout);
    std::fputs(text.c_str() + printed_.size(), stdout);
    std::fflush(stdout);
    printed_ = text;
  }
  bool printedAny() const { return !printed_.empty(); }

 private:
  std::string printed_;
};

runtime::Task<int> sendPrompt(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model, std::string prompt) {
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  chat::ChatStoreServices services;
  services.log = storeLog;
  services.messageFromResponse = [api](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);

  auto created = co_await api->createConversation("", false);
  if (!created.ok()) {
    std::fprintf(stderr, "zorb: chat: %s\n", backend::readableDescription(created.error()).c_str());
    co_return 1;
  }
  const std::string conversationID = created.value();
  store->startNewConversation();
  const std::string localID = store->list().selectedConversationLocalID().value();
  store->setEmptyConversationID(localID, conversationID, false);

  const models::Date now = store->context().now();
  Message user;
  user.localID = foundation::Uuid::random().uuidString();
  user.sender = models::Sender::user;
  user.message = prompt;
  user.createTime = now;
  Message reply = Message::assistantPlaceholder(user, std::nullopt, std::nullopt, now);
  store->edits().addTurn(localID, user, reply);

  ReplyPrinter printer;
  auto printing = store->list().messageChanged().sink([&printer, id = reply.localID](const Message& m) {
    if (m.localID == id) printer.show(m.message);
  });

  zorb_api::AddResponseRequest request;
  request.set_conversation_id(conversationID);
  request.set_message(prompt);
  auto sequence = api->appChatClient().addResponse(api->headersWithRequestID());
  if (auto refused = sequence->send(request)) {
    std::fprintf(stderr, "zorb: chat: %s\n", backend::rpcErrorShortDescription(*refused).c_str());
    co_return 1;
  }
  store->edits().setSentAddResponseRequest(localID, user.localID, request);
  auto chunks = chat::chunkStreamOf(api->consumeAddResponseStream(sequence, "add_response", "chat"));

  chat::ConversationsManager::StreamTurn turn;
  turn.conversationLocalID = localID;
  turn.conversationID = conversationID;
  turn.userMessageLocalID = user.localID;
  turn.zorbMessageLocalID = reply.localID;
  store->tasks().startGeneratingTask(localID, [store, turn, chunks] { return store->consumeResponseStream(turn, chunks); });
  co_await store->tasks().waitForCancelTask(localID);

  const auto conversation = store->list().conversation(localID);
  const Message* answer = conversation ? conversation->messageTree.find(reply.localID) : nullptr;
  if (!answer) co_return 1;
  printer.show(answer->message);
  if (printer.printedAny()) std::fputs("\n", stdout);
  if (const Error* error = answer->state.error()) {
    std::fprintf(stderr, "zorb: chat: %s\n", error->describe().c_str());
    co_return 1;
  }
  std::printf("final: %s\n", answer->message.c_str());
  std::printf("conversation: %s\n", conversationID.c_str());
  co_return 0;
}

}  // namespace

void startChatJob(runtime::MainLoop& loop, const foundation::AppHome& home, ChatJobOptions options,
                  std::function<void(int)> done) {
  SessionJobOptions session;
  session.backendURL = options.backendURL;
  session.afterSignIn = [loop = &loop, prompt = options.prompt](std::shared_ptr<session::ZorbModel> model) {
    return sendPrompt(loop, std::move(model), prompt);
  };
  startSessionJob(loop, home, std::move(session), std::move(done));
}

}  // namespace zorb::tools

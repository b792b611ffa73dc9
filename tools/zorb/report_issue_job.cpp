#include "tools/zorb/report_issue_job.h"

#include <chrono>
#include <memory>
#include <utility>
#include <variant>

#include "api/backend/streams/response_conversion.h"
#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/reasoning/report_issue_sheet.h"
#include "app/conversation/reasoning/report_issue_sheet_model.h"
#include "app/models/message_tree.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/task.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"
#include "tools/zorb/job_first_turn.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using conversation::ReportIssueSheetModel;
using models::Message;

void reportStoreLog(std::string_view line, telemetry::LogLevel level) {
  if (level == telemetry::LogLevel::warning || level == telemetry::LogLevel::error) {
    TerminalText(stderr).print(telemetry::formatLogLine(line, level, std::chrono::system_clock::now()) + "\n");
  }
}

int failReportIssue(const std::string& what) {
  TerminalText(stderr).print("zorb: report-issue: " + what + "\n");
  return 1;
}

// Sends `prompt` as the first turn of a new conversation; the finished
// reply, or the status to end with.
runtime::Task<std::variant<Message, AfterSignIn>> replyTo(runtime::MainLoop* loop,
                                                          std::shared_ptr<backend::ZorbBackend> api,
                                                          std::string prompt) {
  chat::ChatStoreServices services;
  services.log = reportStoreLog;
  services.messageFromResponse = [api](const zorb_api::Response& response, bool fromHistory) {
    return backend::messageFromResponse(response, fromHistory, api->context(), backend::ConversionHooks{});
  };
  auto store = chat::ConversationsManager::create(*loop, [api] { return api; }, services);
  auto created = co_await api->createConversation("", false);
  if (!created.ok()) {
    if (isSessionRejection(created.error())) co_return AfterSignIn{1, created.error()};
    co_return AfterSignIn{failReportIssue(backend::readableDescription(created.error()))};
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

  FirstTurn turn{.conversationLocalID = localID,
                 .conversationID = conversationID,
                 .userMessageLocalID = user.localID,
                 .zorbMessageLocalID = reply.localID,
                 .prompt = prompt,
                 .modelName = std::nullopt,
                 .surface = "chat",
                 .keepSentRequest = true};
  auto sending = sendFirstTurn(*api, store, std::move(turn));
  std::optional<std::string> refused = co_await std::move(sending);
  if (refused) co_return AfterSignIn{failReportIssue(*refused)};

  const auto conversation = store->list().conversation(localID);
  const Message* answer = conversation ? conversation->messageTree.find(reply.localID) : nullptr;
  if (!answer) co_return AfterSignIn{failReportIssue("the reply went missing")};
  if (const Error* error = answer->state.error()) co_return AfterSignIn{failReportIssue(error->describe())};
  co_return *answer;
}

runtime::Task<AfterSignIn> reportIssue(runtime::MainLoop* loop, std::shared_ptr<session::ZorbModel> model,
                                  ReportIssueJobOptions options) {
  std::shared_ptr<backend::ZorbBackend> api = model->backend();
  auto replied = co_await replyTo(loop, api, options.prompt);
  if (auto* ended = std::get_if<AfterSignIn>(&replied)) co_return *ended;
  const Message answer = std::get<Message>(std::move(replied));
  const TerminalText out(stdout);
  out.print("final: " + answer.message + "\n");

  // The sheet as the reply's menu opens it, in a window of its own.
  // The sheet may close after this job ended: the flag outlives the job.
  auto closed = std::make_shared<bool>(false);
  ReportIssueSheetModel::Context context;
  context.loop = loop;
  context.backend = api;
  context.dismiss = [closed] { *closed = true; };
  auto sheet = ReportIssueSheetModel::make(std::move(context), {.message = answer, .showCategories = true});
  ui::TestApp app;
  app.setRoot(conversation::ReportIssueSheet(sheet, [closed] { *closed = true; }));
  app.advance(0.5);
  ui::View* field = app.find(ui::byType("TextView"));
  if (!field || !app.tap(*field) || !app.type(options.text)) co_return AfterSignIn{failReportIssue("the sheet takes no text")};
  app.advance(0.1);
  ui::View* submit = app.find(ui::byText("Submit"));
  if (!submit) co_return AfterSignIn{failReportIssue("the sheet has no Submit button")};
  // The touch lands on the button that holds the label.
  app.tap(app.frameInWindow(*submit).center());
  app.advance(0.1);
  // Until the report went out or failed (a minute at most).
  for (int waited = 0; sheet->state.value() == ReportIssueSheetModel::ReportState::processing; waited += 20) {
    if (waited > 60000) co_return AfterSignIn{failReportIssue("the report took too long")};
    auto slept = co_await runtime::sleep(std::chrono::milliseconds(20));
    if (!slept) co_return AfterSignIn{1};
  }
  if (sheet->state.value() == ReportIssueSheetModel::ReportState::sent) {
    out.print("report: sent\n");
    co_return AfterSignIn{0};
  }
  if (const auto& error = sheet->errorMessage.value()) {
    out.print("report: failed: " + *error + "\n");
    co_return AfterSignIn{1};
  }
  co_return AfterSignIn{failReportIssue("the sheet did not send the report")};
}

}  // namespace

void startReportIssueJob(runtime::MainLoop& loop, const foundation::AppHome& home, ReportIssueJobOptions options,
                         std::function<void(int)> done) {
  if (!foundation::isValidUtf8(options.prompt)) return done(failReportIssue("the prompt is not valid UTF-8"));
  if (!foundation::isValidUtf8(options.text)) return done(failReportIssue("the report is not valid UTF-8"));
  SessionJobOptions session;
  session.backend = options.backend;
  session.afterSignIn = [loop = &loop, options](std::shared_ptr<session::ZorbModel> model) {
    return reportIssue(loop, std::move(model), options);
  };
  startSessionJob(loop, home, std::move(session), std::move(done));
}

}  // namespace zorb::tools

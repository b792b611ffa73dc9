#include "tools/zorb/report_issue_job.h"

#include <chrono>
#include <memory>
#include <utility>

#include "app/root/driver.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/ui/testing/screen_reach.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/session_job.h"
#include "tools/zorb/terminal_conversation.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using models::Message;

int failReportIssue(const std::string& what) { return failJob("report-issue", what); }

// Sends the prompt and waits for its reply to finish (in whichever
// conversation the app put it); the reply, or the status to end with.
runtime::Task<std::variant<Message, int>> replyTo(AppRun& run, std::string prompt) {
  ReplyOutput quiet(ReplyForm::final);
  Result<TurnReply> turn = co_await takeTurn(run, std::move(prompt), quiet);
  if (!turn) co_return failReportIssue(turn.error().message());
  if (const Error* error = turn->message.state.error()) {
    const Error failed = *error;
    if (co_await sessionEndedAfter(run, failed)) co_return 1;
    co_return failReportIssue(failed.describe());
  }
  co_return turn->message;
}

runtime::Task<int> reportIssue(AppRun& run, std::string prompt, std::string text) {
  run.launch();
  if (int failed = co_await signInToApp(run, std::nullopt)) co_return failed;
  auto replied = co_await replyTo(run, std::move(prompt));
  if (const int* status = std::get_if<int>(&replied)) co_return *status;
  const TerminalText out(stdout);
  out.print("final: " + std::get<Message>(replied).message + "\n");

  // The reply's own menu: its last "More Actions Menu" button, "Report Issue".
  if (!co_await tapWhenShown(run, ui::byAccessibilityLabel("More Actions Menu"), 10s, /*last=*/true)) {
    co_return failReportIssue("the reply has no actions menu");
  }
  ui::SystemRecorder& system = run.app->window().system();
  if (!co_await run.waitUntil([&] { return system.menuOpen; }, 5s) || !system.chooseMenuAction("Report Issue")) {
    co_return failReportIssue("the reply's menu has no Report Issue");
  }
  // Named first: g++ 12 mishandles temporaries in an awaited expression.
  runtime::Task<bool> typing = typeIntoWhenShown(run, ui::byId("reportIssue.text"), std::move(text), 10s);
  if (!co_await std::move(typing)) {
    co_return failReportIssue("the report sheet did not open, or took no text");
  }
  if (!co_await tapWhenShown(run, ui::byId("reportIssue.submit"), 5s)) co_return failReportIssue("the sheet has no Submit button");
  // Sent: the button's checkmark, then the sheet closes by itself;
  // refused: the error under the text (in the sheet's scrolled content,
  // below its half height).
  bool sent = false;
  ui::View* refused = nullptr;
  auto answered = [&] {
    sent = run.hands->findVisible(ui::byId("reportIssue.sent")) || !run.hands->find(ui::byId("reportIssue.submit"));
    refused = run.hands->find(ui::byId("reportIssue.error"));
    return sent || refused;
  };
  if (!co_await run.waitUntil(answered, 60s)) co_return failReportIssue("the report took too long");
  if (sent) {
    out.print("report: sent\n");
    co_return 0;
  }
  out.print("report: failed: " + ui::textShownIn(*run.hands, *refused) + "\n");
  co_return 1;
}

}  // namespace

void startReportIssueJob(JobStart start, const ReportCommand& command) {
  const std::string prompt = command.prompt.value_or(kReportIssuePrompt);
  const std::string text = command.text;
  if (!foundation::isValidUtf8(prompt)) return start.done(failReportIssue("the prompt is not valid UTF-8"));
  if (!foundation::isValidUtf8(text)) return start.done(failReportIssue("the report is not valid UTF-8"));
  runAppJob(start, "report-issue", {.backend = command.backend},
            [prompt, text](AppRun& run) { return reportIssue(run, prompt, text); });
}

}  // namespace zorb::tools

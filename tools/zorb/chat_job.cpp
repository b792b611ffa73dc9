#include "tools/zorb/chat_job.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "api/backend/backend_error.h"
#include "app/root/driver.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_conversation.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using models::Message;

int failChat(const std::string& what) { return failJob("chat", what); }

// Picks the first model of `mode` in the toolbar's model menu, as a person
// taps it; the chosen model's id, or an error.
runtime::Task<Result<std::string>> chooseModel(AppRun& run, std::string mode) {
  root::ZorbApp& app = *run.app;
  std::optional<std::string> id;
  std::optional<Error> unknown;
  auto listed = [&] {
    Result<std::optional<std::string>> model = root::listedModelOfMode(app, mode);
    if (!model) unknown = model.error();
    id = model ? *model : std::nullopt;
    return unknown || id;
  };
  if (!co_await run.waitUntil(listed, 15s)) co_return Error("chat", "the model list has no " + mode + " model");
  if (unknown) co_return *unknown;
  if (!co_await tapWhenShown(run, ui::byId("modelButton"), 5s)) co_return Error("chat", "the toolbar has no model button");
  if (!co_await tapWhenShown(run, ui::byId("modelRow:" + *id), 5s)) {
    co_return Error("chat", "the model menu has no row for " + *id);
  }
  // The menu closes first; its row's choice lands as it goes.
  if (!co_await run.waitUntil([&] { return root::selectedModelID(app) == *id; }, 5s)) {
    co_return Error("chat", "the model menu did not choose " + *id);
  }
  co_return *id;
}

// Reads the reply aloud as its speech button does, the virtual loudspeaker
// writing what played; an error text, or none.
runtime::Task<std::optional<std::string>> readAloud(AppRun& run) {
  if (!co_await tapWhenShown(run, ui::byAccessibilityLabel("Speech"), 10s, /*last=*/true)) {
    co_return "the reply has no speech button";
  }
  // Done once the player has played and stopped, or failed.
  bool played = false;
  bool finished = false;
  bool failed = false;
  runtime::Cancellable watching = root::watchReadAloud(*run.app, [&](const std::optional<root::ReadAloudFacts>& player) {
    if (!player) return;
    played = played || player->playing;
    failed = player->failed;
    finished = failed || (played && !player->playing && !player->loading);
  });
  if (!co_await run.waitUntil([&] { return finished; }, 60s)) co_return "reading aloud took too long";
  if (failed) co_return "the reply could not be read aloud";
  // Closing the bar (when it still shows) stops the player and closes the
  // loudspeaker's file.
  if (shownInApp(run, ui::byId("ttsClose"))) (void)co_await tapWhenShown(run, ui::byId("ttsClose"), 2s);
  co_await run.waitUntil([] { return false; }, 200ms);
  co_return std::nullopt;
}

runtime::Task<int> chat(AppRun& run, const ChatCommand& line, bool interactive, std::filesystem::path historyFile) {
  run.launch();
  const ReplyForm form = line.json ? ReplyForm::json : ::isatty(STDOUT_FILENO) ? ReplyForm::streamed : ReplyForm::final;
  Result<SignedIn> signedIn = co_await signInAsAPersonWould(run, form != ReplyForm::json);
  if (!signedIn) co_return failChat(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  const TerminalText out(stdout);
  if (line.model) {
    auto chosen = co_await chooseModel(run, *line.model);
    if (!chosen) co_return failChat(chosen.error().describe());
    if (form != ReplyForm::json) out.print("model: " + *chosen + "\n");
  }
  if (line.conversationId) {
    auto opened = co_await openConversationAsAPersonWould(run, *line.conversationId);
    if (!opened) co_return failChat(opened.error().message());
  }
  ReplyOutput replies(form);
  if (interactive) co_return co_await holdConversation(run, replies, personMessages(), historyFile);

  Result<TurnReply> turn = co_await takeTurn(run, line.prompt.value_or(kDefaultPrompt), replies);
  if (!turn) co_return failChat(turn.error().message());
  if (const Error* error = turn->message.state.error()) {
    const Error failed = *error;
    replies.abandon();
    if (co_await sessionEndedAfter(run, failed)) co_return 1;
    co_return failChat(failed.describe());
  }
  replies.finish(turn->message, turn->conversationID);
  if (form != ReplyForm::json) out.print("conversation: " + turn->conversationID + "\n");
  if (line.readAloudWav) {
    auto failure = co_await readAloud(run);
    if (failure) co_return failChat(*failure);
    if (form != ReplyForm::json) out.print("read aloud: " + *line.readAloudWav + "\n");
  }
  co_return 0;
}

}  // namespace

void startChatJob(JobStart start, const ChatCommand& line) {
  // Nothing goes to the server with a prompt that cannot be sent.
  if (line.prompt && !foundation::isValidUtf8(*line.prompt)) return start.done(failChat("the prompt is not valid UTF-8"));
  // Typing on a terminal with no prompt holds a conversation, its replies on
  // standard output wherever that goes (`zorb | tee log`).
  const bool interactive = !line.prompt && !line.json && !line.readAloudWav && ::isatty(STDIN_FILENO);
  AppRunOptions runOptions{.backend = line.backend};
  if (line.readAloudWav) runOptions.audio.playbackWavPath = *line.readAloudWav;
  runAppJob(start, "chat", std::move(runOptions),
            [line, interactive, history = start.home.root() / "chat_history"](AppRun& run) {
              return chat(run, line, interactive, history);
            });
}

}  // namespace zorb::tools

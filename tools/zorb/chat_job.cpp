#include "tools/zorb/chat_job.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "api/backend/backend_error.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/message_tree.h"
#include "app/models/zorb_language_model.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "app/voice/readaloud/text_to_speech_manager.h"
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
  const auto wanted = models::modeFromText(mode);
  if (!wanted) co_return Error("chat", "there is no model mode " + mode);
  std::optional<std::string> id;
  auto listed = [&] {
    for (const auto& model : app.userManager()->availableModels.value().models) {
      if (model.modelMode == *wanted) id = model.id;
    }
    return id.has_value();
  };
  if (!co_await run.waitUntil(listed, 15s)) co_return Error("chat", "the model list has no " + mode + " model");
  if (!co_await tapWhenShown(run, ui::byId("modelButton"), 5s)) co_return Error("chat", "the toolbar has no model button");
  if (!co_await tapWhenShown(run, ui::byId("modelRow:" + *id), 5s)) {
    co_return Error("chat", "the model menu has no row for " + *id);
  }
  // The menu closes first; its row's choice lands as it goes.
  if (!co_await run.waitUntil([&] { return app.userManager()->selectedModel.id == *id; }, 5s)) {
    co_return Error("chat", "the model menu did not choose " + *id);
  }
  co_return *id;
}

// Reads the reply aloud as its speech button does, the virtual loudspeaker
// writing what played; an error text, or none.
runtime::Task<std::optional<std::string>> readAloud(AppRun& run) {
  root::ZorbApp& app = *run.app;
  if (!co_await tapWhenShown(run, ui::byAccessibilityLabel("Speech"), 10s, /*last=*/true)) {
    co_return "the reply has no speech button";
  }
  auto& manager = *app.toolbar()->textToSpeechManager;
  // Done once the player has played and stopped, or failed.
  bool played = false;
  std::optional<runtime::Cancellable> playing;
  auto finished = [&] {
    auto player = manager.currentPlayer.value();
    if (!player) return false;
    if (!playing) playing = player->isPlaying.sink([&played](bool now) { played = played || now; });
    return player->hasError.value() || (played && !player->isPlaying.value() && !player->isLoading.value());
  };
  if (!co_await run.waitUntil(finished, 60s)) co_return "reading aloud took too long";
  if (manager.currentPlayer.value()->hasError.value()) co_return "the reply could not be read aloud";
  // Closing the bar stops the player and closes the loudspeaker's file.
  manager.currentPlayer.value()->isOpen.send(false);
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

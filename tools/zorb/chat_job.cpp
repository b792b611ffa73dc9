#include "tools/zorb/chat_job.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "api/backend/backend_error.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/input/toolbar/toolbar_view_model.h"
#include "app/models/message_tree.h"
#include "app/models/zorb_language_model.h"
#include "app/root/zorb_app.h"
#include "app/session/zorb_model.h"
#include "app/shell/managers/user_manager.h"
#include "app/voice/readaloud/text_to_speech_manager.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
using models::Message;

int failChat(const std::string& what) {
  TerminalText(stderr).print("zorb: chat: " + what + "\n");
  return 1;
}

// Prints the part of the reply's text not printed yet, escaped for a
// terminal; a character the text so far cuts short waits for its end.
class ReplyPrinter {
 public:
  void show(const std::string& text, bool complete = false) {
    const std::size_t upTo = complete ? text.size() : completeUtf8Prefix(text);
    if (upTo <= printed_ || text.compare(0, printed_, shownText_, 0, printed_) != 0) return;
    if (printed_ == 0) out_.print("reply: ");
    out_.print(std::string_view(text).substr(printed_, upTo - printed_));
    std::fflush(stdout);
    shownText_ = text.substr(0, upTo);
    printed_ = upTo;
  }
  bool printedAny() const { return printed_ > 0; }

 private:
  TerminalText out_{stdout};
  std::string shownText_;
  std::size_t printed_ = 0;
};

struct ChatJob {
  ChatJobOptions options;
  std::function<void(int)> done;
  runtime::MainLoop* loop = nullptr;
  std::unique_ptr<AppRun> run;
};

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

runtime::Task<int> chat(std::shared_ptr<ChatJob> job) {
  AppRun& run = *job->run;
  root::ZorbApp& app = *run.app;
  run.launch();
  Result<SignedIn> signedIn = co_await signInAsAPersonWould(run);
  if (!signedIn) co_return failChat(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  if (job->options.model) {
    auto chosen = co_await chooseModel(run, *job->options.model);
    if (!chosen) co_return failChat(chosen.error().describe());
    TerminalText(stdout).print("model: " + *chosen + "\n");
  }

  // The reply follows its message in the store as it streams in.
  chat::ConversationsManager& store = *app.conversations();
  ReplyPrinter printer;
  std::optional<std::string> replyID;
  auto printing = store.list().messageChanged().sink([&](const Message& m) {
    if (m.sender == models::Sender::user) return;
    if (!replyID) replyID = m.localID;
    if (m.localID == *replyID) printer.show(m.message);
  });
  if (auto sent = co_await sendAsAPersonWould(run, job->options.prompt); !sent) co_return failChat(sent.error().message());
  // The conversation the reply went into (the selected one, or a fresh one
  // the app put in place of a selection a history page took away).
  std::string localID = store.list().selectedConversationLocalID().value();
  auto finished = [&] {
    answerAppPrompts(run);
    if (!replyID) return false;
    for (const auto& c : *store.list().conversations().value()) {
      if (c.messageTree.find(*replyID)) localID = c.localID;
    }
    return !store.tasks().conversationLocalIDToGeneratingTask().value().contains(localID);
  };
  if (!co_await run.waitUntil(finished, 300s)) co_return failChat("the reply did not finish");
  const auto conversation = store.list().conversation(localID);
  const Message* answer = conversation ? conversation->messageTree.find(*replyID) : nullptr;
  if (!answer) co_return failChat("the reply is not in the conversation");
  printer.show(answer->message, true);
  if (printer.printedAny()) std::fputs("\n", stdout);
  if (const Error* error = answer->state.error()) {
    const Error failed = *error;
    if (co_await sessionEndedAfter(run, failed)) co_return 1;
    co_return failChat(failed.describe());
  }
  const TerminalText out(stdout);
  out.print("final: " + answer->message + "\n");
  out.print("conversation: " + conversation->conversationID.value_or("") + "\n");
  if (job->options.readAloudWav) {
    auto failure = co_await readAloud(run);
    if (failure) co_return failChat(*failure);
    out.print("read aloud: " + *job->options.readAloudWav + "\n");
  }
  co_return 0;
}

}  // namespace

void startChatJob(runtime::MainLoop& loop, const foundation::AppHome& home, foundation::UserDefaults& defaults,
                  ChatJobOptions options, std::function<void(int)> done) {
  // Nothing goes to the server with a prompt that cannot be sent.
  if (!foundation::isValidUtf8(options.prompt)) return done(failChat("the prompt is not valid UTF-8"));
  auto job = std::make_shared<ChatJob>();
  job->options = std::move(options);
  job->done = std::move(done);
  job->loop = &loop;
  AppRunOptions runOptions{.backend = job->options.backend, .fonts = job->options.fonts};
  if (job->options.readAloudWav) runOptions.audio.playbackWavPath = *job->options.readAloudWav;
  auto run = startAppRun(loop, home, defaults, std::move(runOptions));
  if (!run) return job->done(failChat(run.error().describe()));
  job->run = std::move(*run);
  runtime::spawnDetached(loop, [](std::shared_ptr<ChatJob> job) -> runtime::Task<void> {
    const int status = co_await chat(job);
    std::fflush(stdout);
    auto done = std::move(job->done);
    job->run.reset();
    done(status);
  }(job));
}

}  // namespace zorb::tools

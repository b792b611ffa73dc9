#include "tools/zorb/terminal_conversation.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <unordered_set>

#include "app/root/driver.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/percent_encoding.h"
#include "tools/cli/line_editor.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

void printJsonEvent(const foundation::Json& event) {
  const std::string line = event.dump(-1, ' ', false, foundation::Json::error_handler_t::replace) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// One line typed on the terminal, read on a thread of its own so that the
// app goes on meanwhile; none at Ctrl-D.
runtime::Task<std::optional<std::string>> readTypedLine(AppRun& run, cli::LineEditor& editor) {
  std::optional<std::string> line;
  std::atomic<bool> read = false;
  std::thread reader([&] {
    line = editor.readLine("> ");
    read = true;
  });
  while (!co_await run.waitUntil([&] { return read.load(); }, 1h)) {
  }
  reader.join();
  co_return line;
}

}  // namespace

void ReplyOutput::begin() { shown_.clear(); }

void ReplyOutput::show(const std::string& text) {
  if (form_ == ReplyForm::final) return;
  const std::size_t upTo = completeUtf8Prefix(text);
  if (upTo <= shown_.size() || text.compare(0, shown_.size(), shown_) != 0) return;
  const std::string delta = text.substr(shown_.size(), upTo - shown_.size());
  if (form_ == ReplyForm::json) {
    printJsonEvent({{"event", "delta"}, {"text", delta}});
  } else {
    TerminalText(stdout).print(delta);
    std::fflush(stdout);
  }
  shown_ = text.substr(0, upTo);
}

namespace {

// The reply's sources as its sources sheet lists them: each address once,
// numbered from 1.
std::vector<models::WebSearchResult> sourcesOf(const models::Message& reply) {
  std::vector<models::WebSearchResult> sources;
  std::unordered_set<std::string> seen;
  for (const auto& result : reply.webResults) {
    if (seen.insert(result.url).second) sources.push_back(result);
  }
  return sources;
}

}  // namespace

void ReplyOutput::finish(const models::Message& reply, const std::string& conversationID) {
  // The end of a reply whose text went on past what was shown (or took
  // another turn than it did, shown whole after the part already shown).
  const std::string& text = reply.message;
  const bool goesOn = text.compare(0, shown_.size(), shown_) == 0;
  const std::string rest = goesOn ? text.substr(shown_.size()) : shown_.empty() ? text : "\n" + text;
  const std::vector<models::WebSearchResult> sources = sourcesOf(reply);
  std::string after;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    after += "source [" + std::to_string(i + 1) + "] " + sources[i].title + " " + sources[i].url + "\n";
  }
  switch (form_) {
    case ReplyForm::streamed: {
      // On a terminal, what the screen shows around the text too.
      std::string around;
      if (auto headline = root::reasoningHeadline(reply)) around += "reasoning: " + *headline + "\n";
      around += after;
      for (const auto& suggestion : reply.followUpSuggestions) {
        around += "follow-up: " + models::followUpLabel(suggestion) + "\n";
      }
      TerminalText(stdout).print(rest + "\n" + around);
      break;
    }
    case ReplyForm::final:
      TerminalText(stdout).print("final: " + text + "\n" + after);
      break;
    case ReplyForm::json: {
      if (goesOn && !rest.empty()) printJsonEvent({{"event", "delta"}, {"text", rest}});
      foundation::Json end = {{"event", "final"}, {"text", text}, {"conversation", conversationID}};
      if (!sources.empty()) {
        foundation::Json listed = foundation::Json::array();
        for (std::size_t i = 0; i < sources.size(); ++i) {
          listed.push_back({{"number", i + 1}, {"title", sources[i].title}, {"url", sources[i].url}});
        }
        end["sources"] = std::move(listed);
      }
      printJsonEvent(end);
      break;
    }
  }
  std::fflush(stdout);
  shown_ = text;
}

void ReplyOutput::abandon() {
  if (form_ == ReplyForm::streamed && !shown_.empty()) std::fputs("\n", stdout);
  std::fflush(stdout);
  shown_.clear();
}

runtime::Task<Result<TurnReply>> takeTurn(AppRun& run, std::string text, ReplyOutput& out, cli::LineEditor* stoppable) {
  root::ZorbApp& app = *run.app;
  // The reply is the first message of the app's that was not there before.
  out.begin();
  std::optional<std::string> replyID;
  runtime::Cancellable showing = root::watchNewReplies(app, [&](const models::Message& m) {
    if (!replyID) replyID = m.localID;
    // After Ctrl-C nothing more of the reply is shown, not even the chunk
    // that was on its way.
    if (stoppable && stoppable->ctrlCPressed()) return;
    if (m.localID == *replyID) out.show(m.message);
  });
  if (stoppable) stoppable->forgetCtrlC();
  if (auto sent = co_await sendAsAPersonWould(run, text); !sent) co_return sent.error();
  // Whether the reply is still coming in the conversation it went into
  // (the selected one, or a fresh one the app put in place of a selection a
  // history page took away); before it begins, the shown conversation's.
  auto generating = [&] {
    if (replyID) {
      if (const auto reply = root::findReply(app, *replyID)) return reply->inProgress;
    }
    return root::replyInProgress(app);
  };
  bool stopping = false;
  auto ended = [&] {
    answerAppPrompts(run);
    if (stoppable && stoppable->ctrlCPressed() && !stopping) return true;
    return (replyID || stopping) && !generating();
  };
  for (;;) {
    if (!co_await run.waitUntil(ended, 300s)) co_return Error("chat", "the reply did not finish");
    if (stopping || !stoppable || !stoppable->ctrlCPressed()) break;
    // Ctrl-C: the composer's Stop button, as a person taps it (none shows
    // once the reply has ended meanwhile).
    stopping = true;
    (void)co_await tapWhenShown(run, ui::byId("sendButton:stop"), 2s);
  }
  const std::optional<root::ReplyFacts> answer = replyID ? root::findReply(app, *replyID) : std::nullopt;
  if (!answer) co_return Error("chat", stopping ? "the reply was stopped before it began" : "the reply is not in the conversation");
  co_return TurnReply{answer->message, answer->conversationID, stopping};
}

runtime::Task<int> holdConversation(AppRun& run, ReplyOutput& out, std::FILE* errors,
                                    std::filesystem::path historyFile) {
  const TerminalText say(errors);
  cli::LineEditor editor(historyFile, [&say](const std::string& problem) { say.print("zorb: chat: " + problem + "\n"); });
  std::string conversationID;
  int status = 0;
  while (std::optional<std::string> line = co_await readTypedLine(run, editor)) {
    if (line->find_first_not_of(" \t") == std::string::npos) continue;
    editor.keep(*line);
    if (!foundation::isValidUtf8(*line)) {
      say.print("zorb: chat: the line is not valid UTF-8; not sent\n");
      continue;
    }
    Result<TurnReply> turn = co_await takeTurn(run, *line, out, &editor);
    if (!turn) {
      say.print("zorb: chat: " + turn.error().message() + "\n");
      status = 1;
      break;
    }
    if (const Error* error = turn->message.state.error()) {
      const Error failed = *error;
      out.abandon();
      say.print("zorb: chat: " + failed.describe() + "\n");
      if (co_await sessionEndedAfter(run, failed)) {
        status = 1;
        break;
      }
      continue;
    }
    conversationID = turn->conversationID;
    // A reply Ctrl-C stopped ends where it was shown.
    if (turn->stopped) {
      out.abandon();
      continue;
    }
    out.finish(turn->message, turn->conversationID);
  }
  // Ctrl-D leaves the cursor after the prompt.
  if (status == 0) std::fputs("\n", stdout);
  if (!conversationID.empty()) TerminalText(stdout).print("conversation: " + conversationID + "\n");
  std::fflush(stdout);
  co_return status;
}

std::FILE* sendLogToFileOnTerminal(const foundation::AppHome& home, bool verbose) {
  if (verbose || !::isatty(STDERR_FILENO)) return stderr;
  const std::filesystem::path path = home.root() / "zorb.log";
  const int log = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  std::FILE* person = terminal >= 0 && log >= 0 ? ::fdopen(terminal, "w") : nullptr;
  if (!person) {
    if (log >= 0) ::close(log);
    if (terminal >= 0) ::close(terminal);
    std::fprintf(stderr, "zorb: the app's log stays here: %s cannot be written\n", path.c_str());
    return stderr;
  }
  std::setvbuf(person, nullptr, _IONBF, 0);
  std::fprintf(person, "zorb: the app's log goes to %s (--verbose shows it here)\n", path.c_str());
  std::fflush(stderr);
  ::dup2(log, STDERR_FILENO);
  ::close(log);
  return person;
}

}  // namespace zorb::tools

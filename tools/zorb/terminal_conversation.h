// The chat job's turns as a person holds them: one prompt typed into the
// composer and sent, its reply shown on standard output as the person asked
// for it; or, on a terminal with no prompt, a conversation: each line read
// (with line editing and a history kept in the home) is sent into the same
// conversation, Ctrl-C stops the reply in flight with the composer's Stop
// button (at the prompt it abandons the line typed), Ctrl-D ends.
//
// Standard output holds each reply once: streamed as it arrives (escaped for
// a terminal), the final text alone ("final: TEXT"), or one JSON object a
// line per event ({"event":"delta","text":...}, then {"event":"final",
// "text":...,"conversation":ID}).
//
// Runs on the program's main loop, in the run's tasks; the line reader runs
// on a thread of its own while the loop goes on.
//
//   ReplyOutput out(ReplyForm::streamed);
//   auto reply = co_await takeTurn(run, "What is a fox?", out);
//   co_await holdConversation(run, out, errors, home.root() / "chat_history");
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/root/driver.h"
#include "platform/foundation/app_home.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::cli {
class LineEditor;
}  // namespace zorb::cli

namespace zorb::tools {

struct AppRun;

enum class ReplyForm { streamed, final, json };

// Writes the replies to standard output in one form.
class ReplyOutput {
 public:
  explicit ReplyOutput(ReplyForm form) : form_(form) {}
  ReplyForm form() const { return form_; }
  // A new reply starts.
  void begin();
  // The reply's text so far; what was not shown yet is shown (streamed and
  // JSON only), a character cut short waiting for its end.
  void show(const std::string& text);
  // The reply ended in conversation `conversationID`: the rest of its text,
  // then its sources ("source [N] TITLE ADDRESS"; in JSON the final event's
  // "sources"), and on a terminal (streamed) also its reasoning's headline
  // ("reasoning: ...") and its follow-up suggestions ("follow-up: ...").
  void finish(const models::Message& reply, const std::string& conversationID);
  // The reply failed: a streamed one ends its line.
  void abandon();

 private:
  ReplyForm form_;
  std::string shown_;
};

struct TurnReply {
  models::Message message;
  std::string conversationID;  // the server's; empty when it gave none
  bool stopped = false;        // Ctrl-C stopped it
};

// Types `text` into the composer, sends it and shows its reply through `out`
// until it ends; with `stoppable`, a Ctrl-C on its terminal meanwhile taps
// the composer's Stop button. The finished (or stopped) reply, or why there is none. The
// reply's own failure is in its state.
runtime::Task<Result<TurnReply>> takeTurn(AppRun& run, std::string text, ReplyOutput& out,
                                          cli::LineEditor* stoppable = nullptr);

// Reads lines on the terminal and sends each as a turn until Ctrl-D, then
// prints the conversation's id; problems go to `errors`. The exit status.
// Ctrl-C at the prompt abandons the line typed and shows a fresh prompt.
// The lines typed are kept in `historyFile` (the owner's alone), read back
// by the next conversation's line editor.
runtime::Task<int> holdConversation(AppRun& run, ReplyOutput& out, std::FILE* errors,
                                    std::filesystem::path historyFile);

// When standard error is a terminal and not `verbose`, the app's log goes to
// a file in the home instead (said on the terminal, once). The stream for
// what the program itself tells the person: the terminal, or standard error.
std::FILE* sendLogToFileOnTerminal(const foundation::AppHome& home, bool verbose);

}  // namespace zorb::tools

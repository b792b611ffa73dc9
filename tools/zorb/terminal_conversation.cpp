#include "tools/zorb/terminal_conversation.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>
#include <unordered_set>

#include "app/chat/conversations_manager.h"
#include "app/root/zorb_app.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/percent_encoding.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

// Set by Ctrl-C (SIGINT) while a conversation is held.
volatile std::sig_atomic_t interruptRequested = 0;
// Written by Ctrl-C too, so that the line reader waiting for a key wakes.
int ctrlCPipe[2] = {-1, -1};

void noteCtrlC(int) {
  const int saved = errno;
  interruptRequested = 1;
  if (ctrlCPipe[1] >= 0) (void)!::write(ctrlCPipe[1], "c", 1);
  errno = saved;
}

void drainCtrlC() {
  char drained[64];
  while (ctrlCPipe[0] >= 0 && ::read(ctrlCPipe[0], drained, sizeof drained) > 0) {
  }
}

// The keys the line editor reads, one at a time from standard input. A
// Ctrl-C meanwhile abandons the line as a shell does: the cursor goes to the
// line's end (Ctrl-E), "^C" shows after it, and the line is entered
// (Return) to be dropped by the reader. Set on the reader's thread, read
// once it has ended.
std::atomic<bool> lineAbandoned = false;
int pendingAbandonStep = 0;

// One byte of standard input; none at its end or a Ctrl-C (`interrupted`).
std::optional<unsigned char> readByte(bool& interrupted) {
  for (;;) {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {ctrlCPipe[0], POLLIN, 0}};
    if (::poll(watched, ctrlCPipe[0] >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (watched[1].revents & POLLIN) {
      drainCtrlC();
      interrupted = true;
      return std::nullopt;
    }
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      unsigned char byte = 0;
      const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return std::nullopt;
    }
  }
}

// The next key as the line editor takes it from its key reader: one
// character (a UTF-8 sequence decoded; U+FFFD for a malformed one), EOF at
// the input's end.
int readKey(std::FILE*) {
  if (pendingAbandonStep == 1) {
    pendingAbandonStep = 0;
    (void)!::write(STDOUT_FILENO, "^C", 2);
    return '\r';
  }
  bool interrupted = false;
  auto abandon = [&] {
    lineAbandoned = true;
    pendingAbandonStep = 1;
    return 0x05;  // Ctrl-E: to the line's end
  };
  const std::optional<unsigned char> lead = readByte(interrupted);
  if (interrupted) return abandon();
  if (!lead) return EOF;
  const int follow = *lead < 0x80 ? 0 : (*lead >> 5) == 0x6 ? 1 : (*lead >> 4) == 0xE ? 2 : (*lead >> 3) == 0x1E ? 3 : -1;
  if (follow < 0) return 0xFFFD;
  int character = follow == 0 ? *lead : *lead & (0x3F >> follow);
  for (int i = 0; i < follow; ++i) {
    const std::optional<unsigned char> next = readByte(interrupted);
    if (interrupted) return abandon();
    if (!next) return EOF;
    if ((*next & 0xC0) != 0x80) return 0xFFFD;
    character = (character << 6) | (*next & 0x3F);
  }
  return character;
}

// The line editor reads and shows UTF-8 whatever the program's locale: it
// is made, and reads each line, in a UTF-8 locale of the calling thread's
// (made in the program's "C" locale, it rings the bell at letters such as
// "ü" and drops them). The locale the thread had before.
locale_t useUtf8OnThisThread() {
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return utf8 ? ::uselocale(utf8) : ::uselocale(static_cast<locale_t>(0));
}

void printJsonEvent(const foundation::Json& event) {
  const std::string line = event.dump(-1, ' ', false, foundation::Json::error_handler_t::replace) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

// One line typed on the terminal, read on a thread of its own so that the
// app goes on meanwhile; none at Ctrl-D. Ctrl-C does not reach the reader
// as a signal: it abandons the line being typed, and a fresh prompt reads
// the next one.
runtime::Task<std::optional<std::string>> readTypedLine(AppRun& run) {
  // A Ctrl-C of the reply before is not this line's.
  drainCtrlC();
  for (;;) {
    std::optional<std::string> line;
    std::atomic<bool> read = false;
    lineAbandoned = false;
    pendingAbandonStep = 0;
    std::thread reader([&] {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, SIGINT);
      pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
      useUtf8OnThisThread();
      if (char* got = ::readline("> ")) {
        line = got;
        std::free(got);
      }
      read = true;
    });
    while (!co_await run.waitUntil([&] { return read.load(); }, 1h)) {
    }
    reader.join();
    if (!lineAbandoned) co_return line;
  }
}

// The conversation's lines kept from run to run in the home, as a shell
// keeps its history: read at the start, saved after each line, the newest
// kHistoryLines only, and only the owner may read it (what a person typed
// is theirs).
constexpr int kHistoryLines = 1000;
// A longer line (a paste) is sent but not kept.
constexpr std::size_t kHistoryLineBytes = 16 * 1024;
// A history file larger than its lines can make is not read.
constexpr std::uintmax_t kHistoryFileBytes = 4 * kHistoryLines * kHistoryLineBytes;

void readHistory(const std::filesystem::path& file, const TerminalText& say) {
  ::stifle_history(kHistoryLines);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return;  // none yet
  if (size > kHistoryFileBytes) {
    say.print("zorb: chat: " + file.string() + " is too large to be the history; not read\n");
    return;
  }
  ::read_history(file.c_str());
}

void keepInHistory(const std::string& line, const std::filesystem::path& file, const TerminalText& say) {
  if (line.size() > kHistoryLineBytes) return;
  ::add_history(line.c_str());
  // Made for the owner alone before anything is written into it, and
  // narrowed if it was made wider.
  const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (made < 0 || ::fchmod(made, 0600) != 0) {
    if (made >= 0) ::close(made);
    say.print("zorb: chat: the history cannot be kept in " + file.string() + "\n");
    return;
  }
  ::close(made);
  if (::write_history(file.c_str()) != 0) {
    say.print("zorb: chat: the history cannot be kept in " + file.string() + "\n");
  }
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

void ReplyOutput::finish(const std::string& text, const std::string& conversationID) {
  // The end of a reply whose text went on past what was shown (or took
  // another turn than it did, shown whole after the part already shown).
  const bool goesOn = text.compare(0, shown_.size(), shown_) == 0;
  const std::string rest = goesOn ? text.substr(shown_.size()) : shown_.empty() ? text : "\n" + text;
  switch (form_) {
    case ReplyForm::streamed:
      TerminalText(stdout).print(rest + "\n");
      break;
    case ReplyForm::final:
      TerminalText(stdout).print("final: " + text + "\n");
      break;
    case ReplyForm::json:
      if (goesOn && !rest.empty()) printJsonEvent({{"event", "delta"}, {"text", rest}});
      printJsonEvent({{"event", "final"}, {"text", text}, {"conversation", conversationID}});
      break;
  }
  std::fflush(stdout);
  shown_ = text;
}

void ReplyOutput::abandon() {
  if (form_ == ReplyForm::streamed && !shown_.empty()) std::fputs("\n", stdout);
  std::fflush(stdout);
  shown_.clear();
}

runtime::Task<Result<TurnReply>> takeTurn(AppRun& run, std::string text, ReplyOutput& out, bool stoppable) {
  chat::ConversationsManager& store = *run.app->conversations();
  // The reply is the first message of the app's that was not there before.
  std::unordered_set<std::string> earlier;
  for (const auto& conversation : *store.list().conversations().value()) {
    for (const auto& message : conversation.messageTree.allMessages()) earlier.insert(message.localID);
  }
  out.begin();
  std::optional<std::string> replyID;
  auto showing = store.list().messageChanged().sink([&](const models::Message& m) {
    if (m.sender == models::Sender::user || earlier.contains(m.localID)) return;
    if (!replyID) replyID = m.localID;
    if (m.localID == *replyID) out.show(m.message);
  });
  interruptRequested = 0;
  if (auto sent = co_await sendAsAPersonWould(run, text); !sent) co_return sent.error();
  // The conversation the reply went into (the selected one, or a fresh one
  // the app put in place of a selection a history page took away).
  std::string localID = store.list().selectedConversationLocalID().value();
  auto generating = [&] {
    for (const auto& c : *store.list().conversations().value()) {
      if (replyID && c.messageTree.find(*replyID)) localID = c.localID;
    }
    return store.tasks().conversationLocalIDToGeneratingTask().value().contains(localID);
  };
  bool stopping = false;
  auto ended = [&] {
    answerAppPrompts(run);
    if (stoppable && interruptRequested && !stopping) return true;
    return (replyID || stopping) && !generating();
  };
  for (;;) {
    if (!co_await run.waitUntil(ended, 300s)) co_return Error("chat", "the reply did not finish");
    if (stopping || !interruptRequested || !stoppable) break;
    // Ctrl-C: the composer's Stop button, as a person taps it (none shows
    // once the reply has ended meanwhile).
    stopping = true;
    (void)co_await tapWhenShown(run, ui::byId("sendButton:stop"), 2s);
  }
  const auto conversation = store.list().conversation(localID);
  const models::Message* answer = conversation && replyID ? conversation->messageTree.find(*replyID) : nullptr;
  if (!answer) co_return Error("chat", stopping ? "the reply was stopped before it began" : "the reply is not in the conversation");
  co_return TurnReply{*answer, conversation->conversationID.value_or("")};
}

runtime::Task<int> holdConversation(AppRun& run, ReplyOutput& out, std::FILE* errors,
                                    std::filesystem::path historyFile) {
  if (::pipe2(ctrlCPipe, O_CLOEXEC | O_NONBLOCK) != 0) ctrlCPipe[0] = ctrlCPipe[1] = -1;
  struct sigaction action = {};
  action.sa_handler = noteCtrlC;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction before = {};
  ::sigaction(SIGINT, &action, &before);
  // The line editor leaves Ctrl-C to the conversation, and reads its keys
  // through it.
  rl_catch_signals = 0;
  rl_getc_function = readKey;
  const TerminalText say(errors);
  const locale_t programs = useUtf8OnThisThread();
  ::rl_initialize();
  ::using_history();
  readHistory(historyFile, say);
  ::uselocale(programs);
  std::string conversationID;
  int status = 0;
  while (std::optional<std::string> line = co_await readTypedLine(run)) {
    if (line->find_first_not_of(" \t") == std::string::npos) continue;
    keepInHistory(*line, historyFile, say);
    if (!foundation::isValidUtf8(*line)) {
      say.print("zorb: chat: the line is not valid UTF-8; not sent\n");
      continue;
    }
    Result<TurnReply> turn = co_await takeTurn(run, *line, out, true);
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
    out.finish(turn->message.message, turn->conversationID);
    conversationID = turn->conversationID;
  }
  ::sigaction(SIGINT, &before, nullptr);
  for (int& end : ctrlCPipe) {
    if (end >= 0) ::close(end);
    end = -1;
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

#include "tools/cli/line_editor.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zorb::cli {

namespace {

// Where the editor shows the prompt and the line typed: standard output, or
// the terminal typed on when standard output goes elsewhere.
int shownOn = STDOUT_FILENO;

// Set by Ctrl-C (SIGINT) while an editor lives.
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
// (Return) to be dropped by the reader. Set and read on the reader's thread.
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
    (void)!::write(shownOn, "^C", 2);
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

// The newest lines kept, and the longest line kept.
constexpr int kHistoryLines = 1000;
constexpr std::size_t kHistoryLineBytes = 16 * 1024;
// A history file larger than its lines can make is not read.
constexpr std::uintmax_t kHistoryFileBytes = 4 * kHistoryLines * kHistoryLineBytes;

}  // namespace

LineEditor::LineEditor(std::filesystem::path historyFile, Problem problem)
    : historyFile_(std::move(historyFile)), problem_(std::move(problem)) {
  if (::pipe2(ctrlCPipe, O_CLOEXEC | O_NONBLOCK) != 0) ctrlCPipe[0] = ctrlCPipe[1] = -1;
  struct sigaction action = {};
  action.sa_handler = noteCtrlC;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &before_);
  // The line editor leaves Ctrl-C to the editor, and reads its keys
  // through it.
  rl_catch_signals = 0;
  rl_getc_function = readKey;
  // With standard output in a pipe or a file (`zorb | tee log`) the prompt
  // and the keys' echo go to the terminal typed on, so that what goes
  // there holds the program's answers alone.
  if (!::isatty(STDOUT_FILENO) && ::isatty(STDIN_FILENO)) {
    if (const char* name = ::ttyname(STDIN_FILENO)) terminal_ = std::fopen(name, "we");
  }
  rl_outstream = terminal_ ? terminal_ : stdout;
  shownOn = ::fileno(rl_outstream);
  const locale_t programs = useUtf8OnThisThread();
  ::rl_initialize();
  ::using_history();
  ::stifle_history(kHistoryLines);
  // Only a regular file is read (a link is not followed): a FIFO there
  // would hold the editor until someone wrote into it.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(historyFile_, ec);
  const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(historyFile_, ec);
  if (!ec && status.type() != std::filesystem::file_type::regular) {
    problem_(historyFile_.string() + " is not a regular file; the history is not read");
  } else if (!ec && size > kHistoryFileBytes) {
    problem_(historyFile_.string() + " is too large to be the history; not read");
  } else if (!ec) {
    ::read_history(historyFile_.c_str());
  }
  ::uselocale(programs);
}

LineEditor::~LineEditor() {
  ::sigaction(SIGINT, &before_, nullptr);
  rl_outstream = stdout;
  shownOn = STDOUT_FILENO;
  if (terminal_) std::fclose(terminal_);
  for (int& end : ctrlCPipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

std::optional<std::string> LineEditor::readLine(const char* prompt) {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  useUtf8OnThisThread();
  drainCtrlC();
  for (;;) {
    lineAbandoned = false;
    pendingAbandonStep = 0;
    std::optional<std::string> line;
    if (char* got = ::readline(prompt)) {
      line = got;
      std::free(got);
    }
    if (!lineAbandoned) return line;
  }
}

void LineEditor::keep(const std::string& line) {
  if (line.size() > kHistoryLineBytes) return;
  ::add_history(line.c_str());
  // Made for the owner alone before anything is written into it, and
  // narrowed if it was made wider. Only a regular file is written: opening
  // a FIFO without O_NONBLOCK would wait for a reader, freezing the
  // conversation where no Ctrl-C reaches.
  const int made = ::open(historyFile_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat opened = {};
  if (made < 0 || ::fstat(made, &opened) != 0 || !S_ISREG(opened.st_mode) || ::fchmod(made, 0600) != 0) {
    if (made >= 0) ::close(made);
    problem_("the history cannot be kept in " + historyFile_.string());
    return;
  }
  ::close(made);
  if (::write_history(historyFile_.c_str()) != 0) problem_("the history cannot be kept in " + historyFile_.string());
}

bool LineEditor::ctrlCPressed() const { return interruptRequested != 0; }

void LineEditor::forgetCtrlC() { interruptRequested = 0; }

}  // namespace zorb::cli

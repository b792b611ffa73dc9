// A program under tools/ run as a real process: its own environment only,
// the given text on standard input, its output and errors collected, and a
// bound after which a run that hangs is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorb::tools::testing {

struct Ran {
  int status = -1;  // the exit code; -1 when killed
  std::string out;
  std::string err;
};

// One run of a program, started at once and collected with `finish`.
class RunningProgram {
 public:
  // Runs `words[0]` with the arguments after it and `environment`
  // ("NAME=value" each) as its whole environment. On a terminal, standard
  // output is one; standard input and error are pipes either way.
  RunningProgram(std::vector<std::string> words, std::vector<std::string> environment, const std::string& input,
                 bool onTerminal = false) {
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls run.
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    if (onTerminal) {
      pid_ = ::forkpty(&out[0], nullptr, nullptr, nullptr);
      out[1] = -1;
    } else {
      EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
      pid_ = ::fork();
    }
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      if (!onTerminal) ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    if (out[1] >= 0) ::close(out[1]);
    ::close(err[1]);
    (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    out_ = out[0];
    err_ = err[0];
  }

  // Told what standard output holds so far each time more of it comes, with
  // the program's process; true stops the program there (SIGKILL).
  using OutputWatch = std::function<bool(const std::string& out, pid_t pid)>;

  // Reads until the program closes its output and errors or the bound
  // passes, when it is killed.
  Ran finish(std::chrono::seconds bound, const OutputWatch& watch = {}) {
    Ran ran;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    bool outOpen = true, errOpen = true;
    while ((outOpen || errOpen) && std::chrono::steady_clock::now() < deadline) {
      pollfd fds[2] = {{outOpen ? out_ : -1, POLLIN, 0}, {errOpen ? err_ : -1, POLLIN, 0}};
      if (::poll(fds, 2, 200) <= 0) continue;
      char buffer[4096];
      for (int i = 0; i < 2; ++i) {
        if (!fds[i].revents) continue;
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          (i == 0 ? ran.out : ran.err).append(buffer, static_cast<std::size_t>(n));
          if (i == 0 && watch && watch(ran.out, pid_)) ::kill(pid_, SIGKILL);
        } else {
          (i == 0 ? outOpen : errOpen) = false;  // a terminal ends with EIO
        }
      }
    }
    if (outOpen || errOpen) ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(out_);
    ::close(err_);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// `program` and its arguments, as RunningProgram takes them.
inline std::vector<std::string> programWords(const std::string& program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program);
  return arguments;
}

// The whole environment of a run in `home`: nothing of the test's own.
inline std::vector<std::string> homeEnvironment(const std::filesystem::path& home) {
  return {"ZORB_HOME=" + home.string(), "PATH=/usr/bin:/bin", "TZ=UTC"};
}

// One run of `program` in `home` to its end; see RunningProgram.
inline Ran runProgram(const std::string& program, std::vector<std::string> arguments,
                      const std::filesystem::path& home, const std::string& input = "",
                      std::chrono::seconds bound = std::chrono::seconds(300)) {
  return RunningProgram(programWords(program, std::move(arguments)), homeEnvironment(home), input).finish(bound);
}

}  // namespace zorb::tools::testing

// The command forms of the program and its tools, run as real processes:
// every help and version on standard output, each usage error as the error
// and one line pointing at --help, and a backend that cannot be reached as
// one line naming it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/program_run.h"

namespace zorb::tools::command_forms {
namespace {

namespace fs = std::filesystem;

const std::string kZorb = ZORB_PROGRAM;
const std::string kDevBackend = ZORB_DEVBACKEND_PROGRAM;
const std::string kWidgetHost = ZORB_WIDGETHOST_PROGRAM;
const std::string kShareHost = ZORB_SHAREHOST_PROGRAM;
// The programs the build runs to make the app's bundled files.
const std::vector<std::string> kBundlePrograms = {ZORB_END_CARD_PROGRAM, ZORB_DEMO_CLIPS_PROGRAM,
                                                  ZORB_COMPANION_RESOURCES_PROGRAM};

using testing::Ran;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class CommandFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("zorb-command-forms-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs `program` with `input` on standard input; a run that outlives the
  // bound is killed.
  Ran run(const std::string& program, const std::vector<std::string>& arguments, const std::string& input = "") {
    return testing::runProgram(program, arguments, folder_ / "home", input);
  }

  // Runs the program on a terminal (standard input, output and error), and
  // types each of `typed` once the terminal shows what goes before it; all
  // the terminal showed.
  std::string runOnTerminal(const std::vector<std::string>& arguments,
                            const std::vector<std::pair<std::string, std::string>>& typed) {
    std::vector<std::string> words = {kZorb};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = {"ZORB_HOME=" + (folder_ / "home").string(), "PATH=/usr/bin:/bin",
                                            "TZ=UTC", "TERM=dumb"};
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    std::string shown;
    std::size_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      if (next < typed.size() && shown.find(typed[next].first) != std::string::npos) {
        (void)!::write(terminal, typed[next].second.data(), typed[next].second.size());
        ++next;
      }
      pollfd waiting{terminal, POLLIN, 0};
      if (::poll(&waiting, 1, 200) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(terminal, buffer, sizeof buffer);
      if (n <= 0) break;  // the program ended: the terminal reads EIO
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(terminal);
    return shown;
  }

  // Runs the program with standard input and error on a terminal and
  // standard output into a pipe (`zorb | tee log`), typing `line` once the
  // terminal shows the prompt and Ctrl-D once standard output holds a
  // reply; what the terminal showed and what went into the pipe.
  std::pair<std::string, std::string> typeIntoAPipeline(const std::string& line) {
    std::vector<std::string> words = {kZorb};
    std::vector<std::string> environment = {"ZORB_HOME=" + (folder_ / "home").string(), "PATH=/usr/bin:/bin",
                                            "TZ=UTC", "TERM=dumb"};
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int piped[2];
    EXPECT_EQ(::pipe2(piped, O_CLOEXEC), 0);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
      ::dup2(piped[1], 1);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(piped[1]);
    std::string shown, out;
    bool typed = false, ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!typed && shown.find("> ") != std::string::npos) {
        (void)!::write(terminal, line.data(), line.size());
        typed = true;
      }
      // Ctrl-D once the editor has the terminal again for the next line:
      // typed before, the terminal's own line would take it.
      termios modes = {};
      const std::size_t first = shown.find("> ");
      if (typed && !ended && out.find("final: ") != std::string::npos && out.ends_with("\n") &&
          shown.find("> ", first + 2) != std::string::npos && ::tcgetattr(terminal, &modes) == 0 &&
          !(modes.c_lflag & ICANON)) {
        (void)!::write(terminal, "\x04", 1);
        ended = true;
      }
      pollfd waiting[2] = {{terminal, POLLIN, 0}, {piped[0], POLLIN, 0}};
      if (::poll(waiting, 2, 200) <= 0) continue;
      char buffer[4096];
      if (waiting[0].revents & POLLIN) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
      }
      if (waiting[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(piped[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the program ended
        out.append(buffer, static_cast<std::size_t>(n));
      }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(terminal);
    ::close(piped[0]);
    return {shown, out};
  }

  fs::path folder_;
};

TEST_F(CommandFormsTest, EveryHelpAndVersionExitsZeroOnStandardOutput) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::string says;
  };
  std::vector<Case> cases = {
      {kZorb, {"--help"}, "Usage: zorb [COMMAND] [OPTIONS] [PROMPT]"},
      {kZorb, {"-h"}, "Usage: zorb [COMMAND] [OPTIONS] [PROMPT]"},
      {kZorb, {"help"}, "Usage: zorb [COMMAND] [OPTIONS] [PROMPT]"},
      {kZorb, {"help", "sidebar"}, "Usage: zorb sidebar [--search TEXT]"},
      {kWidgetHost, {"--help"}, "Runs the extension's perform of the intent: OpenZorb, VoiceModeMuteIntent, "
                                "VoiceModeDeafenIntent or VoiceModeCloseIntent."},
      {kZorb, {"--version"}, "zorb 0."},
      {kDevBackend, {"--help"}, "Usage: devbackend [OPTIONS]"},
      {kDevBackend, {"--version"}, "devbackend 0."},
      {kWidgetHost, {"--help"}, "Usage: widgethost [OPTIONS]"},
      {kWidgetHost, {"--version"}, "widgethost 0."},
      {kShareHost, {"--help"}, "Usage: sharehost [OPTIONS] MANIFEST"},
      {kShareHost, {"--version"}, "sharehost 0."},
  };
  for (const std::string& program : kBundlePrograms) {
    const std::string name = fs::path(program).filename().string();
    cases.push_back({program, {"--help"}, "Usage: " + name + " [OPTIONS] "});
    cases.push_back({program, {"--version"}, name + " 0."});
  }
  for (const char* command : {"chat", "session", "sign-out", "sign-in", "sidebar", "report", "cards", "screens",
                              "gallery", "toolbar", "dictate", "voice", "imagine", "companion", "companion-clip",
                              "clip-share", "companion-screens", "open", "window"}) {
    cases.push_back({kZorb, {command, "--help"}, std::string("Usage: zorb ") + command});
    // The program's help lists each command before the chat job's options.
    cases.push_back({kZorb, {"--help"}, std::string("\n  ") + command + " "});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments[0]);
    Ran ran = run(c.program, c.arguments);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find(c.says), std::string::npos) << ran.out;
    EXPECT_EQ(ran.err, "");
  }
  EXPECT_FALSE(fs::exists(folder_ / "home")) << "help starts nothing";
  // The commands come first, and the jobs have no option forms beside them.
  const std::string help = run(kZorb, {"--help"}).out;
  EXPECT_LT(help.find("Commands:"), help.find("Chat (the job without a command):")) << help;
  EXPECT_EQ(help.find("--session"), std::string::npos) << help;
  EXPECT_EQ(help.find("deprecated"), std::string::npos) << help;
}

TEST_F(CommandFormsTest, AUsageErrorIsTheErrorAndOneLinePointingAtHelp) {
  const std::string top = "usage: zorb [COMMAND] [OPTIONS] [PROMPT]; run 'zorb --help' for more.";
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    const char* error;  // the first line, whole; only its start with a trailing "*"
    const char* help;   // how the second line ends
  } cases[] = {
      {kZorb, {"--bogus"}, "zorb: unknown option --bogus", "run 'zorb --help' for more."},
      {kZorb, {"chat", "--png", "a.png"}, "zorb: unknown option --png", "run 'zorb chat --help' for more."},
      {kZorb, {"gallery"}, "zorb: gallery needs DIR", "run 'zorb gallery --help' for more."},
      {kZorb, {"voice", "--png"}, "zorb: --png needs a value", "run 'zorb voice --help' for more."},
      {kZorb, {"session", "--sign-in-google", "--backend", "ftp://127.0.0.1:21"},
       "zorb: --backend ftp://127.0.0.1:21: only http and https are served", "run 'zorb session --help' for more."},
      {kZorb, {"screens", "--png", "a.png", "--screen", "convresation-finished"},
       "zorb: no screen called convresation-finished; did you mean conversation-finished?",
       "run 'zorb screens --help' for more."},
      {kZorb, {"screens", "--png", "a.png", "--screen", "no-such-screen"},
       "zorb: no screen called no-such-screen; 'zorb screens --list' names them all",
       "run 'zorb screens --help' for more."},
      // A command's name mistyped, alone or with options after it, is named.
      {kZorb, {"sidebr"}, "zorb: no command called sidebr; did you mean sidebar? ('zorb -- sidebr' sends it as a prompt)",
       "run 'zorb --help' for more."},
      {kZorb, {"sesion", "--sign-in-google"},
       "zorb: no command called sesion; did you mean session? ('zorb -- sesion' sends it as a prompt)",
       "run 'zorb --help' for more."},
      {kZorb, {"--json", "sign-ot"},
       "zorb: no command called sign-ot; did you mean sign-out? ('zorb -- sign-ot' sends it as a prompt)",
       "run 'zorb --help' for more."},
      // A job is a command, not an option of its own.
      {kZorb, {"--session"}, "zorb: unknown option --session", "run 'zorb --help' for more."},
      {kZorb, {"--png", "a.png"}, "zorb: unknown option --png", "run 'zorb --help' for more."},
      {kZorb, {"imagine", "a fox"}, "zorb: *", "run 'zorb imagine --help' for more."},
      {kDevBackend, {"--port", "99999"}, "devbackend: --port takes a port from 0 to 65535, not \"99999\"",
       "run 'devbackend --help' for more."},
      {kWidgetHost, {"--bogus"}, "widgethost: *", "run 'widgethost --help' for more."},
      {kWidgetHost, {"--intent", "open"},
       "widgethost: unknown intent open; the intents are OpenZorb, VoiceModeMuteIntent, VoiceModeDeafenIntent or "
       "VoiceModeCloseIntent",
       "run 'widgethost --help' for more."},
      {kShareHost, {}, "sharehost: MANIFEST is required", "run 'sharehost --help' for more."},
  };
  // A program of the build given no folder writes nothing.
  for (const std::string& program : kBundlePrograms) {
    const std::string name = fs::path(program).filename().string();
    Ran ran = run(program, {});
    EXPECT_EQ(ran.status, 2) << name;
    EXPECT_EQ(lines(ran.err).size(), 2u) << ran.err;
    EXPECT_TRUE(ran.err.ends_with("run '" + name + " --help' for more.\n")) << ran.err;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + (c.arguments.empty() ? "" : c.arguments[0]));
    Ran ran = run(c.program, c.arguments);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    const std::vector<std::string> said = lines(ran.err);
    ASSERT_EQ(said.size(), 2u) << ran.err;
    const std::string error = c.error;
    if (error.ends_with("*")) {
      EXPECT_TRUE(said[0].starts_with(error.substr(0, error.size() - 1))) << said[0];
    } else {
      EXPECT_EQ(said[0], error);
    }
    EXPECT_TRUE(said[1].starts_with("usage: ")) << said[1];
    EXPECT_TRUE(said[1].ends_with(c.help)) << said[1];
  }
  EXPECT_EQ(lines(run(kZorb, {"--bogus"}).err).back(), top);
  EXPECT_FALSE(fs::exists(folder_ / "home" / "Keychain")) << "nothing started";
}

TEST_F(CommandFormsTest, ABackendThatCannotBeReachedIsOneLineNamingIt) {
  // A socket bound and not listening: a connection to it is refused.
  const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(bound, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  const std::string pictures = (folder_ / "pictures").string();
  static const struct {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{"--backend", "URL", "hi"}, "zorb: cannot reach the backend URL: Connection refused"},
      {{"chat", "--backend", "URL"}, "zorb: cannot reach the backend URL: Connection refused"},
      {{"session", "--backend", "URL"}, "zorb: cannot reach the backend URL: Connection refused"},
      {{"imagine", "a fox", "--out", "DIR", "--backend", "URL"},
       "zorb: imagine: cannot reach the backend URL: Connection refused"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments;
    for (const std::string& word : c.arguments) arguments.push_back(word == "URL" ? url : word == "DIR" ? pictures : word);
    SCOPED_TRACE(arguments[0]);
    Ran ran = run(kZorb, arguments);
    std::string says = c.says;
    says.replace(says.find("URL"), 3, url);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, says + "\n");
  }
  ::close(bound);
}

TEST_F(CommandFormsTest, APromptReadFromStandardInputIsSentAndStatusLinesStayOffStandardOutput) {
  Ran ran = run(kZorb, {"chat", "-"}, "What is a fox?\n");
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.out.find("You said: What is a fox?"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.out.find("zorb: ready"), std::string::npos) << ran.out;
  EXPECT_NE(ran.err.find("zorb: ready, home "), std::string::npos) << ran.err;
  // Not typed on a terminal: nothing says it is read.
  EXPECT_EQ(ran.err.find("reading the prompt"), std::string::npos) << ran.err;
  Ran empty = run(kZorb, {"chat", "-"}, "\n");
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("zorb: standard input held no prompt\n"), std::string::npos) << empty.err;
}

TEST_F(CommandFormsTest, WithNoPromptAPipedStandardInputIsThePromptAndAnEmptyOneTheDefault) {
  Ran piped = run(kZorb, {}, "What is a fox?\n");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("final: Hello! You said: What is a fox?\n"), std::string::npos) << piped.out;
  Ran empty = run(kZorb, {"--json"}, "");
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_NE(empty.out.find("You said: Hello Zorb! What can you do?"), std::string::npos) << empty.out;
}

TEST_F(CommandFormsTest, AWordThatNamesNoCommandAndOneAfterDashDashAreSentAsThePrompt) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"hi"}, {"poem"}, {"--", "sidebr"}}) {
    SCOPED_TRACE(arguments.back());
    Ran ran = run(kZorb, arguments);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.out.find("final: Hello! You said: " + arguments.back() + "\n"), std::string::npos) << ran.out;
  }
}

TEST_F(CommandFormsTest, TypedOnATerminalIntoAPipelineTheConversationsRepliesGoDownThePipe) {
  auto [shown, out] = typeIntoAPipeline("Hello there\n");
  EXPECT_NE(shown.find("> "), std::string::npos) << shown;
  EXPECT_NE(out.find("final: Hello! You said: Hello there\n"), std::string::npos) << out;
  EXPECT_NE(out.find("conversation: conv-"), std::string::npos) << out;
  // The prompt and the keys' echo stay on the terminal.
  EXPECT_EQ(out.find("> "), std::string::npos) << out;
  EXPECT_EQ(out.find("> Hello there"), std::string::npos) << out;
}

TEST_F(CommandFormsTest, WhatIsReadFromATerminalIsNamedWhileTheProgramWaitsForIt) {
  const std::string prompt = runOnTerminal(
      {"chat", "-"}, {{"zorb: reading the prompt from standard input (Ctrl-D to end)", "What is a fox?\n\x04"}});
  EXPECT_NE(prompt.find("You said: What is a fox?"), std::string::npos) << prompt;
  const std::string token = runOnTerminal(
      {"session", "--sign-in-google"},
      {{"zorb: reading the Google ID token from standard input (one line; or set ZORB_GOOGLE_ID_TOKEN)",
        "ann@example.com\n"}});
  EXPECT_NE(token.find("session: signed in with google"), std::string::npos) << token;
}

}  // namespace
}  // namespace zorb::tools::command_forms

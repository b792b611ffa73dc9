// RunningApp: the zorb app program kept running in the background with its
// own home (`--intent open --keep-running`), as the app a person has open;
// links and intents then reach it through its channel. Its standard output
// and error go to files; `stop` ends it with SIGTERM as the system would.
//
//   RunningApp app(ZORB_PROGRAM, folder / "home", folder / "app");
//   ASSERT_TRUE(app.ready()) << app.errors();
//   EXPECT_TRUE(app.waitFor("routing: opened URL widget/logo\n"));
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zorb::tools::testing {

class RunningApp {
 public:
  RunningApp(const std::string& program, std::filesystem::path home, std::filesystem::path logs)
      : home_(std::move(home)), out_(logs.string() + ".out"), err_(logs.string() + ".err") {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TZ=UTC", "ZORB_HOME=" + home_.string()};
    std::vector<std::string> words = {program, "open", "--intent", "open", "--keep-running"};
    std::vector<char*> argv, envp;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Up once its channel listens.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && !std::filesystem::exists(home_ / "app.socket") && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~RunningApp() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  bool ready() const { return pid_ > 0 && std::filesystem::exists(home_ / "app.socket"); }
  std::string output() const { return read(out_); }
  std::string errors() const { return read(err_); }

  // Waits until the app has printed `text` (for at most a minute, which only
  // a hang takes).
  bool waitFor(const std::string& text) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
      if (output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // SIGTERM, then the exit status (-1 when it did not exit normally).
  int stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path home_;
  std::filesystem::path out_;
  std::filesystem::path err_;
  pid_t pid_ = -1;
};

}  // namespace zorb::tools::testing

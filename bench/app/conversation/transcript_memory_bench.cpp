// Memory of a conversation of 2,000 turns against one of 200, each opened at
// its end in a process of its own, two ways:
// - the app: the `zorb` program draws the long conversation's last screen
//   (`zorb screens --long N --screen conversation-long-bottom`: the
//   assembled app signed in against the development backend, whose account
//   has one conversation of N turns, opened from the sidebar, laid out and
//   drawn). Its peak resident size is read from the kernel when it ends
//   (the whole process, the in-process backend's copy of the conversation
//   included, as a person's measure of the program would have it);
// - the transcript: this program again, as the chat test world (a real
//   conversation store and chat view model, the development backend on
//   loopback, replies' markdown rendered for real) with the transcript in a
//   phone window, handed the conversation and run until its last screen is
//   laid out and has settled. It reports its resident size before the
//   conversation was made, then, and its peak, from /proc/self/status.
// Reported as the medians of three processes per size and way:
// - "app_hwm_ratio": the app's peak for the long conversation over the
//   short one's (at most 1.3), with both peaks in MiB;
// - "app_growth_per_turn_kb": what the 1,800 turns more add to that peak;
// - "transcript_hwm_ratio", "transcript_rss_ratio" and
//   "transcript_growth_per_turn_kb": the same for the transcript alone.
// Run without arguments; the measuring processes are started by it (this
// program with --memory-case=TURNS, and the zorb program).
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/conversation_view_controller.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

int caseTurns = 0;

// A field of /proc/self/status in KiB.
double statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

std::string replyText(int i) {
  std::string text = "Answer " + std::to_string(i) + ": here is **what** you asked about, in short.\n\n";
  for (int k = 0; k < 1 + i % 3; ++k) text += "- point " + std::to_string(k) + " with a few words of detail\n";
  if (i % 5 == 0) text += "\n```\nlet x = " + std::to_string(i) + "\n```\n";
  return text;
}

models::Conversation conversationOf(int turns) {
  std::vector<models::Message> messages;
  std::string parent;
  for (int i = 0; i < 2 * turns; ++i) {
    models::Message m;
    m.localID = "m" + std::to_string(i);
    m.sender = i % 2 == 0 ? models::Sender::user : models::Sender::zorb;
    m.message = i % 2 == 0 ? "Question " + std::to_string(i) + ": tell me more?" : replyText(i);
    m.parentLocalID = parent;
    parent = m.localID;
    messages.push_back(std::move(m));
  }
  return models::Conversation({.localID = "c" + std::to_string(turns)}, std::move(messages),
                              foundation::Date::fromUnixSeconds(0));
}

class MemoryWorld : public chat::testing::ChatViewModelFixture {};

// One measuring process: prints "base rss hwm" in KiB on standard output.
TEST_F(MemoryWorld, OpensOneConversationAtItsEnd) {
  if (caseTurns == 0) GTEST_SKIP() << "run by the benchmark with --memory-case=TURNS";
  auto controller = ConversationViewController::create({.loop = loop_,
                                                        .mainViewModel = std::make_shared<MainScreenState>(),
                                                        .chatViewModel = vm_,
                                                        .replyCells = {.markdown = markdown::testing::testMarkdownServices()}});
  auto app = std::make_unique<ui::TestApp>();
  app->setRoot(controller);
  app->layout();
  const double base = statusKiB("VmRSS");
  {
    auto conversation = std::make_shared<const models::Conversation>(conversationOf(caseTurns));
    bool laidOut = false;
    controller->onLayoutFinished = [&] { laidOut = !controller->isInitialLoad(); };
    controller->selectedConversationDidChange(std::move(conversation));
    runUntil([&] { return laidOut; });
    controller->onLayoutFinished = nullptr;
  }
  // Whatever the first screen still had in flight settles.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  runUntil([&] { return std::chrono::steady_clock::now() > until; });
  app->layout();
  ASSERT_FALSE(controller->displayItems().empty());
  std::printf("memory-case %.0f %.0f %.0f\n", base, statusKiB("VmRSS"), statusKiB("VmHWM"));
  std::fflush(stdout);
}

struct Sizes {
  double base = 0, rss = 0, hwm = 0;
};

std::optional<Sizes> runTranscriptCase(int turns) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' --gtest_filter=MemoryWorld.* --memory-case=" + std::to_string(turns);
  std::FILE* child = ::popen(command.c_str(), "r");
  if (!child) return std::nullopt;
  char line[512];
  std::optional<Sizes> sizes;
  while (std::fgets(line, sizeof line, child)) {
    Sizes s;
    if (std::sscanf(line, "memory-case %lf %lf %lf", &s.base, &s.rss, &s.hwm) == 3) sizes = s;
  }
  ::pclose(child);
  return sizes;
}

// The zorb program's peak resident size in KiB; none when it failed.
std::optional<double> runAppCase(int turns) {
  const std::string png = (std::filesystem::temp_directory_path() /
                           ("transcript-memory-" + std::to_string(::getpid()) + ".png"))
                              .string();
  const std::string count = std::to_string(turns);
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
    ::execl(ZORB_PROGRAM, ZORB_PROGRAM, "screens", "--png", png.c_str(), "--long", count.c_str(), "--screen",
            "conversation-long-bottom", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return std::nullopt;
  std::filesystem::remove(png);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return static_cast<double>(usage.ru_maxrss);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ConversationMemory(benchmark::State& state) {
  constexpr int kShort = 200, kLong = 2000, kProcesses = 3;
  std::vector<double> appShort, appLong, hwmShort, hwmLong, rssShort, rssLong, growthShort, growthLong;
  for (auto _ : state) {
    for (int i = 0; i < kProcesses; ++i) {
      auto as = runAppCase(kShort);
      auto al = runAppCase(kLong);
      auto s = runTranscriptCase(kShort);
      auto l = runTranscriptCase(kLong);
      if (!as || !al || !s || !l) {
        state.SkipWithError("a measuring process failed or reported nothing");
        return;
      }
      appShort.push_back(*as), appLong.push_back(*al);
      hwmShort.push_back(s->hwm), rssShort.push_back(s->rss), growthShort.push_back(s->rss - s->base);
      hwmLong.push_back(l->hwm), rssLong.push_back(l->rss), growthLong.push_back(l->rss - l->base);
    }
  }
  const double perTurn = 1.024 / (kLong - kShort);  // KiB over the turns, in kB per turn
  state.counters["app_hwm_200_mib"] = median(appShort) / 1024;
  state.counters["app_hwm_2000_mib"] = median(appLong) / 1024;
  state.counters["app_hwm_ratio"] = median(appLong) / median(appShort);
  state.counters["app_growth_per_turn_kb"] = (median(appLong) - median(appShort)) * perTurn;
  state.counters["transcript_hwm_ratio"] = median(hwmLong) / median(hwmShort);
  state.counters["transcript_rss_ratio"] = median(rssLong) / median(rssShort);
  state.counters["transcript_growth_per_turn_kb"] = (median(growthLong) - median(growthShort)) * perTurn;
}
BENCHMARK(BM_ConversationMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zorb::conversation

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--memory-case=", 0) == 0) {
      zorb::conversation::caseTurns = std::stoi(argument.substr(14));
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (zorb::conversation::caseTurns > 0) return RUN_ALL_TESTS();
  int count = static_cast<int>(rest.size());
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

// The memory a streamed reply takes, as the reply content view shows it
// with real fonts: a reply of plain prose arrives 16 KB at a time, and at
// each step its text is rendered to components, handed to the view as a
// streamed update, measured and laid out. Each length runs in a fresh
// process of its own (this program again), started by the same run, whose
// peak resident memory (VmHWM) it reports. Counters: "peak_100k_mb" and
// "peak_1m_mb", and "memory_ratio", the second over the first, expected
// under 2.5: the memory a reply takes grows no faster than its length (a
// cache of every length the reply had would grow with its square).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/markdown/components/content_loader.h"
#include "app/markdown/content/markdown_content_view.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/text_measuring.h"
#include "tests/app/markdown/content/test_markdown_services.h"

extern char** environ;

namespace zorb::markdown {
namespace {

constexpr const char* kChildVariable = "ZORB_STREAMED_REPLY_BYTES";
constexpr std::size_t kStepBytes = 16 * 1024;
constexpr double kWidth = 358;

constexpr std::string_view kParagraph =
    "The assistant keeps writing its answer, one sentence after another, about the many ways a long reply "
    "can go on: it explains a point, gives an example of it, takes the example apart and starts on the next "
    "point with the same care, so that the text grows steadily while the person reading it waits for the end. "
    "Nothing in it is marked up, so the whole reply is one run of text in one style.\n\n";

std::string replyOfSize(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += kParagraph;
  text.resize(bytes);
  return text;
}

ComponentList rendered(std::string_view text) {
  RendererServices services;
  services.gate = [](std::string_view) { return false; };
  return ContentLoader::render(text, false, RendererConfiguration::shared(), false, services);
}

// The peak resident memory of this process so far, in bytes.
double peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  }
  return 0;
}

// Streams a reply of `bytes` through a content view; the process's peak
// resident memory afterwards.
double streamReply(std::size_t bytes) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  if (!fonts) {
    std::fprintf(stderr, "streamed reply bench: %s\n", fonts.error().describe().c_str());
    std::exit(1);
  }
  ui::setDefaultTextMeasurer(fonts->get());
  const std::string reply = replyOfSize(bytes);
  auto view = std::make_shared<MarkdownContentView>(
      std::make_shared<MarkdownContentViewModel>(testing::testMarkdownServices()));
  for (std::size_t length = kStepBytes;; length += kStepBytes) {
    length = std::min(length, reply.size());
    view->update(rendered(std::string_view(reply).substr(0, length)), true);
    const ui::Size size = view->sizeThatFits({kWidth, 0});
    view->setFrame({0, 0, kWidth, size.height});
    view->layoutIfNeeded();
    benchmark::DoNotOptimize(size);
    if (length == reply.size()) break;
  }
  const double peak = peakResidentBytes();
  view.reset();
  ui::setDefaultTextMeasurer(nullptr);
  return peak;
}

// Runs this program for a reply of `bytes`; the peak it reports.
double peakInFreshProcess(std::size_t bytes) {
  int out[2];
  if (::pipe(out) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string variable = std::string(kChildVariable) + "=" + std::to_string(bytes);
  std::vector<char*> environment;
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  char program[] = "/proc/self/exe";
  char* arguments[] = {program, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string answer;
  char buffer[128];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
  return std::atof(answer.c_str());
}

void BM_StreamedReplyMemory(benchmark::State& state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    small = peakInFreshProcess(100 * 1024);
    large = peakInFreshProcess(1024 * 1024);
    if (small <= 0 || large <= 0) {
      state.SkipWithError("a streaming process failed");
      return;
    }
  }
  state.counters["peak_100k_mb"] = small / (1 << 20);
  state.counters["peak_1m_mb"] = large / (1 << 20);
  state.counters["memory_ratio"] = large / small;
}
BENCHMARK(BM_StreamedReplyMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zorb::markdown

int main(int argc, char** argv) {
  if (const char* bytes = std::getenv(zorb::markdown::kChildVariable)) {
    std::printf("%.0f\n", zorb::markdown::streamReply(std::strtoull(bytes, nullptr, 10)));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

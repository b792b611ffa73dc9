// The app explorer's program (see explorer.h):
//   app_explorer --seed S --steps N [--shrink-seconds T] [--all-faults] [--verbose] [--memory-every K]
//   app_explorer --replay FILE [--verbose] [--shrink [--shrink-seconds T]]
// A failing run prints its seed, the failure and the steps shrunk to the
// shortest failing list found, and writes them to
// explorer-failure-seed-S.jsonl in the working folder for --replay; with
// --shrink, a failing replay's steps are shrunk as well, into
// explorer-failure-replay.jsonl.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/root/process_heap.h"
#include "platform/javascript/js_context.h"
#include "tests/app/root/explorer/explorer.h"

namespace {

using namespace zorb::root::explorer;

RunOptions options;
std::string replayFile;
bool shrinkReplay = false;

void printResult(const RunResult& r) {
  for (const std::string& known : r.known) std::printf("explorer: known fault met: %s\n", known.c_str());
  const double rate = r.seconds > 0 ? static_cast<double>(r.steps.size()) / r.seconds : 0;
  std::printf("explorer: %zu steps in %.1f s (%.1f steps/s), peak %ld kB (%ld kB after 500 steps)\n", r.steps.size(),
              r.seconds, rate, r.peakKilobytesAtEnd, r.peakKilobytesAt500);
}

// Writes `steps` to `file`, one a line, and lists them for a message.
std::string writeShrunk(const std::vector<Step>& steps, const std::string& file) {
  std::ofstream out(file);
  std::string listed;
  for (const Step& step : steps) {
    out << describe(step) << "\n";
    listed += "  " + describe(step) + "\n";
  }
  return listed;
}

TEST(AppExplorer, Run) {
  if (!replayFile.empty()) {
    std::ifstream in(replayFile);
    ASSERT_TRUE(in) << "no steps at " << replayFile;
    std::vector<Step> steps;
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      auto step = parseStep(line);
      ASSERT_TRUE(step) << "not a step: " << line;
      steps.push_back(*step);
    }
    const RunResult r = replay(steps, options.verbose);
    printResult(r);
    EXPECT_FALSE(r.failure) << r.failure->invariant << " broken at step " << r.steps.size() - 1 << ": "
                            << r.failure->message;
    if (r.failure && shrinkReplay) {
      std::printf("explorer: shrinking %zu steps (at most %.0f s)\n", r.steps.size(), options.shrinkSeconds);
      writeShrunk(shrink(r.steps, r.failure->invariant, options.shrinkSeconds), "explorer-failure-replay.jsonl");
    }
    return;
  }
  std::printf("explorer: seed %u, %d steps (each written to explorer-steps-seed-%u.jsonl before it runs)\n", options.seed,
              options.steps, options.seed);
  const RunResult r = explore(options);
  printResult(r);
  if (!r.failure) return;
  std::printf("explorer: seed %u: %s broken at step %zu: %s\nexplorer: shrinking %zu steps (at most %.0f s)\n", options.seed,
              r.failure->invariant.c_str(), r.steps.size() - 1, r.failure->message.c_str(), r.steps.size(),
              options.shrinkSeconds);
  std::fflush(stdout);
  const std::vector<Step> shrunk =
      r.failure->invariant == "start" ? r.steps : shrink(r.steps, r.failure->invariant, options.shrinkSeconds);
  const std::string file = "explorer-failure-seed-" + std::to_string(options.seed) + ".jsonl";
  const std::string listed = writeShrunk(shrunk, file);
  ADD_FAILURE() << "seed " << options.seed << ": " << r.failure->invariant << " broken at step " << r.steps.size() - 1
                << ": " << r.failure->message << "\nshrunk to " << shrunk.size() << " steps (replay: app_explorer --replay "
                << file << "):\n"
                << listed;
}

}  // namespace

int main(int argc, char** argv) {
  // Lines out as they come: a crash keeps what was printed before it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The heap set up and scripts run in the engine's interpreter,
  // as in the app program's process (root::prepareProcess), whose memory
  // the runs stand for.
  zorb::root::prepareProcessHeap();
  zorb::javascript::JsContext::useInterpreterOnly();
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "app_explorer: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--seed") {
      options.seed = static_cast<std::uint32_t>(std::stoul(value()));
    } else if (arg == "--steps") {
      options.steps = std::stoi(value());
    } else if (arg == "--shrink-seconds") {
      options.shrinkSeconds = std::stod(value());
    } else if (arg == "--replay") {
      replayFile = value();
    } else if (arg == "--shrink") {
      shrinkReplay = true;
    } else if (arg == "--all-faults") {
      knownFaultsAllowed = false;
    } else if (arg == "--memory-every") {
      options.memoryEvery = std::stoi(value());
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      std::fprintf(stderr,
                   "app_explorer: unknown argument %s\nusage: app_explorer --seed S --steps N [--shrink-seconds T] "
                   "[--all-faults] [--verbose] [--memory-every K] | --replay FILE [--verbose] [--shrink [--shrink-seconds T]]\n",
                   arg.c_str());
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}

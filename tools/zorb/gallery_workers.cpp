#include "tools/zorb/gallery_workers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/zorb/gallery.h"
#include "tools/zorb/gallery_progress.h"
#include "tools/zorb/scene_runner.h"
#include "tools/zorb/scenes.h"
#include "tools/zorb/terminal_text.h"

extern char** environ;

namespace zorb::tools {

namespace fs = std::filesystem;

namespace {

struct Listed {
  std::size_t order = 0;
  GalleryEntry entry;
};

// Reads a part's listing: per line its place, name and files, tab-separated,
// or a finding of the entry above. A line that does not parse is left out of
// the index.
std::vector<Listed> readListing(const fs::path& file) {
  std::vector<Listed> listed;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields[0] == kListedFinding) {
      if (fields.size() == 5 && !listed.empty()) {
        listed.back().entry.findings.push_back({fields[1], fields[2], fields[3], fields[4]});
      }
      continue;
    }
    if (fields.size() < 2) continue;
    Listed item;
    auto [at, error] = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), item.order);
    if (error != std::errc() || at != fields[0].data() + fields[0].size()) continue;
    item.entry.name = std::move(fields[1]);
    item.entry.files.assign(std::make_move_iterator(fields.begin() + 2), std::make_move_iterator(fields.end()));
    listed.push_back(std::move(item));
  }
  return listed;
}

// The descriptor a worker finds its progress pipe at.
constexpr int kWorkerProgressFd = 3;

// Starts worker `part` with its standard output discarded; its standard
// error is this program's; with `progress` (a pipe's end) the worker
// counts its screens on that. Answers its process id or the failure.
Result<pid_t> startWorker(const GalleryWorkers& workers, GalleryPart part, int progress) {
  const fs::path home = workers.homes / ("part-" + std::to_string(part.index));
  std::vector<std::string> arguments = {workers.program.string(), "gallery", workers.directory.string(),
                                        "--gallery-part",
                                        std::to_string(part.index) + "/" + std::to_string(part.count)};
  if (workers.backend) {
    arguments.push_back("--backend");
    arguments.push_back(workers.backend->base() + ":" + std::to_string(workers.backend->port));
  }
  if (workers.verbose) arguments.push_back("--verbose");
  std::vector<std::string> environment;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "ZORB_HOME=", 10) != 0) environment.emplace_back(*e);
  }
  environment.push_back("ZORB_HOME=" + home.string());
  if (progress >= 0) environment.push_back(std::string(kGalleryProgressFd) + "=" + std::to_string(kWorkerProgressFd));
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (progress >= 0) posix_spawn_file_actions_adddup2(&actions, progress, kWorkerProgressFd);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return Error("gallery", "cannot start " + workers.program.string() + ": " + std::strerror(failed));
  return pid;
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("was killed by signal ") + std::to_string(WTERMSIG(status));
  return "stopped";
}

}  // namespace


Result<std::size_t> drawGalleryWithWorkers(const GalleryWorkers& workers) {
  if (workers.count < 1) return Error("gallery", "no workers to draw with");
  std::error_code ec;
  fs::create_directories(workers.directory, ec);
  if (ec) return Error("gallery", "cannot make " + workers.directory.string() + ": " + ec.message());
  std::vector<fs::path> listings;
  for (int k = 0; k < workers.count; ++k) {
    listings.push_back(workers.directory / galleryPartListingName({k, workers.count}));
    fs::remove(listings.back(), ec);  // a stale one from a run that stopped
  }

  // On a terminal, the workers count their screens on a pipe, read here
  // until the last of them has ended. Its ends are this process's alone,
  // above the descriptor each worker is handed its end at.
  GalleryProgress progress(personMessages(), screenNames(screenScenes()).size());
  int pipe[2] = {-1, -1};
  if (::isatty(::fileno(personMessages())) == 1 && ::pipe2(pipe, O_CLOEXEC) == 0) {
    for (int& end : pipe) {
      const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, kWorkerProgressFd + 1);
      ::close(end);
      end = moved;
    }
  }
  std::optional<Error> failure;
  std::vector<std::pair<int, pid_t>> running;
  for (int k = 0; k < workers.count; ++k) {
    auto pid = startWorker(workers, {k, workers.count}, pipe[0] >= 0 ? pipe[1] : -1);
    if (!pid) {
      failure = pid.error();
      break;
    }
    running.emplace_back(k, *pid);
  }
  if (pipe[1] >= 0) ::close(pipe[1]);
  if (pipe[0] >= 0) {
    char bytes[256];
    for (ssize_t got; (got = ::read(pipe[0], bytes, sizeof bytes)) != 0;) {
      if (got > 0) progress.advance(static_cast<std::size_t>(got));
      if (got < 0 && errno != EINTR) break;
    }
    ::close(pipe[0]);
  }
  progress.finish();
  for (auto [k, pid] : running) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && !failure) {
      failure = Error("gallery", "part " + std::to_string(k) + "/" + std::to_string(workers.count) + " " +
                                     describeStatus(status));
    }
  }

  std::vector<Listed> listed;
  for (const fs::path& listing : listings) {
    std::vector<Listed> part = readListing(listing);
    listed.insert(listed.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    fs::remove(listing, ec);
  }
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.order < b.order; });
  std::vector<GalleryEntry> entries;
  std::size_t pictures = 0;
  for (Listed& item : listed) {
    pictures += item.entry.files.size();
    entries.push_back(std::move(item.entry));
  }
  if (auto written = writeGalleryIndex(workers.directory, entries); !written) return written.error();
  if (failure) return *failure;
  return pictures;
}

}  // namespace zorb::tools

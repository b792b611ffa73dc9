// A work queue the markdown tests drain by hand, job by job or all at once,
// so a test decides what happens before the queued work runs and in which
// order jobs complete.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/runtime/executor.h"

namespace zorb::markdown::testing {

class ManualQueue final : public runtime::Executor {
 public:
  explicit ManualQueue(runtime::Clock& clock) : clock_(clock) {}
  void post(Job job) override { jobs.push_back(std::move(job)); }
  void postAfter(runtime::Clock::Duration, Job job) override { post(std::move(job)); }
  bool isCurrent() const override { return true; }
  runtime::Clock& clock() const override { return clock_; }

  // Runs the job at `index` of the waiting ones.
  void runAt(std::size_t index) {
    Job job = std::move(jobs[index]);
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
    job();
  }
  // Runs jobs in order until none waits, including jobs they queue.
  void drain() {
    while (!jobs.empty()) runAt(0);
  }

  std::deque<Job> jobs;

 private:
  runtime::Clock& clock_;
};

}  // namespace zorb::markdown::testing

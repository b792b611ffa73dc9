// One thread that runs jobs at given times, for pacing streamed answers.
//
// Jobs run on the pacer's thread in order of due time. `cancel` removes a job
// that has not started and says whether it did; a job that has started (or
// run) is not affected. Destruction drops the jobs not yet run.
//
// Threading: every method may be called from any thread, also from jobs.
//
//   auto id = pacer.schedule(20ms, [call] { call->writeNext(); });
//   if (!pacer.cancel(id)) { /* the job runs or ran; it sees the cancellation */ }
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace zorb::devbackend {

class Pacer {
 public:
  Pacer();
  ~Pacer();
  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;

  std::uint64_t schedule(std::chrono::milliseconds delay, std::function<void()> job);
  bool cancel(std::uint64_t id);

 private:
  using Clock = std::chrono::steady_clock;
  void run();

  std::mutex mutex_;
  std::condition_variable cv_;
  // Keyed by due time, then by id so equal times keep their order.
  std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> jobs_;
  std::map<std::uint64_t, Clock::time_point> due_;
  std::uint64_t nextId_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zorb::devbackend

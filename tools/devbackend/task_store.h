// The development backend's scheduled tasks and saved system prompts, per
// user: what the task routes (task_routes.h) read and change, and what the
// state keeper writes to the state file and puts back at start.
//
// Threading: the routes hold `mutex` while they read or change the rest;
// `saved` and `restore` take it themselves. The routes change the fields in
// place, so every release of `mutex` counts as a change (`revision`): a
// route cannot change the store unseen by the state keeper, and one that
// only read costs at most one needless write of the state file.
//
//   TaskStore tasks;
//   addTaskRoutes(router, tasks, who);
//   nlohmann::json state = tasks.saved();  // written to the state file
//   tasks.restore(state);                  // read back at the next start
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorb_api_v2/system_prompts.pb.h"
#include "zorb_api_v2/tasks.pb.h"

namespace zorb::devbackend {

struct TaskStore {
  // A mutex whose every release moves the store's revision, before the
  // lock is let go.
  class Mutex {
   public:
    void lock() { mutex_.lock(); }
    void unlock() {
      ++revision_;
      mutex_.unlock();
    }

   private:
    friend struct TaskStore;
    std::mutex mutex_;
    std::atomic<std::uint64_t> revision_{0};
  };

  Mutex mutex;
  // By task id; the owner is task().user_id().
  std::map<std::string, zorb_api_v2::TaskWithSchedule> tasks;
  std::vector<zorb_api_v2::SystemPrompt> prompts;   // oldest first
  std::map<std::string, std::string> promptOwners;  // prompt id -> user
  // The number of the next task, schedule or prompt id ("task-N", ...).
  int next = 1;

  // A new schedule (with a new id) as `request` asks for it.
  zorb_api_v2::TaskSchedule scheduleFrom(const zorb_api_v2::CreateTaskScheduleRequest& request);
  // Copies what `request` sets of a task into `task`.
  static void apply(const zorb_api_v2::CreateTaskRequest& request, zorb_api_v2::Task& task);
  // The user's active (or archived) tasks, by id.
  std::vector<zorb_api_v2::TaskWithSchedule> of(const std::string& user, bool active) const;
  // The user's allowance and how much of it the active tasks use.
  zorb_api_v2::TaskUsage usage(const std::string& user) const;

  // The tasks and prompts as the state file holds them (each message
  // encoded, with the prompts' owners); `restore` puts back such a state in
  // place of this one, false (and nothing changed) when it does not read.
  nlohmann::json saved();
  bool restore(const nlohmann::json& state);
  // Moves with every release of `mutex` (`saved` reads without moving it):
  // the state keeper builds the file only when it moved.
  std::uint64_t revision() const { return mutex.revision_.load(); }
};

}  // namespace zorb::devbackend

#include "tools/devbackend/task_store.h"

#include <algorithm>

#include "tools/devbackend/state_coding.h"

namespace zorb::devbackend {

namespace v2 = zorb_api_v2;

v2::TaskSchedule TaskStore::scheduleFrom(const v2::CreateTaskScheduleRequest& s) {
  v2::TaskSchedule out;
  out.set_schedule_id("schedule-" + std::to_string(next++));
  out.set_task_cadence(s.task_cadence());
  out.set_is_enabled(s.is_enabled());
  if (s.has_day_of_week()) out.set_day_of_week(s.day_of_week());
  if (s.has_day_of_month()) out.set_day_of_month(s.day_of_month());
  if (s.has_day_of_year()) out.set_day_of_year(s.day_of_year());
  out.set_time_of_day(s.time_of_day());
  out.set_timezone(s.timezone());
  return out;
}

void TaskStore::apply(const v2::CreateTaskRequest& req, v2::Task& task) {
  task.set_name(req.name());
  task.set_prompt(req.prompt());
  task.set_metadata_json_string(req.metadata_json_string());
  task.set_notification_method(req.notification_method());
  task.set_model_mode(req.model_mode());
  task.set_notification_decider_enable(req.notification_decider_enable());
  task.set_notification_decider_guideline(req.notification_decider_guideline());
  task.set_model_name(req.model_name());
  *task.mutable_toolset() = req.toolset();
}

std::vector<v2::TaskWithSchedule> TaskStore::of(const std::string& user, bool active) const {
  std::vector<v2::TaskWithSchedule> out;
  for (const auto& [id, t] : tasks) {
    if (t.task().user_id() == user && t.task().is_active() == active) out.push_back(t);
  }
  return out;
}

v2::TaskUsage TaskStore::usage(const std::string& user) const {
  v2::TaskUsage u;
  int frequent = 0;
  int occasional = 0;
  for (const auto& t : of(user, true)) {
    const auto cadence = t.schedules().empty() ? v2::TASK_CADENCE_ONCE : t.schedules(0).task_cadence();
    const bool isFrequent = cadence == v2::TASK_CADENCE_ONCE_DAILY;  // only daily tasks are frequent
    (isFrequent ? frequent : occasional)++;
  }
  u.set_usage(static_cast<float>(frequent + occasional));
  u.set_limit(10);
  u.set_frequent_usage(frequent);
  u.set_frequent_limit(5);
  u.set_occasional_usage(occasional);
  u.set_occasional_limit(5);
  return u;
}

nlohmann::json TaskStore::saved() {
  // Reading for the state file is no change.
  std::lock_guard lock(mutex.mutex_);
  nlohmann::json savedTasks = nlohmann::json::array();
  for (const auto& [id, t] : tasks) savedTasks.push_back(savedMessage(t));
  nlohmann::json savedPrompts = nlohmann::json::array();
  for (const auto& p : prompts) {
    const auto owner = promptOwners.find(p.system_prompt_id());
    savedPrompts.push_back(
        {{"owner", owner == promptOwners.end() ? std::string() : owner->second}, {"prompt", savedMessage(p)}});
  }
  return {{"tasks", savedTasks}, {"prompts", savedPrompts}, {"next", next}};
}

bool TaskStore::restore(const nlohmann::json& state) {
  if (!state.is_object() || !state.contains("tasks") || !state["tasks"].is_array() || !state.contains("prompts") ||
      !state["prompts"].is_array() || !state.contains("next")) {
    return false;
  }
  const auto savedNext = restoredCounter(state["next"], kIdNumberLimit);
  if (!savedNext) return false;
  std::map<std::string, v2::TaskWithSchedule> restoredTasks;
  for (const auto& saved : state["tasks"]) {
    auto t = restoredMessage<v2::TaskWithSchedule>(saved);
    if (!t || t->task().task_id().empty() || t->task().user_id().empty() ||
        restoredTasks.count(t->task().task_id())) {
      return false;
    }
    restoredTasks[t->task().task_id()] = std::move(*t);
  }
  std::vector<v2::SystemPrompt> restoredPrompts;
  std::map<std::string, std::string> owners;
  for (const auto& saved : state["prompts"]) {
    if (!saved.is_object() || !saved.contains("owner") || !saved["owner"].is_string()) return false;
    auto p = restoredMessage<v2::SystemPrompt>(saved.value("prompt", nlohmann::json()));
    if (!p || p->system_prompt_id().empty() || saved["owner"].get<std::string>().empty() ||
        owners.count(p->system_prompt_id())) {
      return false;
    }
    owners[p->system_prompt_id()] = saved["owner"].get<std::string>();
    restoredPrompts.push_back(std::move(*p));
  }
  // Task, schedule and prompt ids are numbered from one counter: it restarts
  // past every number the restored ids hold, whatever the file says.
  int restoredNext = static_cast<int>(std::max<std::int64_t>(1, *savedNext));
  auto pastNumberOf = [&restoredNext](const std::string& id) {
    const auto dash = id.rfind('-');
    if (dash == std::string::npos) return;
    int n = 0;
    std::size_t i = dash + 1;
    for (; i < id.size() && id[i] >= '0' && id[i] <= '9' && n < 100000000; ++i) n = n * 10 + (id[i] - '0');
    if (i > dash + 1) restoredNext = std::max(restoredNext, n + 1);
  };
  for (const auto& [id, t] : restoredTasks) {
    pastNumberOf(id);
    for (const auto& s : t.schedules()) pastNumberOf(s.schedule_id());
  }
  for (const auto& p : restoredPrompts) pastNumberOf(p.system_prompt_id());

  std::lock_guard lock(mutex);
  tasks = std::move(restoredTasks);
  prompts = std::move(restoredPrompts);
  promptOwners = std::move(owners);
  next = restoredNext;
  return true;
}

}  // namespace zorb::devbackend

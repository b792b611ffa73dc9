/*
 * Runs TasksManager first against a test backend and then on virtual time. The backend tests run
 * each piece of work to its end on a real-time loop, load again after a change, and then read the
 * published lists, the quota and the recorded log lines. The proposal tests need no backend: they
 * step a virtual clock through the delay between showing the tasks and sending the editor. In
 * both, the manager reaches the outside through callbacks that write into the fixture.
 */
#include "app/shell/tasks/tasks_manager.h"

#include <gtest/gtest.h>

#include <mutex>

#include "api/backend/backend_fixture.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task_handle.h"

namespace zorb::shell::tasks {
namespace {

using models::TaskCadence;
using models::TaskWithSchedule;

// Lets loop.run() return once the work is done; without the stop the test would stay in the loop.
// The work is taken by value so that this coroutine's frame owns it while it is suspended.
runtime::Task<void> thenStop(runtime::Task<void> work, runtime::MainLoop* loop) {
  co_await std::move(work);
  loop->stop();
}

TaskWithSchedule newTask(std::string name, TaskCadence cadence, std::string time = "9:05") {
  TaskWithSchedule t;
  t.task.name = std::move(name);
  t.task.prompt = "Summarise the news";
  t.task.isActive = true;
  models::TaskSchedule s;
  s.taskCadence = cadence;
  s.isEnabled = true;
  s.timeOfDay = std::move(time);
  s.timezone = "Europe/Paris";
  t.schedules = {s};
  return t;
}

// Gives an empty vector both for an empty list and for a state with no loaded value, so tests that
// expect nothing also check isLoaded where the difference matters.
std::vector<std::string> names(const TasksState& state) {
  std::vector<std::string> out;
  if (const auto* list = state.loadedValue()) {
    for (const auto& t : *list) out.push_back(t.task.name);
  }
  return out;
}

class TasksManagerTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // Not signed in yet: tests that need the server to accept calls use signIn first.
    backend_ = makeBackend();
  }
  std::shared_ptr<TasksManager> make() {
    TasksManagerDependencies d;
    d.loop = &loop_;
    d.backend = [this] { return backend_; };
    d.log = [this](std::string_view line, telemetry::LogLevel level) {
      // Line and level are added under one lock, so logs_[i] and levels_[i] describe the same
      // entry even when calls come from different threads.
      std::lock_guard lock(mutex_);
      logs_.emplace_back(line);
      levels_.push_back(level);
    };
    d.event = [this](const std::string& name) { events_.push_back(name); };
    return TasksManager::create(std::move(d));
  }
  // Runs the work on the manager's loop (real time: replies come from the
  // server's threads) to its end.
  void run(runtime::Task<void> work) {
    auto handle = runtime::spawn(loop_, thenStop(std::move(work), &loop_));
    loop_.run();
  }
  // Runs the three loads one after another, each to its end, so both lists and the quota are
  // current on return.
  void reload(TasksManager& m) {
    run(m.loadTasks());
    run(m.loadArchivedTasks());
    run(m.loadTaskUsage());
  }

  // The manager's callbacks reach these members through this. Each test holds its manager in a
  // local, which is released before the fixture's members are destroyed.
  runtime::MainLoop loop_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::mutex mutex_;
  std::vector<std::string> logs_;
  std::vector<telemetry::LogLevel> levels_;
  std::vector<std::string> events_;
};

TEST_F(TasksManagerTest, ChangesMoveTasksBetweenTheListsAndTheQuotaFollows) {
  signIn(*backend_);
  auto m = make();
  // Before a first load the lists count as loading, while the quota is empty.
  EXPECT_TRUE(m->tasks.value().isLoading());
  EXPECT_TRUE(m->archivedTasks.value().isLoading());
  EXPECT_TRUE(m->taskUsage.value().isEmpty());

  backend::CallOutcome<backend::Done> created = backend::Done{};
  // The coroutine uses the lambda's captures after it suspends, so the lambda must outlive it.
  // Naming it here and letting run wait for the end ensures that.
  auto create = [&](TaskWithSchedule t) -> runtime::Task<void> { created = co_await m->createTask(std::move(t)); };
  run(create(newTask("News", TaskCadence::onceDaily)));
  ASSERT_TRUE(created.ok());
  run(create(newTask("Birthday", TaskCadence::onceAnnually, "")));
  ASSERT_TRUE(created.ok());
  reload(*m);
  EXPECT_EQ(names(m->tasks.value()), (std::vector<std::string>{"News", "Birthday"}));
  EXPECT_TRUE(m->archivedTasks.value().isLoaded());
  EXPECT_TRUE(names(m->archivedTasks.value()).empty());
  ASSERT_TRUE(m->taskUsage.value().loadedValue());
  EXPECT_EQ(m->taskUsage.value().loadedValue()->frequentUsage, 1);
  EXPECT_EQ(m->taskUsage.value().loadedValue()->occasionalUsage, 1);

  // Pause, then resume, the first schedule.
  TaskWithSchedule news = m->tasks.value().loadedValue()->at(0);
  // news is a copy, so it stays valid when the reload replaces the list it came from.
  run(m->setScheduleActive(news, false));
  reload(*m);
  EXPECT_FALSE(m->tasks.value().loadedValue()->at(0).schedules[0].isEnabled);
  run(m->setScheduleActive(m->tasks.value().loadedValue()->at(0), true));
  reload(*m);
  EXPECT_TRUE(m->tasks.value().loadedValue()->at(0).schedules[0].isEnabled);

  // An edit keeps the task's id and schedule.
  news = m->tasks.value().loadedValue()->at(0);
  news.task.name = "Morning news";
  news.schedules[0].timeOfDay = "7:30";
  run(m->updateTask(news));
  reload(*m);
  EXPECT_EQ(m->tasks.value().loadedValue()->at(0).task.id, news.task.id);
  // The description is built from the reloaded schedule, so it shows both that the new time was
  // stored and that the daily cadence survived.
  EXPECT_EQ(m->tasks.value().loadedValue()->at(0).schedules[0].scheduleDescription(), "Daily at 7:30");

  run(m->archiveTask(news.task.id, true));
  reload(*m);
  EXPECT_EQ(names(m->tasks.value()), std::vector<std::string>{"Birthday"});
  EXPECT_EQ(names(m->archivedTasks.value()), std::vector<std::string>{"Morning news"});
  // An archived task gives its place back: the daily count falls from 1 to 0.
  EXPECT_EQ(m->taskUsage.value().loadedValue()->frequentUsage, 0);

  run(m->archiveTask(news.task.id, false));
  reload(*m);
  EXPECT_EQ(names(m->tasks.value()).size(), 2u);
  EXPECT_TRUE(names(m->archivedTasks.value()).empty());
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(logs_.empty()) << logs_.front();
}

TEST_F(TasksManagerTest, OnlyACreateFailureReachesTheCallerAndEveryFailureIsLogged) {
  // Not signed in: the server refuses every call.
  auto m = make();
  // Starts out as a success, so the failure checked below must have been written by the create
  // call.
  backend::CallOutcome<backend::Done> created = backend::Done{};
  auto create = [&]() -> runtime::Task<void> { created = co_await m->createTask(newTask("News", TaskCadence::once)); };
  run(create());
  EXPECT_FALSE(created.ok());
  run(m->loadTasks());
  run(m->loadTaskUsage());
  run(m->updateTask(newTask("News", TaskCadence::once)));
  run(m->setScheduleActive(newTask("News", TaskCadence::once), false));
  run(m->archiveTask("task-none", true));
  EXPECT_TRUE(m->tasks.value().isLoading()) << "a failed first load leaves the spinner";
  EXPECT_TRUE(m->taskUsage.value().isEmpty());

  // In the same order as the six calls above, because the loop below matches log lines to prefixes
  // by index.
  static const char* const kPrefixes[] = {
      "Occurred error while creating task: ",  "Occurred error while loading tasks: ",
      "Occurred error while loading task usage: ", "Occurred error while updating task: ",
      "Occurred error while setting task schedule active: ", "Occurred error while archiving task: "};
  // An ASSERT, because a longer log would make the loop read past the end of kPrefixes.
  ASSERT_EQ(logs_.size(), std::size(kPrefixes));
  for (std::size_t i = 0; i < logs_.size(); ++i) {
    // rfind with position 0 can match only at the start, which makes it a starts-with test.
    EXPECT_EQ(logs_[i].rfind(kPrefixes[i], 0), 0u) << logs_[i];
    EXPECT_GT(logs_[i].size(), std::string(kPrefixes[i]).size()) << "the error follows";
    EXPECT_EQ(levels_[i], telemetry::LogLevel::important);
  }
}

TEST_F(TasksManagerTest, AFullQuotaRefusesOnlyItsOwnCadenceWithTheQuotaMessage) {
  signIn(*backend_);
  auto m = make();
  backend::CallOutcome<backend::Done> created = backend::Done{};
  auto create = [&](TaskWithSchedule t) -> runtime::Task<void> { created = co_await m->createTask(std::move(t)); };
  // Five daily tasks fill the frequent quota. The sixth is refused while a weekly one still goes
  // through, and the final usage of 5 and 1 shows that the refused task was not counted.
  for (int i = 0; i < 5; ++i) {
    run(create(newTask("", TaskCadence::onceDaily)));  // an empty title is allowed
    ASSERT_TRUE(created.ok()) << i;
  }
  run(create(newTask("Weekly", TaskCadence::onceWeekly)));
  EXPECT_TRUE(created.ok()) << "weekly tasks are occasional";
  run(create(newTask("One more", TaskCadence::onceDaily)));
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(backend::readableDescription(created.error()), "Task usage limit reached.");
  run(m->loadTaskUsage());
  // Kept in a local because usage points into it for the checks below.
  const TaskUsageState state = m->taskUsage.value();
  const models::TaskUsage* usage = state.loadedValue();
  ASSERT_TRUE(usage);
  EXPECT_EQ(usage->frequentUsage, 5);
  EXPECT_EQ(usage->occasionalUsage, 1);
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_EQ(logs_[0].rfind("Occurred error while creating task: ", 0), 0u);
}

TEST_F(TasksManagerTest, WhenLoadsOverlapTheOneStartedLastPublishes) {
  signIn(*backend_);
  auto m = make();
  backend::CallOutcome<backend::Done> created = backend::Done{};
  auto create = [&]() -> runtime::Task<void> {
    created = co_await m->createTask(newTask("Slow [slow-list]", TaskCadence::once));
  };
  run(create());
  ASSERT_TRUE(created.ok());
  run(m->loadTasks());
  // Copied out as a string, since the loads below replace the list that holds it.
  const std::string id = m->tasks.value().loadedValue()->at(0).task.id;

  // The first load answers late with the task; the second, started after
  // the task was archived, answers at once with nothing.
  auto overlap = [&]() -> runtime::Task<void> {
    // Spawned rather than awaited, so this load is still open while the lines below run.
    auto first = runtime::spawn(loop_, m->loadTasks());
    // Gives the first request time to reach the server before the task is archived; otherwise its
    // reply could already lack the task and the test would prove nothing.
    co_await runtime::sleep(std::chrono::milliseconds(50));
    co_await m->archiveTask(id, true);
    co_await m->loadTasks();
    EXPECT_TRUE(names(m->tasks.value()).empty());
    // Keeps the loop running past the late reply. If it stopped sooner, an old list published by
    // mistake would go unseen.
    co_await runtime::sleep(std::chrono::milliseconds(600));  // the late reply arrives and is dropped
  };
  run(overlap());
  EXPECT_TRUE(m->tasks.value().isLoaded());
  EXPECT_TRUE(names(m->tasks.value()).empty());
}

class TaskProposalTest : public ::testing::Test {
 protected:
  std::shared_ptr<TasksManager> make() {
    TasksManagerDependencies d;
    d.loop = &loop_;
    d.event = [this](const std::string& name) { events_.push_back(name); };
    d.timeZoneIdentifier = [] { return "Asia/Tokyo"; };
    return TasksManager::create(std::move(d));
  }
  runtime::VirtualClock clock_;
  // Built from clock_, so clock_ has to be declared before it.
  runtime::MainLoop loop_{clock_};
  std::vector<std::string> events_;
};

TEST_F(TaskProposalTest, OpeningAProposalShowsTheTasksAndThenTheFilledEditor) {
  auto m = make();
  int shown = 0;
  std::vector<std::optional<TaskWithSchedule>> edited;
  // The subscriptions are held in locals for the length of the test.
  auto a = m->showTasks.sink([&](std::monostate) { ++shown; });
  auto b = m->editTask.sink([&](const std::optional<TaskWithSchedule>& t) { edited.push_back(t); });

  m->openTaskMessage({"Walk", "Remind me to walk", TaskCadence::onceWeekly, "18:00"});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(events_, std::vector<std::string>{"task_message_new_opened"});
  // The editor is due 300 ms after the proposal opens: nothing at 299, and one more millisecond
  // sends it.
  loop_.advance(std::chrono::milliseconds(299));
  EXPECT_TRUE(edited.empty());
  loop_.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(edited.size(), 1u);
  ASSERT_TRUE(edited[0]);
  const TaskWithSchedule& t = *edited[0];
  // No id, so the proposal reaches the editor as a task that is not stored yet.
  EXPECT_TRUE(t.task.id.empty());
  EXPECT_EQ(t.task.name, "Walk");
  EXPECT_TRUE(t.task.isActive);
  EXPECT_EQ(t.task.notificationMethod, models::TaskNotificationOption::default_);
  ASSERT_EQ(t.schedules.size(), 1u);
  EXPECT_EQ(t.schedules[0].taskCadence, TaskCadence::onceWeekly);
  EXPECT_EQ(t.schedules[0].timeOfDay, "18:00");
  EXPECT_TRUE(t.schedules[0].isEnabled);
  EXPECT_FALSE(t.schedules[0].dayOfWeek) << "the proposal's days are not carried over";
  EXPECT_EQ(t.schedules[0].timezone, "Asia/Tokyo");
}

TEST_F(TaskProposalTest, AManagerReleasedBeforeTheDelaySendsNoEditor) {
  auto m = make();
  int edited = 0;
  auto b = m->editTask.sink([&](const std::optional<TaskWithSchedule>&) { ++edited; });
  m->openTaskMessage({"Walk", "", TaskCadence::once, ""});
  // Drops the test's reference while the 300 ms delay is pending. The wait must neither keep the
  // manager alive to send the editor nor touch it once it is gone; one second is well past the
  // delay.
  m.reset();
  loop_.advance(std::chrono::seconds(1));
  EXPECT_EQ(edited, 0);
}

}  // namespace
}  // namespace zorb::shell::tasks

/*
 * Checks the tasks screen at three depths. The status is tested as a plain function, the seeded
 * screens send list states straight into a manager without dependencies, and the flows tap through
 * the screen while a backend answers. In the flows the app, the manager and the spawned work share
 * one loop on a virtual clock, but replies arrive in real time, so waitFor advances the first
 * while it waits for the second. The manager asks for its backend through a callback, so a backend
 * swapped in mid-test is used for later calls.
 */
#include "app/shell/tasks/tasks_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "api/backend/backend_fixture.h"
#include "app/shell/tasks/new_task_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::tasks {
namespace {

using models::TaskCadence;
using models::TaskWithSchedule;

TaskWithSchedule screenTask(std::string id, std::string name, TaskCadence cadence, bool active = true, bool enabled = true,
                      bool completed = false) {
  TaskWithSchedule t;
  t.task.id = std::move(id);
  t.task.name = std::move(name);
  t.task.prompt = "Summarise the news";
  t.task.isActive = active;
  models::TaskSchedule s;
  // Built from t.task.id because the id parameter has already been moved from.
  s.id = "s-" + t.task.id;
  s.taskCadence = cadence;
  s.isEnabled = enabled;
  s.isCompleted = completed;
  s.timeOfDay = "9:05";
  s.timezone = "UTC";
  t.schedules = {s};
  return t;
}

TEST(TaskStatusTest, TheCardsStatusFollowsTheTaskThenItsFirstSchedule) {
  TaskWithSchedule noSchedule = screenTask("t", "Bare", TaskCadence::once);
  noSchedule.schedules.clear();
  // The rows fix the order of precedence. An inactive task is Archived even if its schedule is
  // completed, Completed wins over a disabled schedule, and only then does enabled decide between
  // Scheduled and Paused.
  static const struct {
    bool active, enabled, completed;
    const char* text;
  } cases[] = {{false, true, true, "Archived"},    {true, false, true, "Completed"},
               {true, true, false, "Scheduled"},   {true, false, false, "Paused"}};
  for (const auto& c : cases) {
    auto status = taskStatus(screenTask("t", "x", TaskCadence::onceDaily, c.active, c.enabled, c.completed));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text, c.text);
  }
  // With no schedule there is no status at all, which is why the card below leaves the label out.
  EXPECT_FALSE(taskStatus(noSchedule));
}

// Seeded screens: what each state of the lists shows.
class TasksScreenStates : public ::testing::Test {
 protected:
  // No loop or backend: these tests set what the screen shows by sending states to the manager's
  // lists.
  std::shared_ptr<TasksManager> manager_ = TasksManager::create({});
};

TEST_F(TasksScreenStates, TheListsStateDecidesBetweenSpinnerEmptyStateAndTabs) {
  // Nothing has been sent yet, so the lists are still in their initial loading state. Each step
  // below builds its own app, so it shows how the screen opens in that state and not how it
  // changes from one to the next.
  ui::TestApp loading;
  loading.setRoot(TasksContainerView(manager_));
  loading.advance(1);
  EXPECT_NE(loading.find(ui::byId("tasks.loading")), nullptr);
  EXPECT_NE(loading.find(ui::byText("Tasks")), nullptr);

  manager_->tasks.send(TasksState::loaded({}));
  manager_->archivedTasks.send(TasksState::loaded({}));
  ui::TestApp empty;
  empty.setRoot(TasksContainerView(manager_));
  empty.advance(1);
  EXPECT_NE(empty.find(ui::byText("Get started by adding a task")), nullptr);
  EXPECT_NE(empty.find(ui::byId("tasks.createTask")), nullptr);
  EXPECT_EQ(empty.find(ui::byId("tasks.tabs")), nullptr);
  EXPECT_EQ(empty.find(ui::byId("tasks.add")), nullptr) << "no plus without a list";

  // One archived task is enough to leave the empty state, although the active list still has
  // nothing.
  manager_->archivedTasks.send(TasksState::loaded({screenTask("a1", "Old", TaskCadence::once, false)}));
  ui::TestApp archivedOnly;
  archivedOnly.setRoot(TasksContainerView(manager_));
  archivedOnly.advance(1);
  EXPECT_NE(archivedOnly.find(ui::byText("No active tasks")), nullptr) << "opens on the Active tab";
  EXPECT_NE(archivedOnly.find(ui::byId("tasks.add")), nullptr);
}

TEST_F(TasksScreenStates, RowsAreSplitByDividersButTheLastAndCardsAlignTheirParts) {
  TaskWithSchedule bare = screenTask("t3", "No schedule", TaskCadence::once);
  bare.schedules.clear();
  // Three rows give two dividers. The second task's schedule is disabled, which accounts for the
  // "Paused" label, and the third has no schedule.
  manager_->tasks.send(TasksState::loaded(
      {screenTask("t1", "News", TaskCadence::onceDaily), screenTask("t2", "Gym", TaskCadence::onceWeekly, true, false), bare}));
  manager_->archivedTasks.send(TasksState::loaded({}));
  ui::TestApp app;
  app.setRoot(TasksContainerView(manager_));
  app.advance(1);
  EXPECT_EQ(app.findAll(ui::byId("tasks.divider")).size(), 2u);
  EXPECT_NE(app.find(ui::byText("Daily at 9:05")), nullptr);
  EXPECT_NE(app.find(ui::byText("Paused")), nullptr);
  const ui::View* bareRow = app.find(ui::byId("taskRow:t3"));
  ASSERT_NE(bareRow, nullptr);
  // Searching inside bareRow matters, because the other two rows do have these labels.
  EXPECT_EQ(app.find(ui::byId("taskCard.schedule"), bareRow), nullptr);
  EXPECT_EQ(app.find(ui::byId("taskCard.status"), bareRow), nullptr);

  // The name sits at the card's leading inset; the status at its bottom.
  const ui::View* row = app.find(ui::byId("taskRow:t1"));
  const ui::Rect rowFrame = app.frameInWindow(*row);
  const ui::Rect name = app.frameInWindow(*app.find(ui::byId("taskCard.name"), row));
  const ui::Rect status = app.frameInWindow(*app.find(ui::byId("taskCard.status"), row));
  // The same 16-point inset is measured on both sides: the name from the row's left edge, the
  // status from its right.
  EXPECT_NEAR(name.minX() - rowFrame.minX(), 16, 0.5);
  EXPECT_NEAR(rowFrame.maxX() - status.maxX(), 16, 0.5);
  const ui::Rect schedule = app.frameInWindow(*app.find(ui::byId("taskCard.schedule"), row));
  EXPECT_NEAR(status.maxY(), schedule.maxY(), 1.5) << "bottom-aligned with the schedule line";
}

// End to end: the screen against the development backend.
class TasksScreenFlow : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    // Signed in before the manager exists, so the first load of a screen is already accepted.
    signIn(*backend_);
    TasksManagerDependencies d;
    d.loop = &loop_;
    // Reads backend_ at each call instead of capturing the current one, which lets a test replace
    // it while the manager lives on.
    d.backend = [this] { return backend_; };
    d.event = [this](const std::string& name) { events_.push_back(name); };
    d.offerNotificationsRequest = [this] { ++offers_; };
    d.log = [](std::string_view, telemetry::LogLevel) {};
    manager_ = TasksManager::create(std::move(d));
  }
  // Moves virtual time while the server's replies arrive in real time.
  bool waitFor(ui::TestApp& app, const std::function<bool()>& done) {
    // Each pass moves virtual time by 0.05 seconds and real time by at least 5 ms, so a full wait
    // covers 100 virtual seconds. Animations and delays therefore run out long before a slow reply
    // does.
    for (int i = 0; i < 2000; ++i) {  // up to about ten seconds of real time
      app.advance(0.05);
      // Tested after the advance, so even a condition that already holds lets the app move one
      // step.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Creates a task through the manager without using the editor. The coroutine refers to locals of
  // this function, so the function must not return before finished is set. That flag says the call
  // has ended, not that it succeeded; callers see success when the row appears.
  void create(ui::TestApp& app, TaskWithSchedule t) {
    bool finished = false;
    auto work = [&]() -> runtime::Task<void> {
      co_await manager_->createTask(std::move(t));
      finished = true;
    };
    auto handle = runtime::spawn(loop_, work());
    ASSERT_TRUE(waitFor(app, [&] { return finished; }));
  }
  // Finds the text, then climbs to the enclosing view whose identifier starts with "taskRow:". The
  // same text outside a row, such as in an editor field, is passed over, and null means that no
  // row shows it.
  ui::View* row(ui::TestApp& app, const std::string& name) {
    for (ui::View* v : app.findAll(ui::byText(name))) {
      for (ui::View* p = v; p; p = p->superview()) {
        if (p->accessibilityIdentifier().rfind("taskRow:", 0) == 0) return p;
      }
    }
    return nullptr;
  }
  // The menu may be attached to the target, to a view around it or to one inside it, so ancestors
  // are searched first and then descendants. The first view that presents a menu decides the
  // result, and false also covers finding none.
  bool chooseFromMenu(ui::TestApp& app, ui::View& target, const std::string& action) {
    for (ui::View* v = &target; v; v = v->superview()) {
      if (ui::ContextMenuInteraction::present(*v)) return app.window().system().chooseMenuAction(action);
    }
    for (ui::View* v : app.findAll([](const ui::View&) { return true; }, &target)) {
      if (ui::ContextMenuInteraction::present(*v)) return app.window().system().chooseMenuAction(action);
    }
    return false;
  }

  // Declared before loop_, which is constructed from it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::shared_ptr<TasksManager> manager_;
  std::vector<std::string> events_;
  int offers_ = 0;
};

TEST_F(TasksScreenFlow, PauseArchiveAndUnarchiveMoveTheTaskBetweenTheTabs) {
  // The app runs on the fixture's loop, so advancing the app also drives the manager's work.
  ui::TestApp app({.loop = &loop_});
  // Created before the screen is set, so the screen's own first load has to bring it in.
  create(app, screenTask("", "News", TaskCadence::onceDaily));
  app.setRoot(TasksContainerView(manager_));
  ASSERT_TRUE(waitFor(app, [&] { return row(app, "News") != nullptr; }));
  EXPECT_NE(app.find(ui::byText("Scheduled")), nullptr);

  // The row is looked up again for each action instead of being kept, since a change can rebuild
  // the list and leave an old pointer dangling.
  ASSERT_TRUE(chooseFromMenu(app, *row(app, "News"), "Pause"));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("Paused")) != nullptr; }));
  ASSERT_TRUE(chooseFromMenu(app, *row(app, "News"), "Resume"));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("Scheduled")) != nullptr; }));
  ASSERT_TRUE(chooseFromMenu(app, *row(app, "News"), "Archive"));
  // The text comes from the Active tab, which stays in place because the archived list now has a
  // task.
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("No active tasks")) != nullptr; }));

  ASSERT_TRUE(app.tap(*app.find(ui::byId("tasks.tabs:Archived"))));
  app.advance(0.5);
  ASSERT_NE(row(app, "News"), nullptr);
  // Limited to the row, because the tab carries the same word.
  EXPECT_NE(app.find(ui::byText("Archived"), row(app, "News")), nullptr);
  ASSERT_TRUE(chooseFromMenu(app, *row(app, "News"), "Unarchive"));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("No archived tasks")) != nullptr; }));
  // Four actions but three events: unarchiving reports none.
  EXPECT_EQ(events_, (std::vector<std::string>{"task_paused", "task_resumed", "task_archived"}));
}

TEST_F(TasksScreenFlow, TheEditorCreatesATaskAndAFailedCreateKeepsTheEntries) {
  ui::TestApp app({.loop = &loop_});
  app.setRoot(TasksContainerView(manager_));
  // The account starts without tasks, so the screen opens on its empty state with the create
  // button.
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("tasks.createTask")) != nullptr; }));
  ASSERT_TRUE(app.tap(*app.find(ui::byId("tasks.createTask"))));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("New Task")) != nullptr; }));

  // Empty instructions: the alert, nothing sent.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("taskEditor.save"))));
  app.advance(0.5);
  // Choosing OK works only if the alert is showing, so this line checks that it appeared and also
  // clears it for the steps below.
  EXPECT_TRUE(app.window().system().chooseAlertAction(0, "OK"));
  app.advance(0.5);

  // The instruction's whole box takes the tap that focuses it, its last
  // line's place too, not only its first line.
  ui::View* prompt = app.find(ui::byId("taskEditor.prompt"));
  ASSERT_NE(prompt, nullptr);
  const ui::Rect box = prompt->convert(prompt->bounds(), nullptr);
  EXPECT_GE(box.height(), 100) << "the prompt's text area fills its box";
  // Ten points above the bottom edge. In a box at least 100 high that is well below the first
  // line, so the tap would miss if only the text took it.
  app.tap(ui::Point{box.midX(), box.maxY() - 10});
  // Focus may land on a view inside the prompt, so the climb goes through its ancestors until it
  // meets the prompt. Focus anywhere else ends in null and fails the check.
  ui::View* focused = app.window().firstResponder();
  while (focused && focused != prompt) focused = focused->superview();
  EXPECT_EQ(focused, prompt) << "the prompt took the keyboard";
  // Typing goes to the view that has focus, so each field is tapped before its text is entered.
  ASSERT_TRUE(app.type("Plan my day"));
  ASSERT_TRUE(app.tap(*app.find(ui::byId("taskEditor.title"))));
  ASSERT_TRUE(app.type("Morning"));
  ASSERT_TRUE(app.tap(*app.find(ui::byId("taskEditor.save"))));
  // Waits for both: the editor has closed and the reloaded list shows the new task.
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("New Task")) == nullptr && row(app, "Morning"); }));
  // Neither frequency nor time was touched, so the task gets the editor's defaults: daily, at the
  // current local time.
  EXPECT_NE(app.find(ui::byText("Daily at " + formatTimeOfDay(NewTaskEditor::Now::local().time))), nullptr);
  EXPECT_EQ(events_, std::vector<std::string>{"task_saved"});
  // The notifications request is offered once, after the successful save; the empty attempt before
  // it made no offer.
  EXPECT_EQ(offers_, 1);

  // The server refuses a backend without credentials: the editor stays
  // open with the error.
  backend_ = makeBackend();
  // With a task in the list the plus button is available. Unlike the create button of the empty
  // state, it reports task_new_opened.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("tasks.add"))));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("New Task")) != nullptr; }));
  ASSERT_TRUE(app.tap(*app.find(ui::byId("taskEditor.prompt"))));
  ASSERT_TRUE(app.type("Again"));
  ASSERT_TRUE(app.tap(*app.find(ui::byId("taskEditor.save"))));
  // The error shows only after the server has answered, so the test has to wait for it.
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("taskEditor.error")) != nullptr; }));
  EXPECT_NE(app.find(ui::byText("New Task")), nullptr);
  EXPECT_NE(app.find(ui::byText("Again")), nullptr) << "the entries stay";
  EXPECT_EQ(events_, (std::vector<std::string>{"task_saved", "task_new_opened"})) << "only successes are reported";
}

TEST_F(TasksScreenFlow, AProposalOpensTheScreenThenTheFilledEditor) {
  ui::TestApp app({.loop = &loop_});
  bool presented = false;
  auto shown = manager_->showTasks.sink([&](std::monostate) { presented = true; });
  app.setRoot(TasksContainerView(manager_));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("tasks.createTask")) != nullptr; }));
  manager_->openTaskMessage({"Walk", "Remind me to walk", TaskCadence::onceWeekly, "18:00"});
  // Sent during the call itself, before any time passes, so that the screen can be up when the
  // editor follows.
  EXPECT_TRUE(presented);
  // The editor follows after 300 ms: 0.25 seconds is too early, and another 0.1 brings the total
  // to 0.35.
  app.advance(0.25);
  EXPECT_EQ(app.find(ui::byText("Edit Task")), nullptr);
  app.advance(0.1);
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("Edit Task")) != nullptr; }));
  EXPECT_NE(app.find(ui::byText("Walk")), nullptr);
  // The proposal's "18:00" is shown in the picker's 12-hour form.
  EXPECT_NE(app.find(ui::byText("6:00 PM")), nullptr);
  // The Day row is there because the proposal's weekly cadence was carried over.
  EXPECT_NE(app.find(ui::byId("taskEditor.row:Day")), nullptr);
  EXPECT_NE(app.find(ui::byText("Sunday")), nullptr) << "the proposal's weekday is not carried over";
}

// A weekday proposal's cadence is not among the Frequency choices, so the
// picker shows no title; its chevron still takes the tap that changes it,
// and the choices show as a menu beside it.
TEST_F(TasksScreenFlow, AWeekdayProposalsFrequencyIsStillChosenWithItsPicker) {
  ui::TestApp app({.loop = &loop_});
  app.setRoot(TasksContainerView(manager_));
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("tasks.createTask")) != nullptr; }));
  manager_->openTaskMessage({"Walk", "Remind me to walk", TaskCadence::onceWeekday, "7:30"});
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byText("Edit Task")) != nullptr; }));
  EXPECT_EQ(app.find(ui::byId("taskEditor.row:Time")), nullptr) << "weekdays have no rows of their own";
  ui::View* frequency = app.find(ui::byId("taskEditor.frequency"));
  ASSERT_NE(frequency, nullptr);
  // An untitled picker could shrink to almost nothing, and the tap below would then have no area
  // to hit.
  EXPECT_GT(app.frameInWindow(*frequency).width(), 8) << "the chevron keeps a place to tap";
  ASSERT_TRUE(app.tap(*frequency));
  app.advance(0.5);
  ui::View* daily = app.find(ui::byId("taskEditor.frequency:Daily"));
  // The dump of the view tree is added on failure, to show what opened in place of the menu.
  ASSERT_NE(daily, nullptr) << app.dump();
  // A menu: its choices listed just under the picker, not in a sheet of
  // their own.
  EXPECT_LT(app.frameInWindow(*daily).minY() - app.frameInWindow(*frequency).maxY(), 80) << app.dump();
  ASSERT_TRUE(app.tap(*daily));
  // The Time row was missing for the weekday cadence, so its arrival shows that the choice reached
  // the editor and did more than change the picker's title.
  ASSERT_TRUE(waitFor(app, [&] { return app.find(ui::byId("taskEditor.row:Time")) != nullptr; }));
  EXPECT_NE(app.find(ui::byText("Daily")), nullptr);
}

}  // namespace
}  // namespace zorb::shell::tasks

/*
 * Checks the task card shown in a reply: the words of its schedule line, the decoding of cadence
 * names, what creating a task sends to the tasks manager, and the sums behind its layout. The
 * tests fill in the card model by hand and read the result from the view's labels, the manager's
 * signals and the fixture's recorder. The create test runs on the test app's clock, so the delayed
 * opening of the editor happens only when that clock is advanced.
 */
#include "app/markdown/content/markdown_task_card_view.h"

#include <gtest/gtest.h>

#include "app/markdown/content/main_screen_reading.h"
#include "app/markdown/content/task_card_tasks_manager.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

TEST(MarkdownTaskCardViewTest, SaysTheScheduleInWordsForEveryCadence) {
  const struct {
    TaskCadence cadence;
    const char* text;
  } cases[] = {
      {TaskCadence::once, "Once at 18:30"},         {TaskCadence::onceDaily, "Daily at 18:30"},
      {TaskCadence::onceWeekly, "Weekly at 18:30"}, {TaskCadence::onceWeekday, "Weekdays at 18:30"},
      {TaskCadence::onceMonthly, "Monthly at 18:30"}, {TaskCadence::onceAnnually, "Annually at 18:30"},
      {TaskCadence::onceInstant, "Instant at 18:30"},
  };
  for (const auto& c : cases) {
    // The card carries a day of the week in every case, yet the expected weekly text is plain
    // "Weekly at 18:30", so the day must not leak into the words.
    ZorbTaskMessageCard card{.name = "Walk", .cadence = c.cadence, .timeOfDay = "18:30", .dayOfWeek = 3};
    EXPECT_EQ(MarkdownTaskCardView::scheduleText(card), c.text);
  }
  // A cadence name that matches nothing, such as "fortnightly", falls back to once and the block
  // still decodes. A field of the wrong type, such as a number for the name, fails the whole block
  // instead.
  const struct {
    const char* json;
    TaskCadence cadence;
  } decoded[] = {{R"({"cadence":"weekday"})", TaskCadence::onceWeekday},
                 {R"({"cadence":"annually"})", TaskCadence::onceAnnually},
                 {R"({"cadence":"instant"})", TaskCadence::onceInstant},
                 {R"({"cadence":"fortnightly"})", TaskCadence::once}};
  for (const auto& d : decoded) EXPECT_EQ(ZorbTaskMessageCard::decode(d.json)->cadence, d.cadence) << d.json;
  EXPECT_FALSE(ZorbTaskMessageCard::decode(R"({"name": 3})").ok()) << "a task block of the wrong type";
}

TEST(MarkdownTaskCardViewTest, CreateTaskOpensTheEditorWithTheNewestProposal) {
  ui::TestApp app;
  Recorded recorded;
  auto main = std::make_shared<MainScreenReading>();
  // The manager runs on the app's clock, which is what lets app.advance() below trigger its
  // delayed signal.
  main->tasksManager = TasksManager::make(app.clock(), recorded.services());
  // A fixed time zone keeps the schedule's expected value independent of the machine that runs the
  // test.
  main->tasksManager->timeZoneIdentifier = [] { return std::string("Europe/Paris"); };
  // The main screen the reply views reach through their services.
  std::shared_ptr<MainScreenReading> screenMain = main;
  auto services = recorded.services();
  // The lambda holds screenMain by reference, so clearing that variable later makes these same
  // services report that there is no main screen.
  services->mainViewModel = [&screenMain] { return screenMain; };
  auto contentModel = std::make_shared<MarkdownContentViewModel>(services);

  ZorbTaskMessageCard first{.name = "Walk", .prompt = "Remind me", .cadence = TaskCadence::onceDaily, .timeOfDay = "09:00"};
  auto view = std::make_shared<MarkdownTaskCardView>(task(first), first, contentModel);
  ZorbTaskMessageCard second = first;
  second.name = "Run";
  second.cadence = TaskCadence::onceWeekday;
  // The view was built with the first card. After this update both the labels and the task handed
  // to the editor must come from the second one.
  view->update(task(second), false);
  EXPECT_EQ(view->titleLabel().text(), "Run");
  EXPECT_EQ(view->scheduleLabel().text(), "Weekdays at 09:00");

  int shown = 0;
  std::vector<models::TaskWithSchedule> edited;
  auto s1 = main->tasksManager->showTasks.sink([&](const std::monostate&) { ++shown; });
  auto s2 = main->tasksManager->editTask.sink([&](const std::optional<models::TaskWithSchedule>& t) { edited.push_back(*t); });
  // The button and the direct call go through the same action, hence two signals, two edited tasks
  // and two recorded events below.
  view->createButton().sendActions(ui::ControlEvent::touchUpInside);
  view->createTask();
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(edited.empty()) << "the editor opens 0.3 s later";
  // Just past the 0.3 s delay, so both pending editor openings have fired.
  app.advance(0.31);
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[0].task.name, "Run");
  EXPECT_TRUE(edited[0].task.isActive);
  ASSERT_EQ(edited[0].schedules.size(), 1u);
  EXPECT_EQ(edited[0].schedules[0].taskCadence, TaskCadence::onceWeekday);
  EXPECT_EQ(edited[0].schedules[0].timeOfDay, "09:00");
  EXPECT_EQ(edited[0].schedules[0].timezone, "Europe/Paris");
  EXPECT_FALSE(edited[0].schedules[0].dayOfWeek);
  EXPECT_EQ(recorded.events.size(), 2u);
  EXPECT_EQ(recorded.events[0].name, "task_message_new_opened");

  screenMain = nullptr;
  view->createTask();  // no main screen: nothing happens
  EXPECT_EQ(shown, 2);
}

TEST(MarkdownTaskCardViewTest, MeasuresItsRowsWithTheScheduleRowAtLeastTheIconHigh) {
  ZorbTaskMessageCard card{.name = "Walk", .prompt = "A prompt long enough to wrap onto a second line of the card",
                           .cadence = TaskCadence::onceDaily, .timeOfDay = "09:00"};
  auto view = std::make_shared<MarkdownTaskCardView>(task(card), card);
  const double w = 320;
  const double title = view->titleLabel().sizeThatFits({w - 40, 0}).height;
  // The schedule row loses 61 points of width, 41 before the text and 20 after it, so at 320 its
  // label gets 259. The other rows lose 20 on each side and get 280.
  const double schedule = std::max(view->scheduleLabel().sizeThatFits({w - 61, 0}).height, 17.0);
  const double prompt = view->promptLabel().sizeThatFits({w - 40, 0}).height;
  const double button = view->createButton().sizeThatFits({w - 40, 0}).height;
  EXPECT_EQ(view->sizeThatFits({w, 0}), (ui::Size{w, 18 + title + 8 + schedule + 8 + prompt + 20 + button + 20}));
  // The frame takes exactly the measured height, so the button can end 20 points above the bottom
  // only if measuring and layout use the same sums.
  view->setFrame({0, 0, w, view->sizeThatFits({w, 0}).height});
  view->layoutIfNeeded();
  EXPECT_EQ(view->scheduleLabel().frame().minX(), 41);
  EXPECT_EQ(view->createButton().frame().maxY(), view->bounds().height() - 20);
}

}  // namespace
}  // namespace zorb::markdown

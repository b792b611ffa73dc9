/*
 * Checks NewTaskEditor's rules directly, with no view or server. Each case builds an editor at a
 * fixed moment, brings it on screen, sets its public entries and, where quotas matter, hands it a
 * usage state; then it reads the gate, the start of a save or the task that buildTask returns. The
 * entries are set after comeOnScreen, so they replace the defaults. The last test covers the
 * functions that parse, format and display times and dates, and it changes process-wide locale
 * settings that it has to put back.
 */
#include "app/shell/tasks/new_task_editor.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace zorb::shell::tasks {
namespace {

using models::TaskCadence;
using models::TaskUsage;
using models::TaskWithSchedule;

// A fixed 9:05 on 7 March 2025, so the defaults are known: the "9:05" and "2025-03-07" expected
// below come from here.
const NewTaskEditor::Now kNow{{9, 5}, {2025, 3, 7}};

TaskUsage usage(std::int64_t frequentUsage, std::int64_t frequentLimit, std::int64_t occasionalUsage,
                std::int64_t occasionalLimit) {
  TaskUsage u;
  u.frequentUsage = frequentUsage;
  u.frequentLimit = frequentLimit;
  u.occasionalUsage = occasionalUsage;
  u.occasionalLimit = occasionalLimit;
  return u;
}

// Hands over the weekday names as a fixed list, so "Wednesday" and "Sunday" below don't depend on
// the device's language.
NewTaskEditor onScreen(std::optional<TaskWithSchedule> task = std::nullopt) {
  NewTaskEditor e(std::move(task), kNow);
  e.comeOnScreen(gregorianWeekdayNames());
  return e;
}

TEST(NewTaskEditorTest, TheQuotaGateFollowsTheFrequencysPair) {
  // Daily reads the frequent pair and the other cadences here the occasional one, so 5/5 frequent
  // stops a daily task but not a weekly one at 1/3. Reached means usage at or above the limit: 6/5
  // counts, and so does 0/0. The last row repeats a full 5/5 while editing, which is not limited.
  static const struct {
    TaskCadence cadence;
    TaskUsage usage;
    bool editing;
    bool reached;
    const char* banner;
    const char* line;
  } cases[] = {
      {TaskCadence::onceDaily, usage(5, 5, 0, 3), false, true, "Reached daily tasks limit (5/5)", nullptr},
      {TaskCadence::onceWeekly, usage(5, 5, 1, 3), false, false, nullptr, "1/3 occasional tasks active"},
      {TaskCadence::onceDaily, usage(3, 5, 0, 3), false, false, nullptr, "3/5 daily tasks active"},
      {TaskCadence::once, usage(0, 5, 6, 5), false, true, "Reached occasional tasks limit (6/5)", nullptr},
      {TaskCadence::onceMonthly, usage(0, 5, 0, 0), false, true, "Reached occasional tasks limit (0/0)", nullptr},
      {TaskCadence::onceDaily, usage(5, 5, 0, 3), true, false, nullptr, "5/5 daily tasks active"},
  };
  for (const auto& c : cases) {
    TaskWithSchedule edited;
    edited.task.id = "task-1";
    NewTaskEditor e = onScreen(c.editing ? std::optional(edited) : std::nullopt);
    e.selectedCadence = c.cadence;
    // With instructions present, canSave can be compared with the quota result alone.
    e.taskPrompt = "Go";
    EXPECT_FALSE(e.isLimitReached()) << "no quota yet: never limited";
    e.receiveUsage(LoadingState<TaskUsage>::loaded(c.usage));
    EXPECT_EQ(e.isLimitReached(), c.reached) << c.usage.frequentUsage << " " << c.usage.occasionalUsage;
    EXPECT_EQ(e.canSave(), !c.reached);
    // A null pointer in the table stands for no text; both sides fall back to an empty string so
    // they can be compared. In each row exactly one of banner and line is set.
    EXPECT_EQ(e.quotaBanner().value_or(""), c.banner ? c.banner : "");
    EXPECT_EQ(e.quotaLine().value_or(""), c.line ? c.line : "");
  }
}

TEST(NewTaskEditorTest, SavingNeedsInstructionsButNoTitleAndABlockedSaveShowsNothing) {
  NewTaskEditor e = onScreen();
  EXPECT_EQ(e.beginSave(), NewTaskEditor::SaveStart::showEmptyAlert);
  EXPECT_TRUE(e.isEmptyErrorPresented);
  EXPECT_FALSE(e.isSaving);

  e.isEmptyErrorPresented = false;
  // The instructions are still empty here, so a blocked result shows that the limit is checked
  // before the empty entry. It also shows that a new editor starts on a cadence of the frequent
  // pair.
  e.receiveUsage(LoadingState<TaskUsage>::loaded(usage(5, 5, 1, 3)));
  EXPECT_EQ(e.beginSave(), NewTaskEditor::SaveStart::blocked) << "the limit, not the alert";
  EXPECT_FALSE(e.isEmptyErrorPresented);

  // Weekly moves the check to the occasional pair, 1/3, which has room.
  e.selectedCadence = TaskCadence::onceWeekly;
  // A single space is enough to count as instructions.
  e.taskPrompt = " ";
  // A leftover error has to be cleared when the next save starts, or it would still show during
  // the new attempt.
  e.saveError = "Task usage limit reached.";
  EXPECT_EQ(e.beginSave(), NewTaskEditor::SaveStart::save);
  EXPECT_TRUE(e.isSaving);
  EXPECT_FALSE(e.saveError);
  EXPECT_EQ(e.beginSave(), NewTaskEditor::SaveStart::blocked) << "one save at a time";
  EXPECT_EQ(e.buildTask("UTC").task.name, "");

  // A loading state keeps the usage it carries; empty forgets it.
  e.receiveUsage(LoadingState<TaskUsage>::loading(usage(1, 5, 1, 5)));
  EXPECT_TRUE(e.taskUsage);
  e.receiveUsage(LoadingState<TaskUsage>::empty());
  EXPECT_FALSE(e.taskUsage);
}

TEST(NewTaskEditorTest, EachFrequencyShowsItsRowsAndSendsOnlyItsDay) {
  static const struct {
    TaskCadence cadence;
    std::vector<std::string> rows;
    std::optional<std::int64_t> dayOfWeek;
    std::optional<std::int64_t> dayOfMonth;
    std::optional<std::string> dayOfYear;
  } cases[] = {
      {TaskCadence::once, {"Time", "Date"}, std::nullopt, std::nullopt, "2025-03-07"},
      {TaskCadence::onceDaily, {"Time"}, std::nullopt, std::nullopt, std::nullopt},
      {TaskCadence::onceWeekly, {"Time", "Day"}, 3, std::nullopt, std::nullopt},
      {TaskCadence::onceMonthly, {"Time", "Day in month"}, std::nullopt, 31, std::nullopt},
      {TaskCadence::onceAnnually, {"Time", "Date"}, std::nullopt, std::nullopt, "2025-03-07"},
      {TaskCadence::onceWeekday, {}, std::nullopt, std::nullopt, std::nullopt},
      {TaskCadence::onceInstant, {}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    NewTaskEditor e = onScreen();
    e.selectedCadence = c.cadence;
    // The weekday and the day of month are set for every cadence, so a value sent with the wrong
    // one fails the test. Wednesday goes out as 3, and only for weekly.
    e.selectedWeekday = "Wednesday";
    e.selectedDayOfMonth = 31;
    e.taskPrompt = "Go";
    // Push is off and the email switch is left at its default, which gives emailOnly.
    e.pushNotifications = false;
    EXPECT_EQ(e.scheduleRows(), c.rows) << models::rawValue(c.cadence);
    const TaskWithSchedule t = e.buildTask("Europe/Paris");
    ASSERT_EQ(t.schedules.size(), 1u);
    const models::TaskSchedule& s = t.schedules[0];
    EXPECT_EQ(s.taskCadence, c.cadence);
    // The time is sent for every cadence, even those without a Time row, and its hour has no
    // leading zero.
    EXPECT_EQ(s.timeOfDay, "9:05");
    EXPECT_EQ(s.timezone, "Europe/Paris");
    EXPECT_TRUE(s.isEnabled);
    EXPECT_EQ(s.dayOfWeek, c.dayOfWeek) << models::rawValue(c.cadence);
    EXPECT_EQ(s.dayOfMonth, c.dayOfMonth) << models::rawValue(c.cadence);
    EXPECT_EQ(s.dayOfYear, c.dayOfYear) << models::rawValue(c.cadence);
    EXPECT_EQ(t.task.notificationMethod, models::TaskNotificationOption::emailOnly);
    EXPECT_EQ(t.task.modelMode, models::TaskModelMode::base);
  }
}

TEST(NewTaskEditorTest, AnEditedTaskFillsTheEntriesAndKeepsItsIds) {
  TaskWithSchedule stored;
  // Think mode, notifications off and a disabled schedule all differ from what a new task gets, so
  // the checks below can tell kept values from rewritten ones.
  stored.task = {"task-7", "Gym", "Plan my workout", true, models::TaskNotificationOption::off, models::TaskModelMode::think};
  models::TaskSchedule s;
  s.id = "schedule-3";
  s.taskCadence = TaskCadence::onceWeekly;
  s.isEnabled = false;
  s.timeOfDay = "17:30";
  s.dayOfWeek = 3;
  stored.schedules = {s};

  NewTaskEditor e = onScreen(stored);
  EXPECT_EQ(e.taskName, "Gym");
  EXPECT_EQ(e.selectedWeekday, "Wednesday");
  EXPECT_EQ(e.selectedTime, (TimeOfDay{17, 30}));
  EXPECT_FALSE(e.pushNotifications);
  EXPECT_FALSE(e.emailNotifications);
  TaskWithSchedule saved = e.buildTask("UTC");
  EXPECT_EQ(saved.task.id, "task-7");
  EXPECT_EQ(saved.schedules[0].id, "schedule-3");
  EXPECT_EQ(saved.schedules[0].dayOfWeek, 3);
  EXPECT_TRUE(saved.schedules[0].isEnabled) << "saving resumes";
  // The stored think mode is not kept: buildTask writes base for an edited task too.
  EXPECT_EQ(saved.task.modelMode, models::TaskModelMode::base);
  EXPECT_EQ(saved.task.notificationMethod, models::TaskNotificationOption::off);

  // Out-of-range weekday and unreadable texts keep the defaults.
  stored.schedules[0].dayOfWeek = 9;
  stored.schedules[0].timeOfDay = "25:00";
  // Has the right shape but names no real day, so a check of the pattern alone would let it
  // through.
  stored.schedules[0].dayOfYear = "2025-02-30";
  stored.schedules[0].taskCadence = TaskCadence::once;
  NewTaskEditor odd = onScreen(stored);
  EXPECT_EQ(odd.selectedWeekday, "Sunday");
  EXPECT_EQ(odd.selectedTime, kNow.time);
  EXPECT_EQ(odd.selectedDay, kNow.date);
}

TEST(NewTaskEditorTest, TimesAndDatesAreReadAndWrittenTheSameUnderAnyLocale) {
  // The hour may have one or two digits, but the minute needs two, so "9:5" is refused. Hours end
  // at 23, and trailing text or digits other than ASCII make the whole text unreadable.
  static const struct {
    const char* text;
    std::optional<TimeOfDay> time;
  } times[] = {{"9:05", TimeOfDay{9, 5}}, {"09:05", TimeOfDay{9, 5}}, {"23:59", TimeOfDay{23, 59}},
               {"24:00", std::nullopt},   {"9:5", std::nullopt},      {"", std::nullopt},
               {"٩:٠٥", std::nullopt},    {"9:05 PM", std::nullopt}};
  // Month and day need their leading zeros, and the day must exist: 29 February is read for 2024,
  // a leap year, and refused for 2025.
  static const struct {
    const char* text;
    std::optional<CalendarDate> date;
  } dates[] = {{"2025-03-07", CalendarDate{2025, 3, 7}}, {"2024-02-29", CalendarDate{2024, 2, 29}},
               {"2025-02-29", std::nullopt}, {"2025-3-7", std::nullopt}, {"1446-09-07x", std::nullopt}};
  // A device set to Arabic digits and another calendar changes nothing.
  const char* saved = std::getenv("LANG");
  // Copied before setenv, because the pointer from getenv may no longer hold the old text
  // afterwards. Later, saved is only tested for null.
  const std::string previous = saved ? saved : "";
  setenv("LANG", "ar_SA@calendar=islamic", 1);
  // An empty locale name makes setlocale read the environment, so LANG has to be set first.
  std::setlocale(LC_ALL, "");
  for (const auto& c : times) EXPECT_EQ(parseTimeOfDay(c.text), c.time) << c.text;
  for (const auto& c : dates) EXPECT_EQ(parseCalendarDate(c.text), c.date) << c.text;
  EXPECT_EQ(formatTimeOfDay({7, 0}), "7:00");
  EXPECT_EQ(formatTimeOfDay({17, 30}), "17:30");
  EXPECT_EQ(formatCalendarDate({2025, 3, 7}), "2025-03-07");
  // What the pickers show a person, whatever the wire form.
  EXPECT_EQ(displayTimeOfDay({0, 5}), "12:05 AM");
  // The display form uses a 12-hour clock: hour 0 shows as 12 AM, 12 stays 12 PM, and 17 becomes 5
  // PM.
  EXPECT_EQ(displayTimeOfDay({7, 0}), "7:00 AM");
  EXPECT_EQ(displayTimeOfDay({12, 0}), "12:00 PM");
  EXPECT_EQ(displayTimeOfDay({17, 30}), "5:30 PM");
  EXPECT_EQ(displayCalendarDate({2025, 3, 7}), "Mar 7, 2025");
  EXPECT_EQ(displayCalendarDate({2024, 12, 31}), "Dec 31, 2024");
  // Environment and locale belong to the whole process, so later tests would inherit them. The
  // checks above are EXPECTs, which don't leave the function, so a failed one still gets here.
  if (saved) setenv("LANG", previous.c_str(), 1); else unsetenv("LANG");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace zorb::shell::tasks

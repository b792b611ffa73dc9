/*
 * Holds the task editor's logic: strict parsing and formatting of times and dates, the quota
 * checks, and the conversion between a stored task and the editable fields. comeOnScreen() fills
 * the fields, receiveUsage() updates the quota, beginSave() decides whether a save may start and
 * buildTask() turns the fields back into a task. The fields are plain data without change
 * notification, so whoever writes them has to redraw. The editor's non-static public methods that
 * do work assert the UI thread.
 */
#include "app/shell/tasks/new_task_editor.h"

#include "platform/ui/views/ui_thread.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zorb::shell::tasks {

namespace {

using models::TaskCadence;

// Reads `width` ASCII digits (any of `minWidth`..`maxWidth`) at `pos`.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t minWidth, std::size_t maxWidth) {
  // On failure pos stays where it was; on success it moves past the digits read. Reading stops at
  // maxWidth, so "123" with a maximum of 2 gives 12 and leaves the "3" for the caller's next check
  // to refuse.
  std::size_t n = 0;
  int value = 0;
  while (pos + n < text.size() && n < maxWidth && text[pos + n] >= '0' && text[pos + n] <= '9') {
    value = value * 10 + (text[pos + n] - '0');
    ++n;
  }
  if (n < minWidth) return std::nullopt;
  pos += n;
  return value;
}

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so callers must have checked that it is 1 to 12.
int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::string formatTimeOfDay(TimeOfDay time) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", time.hour, time.minute);
  return buffer;
}

std::string displayTimeOfDay(TimeOfDay time) {
  char buffer[24];
  // Hours 0 and 12 both show as 12, and 13 shows as 1: 0:05 becomes "12:05 AM" and 13:05 becomes
  // "1:05 PM".
  const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
  std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour, time.minute, time.hour < 12 ? "AM" : "PM");
  return buffer;
}

std::string displayCalendarDate(CalendarDate date) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside the table falls back to the numeric form instead of indexing past the names.
  if (date.month < 1 || date.month > 12) return formatCalendarDate(date);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s %d, %d", kMonths[date.month - 1], date.day, date.year);
  return buffer;
}

std::optional<TimeOfDay> parseTimeOfDay(std::string_view text) {
  std::size_t pos = 0;
  // For "9:05" the hour takes one digit, the colon is stepped over and the minute must take
  // exactly two up to the end of the text. "9:5" fails on the minute's width and "24:00" on the
  // range.
  auto hour = digits(text, pos, 1, 2);
  if (!hour || pos >= text.size() || text[pos] != ':') return std::nullopt;
  ++pos;
  const std::size_t minuteStart = pos;
  auto minute = digits(text, pos, 2, 2);
  if (!minute || pos != text.size() || pos - minuteStart != 2) return std::nullopt;
  if (*hour > 23 || *minute > 59) return std::nullopt;
  return TimeOfDay{*hour, *minute};
}

std::string formatCalendarDate(CalendarDate date) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

std::optional<CalendarDate> parseCalendarDate(std::string_view text) {
  std::size_t pos = 0;
  auto year = digits(text, pos, 4, 4);
  // The bounds test comes before text[pos++], which both checks the dash and steps over it.
  if (!year || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  auto month = digits(text, pos, 2, 2);
  if (!month || pos >= text.size() || text[pos++] != '-') return std::nullopt;
  auto day = digits(text, pos, 2, 2);
  if (!day || pos != text.size()) return std::nullopt;
  // The month is checked before daysInMonth() uses it as an index. "2024-02-29" passes, while
  // "2025-02-29" is refused because that February has 28 days.
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  return CalendarDate{*year, *month, *day};
}

const std::vector<std::string>& gregorianWeekdayNames() {
  static const std::vector<std::string> kNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
  return kNames;
}

NewTaskEditor::Now NewTaskEditor::Now::local() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  return {{tm.tm_hour, tm.tm_min}, {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}};
}

NewTaskEditor::NewTaskEditor(std::optional<models::TaskWithSchedule> task, Now now)
    : editingTask(std::move(task)), selectedTime(now.time), selectedDay(now.date) {}

const std::vector<TaskCadence>& NewTaskEditor::offeredCadences() {
  static const std::vector<TaskCadence> kOffered = {TaskCadence::once, TaskCadence::onceDaily,
                                                    TaskCadence::onceWeekly, TaskCadence::onceMonthly,
                                                    TaskCadence::onceAnnually};
  return kOffered;
}

bool NewTaskEditor::isLimitReached() const {
  ZORB_ASSERT_UI_THREAD();
  if (editingTask || !taskUsage) return false;
  // Daily tasks draw on the frequent quota and the other cadences on the occasional one. With a
  // limit of 5, a usage of 4 leaves 1 and is allowed; a usage of 5 leaves 0 and is not.
  if (selectedCadence == TaskCadence::onceDaily) return taskUsage->frequentLimit - taskUsage->frequentUsage < 1;
  return taskUsage->occasionalLimit - taskUsage->occasionalUsage < 1;
}

bool NewTaskEditor::canSave() const {
  ZORB_ASSERT_UI_THREAD();
  return !taskPrompt.empty() && !isLimitReached();
}

std::optional<std::string> NewTaskEditor::quotaBanner() const {
  ZORB_ASSERT_UI_THREAD();
  if (!taskUsage || !isLimitReached()) return std::nullopt;
  const bool daily = selectedCadence == TaskCadence::onceDaily;
  const auto used = daily ? taskUsage->frequentUsage : taskUsage->occasionalUsage;
  const auto limit = daily ? taskUsage->frequentLimit : taskUsage->occasionalLimit;
  return std::string(daily ? "Reached daily tasks limit (" : "Reached occasional tasks limit (") +
         std::to_string(used) + "/" + std::to_string(limit) + ")";
}

std::optional<std::string> NewTaskEditor::quotaLine() const {
  ZORB_ASSERT_UI_THREAD();
  // With a quota in hand, either this line or the banner shows, not both. An edited task never
  // counts as reaching the limit, so it gets this line even at 5/5.
  if (!taskUsage || isLimitReached()) return std::nullopt;
  const bool daily = selectedCadence == TaskCadence::onceDaily;
  const auto used = daily ? taskUsage->frequentUsage : taskUsage->occasionalUsage;
  const auto limit = daily ? taskUsage->frequentLimit : taskUsage->occasionalLimit;
  return std::to_string(used) + "/" + std::to_string(limit) +
         (daily ? " daily tasks active" : " occasional tasks active");
}

std::vector<std::string> NewTaskEditor::scheduleRows() const {
  ZORB_ASSERT_UI_THREAD();
  switch (selectedCadence) {
    case TaskCadence::once:
    case TaskCadence::onceAnnually:
      return {"Time", "Date"};
    case TaskCadence::onceDaily:
      return {"Time"};
    case TaskCadence::onceWeekly:
      return {"Time", "Day"};
    case TaskCadence::onceMonthly:
      return {"Time", "Day in month"};
    // The picker does not offer these two, but a loaded task may carry them; they get no rows.
    case TaskCadence::onceWeekday:
    case TaskCadence::onceInstant:
      return {};
  }
  return {};
}

void NewTaskEditor::comeOnScreen(std::vector<std::string> weekdayNames) {
  ZORB_ASSERT_UI_THREAD();
  if (weekdayNames.size() > 7) weekdayNames.resize(7);
  // The names have to be in place before loadEditingTask(), which turns the stored day number into
  // one of them.
  weekdays = std::move(weekdayNames);
  selectedWeekday = weekdays.empty() ? std::string() : weekdays.front();
  if (editingTask) loadEditingTask();
}

void NewTaskEditor::loadEditingTask() {
  const models::TaskWithSchedule& task = *editingTask;
  taskName = task.task.name;
  taskPrompt = task.task.prompt;
  // Only the first schedule is read into the fields. A time or date that does not parse leaves the
  // value set at construction.
  if (!task.schedules.empty()) {
    const models::TaskSchedule& s = task.schedules.front();
    selectedCadence = s.taskCadence;
    if (auto time = parseTimeOfDay(s.timeOfDay)) selectedTime = *time;
    // The stored day is an index into weekdays: with the Sunday-first names, 3 selects Wednesday.
    // A number outside the list keeps the first name selected.
    if (s.dayOfWeek && *s.dayOfWeek >= 0 && *s.dayOfWeek < static_cast<std::int64_t>(weekdays.size())) {
      selectedWeekday = weekdays[static_cast<std::size_t>(*s.dayOfWeek)];
    }
    if (s.dayOfMonth) selectedDayOfMonth = static_cast<int>(*s.dayOfMonth);
    if (s.dayOfYear) {
      if (auto day = parseCalendarDate(*s.dayOfYear)) selectedDay = *day;
    }
  }
  pushNotifications = models::includesPush(task.task.notificationMethod);
  emailNotifications = models::includesEmail(task.task.notificationMethod);
}

void NewTaskEditor::receiveUsage(const LoadingState<models::TaskUsage>& state) {
  ZORB_ASSERT_UI_THREAD();
  // A failed or empty state has no value in hand, so it clears the quota, and without a quota no
  // limit applies.
  taskUsage = state.valueInHand();
}

NewTaskEditor::SaveStart NewTaskEditor::beginSave() {
  ZORB_ASSERT_UI_THREAD();
  // A second tap while a save runs must not start another one.
  if (isSaving) return SaveStart::blocked;
  if (!canSave()) {
    // A reached limit takes precedence over missing instructions: with both, the tap is blocked
    // without the alert, since the quota banner already gives the reason.
    if (!isLimitReached()) {
      isEmptyErrorPresented = true;
      return SaveStart::showEmptyAlert;
    }
    return SaveStart::blocked;
  }
  // Nothing in the editor resets this flag; the code that runs the save has to do so when the save
  // fails and the editor stays open.
  isSaving = true;
  saveError.reset();
  return SaveStart::save;
}

models::TaskWithSchedule NewTaskEditor::buildTask(const std::string& timezone) const {
  ZORB_ASSERT_UI_THREAD();
  models::TaskWithSchedule out;
  // An empty id is how the saving code tells a task to create from one to update.
  out.task.id = editingTask ? editingTask->task.id : std::string();
  out.task.name = taskName;
  out.task.prompt = taskPrompt;
  out.task.isActive = true;
  out.task.notificationMethod = models::taskNotificationOption(pushNotifications, emailNotifications);
  out.task.modelMode = models::TaskModelMode::base;
  models::TaskSchedule s;
  // Keeping the id lets the edited schedule remain the same one; otherwise it keeps its default.
  if (editingTask && !editingTask->schedules.empty()) s.id = editingTask->schedules.front().id;
  s.taskCadence = selectedCadence;
  s.isEnabled = true;
  s.isCompleted = false;
  s.timeOfDay = formatTimeOfDay(selectedTime);
  s.timezone = timezone;
  if (selectedCadence == TaskCadence::onceWeekly) {
    // This reverses the lookup in loadEditingTask(). If no name matches, position 0 is used, which
    // is Sunday in the Gregorian order.
    std::int64_t position = 0;
    for (std::size_t i = 0; i < weekdays.size(); ++i) {
      if (weekdays[i] == selectedWeekday) {
        position = static_cast<std::int64_t>(i);
        break;
      }
    }
    s.dayOfWeek = position;
  }
  // The day fields are filled only for the cadences that use them, so a day picked under another
  // frequency does not end up in the task.
  if (selectedCadence == TaskCadence::onceMonthly) s.dayOfMonth = selectedDayOfMonth;
  if (selectedCadence == TaskCadence::once || selectedCadence == TaskCadence::onceAnnually) {
    s.dayOfYear = formatCalendarDate(selectedDay);
  }
  out.schedules = {s};
  return out;
}

}  // namespace zorb::shell::tasks

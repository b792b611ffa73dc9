// NewTaskEditor: the state and rules of the task editor, apart from its
// drawing: the entries (title, instructions, frequency, time, date,
// weekday, day of the month, the two notification switches), the quota
// last received, whether saving is allowed, the rows each frequency shows,
// and the task that the entries make.
//
// Times and dates are written and read as "H:mm" and "yyyy-MM-dd" with
// ASCII digits in the Gregorian calendar, whatever the device's locale, so
// a schedule means the same on every device.
//
// Lives on the main loop, owned by the editor view.
//
//   NewTaskEditor editor(std::nullopt, NewTaskEditor::Clock{{9, 5}, {2025, 3, 7}});
//   editor.taskPrompt = "Summarise the news";
//   if (editor.canSave()) manager->createTask(editor.buildTask("Europe/Paris"));
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/task_usage.h"
#include "app/models/task_with_schedule.h"
#include "app/shell/tasks/loading_state.h"

namespace zorb::shell::tasks {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct CalendarDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// "H:mm": 24-hour, no leading zero on the hour, ASCII digits.
std::string formatTimeOfDay(TimeOfDay time);
// None unless the whole text is "H:mm" or "HH:mm" with an hour of 0 to 23
// and minutes of 00 to 59.
std::optional<TimeOfDay> parseTimeOfDay(std::string_view text);
// "yyyy-MM-dd" in the Gregorian calendar.
std::string formatCalendarDate(CalendarDate date);
// The editor's pickers show the time and the date as the app's other
// screens do: "4:54 AM", "12:05 PM"; "Mar 7, 2025".
std::string displayTimeOfDay(TimeOfDay time);
std::string displayCalendarDate(CalendarDate date);
// None unless the whole text is "yyyy-MM-dd" naming a real Gregorian day.
std::optional<CalendarDate> parseCalendarDate(std::string_view text);
// The weekday names in Gregorian order, Sunday first.
const std::vector<std::string>& gregorianWeekdayNames();

class NewTaskEditor {
 public:
  // The moment the editor is built: the initial time and date.
  struct Now {
    TimeOfDay time;
    CalendarDate date;
    // The device's local time and date.
    static Now local();
  };

  NewTaskEditor(std::optional<models::TaskWithSchedule> editingTask, Now now);

  // The frequencies the picker offers, in order (no weekdays, no instant).
  static const std::vector<models::TaskCadence>& offeredCadences();

  std::optional<models::TaskWithSchedule> editingTask;
  std::string taskName;
  std::string taskPrompt;
  models::TaskCadence selectedCadence = models::TaskCadence::onceDaily;
  TimeOfDay selectedTime;
  CalendarDate selectedDay;
  std::string selectedWeekday;
  int selectedDayOfMonth = 1;
  bool pushNotifications = true;
  bool emailNotifications = true;
  bool isEmptyErrorPresented = false;
  std::optional<models::TaskUsage> taskUsage;
  bool isSaving = false;
  std::vector<std::string> weekdays;
  // The last save's failure, shown under the header; cleared by a new save.
  std::optional<std::string> saveError;

  bool isEditing() const { return editingTask.has_value(); }
  // Never for an edited or proposed task, nor without a quota; else when
  // the frequency's pair (daily: frequent, others: occasional) has less
  // than one left.
  bool isLimitReached() const;
  // Some instructions (blanks count) and no limit reached; the title may
  // be empty.
  bool canSave() const;
  // "Reached daily tasks limit (5/5)" while the limit is reached.
  std::optional<std::string> quotaBanner() const;
  // "3/5 daily tasks active" while there is a quota and room in it.
  std::optional<std::string> quotaLine() const;
  // The rows under the frequency picker: "Time", "Date", "Day", "Day in month".
  std::vector<std::string> scheduleRows() const;

  // Fills the weekday names (selecting the first) and, when editing, the
  // entries from the task.
  void comeOnScreen(std::vector<std::string> weekdayNames);
  // A quota value from the tasks manager: loaded, or loading with a value.
  void receiveUsage(const LoadingState<models::TaskUsage>& state);

  enum class SaveStart { save, showEmptyAlert, blocked };
  // What a tap on Save does now; `save` also marks the save running and
  // clears the last failure.
  SaveStart beginSave();
  // The task the entries make, with one enabled schedule in `timezone`.
  models::TaskWithSchedule buildTask(const std::string& timezone) const;

 private:
  void loadEditingTask();
};

}  // namespace zorb::shell::tasks

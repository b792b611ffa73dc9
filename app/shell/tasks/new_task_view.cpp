/*
 * Draws the task editor sheet and runs its save. One NewTaskEditor is kept in the component's
 * state and holds the entries; bindings write straight into it and then bump a revision counter,
 * which is what causes a redraw. Appearing fills the editor and starts a quota load, whose result
 * comes back through the subscription to the manager's taskUsage. A tap on Save asks beginSave()
 * for a decision and, if allowed, starts the save() coroutine, which closes the sheet on success
 * or shows the error in it.
 */
#include "app/shell/tasks/new_task_view.h"

#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/menu_picker.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/wheel_picker.h"

namespace zorb::shell::tasks {

namespace {

using namespace ui::nodes;
using models::TaskCadence;

using ui::hierarchical::primary;
using ui::hierarchical::secondary;

// The manager, the editor and both callbacks are taken by value, so they stay alive across the
// awaits even if the view that started the save has gone.
runtime::Task<void> save(std::shared_ptr<TasksManager> manager, std::shared_ptr<NewTaskEditor> editor,
                         std::function<void()> changed, std::function<void()> dismiss) {
  // The task is built before the first await, so edits made while the request runs do not change
  // what is sent.
  models::TaskWithSchedule task = editor->buildTask(manager->timeZoneIdentifier());
  if (task.task.id.empty()) {
    auto created = co_await manager->createTask(std::move(task));
    if (!created) {
      // The entries stay; the reason shows under the header.
      editor->isSaving = false;
      editor->saveError = backend::readableDescription(created.error());
      // The editor does not announce its own changes, so without this call neither the error nor
      // the re-enabled Save button would be drawn.
      changed();
      co_return;
    }
  } else {
    co_await manager->updateTask(std::move(task));
  }
  // The list is reloaded before the sheet closes. isSaving stays set on this path, which keeps
  // Save disabled until the sheet is dismissed.
  co_await manager->loadTasks();
  manager->record("task_saved");
  manager->offerNotificationsRequest();
  dismiss();
}

ui::Node sectionHeader(const std::string& title) {
  return Text(title)
      .font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::semibold))
      .foregroundColor(secondary())
      .maxWidth(1e300, ui::Alignment::leading())
      .padding(ui::EdgeInsets{0, 4, 6, 0});
}

// One grouped section: an optional header over rounded rows split by
// dividers that start at the rows' text.
ui::Node section(std::optional<std::string> title, std::vector<ui::Node> rows, const std::string& id) {
  std::vector<ui::Node> inner;
  // Dividers go between rows only: three rows give five nodes, and a single row gets no divider.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    inner.push_back(rows[i].padding(ui::EdgeInsets{11, 16, 11, 16}).maxWidth(1e300, ui::Alignment::leading()));
    if (i + 1 < rows.size()) inner.push_back(Divider().padding(ui::Edge::leading, 16));
  }
  std::vector<ui::Node> parts;
  // Without a title no header node is added, so the rows start directly at the section's own
  // padding.
  if (title) parts.push_back(sectionHeader(*title));
  parts.push_back(VStack({.spacing = 0}, std::move(inner))
                      .background(RoundedRectangle(10, true)
                                      .fill(ui::Color::system(ui::SystemColor::secondarySystemGroupedBackground))));
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(parts))
      .accessibilityIdentifier(id)
      .padding(ui::EdgeInsets{16, 20, 0, 20});
}

// A tappable value for a schedule row. It only shows the text it was built with, so a new value
// appears after the next redraw of the sheet.
ui::Node valuePill(const std::string& text, const std::string& id, std::function<void()> action) {
  return Button(Text(text)
                    .foregroundColor(primary())
                    .padding(ui::EdgeInsets{6, 11, 6, 11})
                    .background(RoundedRectangle(6, true).fill(ui::Color::system(ui::SystemColor::tertiarySystemFill))),
                std::move(action))
      .buttonStyle(appui::PlainButtonStyle())
      .accessibilityIdentifier(id);
}

std::vector<std::string> monthNames() {
  return {"January", "February", "March", "April", "May", "June",
          "July", "August", "September", "October", "November", "December"};
}

std::vector<std::string> numbers(int from, int to, bool twoDigits = false) {
  std::vector<std::string> out;
  // Both ends are included, so a wheel's index is the value minus from. numbers(1, 12) has "1" at
  // index 0, and numbers(0, 59, true) gives 60 entries from "00" to "59".
  for (int i = from; i <= to; ++i) out.push_back(twoDigits && i < 10 ? "0" + std::to_string(i) : std::to_string(i));
  return out;
}

// The wheels of a popover, drawn again on each value they write: their
// values live in the editor of the sheet under the popover, whose own
// redraw does not reach the popover.
using Follow = std::function<ui::Binding<int>(const ui::Binding<int>&)>;
ui::Node wheelsRedrawnOnWrites(std::function<ui::Node(const Follow&)> build) {
  return Component([build = std::move(build)](ui::BuildContext& ctx) {
    // This counter belongs to the popover's own component. Its value is never shown; changing it
    // is what makes the wheels draw again.
    auto writes = ctx.state<int>(0);
    const Follow follow = [writes](const ui::Binding<int>& value) {
      // The wrapped binding reads through to the original and, on a write, stores the value before
      // bumping the counter, so the redraw already finds the new value.
      return ui::Binding<int>([value] { return value.get(); },
                              [value, writes](int v) {
                                value.set(v);
                                writes.set(writes.get() + 1);
                              });
    };
    // The builder has to pass each wheel's binding through follow; a wheel given the plain binding
    // would write its value without redrawing the popover.
    return build(follow);
  });
}

ui::Node labelled(const std::string& label, ui::Node value) {
  return HStack({Text(label).foregroundColor(primary()), Spacer(), std::move(value)});
}

}  // namespace

ui::Node NewTaskView(std::shared_ptr<TasksManager> manager, std::optional<models::TaskWithSchedule> task,
                     std::optional<NewTaskEditor::Now> now) {
  return Component([manager, task, now](ui::BuildContext& ctx) {
    // The builder runs again at every redraw, so the editor is kept in state. It is created on the
    // first run only; creating it each time would throw away what the user has entered.
    auto holder = ctx.state<std::shared_ptr<NewTaskEditor>>(nullptr);
    if (!holder.get()) holder.set(std::make_shared<NewTaskEditor>(task, now ? *now : NewTaskEditor::Now::local()));
    std::shared_ptr<NewTaskEditor> editor = holder.get();
    // The number itself has no meaning. The editor is a plain object whose writes go unnoticed, so
    // each change raises this count to get the sheet redrawn.
    auto revision = ctx.state<int>(0);
    auto timeOpen = ctx.state<bool>(false);
    auto dateOpen = ctx.state<bool>(false);
    auto dismiss = ctx.environment(appui::PresentationEnvironment::dismiss());
    std::function<void()> changed = [revision] { revision.set(revision.get() + 1); };
    // A binding to one of the editor's fields that redraws on writes.
    auto bind = [editor, changed](auto member) {
      using T = std::remove_reference_t<decltype(editor.get()->*member)>;
      // The member pointer chooses the field and T is that field's type, so one helper serves the
      // strings and the switches alike. The closures hold the editor by shared pointer, which
      // keeps it alive as long as a control can still call them.
      return ui::Binding<T>([editor, member] { return editor.get()->*member; },
                            [editor, member, changed](T v) {
                              editor.get()->*member = std::move(v);
                              changed();
                            });
    };

    // Header.
    ui::Node cancel = Button(Text("Cancel").fontWeight(ui::FontWeight::semibold).foregroundColor(secondary()),
                             [dismiss] { dismiss(); })
                          .buttonStyle(appui::PlainButtonStyle())
                          .accessibilityIdentifier("taskEditor.cancel");
    // This is the value at build time. beginSave() and save() change the flag in the editor, and
    // the button follows once changed() has caused a new build.
    const bool saving = editor->isSaving;
    ui::Color background = ui::Color::system(ui::SystemColor::systemBackground);
    ui::Node saveLabel = saving ? ProgressView().tint(background)
                                : Text("Save").font(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::bold)).foregroundColor(background);
    ui::Node saveButton =
        appui::ButtonView(
            [manager, editor, changed, dismiss] {
              // beginSave() has already updated the editor when it returns, so the cases only have
              // to redraw and, for save, start the request. A blocked tap changes nothing and
              // needs no redraw.
              switch (editor->beginSave()) {
                case NewTaskEditor::SaveStart::save:
                  // Redrawing before the task starts replaces the label with the progress
                  // indicator and disables the button.
                  changed();
                  if (manager->loop()) runtime::spawnDetached(*manager->loop(), save(manager, editor, changed, dismiss));
                  break;
                case NewTaskEditor::SaveStart::showEmptyAlert:
                  changed();
                  break;
                case NewTaskEditor::SaveStart::blocked:
                  break;
              }
            },
            [saveLabel, canSave = editor->canSave()](bool pressed) {
              // A save that is not allowed only dims the button to 0.7. It stays tappable, because
              // the tap on empty instructions is what brings up the alert; only a running save
              // disables it.
              return saveLabel.padding(ui::EdgeInsets{10, 16, 10, 16})
                  .background(Capsule().fill(primary()))
                  .opacity(pressed ? 0.5 : (canSave ? 1 : 0.7))
                  .scaleEffect(pressed ? 0.98 : 1);
            })
            .disabled(saving)
            .accessibilityIdentifier("taskEditor.save");
    ui::Node header = HStack({cancel, Spacer(),
                              Text(editor->isEditing() ? "Edit Task" : "New Task").fontWeight(ui::FontWeight::bold).foregroundColor(primary()),
                              Spacer(), saveButton})
                          .padding(ui::EdgeInsets{12, 20, 0, 20});

    std::vector<ui::Node> form;
    // The message stays through further edits and goes away when the next save begins, since
    // beginSave() resets it.
    if (editor->saveError) {
      form.push_back(Text(*editor->saveError)
                         .font(ui::Font::preferred(ui::TextStyle::footnote).withWeight(ui::FontWeight::semibold))
                         .foregroundColor(ui::Color::system(ui::SystemColor::systemRed))
                         .maxWidth(1e300, ui::Alignment::leading())
                         .padding(ui::EdgeInsets{12, 20, 0, 20})
                         .accessibilityIdentifier("taskEditor.error"));
    }
    // The banner takes its place at the top of the form when the limit is reached. Otherwise
    // quotaLine() supplies the count at the bottom, so a redraw after a frequency change can swap
    // one for the other.
    if (auto banner = editor->quotaBanner()) {
      form.push_back(VStack({.alignment = ui::HorizontalAlignment::leading},
                            {Text(*banner).fontWeight(ui::FontWeight::semibold).foregroundColor(primary())})
                         .padding(ui::Edge::vertical, 4)
                         .maxWidth(1e300, ui::Alignment::leading())
                         .padding(ui::EdgeInsets{12, 20, 0, 20})
                         .accessibilityIdentifier("taskEditor.quotaBanner"));
    }
    form.push_back(section("Title", {TextField("Name of task", bind(&NewTaskEditor::taskName)).accessibilityIdentifier("taskEditor.title")},
                           "taskEditor.titleSection"));

    // Schedule: the frequency picker, then the rows of the frequency.
    const auto& offered = NewTaskEditor::offeredCadences();
    std::vector<std::string> cadenceNames;
    // The index stays -1 when the task has a cadence that the picker does not offer, such as
    // onceWeekday. Nothing is then selected, and the task keeps its cadence until the user picks
    // another.
    int cadenceIndex = -1;
    for (std::size_t i = 0; i < offered.size(); ++i) {
      cadenceNames.emplace_back(models::displayName(offered[i]));
      if (offered[i] == editor->selectedCadence) cadenceIndex = static_cast<int>(i);
    }
    // The getter returns the index found in this build. That is enough because each write calls
    // changed(), and the next build looks the index up again.
    ui::Binding<int> cadence([cadenceIndex] { return cadenceIndex; },
                             [editor, changed](int i) {
                               const auto& all = NewTaskEditor::offeredCadences();
                               // An index outside the offered list is ignored and leaves the
                               // cadence as it was.
                               if (i >= 0 && i < static_cast<int>(all.size())) editor->selectedCadence = all[static_cast<std::size_t>(i)];
                               changed();
                             });
    // Wheels for the time and the date, as the pills read them: the hour
    // of a twelve-hour clock with its half of the day, and the month by its
    // name before the day and the year.
    ui::Binding<int> hour([editor] { return (editor->selectedTime.hour + 11) % 12; },
                          [editor, changed](int h) {
                            // Wheel index 0 stands for 1 o'clock and index 11 for 12. For 15:00
                            // the getter gives (15 + 11) % 12 = 2, the entry "3". Choosing index
                            // 11 in the afternoon gives 12 % 12 + 12 = 12, noon; in the morning it
                            // gives 0, midnight.
                            editor->selectedTime.hour = (h + 1) % 12 + (editor->selectedTime.hour >= 12 ? 12 : 0);
                            changed();
                          });
    ui::Binding<int> minute([editor] { return editor->selectedTime.minute; }, [editor, changed](int m) { editor->selectedTime.minute = m; changed(); });
    ui::Binding<int> half([editor] { return editor->selectedTime.hour >= 12 ? 1 : 0; },
                          [editor, changed](int pm) {
                            // The hour within the half is kept and only the half changes: 15
                            // becomes 3 for AM, and 0 becomes 12 for PM. Reducing by 12 first
                            // makes choosing the same half again harmless.
                            editor->selectedTime.hour = editor->selectedTime.hour % 12 + (pm == 1 ? 12 : 0);
                            changed();
                          });
    // The year wheel covers 50 years on either side of the selected one: for 2025 it runs from
    // 1975 to 2075, with 2025 at index 50. The binding and the list of labels must use the same
    // base, or the wheel would show a different year from the one stored.
    const int baseYear = editor->selectedDay.year - 50;
    ui::Binding<int> year([editor, baseYear] { return editor->selectedDay.year - baseYear; },
                          [editor, changed, baseYear](int y) { editor->selectedDay.year = baseYear + y; changed(); });
    // The wheel's index starts at 0 and the stored month at 1, so March is index 2. The day wheel
    // below is shifted in the same way.
    ui::Binding<int> month([editor] { return editor->selectedDay.month - 1; },
                           [editor, changed](int m) { editor->selectedDay.month = m + 1; changed(); });
    ui::Binding<int> dayOfMonth([editor] { return editor->selectedDay.day - 1; },
                                [editor, changed](int d) { editor->selectedDay.day = d + 1; changed(); });
    // The day wheel offers 31 days for every month, so a date such as February 31 can exist while
    // the wheels turn. For 2025 the loop tries 31, 30 and 29, which parseCalendarDate() refuses,
    // and stops at 28. The bound of 28 also ends the loop if the date fails to parse for another
    // reason.
    auto clampDay = [editor, changed] {
      // A day the month lacks moves to the month's last day.
      while (editor->selectedDay.day > 28 && !parseCalendarDate(formatCalendarDate(editor->selectedDay))) --editor->selectedDay.day;
      changed();
    };
    // The bindings are copied into the closure, so the popover can build its wheels later, after
    // this builder has returned.
    auto timeWheels = [hour, minute, half] {
      return wheelsRedrawnOnWrites([hour, minute, half](const Follow& follow) {
        return HStack({WheelPicker("Hour", follow(hour), numbers(1, 12)),
                       WheelPicker("Minute", follow(minute), numbers(0, 59, true)),
                       WheelPicker("AM/PM", follow(half), {"AM", "PM"})})
            .frame(260, 180)
            .padding(8)
            .accessibilityIdentifier("taskEditor.timeWheels");
      });
    };
    // clampDay runs when the wheels disappear and not at each write. Otherwise passing over a
    // short month on the way to another would already cut a chosen 31 down to that month's last
    // day.
    auto dateWheels = [year, month, dayOfMonth, baseYear, clampDay] {
      return wheelsRedrawnOnWrites([year, month, dayOfMonth, baseYear, clampDay](const Follow& follow) {
        return HStack({WheelPicker("Month", follow(month), monthNames()),
                       WheelPicker("Day", follow(dayOfMonth), numbers(1, 31)),
                       WheelPicker("Year", follow(year), numbers(baseYear, baseYear + 100))})
            .frame(300, 180)
            .padding(8)
            .onDisappear(clampDay)
            .accessibilityIdentifier("taskEditor.dateWheels");
      });
    };

    // The frequency row is present for every cadence, so the user can leave one that has no rows
    // of its own.
    std::vector<ui::Node> scheduleRows = {
        labelled("Frequency", MenuPicker("Frequency", cadence, cadenceNames, {.indicator = true, .identifier = "taskEditor.frequency"}))};
    // The row names act as keys: the strings here must match those returned by the editor's
    // scheduleRows(), and a name that matches no branch is left out without notice.
    for (const std::string& row : editor->scheduleRows()) {
      if (row == "Time") {
        // The pill sets timeOpen, which opens the popover. The wheels write to the editor, and the
        // sheet's redraw then gives the pill its new text.
        scheduleRows.push_back(labelled("Time", valuePill(displayTimeOfDay(editor->selectedTime), "taskEditor.time",
                                                          [timeOpen] { timeOpen.set(true); })
                                                    .popover(timeOpen.binding(), timeWheels,
                                                             ui::Node::PopoverAdaptation::popover))
                                   .accessibilityIdentifier("taskEditor.row:Time"));
      } else if (row == "Date") {
        scheduleRows.push_back(labelled("Date", valuePill(displayCalendarDate(editor->selectedDay), "taskEditor.date",
                                                          [dateOpen] { dateOpen.set(true); })
                                                    .popover(dateOpen.binding(), dateWheels,
                                                             ui::Node::PopoverAdaptation::popover))
                                   .accessibilityIdentifier("taskEditor.row:Date"));
      } else if (row == "Day") {
        // No name matches before comeOnScreen() has filled the list, so the first build of a
        // weekly task has index -1 and an empty picker.
        int index = -1;
        for (std::size_t i = 0; i < editor->weekdays.size(); ++i) {
          if (editor->weekdays[i] == editor->selectedWeekday) index = static_cast<int>(i);
        }
        ui::Binding<int> weekday([index] { return index; },
                                 [editor, changed](int i) {
                                   // The bounds are checked against the list as it is at the time
                                   // of the write. An index outside it leaves the weekday
                                   // unchanged.
                                   if (i >= 0 && i < static_cast<int>(editor->weekdays.size())) {
                                     editor->selectedWeekday = editor->weekdays[static_cast<std::size_t>(i)];
                                   }
                                   changed();
                                 });
        scheduleRows.push_back(labelled("Day", MenuPicker("Day", weekday, editor->weekdays, {.indicator = true, .identifier = "taskEditor.day"}))
                                   .accessibilityIdentifier("taskEditor.row:Day"));
      } else if (row == "Day in month") {
        // The days run from 1 while the picker's index starts at 0, so day 15 is index 14. This
        // value is separate from selectedDay, and buildTask() writes it only for monthly tasks.
        ui::Binding<int> day([editor] { return editor->selectedDayOfMonth - 1; },
                             [editor, changed](int i) {
                               editor->selectedDayOfMonth = i + 1;
                               changed();
                             });
        scheduleRows.push_back(
            labelled("Day in month", MenuPicker("Day in month", day, numbers(1, 31), {.indicator = true, .identifier = "taskEditor.dayInMonth"}))
                .accessibilityIdentifier("taskEditor.row:Day in month"));
      }
    }
    form.push_back(section("Schedule", std::move(scheduleRows), "taskEditor.schedule"));
    // The instructions have to be non-empty for canSave(), so each keystroke redraws the sheet and
    // updates the Save button's dimming. The title has no such rule.
    form.push_back(section("Instruction",
                           {TextField("Enter prompt here.", bind(&NewTaskEditor::taskPrompt), true)
                                .accessibilityIdentifier("taskEditor.prompt")
                                .frame(std::nullopt, std::nullopt, std::nullopt, 110, std::nullopt, 220, ui::Alignment::topLeading())},
                           "taskEditor.instruction"));
    // buildTask() joins the two switches into the task's single notification option, and
    // loadEditingTask() splits it again.
    form.push_back(section("Settings",
                           {Toggle("Push Notifications", bind(&NewTaskEditor::pushNotifications)).tint(ui::Color::system(ui::SystemColor::systemBlue)),
                            Toggle("Email Notifications", bind(&NewTaskEditor::emailNotifications)).tint(ui::Color::system(ui::SystemColor::systemBlue))},
                           "taskEditor.settings"));
    // There is no line before a quota has arrived, so the section is absent on a first load and
    // appears once receiveUsage() has a value.
    if (auto line = editor->quotaLine()) {
      form.push_back(section(std::nullopt, {Text(*line).foregroundColor(primary()).accessibilityIdentifier("taskEditor.quotaLine")},
                             "taskEditor.quota")
                         .padding(ui::Edge::top, 8));
    }

    return VStack({.spacing = 0}, {header, ScrollView(VStack({.spacing = 0}, std::move(form)).padding(ui::Edge::bottom, 24))})
        .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)).ignoresSafeArea())
        .onAppear([manager, editor, changed] {
          // For an edited task this also loads the stored entries into the fields, and it resets
          // the weekday selection. The redraw after it is needed because the sheet was first built
          // with the fields still unfilled.
          editor->comeOnScreen(gregorianWeekdayNames());
          changed();
          // The load returns nothing to this closure; the quota arrives through the taskUsage
          // subscription below. Without a loop no load is started, and the sheet works with
          // whatever the manager publishes.
          if (manager->loop()) runtime::spawnDetached(*manager->loop(), manager->loadTaskUsage());
        })
        .onReceive([manager, editor, changed] {
          // The subscription is held by a shared pointer because the returned std::function needs
          // a copyable callable. Holding it there also keeps it alive until the clean-up closure
          // is released.
          auto sub = std::make_shared<runtime::Cancellable>(manager->taskUsage.sink([editor, changed](const TaskUsageState& s) {
            // Each state goes to the editor before the redraw, so the banner, the count and the
            // Save button are all worked out from the same quota.
            editor->receiveUsage(s);
            changed();
          }));
          // Calling the returned closure cancels the subscription, after which quota updates no
          // longer reach this editor.
          return std::function<void()>([sub] { sub->cancel(); });
        })
        .alert("Instructions cannot be empty", bind(&NewTaskEditor::isEmptyErrorPresented), {ui::AlertButton{"OK", ui::AlertButton::Role::none, {}}});
  });
}

}  // namespace zorb::shell::tasks

/*
 * Builds the tasks screen and wires it to the manager. The container copies what the manager's
 * subjects send into component state, and each change of that state rebuilds the screen as a
 * spinner, an empty state or the tabbed list. Card taps and menu actions go the other way: they
 * send on `editTask` or start a coroutine that changes the task on the server and then reloads
 * both lists, whose publication redraws the rows. Nothing is altered locally in between. The
 * editor sheets hang off bindings over the same state, so closing one means resetting that state.
 */
#include "app/shell/tasks/tasks_screen.h"

#include "app/shell/tasks/new_task_view.h"
#include "app/ui/button_view.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/declarative/segmented_picker.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::shell::tasks {

namespace {

using namespace ui::nodes;
using models::TaskWithSchedule;

using ui::hierarchical::primary;
using ui::hierarchical::secondary;

// Black at half opacity in light appearance, white in dark.
ui::Color contrastTint() { return ui::Color::dynamic(ui::Color::gray(0, 0.5), ui::Color::white()); }

// Shared by the task cards and the "Create Task" button, so both answer a press with the same
// timing.
appui::ButtonViewOptions cardPress() {
  appui::ButtonViewOptions o;
  o.downDuration = 0.1;
  o.upDuration = 0.5;
  return o;
}

// Every coroutine of this screen is launched through here. With no loop the work is not spawned,
// which lets a static render build the screen without requests being run for it.
void start(const std::shared_ptr<TasksManager>& manager, runtime::Task<void> work) {
  if (manager->loop()) runtime::spawnDetached(*manager->loop(), std::move(work));
}

// Loads one list after the other, so the active tasks, shown on the first tab, do not wait for the
// archived ones. A failed first load does not stop the second, because the manager swallows the
// error. Holding the shared pointer by value keeps the manager alive until both are done.
runtime::Task<void> reloadLists(std::shared_ptr<TasksManager> m) {
  co_await m->loadTasks();
  co_await m->loadArchivedTasks();
}

runtime::Task<void> loadOnAppear(std::shared_ptr<TasksManager> m) {
  // Spawned on its own so that the quota request runs beside the list loads instead of delaying
  // them.
  start(m, m->loadTaskUsage());
  co_await reloadLists(m);
}

runtime::Task<void> setActive(std::shared_ptr<TasksManager> m, TaskWithSchedule task, bool active) {
  // Awaited before the reload; loading at the same time could fetch the list as it was before the
  // change. The reload also follows a failed update, and then brings back what the server still
  // holds.
  co_await m->setScheduleActive(std::move(task), active);
  co_await reloadLists(m);
}

// Both lists are reloaded because the task leaves one and enters the other. `id` is taken by
// value, as the row that supplied it may be rebuilt away while the request runs.
runtime::Task<void> archive(std::shared_ptr<TasksManager> m, std::string id, bool archived) {
  co_await m->archiveTask(std::move(id), archived);
  co_await reloadLists(m);
}

// The list a state shows: loaded, or loading with a value; else nothing.
TaskList listOf(const TasksState& state) { return state.valueInHand().value_or(TaskList{}); }

// A subscription for onReceive: `sink` subscribes, the result cancels.
template <class T, class F>
std::function<std::function<void()>()> follow(runtime::Publisher<T> publisher, F store) {
  // Each call of the outer function makes a subscription of its own. The handle sits in a shared
  // pointer because std::function may copy its target: all copies then refer to one subscription,
  // which is held until the returned function cancels it.
  return [publisher, store] {
    auto sub = std::make_shared<runtime::Cancellable>(publisher.sink(store));
    return std::function<void()>([sub] { sub->cancel(); });
  };
}

// The inline bar of the sheet: the title centred, items at the ends.
ui::Node navigationBar(const std::string& title, ui::Node trailing) {
  // Title and trailing item are separate layers of the stack, so the title stays centred however
  // wide the item is.
  return ZStack({Text(title).font(ui::Font::preferred(ui::TextStyle::headline)).foregroundColor(primary()),
                 HStack({Spacer(), std::move(trailing)}).padding(ui::Edge::horizontal, 16)})
      .frame(std::nullopt, 44)
      .accessibilityIdentifier("tasks.navigationBar");
}

ui::Node addButton(std::shared_ptr<TasksManager> manager, ui::Binding<bool> showingNewTask) {
  return Button(ImageNode(ui::Image::systemNamed("plus")).foregroundColor(primary()).frame(44, 44),
                [manager, showingNewTask] {
                  manager->record("task_new_opened");
                  showingNewTask.set(true);
                })
      .buttonStyle(appui::PlainButtonStyle())
      .accessibilityIdentifier("tasks.add");
}

// Supplies the dismiss action that the content calls to close itself. It writes false to the
// binding that presents the sheet, so state and screen stay in step; for the editor binding this
// also drops the task being edited.
ui::Node sheetContent(ui::Node content, ui::Binding<bool> presented) {
  return content.environment(appui::PresentationEnvironment::dismiss(),
                             std::function<void()>([presented] { presented.set(false); }));
}

}  // namespace

// The order of the checks decides which status wins. An inactive task reads "Archived" whatever
// its schedule says, and a schedule that is both completed and still enabled reads "Completed",
// not "Scheduled". Only the first schedule counts, the same one that pausing and resuming switch.
std::optional<TaskStatus> taskStatus(const TaskWithSchedule& task) {
  if (!task.task.isActive) return TaskStatus{"archivebox", false, "Archived"};
  // Must precede front(), which is undefined on an empty vector. The card then shows no status at
  // all.
  if (task.schedules.empty()) return std::nullopt;
  const models::TaskSchedule& s = task.schedules.front();
  if (s.isCompleted) return TaskStatus{"checkmark", false, "Completed"};
  if (s.isEnabled) return TaskStatus{"zorb-alarm-clock", true, "Scheduled"};
  return TaskStatus{"pause.circle", false, "Paused"};
}

// Stacks the name over the schedule line and puts the status beside them, aligned at the bottom. A
// task without schedules loses the schedule line, and its status too unless it is archived.
ui::Node TaskCardView(const TaskWithSchedule& task, std::function<void()> editTask) {
  std::vector<ui::Node> column = {Text(task.task.name)
                                      .font(ui::Font::preferred(ui::TextStyle::headline).withWeight(ui::FontWeight::semibold))
                                      .foregroundColor(primary())
                                      .lineLimit(1)
                                      .accessibilityIdentifier("taskCard.name")};
  if (!task.schedules.empty()) {
    column.push_back(HStack({Text(task.schedules.front().scheduleDescription())
                                 .font(ui::Font::preferred(ui::TextStyle::subheadline))
                                 .foregroundColor(primary())
                                 .accessibilityIdentifier("taskCard.schedule"),
                             Spacer()}));
  }
  std::vector<ui::Node> row = {VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 8}, std::move(column))};
  if (auto status = taskStatus(task)) {
    // Matches on the status text, so rewording "Completed" or "Paused" in `taskStatus` must be
    // repeated here, or the icon falls back to the secondary colour.
    ui::Color tint = status->text == "Completed" ? ui::Color::system(ui::SystemColor::systemGreen)
                     : status->text == "Paused"  ? ui::Color::system(ui::SystemColor::systemOrange)
                                                 : secondary();
    // `isAsset` selects between an image bundled with the app and a system symbol. The asset is
    // drawn in the primary colour, so `tint` matters for symbols only.
    ui::Image image = status->isAsset ? ui::Image::named(status->image, {17, 17}) : ui::Image::systemNamed(status->image, 15);
    row.push_back(HStack({.spacing = 4},
                         {ImageNode(image).foregroundColor(status->isAsset ? primary() : tint),
                          Text(status->text).foregroundColor(secondary()).accessibilityIdentifier("taskCard.status")})
                      .font(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::medium)));
  }
  // The card spans the row, also when no schedule line pushes it wide.
  const ui::Node label =
      HStack({.alignment = ui::VerticalAlignment::bottom}, std::move(row)).maxWidth(1e300, ui::Alignment::leading());
  // The label is built once and returned for either pressed state, so the card's content does not
  // change while it is held.
  return appui::ButtonView(std::move(editTask), [label](bool) { return label; }, cardPress());
}

ui::Node EmptyTabStateView(std::string title) {
  return VStack({.spacing = 16},
                {ImageNode(ui::Image::named("zorb-alarm-clock", {48, 48})).foregroundColor(secondary()),
                 Text(std::move(title)).font(ui::Font::preferred(ui::TextStyle::headline)).foregroundColor(primary())})
      .padding(ui::Edge::vertical, 60)
      .maxWidth()
      .accessibilityIdentifier("tasks.emptyTab");
}

ui::Node TasksEmptyStateView(ui::Binding<bool> showingNewTask) {
  ui::Node icon = ZStack({Circle().fill(primary().opacity(0.08)),
                          ImageNode(ui::Image::systemNamed("alarm", 24)).foregroundColor(primary())})
                      .frame(56, 56);
  // Unlike the cards, this label is rebuilt from the pressed flag: while held it drops to half
  // opacity and shrinks to 98 percent.
  ui::Node create = appui::ButtonView(
      [showingNewTask] { showingNewTask.set(true); },
      [](bool pressed) {
        return HStack({ImageNode(ui::Image::systemNamed("plus")).fontWeight(ui::FontWeight::medium),
                       Text("Create Task").font(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::semibold))})
            .foregroundColor(primary())
            .padding(ui::Edge::horizontal, 16)
            .padding(ui::Edge::vertical, 10)
            .background(Capsule().fill(contrastTint().opacity(0.07)))
            .opacity(pressed ? 0.5 : 1)
            .scaleEffect(pressed ? 0.98 : 1);
      },
      cardPress());
  return VStack({.spacing = 0},
                {icon.padding(ui::Edge::bottom, 16),
                 Text("Get started by adding a task")
                     .font(ui::Font::preferred(ui::TextStyle::title2).withWeight(ui::FontWeight::bold))
                     .foregroundColor(primary()),
                 Text("Schedule a task to automate any prompt and get reminded when it completes.")
                     .font(ui::Font::preferred(ui::TextStyle::subheadline))
                     .foregroundColor(secondary())
                     .multilineTextAlignment(ui::TextAlignment::center)
                     .padding(ui::Edge::horizontal, 40)
                     .padding(ui::Edge::top, 12),
                 create.accessibilityIdentifier("tasks.createTask").padding(ui::Edge::top, 24)})
      .maxWidth()
      .accessibilityIdentifier("tasks.emptyState");
}

// Keeps the chosen tab in component state, 0 for active and 1 for archived, and builds rows for
// that tab alone. Both lists are captured by value, so the rows show the lists handed over at the
// last build.
ui::Node TasksListView(std::shared_ptr<TasksManager> manager, TaskList activeTasks, TaskList archivedTasks,
                       ui::Binding<bool> /*showingNewTask*/) {
  return Component([manager, activeTasks, archivedTasks](ui::BuildContext& ctx) {
    auto selectedTab = ctx.state<int>(0);
    const bool archivedTab = selectedTab.get() == 1;
    const TaskList& list = archivedTab ? archivedTasks : activeTasks;
    std::vector<ui::Node> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Copied per row because the tap and menu closures outlive this loop; a reference into the
      // list could dangle by the time one of them runs.
      const TaskWithSchedule task = list[i];
      // Archived rows keep this empty action: tapping them does nothing, and the menu is their
      // only way to act.
      std::function<void()> edit = [] {};
      std::function<std::shared_ptr<ui::Menu>()> menu;
      if (archivedTab) {
        menu = [manager, task] {
          ui::MenuAction unarchive = ui::MenuAction::make("Unarchive", [manager, task] {
            start(manager, archive(manager, task.task.id, false));
          });
          unarchive.imageName = "archivebox";
          return ui::Menu::make("", {unarchive});
        };
      } else {
        // Goes through the manager's signal rather than straight to the sheet, so a tap and a
        // proposal from a message open the editor along the same path in the container.
        edit = [manager, task] {
          manager->record("task_edit_opened");
          manager->editTask.send(task);
        };
        menu = [manager, task] {
          // Evaluated when the menu is built, from the row's copy of the task. For a paused
          // schedule `enabled` is false and `resumes` true: the item reads "Resume" and sends
          // true. For a running one it reads "Pause" and sends false.
          const bool enabled = !task.schedules.empty() && task.schedules.front().isEnabled;
          const bool resumes = !task.schedules.empty() && !enabled;
          ui::MenuAction toggle = ui::MenuAction::make(resumes ? "Resume" : "Pause", [manager, task, enabled, resumes] {
            manager->record(resumes ? "task_resumed" : "task_paused");
            start(manager, setActive(manager, task, !enabled));
          });
          toggle.imageName = resumes ? "play" : "pause";
          ui::MenuAction archiveAction = ui::MenuAction::make("Archive", [manager, task] {
            manager->record("task_archived");
            start(manager, archive(manager, task.task.id, true));
          });
          archiveAction.imageName = "archivebox";
          return ui::Menu::make("", {toggle, archiveAction});
        };
      }
      rows.push_back(TaskCardView(task, edit).padding().contextMenu(menu).accessibilityIdentifier("taskRow:" +
                                                                                                  task.task.id));
      // Dividers go between rows only: three tasks get two, after indexes 0 and 1. Writing `i + 1
      // < size` rather than `i < size - 1` avoids unsigned wrap-around at zero.
      if (i + 1 < list.size()) rows.push_back(Divider().padding(ui::Edge::horizontal).accessibilityIdentifier("tasks.divider"));
    }
    // Reached when one tab is empty while the other has tasks; the container replaces this whole
    // view when both are empty. The tab picker stays, so the user can switch over.
    if (list.empty()) rows.push_back(EmptyTabStateView(archivedTab ? "No archived tasks" : "No active tasks"));
    return VStack({.spacing = 0},
                  {SegmentedPicker(selectedTab.binding(), {"Active", "Archived"}, {.identifier = "tasks.tabs"})
                       .padding(ui::Edge::horizontal)
                       .padding(ui::Edge::vertical, 12),
                   ScrollView(VStack({.spacing = 0}, std::move(rows)).maxWidth(1e300, ui::Alignment::top()))});
  });
}

// Owns the state behind the screen: the last received list states, which sheet is open and whether
// the notification prompt shows. The option flags supply initial values; afterwards the bindings
// and publishers drive the state.
ui::Node TasksContainerView(std::shared_ptr<TasksManager> manager, TasksContainerOptions options) {
  return Component([manager, options](ui::BuildContext& ctx) {
    auto tasksState = ctx.state<TasksState>(TasksState::loading());
    auto archivedState = ctx.state<TasksState>(TasksState::loading());
    auto showingNewTask = ctx.state<bool>(options.startWithNewTask);
    auto editingTask = ctx.state<std::optional<TaskWithSchedule>>(std::nullopt);
    auto showNotifications = ctx.state<bool>(options.showNotificationsRequest);

    ui::Node content = EmptyNode();
    ui::Node trailing = EmptyNode();
    // Only the active list decides about the spinner. An archived list that has no value yet
    // counts as empty below and fills in when its reply is published.
    if (tasksState.get().isLoading()) {
      content = VStack({ProgressView().padding().accessibilityIdentifier("tasks.loading"), Spacer()});
    } else {
      TaskList active = listOf(tasksState.get());
      TaskList archived = listOf(archivedState.get());
      if (active.empty() && archived.empty()) {
        content = VStack({Spacer(), TasksEmptyStateView(showingNewTask.binding()), Spacer()});
      } else {
        content = TasksListView(manager, std::move(active), std::move(archived), showingNewTask.binding());
        // The bar gets its add button only beside the list; the empty state brings its own "Create
        // Task" button, and while loading there is neither.
        trailing = addButton(manager, showingNewTask.binding());
      }
    }

    // Presents an optional task as a yes/no binding: the sheet is open exactly while a task is
    // set. Writing false clears the task; writing true is ignored, since there would be no task to
    // edit.
    ui::Binding<bool> editing([editingTask] { return editingTask.get().has_value(); },
                              [editingTask](bool on) {
                                if (!on) editingTask.set(std::nullopt);
                              });
    ui::Binding<bool> newTask = showingNewTask.binding();
    ui::Node screen = VStack({.spacing = 0}, {navigationBar("Tasks", trailing), content.maxWidth(1e300, ui::Alignment::top())});
    screen = appui::toolbarDismissButton(screen, appui::ToolbarPlacement::topBarLeading, true);
    // Needs both the flag and a prompt builder; calling an empty std::function would throw.
    if (showNotifications.get() && options.notificationsPrompt) {
      screen = screen.overlay(options.notificationsPrompt());
    }
    // Read once per build, so the sheet closure and the editor's id below refer to the same task.
    const std::optional<TaskWithSchedule> edited = editingTask.get();
    screen = screen
                 .onAppear([manager] { start(manager, loadOnAppear(manager)); })
                 .onReceive(follow<TasksState>(manager->tasks, [tasksState](const TasksState& s) { tasksState.set(s); }))
                 .onReceive(follow<TasksState>(manager->archivedTasks, [archivedState](const TasksState& s) { archivedState.set(s); }))
                 .onReceive(follow<std::optional<TaskWithSchedule>>(manager->editTask, [editingTask](const std::optional<TaskWithSchedule>& t) {
                   // An empty optional sent on `editTask` closes an open editor, because the
                   // binding above then reads false.
                   editingTask.set(t);
                 }))
                 .sheet(newTask, [manager, newTask] { return sheetContent(NewTaskView(manager, std::nullopt), newTask); })
                 .sheet(editing, [manager, edited, editing] {
                   // Ties the editor's identity to the task's id, so that an editor for another
                   // task does not take over the fields typed for the previous one. `edited` is
                   // checked first, as the closure may hold no task.
                   return sheetContent(NewTaskView(manager, edited).id("editor:" + (edited ? edited->task.id : "")),
                                       editing);
                 });
    // The publisher is optional. Without it the prompt keeps the state it started with, as nothing
    // else here changes the flag.
    if (options.notificationsRequests) {
      screen = screen.onReceive(follow<bool>(*options.notificationsRequests, [showNotifications](const bool& on) {
        ui::withAnimation(ui::Animation::easeInOut(1), [&] { showNotifications.set(on); });
      }));
    }
    return screen;
  });
}

}  // namespace zorb::shell::tasks

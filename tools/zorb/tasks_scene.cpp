#include "tools/zorb/scenes.h"

#include <string>

#include "tools/zorb/scene_steps.h"

namespace zorb::tools {

namespace {

constexpr const char* kTasksFlags = R"({"feature_gates": {"ios_enable_zorb_tasks": true}})";
constexpr const char* kTasksAccount = "ann@example.com";

// The daily tasks' allowance of the development backend.
constexpr int kDailyAllowance = 5;

SceneShot openTasks() {
  return {openSidebar(), tapShown(ui::byId("sidebar-Tasks"), "the sidebar's Tasks row"), awaitShown(ui::byId("tasks.navigationBar"), "the tasks")};
}

// Fills in the open editor with a daily task and saves it.
SceneShot saveDailyTask(const std::string& name) {
  return {typeInto(ui::byId("taskEditor.title"), name),
          typeInto(ui::byId("taskEditor.prompt"), "Summarise the overnight news about " + name + "."),
          tapShown(ui::byId("taskEditor.save"), "the editor's Save"),
          awaitShown(ui::byId("taskEditor.title"), "the editor", /*shown=*/false)};
}

SceneShot newTask() {
  return {tapShown(ui::byId("tasks.add"), "the tasks' add button"), awaitShown(ui::byId("taskEditor.title"), "the editor")};
}

SceneShot joinedShots(std::initializer_list<SceneShot> parts) {
  SceneShot all;
  for (const SceneShot& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Every tasks screen in one run, as a person finds them: none, the editor
// of a new one, the list of the first two made in it, and the editor once
// the daily tasks' allowance is used up.
SceneShot everyTasksScreen() {
  SceneShot shot = joinedShots({{signInWithGoogle(kTasksAccount)}, openTasks(),
                           {awaitShown(ui::byId("tasks.emptyState"), "the empty tasks"), draw("tasks-empty"),
                            tapShown(ui::byId("tasks.createTask"), "the tasks' Create Task button"),
                            awaitShown(ui::byId("taskEditor.title"), "the editor"), draw("task-editor")},
                           saveDailyTask("Markets"), newTask(), saveDailyTask("Weather"),
                           {awaitShown(ui::byText("Weather"), "the second task"), draw("tasks-list")}});
  for (int i = 2; i < kDailyAllowance; ++i) shot = joinedShots({shot, newTask(), saveDailyTask("Digest " + std::to_string(i))});
  return joinedShots({shot, newTask(), {awaitShown(ui::byId("taskEditor.quotaBanner"), "the allowance's banner"),
                                    draw("task-editor-limit")}});
}

}  // namespace

ScreenScene tasksScene() { return stepScene("tasks", {.seedConversations = 3, .flagValues = kTasksFlags}, {everyTasksScreen()}); }

// The history's listing fails from the start of the session on, its
// retries too.
ScreenScene sidebarErrorScene() {
  return stepScene("sidebar-error", {},
                   {{faultNextCalls("ListConversations", "status:4:The server is taking too long to respond.", 50),
                     signInWithGoogle(kTasksAccount), openSidebar(), awaitShown(ui::byText("Retry"), "the history's Retry"),
                     draw("sidebar-empty-error")}});
}

}  // namespace zorb::tools

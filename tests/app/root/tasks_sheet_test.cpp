// The scheduled tasks as a person reaches them in the assembled app: the
// sidebar's Tasks row presents the tasks screen over the chat, which loads
// the account's tasks from the backend and opens the task editor.
#include <gtest/gtest.h>

#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

class TasksSheetTest : public testing::RunningAppFixture {
 protected:
  void addFlagValues(nlohmann::json& values) override { values["feature_gates"]["ios_enable_zorb_tasks"] = true; }
};

TEST_F(TasksSheetTest, TheSidebarsTasksRowPresentsTheTasksScreenAndItsEditor) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Remind me to water the plants")) << "a first conversation, so that the sidebar lists rows";
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText("Tasks"))) << hands_->dump();
  // An account without tasks: the screen's empty state, once loaded.
  ASSERT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText("Get started by adding a task")) != nullptr; }))
      << "the Tasks row presented no tasks screen\n" << hands_->dump();
  ASSERT_TRUE(tapWhenShown(ui::byId("tasks.createTask")));
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText("New Task")) != nullptr; }))
      << "Create Task opened no editor\n" << hands_->dump();
}

}  // namespace
}  // namespace zorb::root

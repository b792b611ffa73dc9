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

// A reply proposing a task: its card's button shows the tasks and opens
// the editor filled in from the proposal.
TEST_F(TasksSheetTest, AReplysTaskCardOpensTheEditorFilledInFromItsProposal) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Make a task for my morning walk"));
  ui::View* card = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (card = hands_->find(ui::byType("MarkdownTaskCardView"))) != nullptr; }))
      << "the reply shows no task card\n" << hands_->dump();
  ASSERT_TRUE(tapWhenShown(ui::byText("Create Task")));
  EXPECT_TRUE(waitUntil([&] {
    ui::View* title = hands_->findVisible(ui::byId("taskEditor.title"));
    return title && ui::WindowDriver(*title->window()).find(ui::byText("Morning walk"), title) != nullptr;
  })) << "the card opened no editor with its proposal\n" << hands_->dump();
}

}  // namespace
}  // namespace zorb::root

// The scheduled tasks as a person reaches them in the assembled app: the
// sidebar's Tasks row presents the tasks screen over the chat, which loads
// the account's tasks from the backend and opens the task editor.
#include <gtest/gtest.h>

#include "platform/ui/views/label.h"
#include "platform/window/key_press.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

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

// The editor's time opens as a compact picker does on a phone: a small card
// under its pill, not a sheet; its wheels read as the pill does (a
// twelve-hour clock and its half of the day) and follow each value chosen,
// as the pill does; a tap beside the card closes it.
TEST_F(TasksSheetTest, TheTimeOpensItsWheelsInACardUnderThePillThatFollowTheChoice) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Remind me to water the plants"));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText("Tasks")));
  ASSERT_TRUE(tapWhenShown(ui::byId("tasks.createTask"), 5s));
  ASSERT_TRUE(tapWhenShown(ui::byId("taskEditor.time"), 5s)) << hands_->dump();
  ui::View* wheels = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (wheels = shown(ui::byId("taskEditor.timeWheels"))) != nullptr; }))
      << "the time opened no wheels\n" << hands_->dump();
  ui::WindowDriver on(*wheels->window());
  ui::View* pill = on.findVisible(ui::byId("taskEditor.time"));
  ASSERT_NE(pill, nullptr);
  const ui::Rect card = on.frameInWindow(*wheels);
  const ui::Rect under = on.frameInWindow(*pill);
  EXPECT_GE(card.minY(), under.maxY()) << "the card lies under its pill";
  EXPECT_LT(card.maxY(), wheels->window()->bounds().height() / 2 + under.maxY());
  EXPECT_LT(card.width(), wheels->window()->bounds().width()) << "a card, not a sheet";

  auto pillText = [&] {
    const ui::View* label = on.find(ui::byId("taskEditor.time"));
    const std::vector<ui::View*> texts = label ? on.findAll(ui::byType("Label"), label) : std::vector<ui::View*>{};
    return texts.empty() ? std::string() : static_cast<const ui::Label*>(texts.front())->text();
  };
  const std::string before = pillText();
  ASSERT_TRUE(before.ends_with(" AM") || before.ends_with(" PM")) << before;
  const bool morning = before.ends_with(" AM");
  // The other half of the day, tapped on its wheel.
  ui::View* other = on.findVisible(ui::byText(morning ? "PM" : "AM"));
  ASSERT_NE(other, nullptr);
  on.tap(*other);
  settle(0.5);
  const std::string after = pillText();
  EXPECT_EQ(after, before.substr(0, before.size() - 2) + (morning ? "PM" : "AM"));
  std::vector<std::string> selected;
  for (ui::View* v : on.findAll(ui::byId("wheel.selected"), wheels)) {
    for (ui::View* l : on.findAll(ui::byType("Label"), v)) selected.push_back(static_cast<ui::Label*>(l)->text());
  }
  ASSERT_EQ(selected.size(), 3u);
  EXPECT_EQ(selected[2], morning ? "PM" : "AM") << "the wheel shows what was chosen";
  EXPECT_EQ(after.substr(0, after.find(':')), selected[0]) << "the hour wheel reads as the pill";

  hands_->tap({wheels->window()->bounds().width() / 2, wheels->window()->bounds().height() - 60});
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("taskEditor.timeWheels")) == nullptr; }))
      << "a tap beside the card left it open";
  EXPECT_NE(on.findVisible(ui::byText("New Task")), nullptr) << "the editor stays";

  // Escape in the window closes the card as the tap beside it does.
  ASSERT_TRUE(tapWhenShown(ui::byId("taskEditor.time"), 5s));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("taskEditor.timeWheels")) != nullptr; }));
  EXPECT_TRUE(window::dismissWithEscape(app_->windows())) << "Escape found nothing to close";
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byId("taskEditor.timeWheels")) == nullptr; }))
      << "Escape left the card open";
  EXPECT_NE(on.findVisible(ui::byText("New Task")), nullptr) << "Escape closed the editor too";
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

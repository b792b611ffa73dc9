#include "app/imagegen/engine/lumora_feedback_popup.h"

#include <gtest/gtest.h>

#include "app/ui/alert_presenter.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::imagegen {
namespace {

std::shared_ptr<ui::Window> windowWithRoot(ui::ManualTimeline& timeline) {
  auto window = ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline, ui::TraitCollection::phone());
  window->setRootViewController(std::make_shared<ui::ViewController>());
  window->layoutIfNeeded();
  return window;
}

TEST(LumoraFeedbackPopupTest, OkRecordsTheTypedTextEvenEmptyAndCancelRecordsNothing) {
  ui::ManualTimeline timeline;
  auto window = windowWithRoot(timeline);
  // Another screen over the root: the popup goes over it.
  auto viewer = std::make_shared<ui::ViewController>();
  window->rootViewController()->present(viewer, false);
  ASSERT_EQ(appui::AlertPresenter::topMostController(*window), viewer.get());
  std::vector<std::string> recorded;
  auto record = [&](const std::string& text) { recorded.push_back(text); };

  const struct {
    const char* typed;
    const char* action;
  } cases[] = {{"Love the colours", "Ok"}, {nullptr, "Ok"}, {"never mind", "Cancel"}};
  for (const auto& c : cases) {
    presentLumoraFeedbackPopup(window, record);
    auto& alerts = window->system().alerts;
    ASSERT_FALSE(alerts.empty());
    const std::size_t index = alerts.size() - 1;
    EXPECT_EQ(alerts[index].title, "Give us feedback on Lumora?");
    EXPECT_EQ(alerts[index].message, "Let us know your thoughts");
    EXPECT_EQ(alerts[index].textFieldPlaceholders, std::vector<std::string>{"Type your feedback here..."});
    ASSERT_EQ(alerts[index].actions.size(), 2u);
    EXPECT_EQ(alerts[index].actions[0].style, ui::AlertActionStyle::cancel);
    if (c.typed) {
      ASSERT_TRUE(window->system().typeInAlert(index, 0, c.typed));
    }
    ASSERT_TRUE(window->system().chooseAlertAction(index, c.action));
  }
  EXPECT_EQ(recorded, (std::vector<std::string>{"Love the colours", ""}));

  // No window, or one without a root: nothing shows.
  presentLumoraFeedbackPopup(nullptr, record);
  auto bare = ui::Window::make({390, 844}, {}, timeline, ui::TraitCollection::phone());
  presentLumoraFeedbackPopup(bare, record);
  EXPECT_TRUE(bare->system().alerts.empty());
}

}  // namespace
}  // namespace zorb::imagegen

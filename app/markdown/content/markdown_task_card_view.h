// MarkdownTaskCardView: a scheduled-task proposal in a reply: the task's
// name, its schedule in words ("Daily at 09:00"), its prompt and a "Create
// Task" button on a rounded bubble. The button does not create the task: it
// hands the proposal to the main screen's tasks manager, which opens the
// task editor filled in from it; without a main screen nothing happens.
//
// Lives on the main loop.
//
//   auto card = std::make_shared<MarkdownTaskCardView>(component, taskCard, viewModel);
//   card->createTask();
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "app/markdown/task_message_card.h"
#include "app/ui/kit/uneven_rounded_rectangle_view.h"
#include "app/ui/kit/zb_button.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class ImageView;
class Label;
}  // namespace zorb::ui

namespace zorb::markdown {

struct MainScreenReading;
class MarkdownContentViewModel;

class MarkdownTaskCardView : public ui::View, public MarkdownContent {
 public:
  MarkdownTaskCardView(const ViewComponent& component, const ZorbTaskMessageCard& card,
                       std::shared_ptr<MarkdownContentViewModel> viewModel = nullptr);
  std::string className() const override { return "MarkdownTaskCardView"; }

  // "Once", "Daily", "Weekly", "Weekdays", "Monthly", "Annually", "Instant".
  static std::string scheduleWord(TaskCadence cadence);
  // The word, " at ", and the time of day as the card holds it.
  static std::string scheduleText(const ZorbTaskMessageCard& card);

  const ZorbTaskMessageCard& taskCard() const { return taskCard_; }
  ui::Label& titleLabel() { return *titleLabel_; }
  ui::Label& scheduleLabel() { return *scheduleLabel_; }
  ui::Label& promptLabel() { return *promptLabel_; }
  appui::ZBButton& createButton() { return *createButton_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;
  void createTask();

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  void fill();

  ViewComponent component_;
  ZorbTaskMessageCard taskCard_;
  std::shared_ptr<appui::UnevenRoundedRectangleView> bubbleView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::ImageView> scheduleIconView_;
  std::shared_ptr<ui::Label> scheduleLabel_;
  std::shared_ptr<ui::Label> promptLabel_;
  std::shared_ptr<appui::ZBButton> createButton_;
  // The main screen's model, from the content view model's services.
  std::function<std::shared_ptr<MainScreenReading>()> mainViewModel_;
};

}  // namespace zorb::markdown

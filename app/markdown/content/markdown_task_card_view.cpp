#include "app/markdown/content/markdown_task_card_view.h"

#include <algorithm>

#include "app/markdown/content/content_colors.h"
#include "app/markdown/content/main_screen_reading.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/content/task_card_tasks_manager.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_measuring.h"

namespace zorb::markdown {

namespace {
constexpr double kSide = 20;
constexpr double kIcon = 17;
}  // namespace

MarkdownTaskCardView::MarkdownTaskCardView(const ViewComponent& component, const ZorbTaskMessageCard& card,
                                           std::shared_ptr<MarkdownContentViewModel> viewModel)
    : component_(component),
      taskCard_(card),
      bubbleView_(std::make_shared<appui::UnevenRoundedRectangleView>()),
      titleLabel_(std::make_shared<ui::Label>()),
      scheduleIconView_(std::make_shared<ui::ImageView>(ui::Image::named("zorb-alarm-clock", {kIcon, kIcon}))),
      scheduleLabel_(std::make_shared<ui::Label>()),
      promptLabel_(std::make_shared<ui::Label>()),
      createButton_(std::make_shared<appui::ZBButton>()) {
  if (viewModel) mainViewModel_ = viewModel->services().mainViewModel;
  titleLabel_->setFont(ui::Font::preferred(ui::TextStyle::title3).withWeight(ui::FontWeight::semibold));
  titleLabel_->setNumberOfLines(0);
  scheduleIconView_->setTintColor(content_colors::label());
  scheduleIconView_->setFrame({0, 0, kIcon, kIcon});
  scheduleLabel_->setFont(ui::Font::preferred(ui::TextStyle::subheadline).withWeight(ui::FontWeight::semibold));
  scheduleLabel_->setNumberOfLines(1);
  promptLabel_->setFont(ui::Font::systemFont(16));
  promptLabel_->textColor = content_colors::secondaryText();
  promptLabel_->setNumberOfLines(0);
  createButton_->setTitle("Create Task");
  createButton_->setTitleColor(ui::Color::system(ui::SystemColor::systemBackground));
  createButton_->titleLabel().setFont(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::semibold));
  createButton_->setBackgroundColor(content_colors::label());
  createButton_->contentEdgeInsets = {10, 26, 10, 26};
  addSubview(bubbleView_);
  addSubview(titleLabel_);
  addSubview(scheduleIconView_);
  addSubview(scheduleLabel_);
  addSubview(promptLabel_);
  addSubview(createButton_);
  fill();
  createButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { createTask(); });
}

std::string MarkdownTaskCardView::scheduleWord(TaskCadence cadence) {
  switch (cadence) {
    case TaskCadence::once: return "Once";
    case TaskCadence::onceDaily: return "Daily";
    case TaskCadence::onceWeekly: return "Weekly";
    case TaskCadence::onceWeekday: return "Weekdays";
    case TaskCadence::onceMonthly: return "Monthly";
    case TaskCadence::onceAnnually: return "Annually";
    case TaskCadence::onceInstant: return "Instant";
  }
  return "Once";
}

std::string MarkdownTaskCardView::scheduleText(const ZorbTaskMessageCard& card) {
  return scheduleWord(card.cadence) + " at " + card.timeOfDay;
}

void MarkdownTaskCardView::fill() {
  titleLabel_->setText(taskCard_.name);
  scheduleLabel_->setText(scheduleText(taskCard_));
  promptLabel_->setText(taskCard_.prompt);
}

void MarkdownTaskCardView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  component_ = component;
  if (const auto* task = std::get_if<component::Task>(&component.content)) {
    taskCard_ = task->card;
    fill();
  }
}

void MarkdownTaskCardView::createTask() {
  std::shared_ptr<MainScreenReading> main = mainViewModel_ ? mainViewModel_() : nullptr;
  if (!main || !main->tasksManager) return;
  main->tasksManager->openTaskMessage(taskCard_);
}

ui::Size MarkdownTaskCardView::sizeThatFits(ui::Size size) const {
  const double w = size.width;
  const double title = titleLabel_->sizeThatFits({w - 2 * kSide, 0}).height;
  const double schedule = scheduleLabel_->sizeThatFits({w - 2 * kSide - kIcon - 4, 0}).height;
  const double prompt = promptLabel_->sizeThatFits({w - 2 * kSide, 0}).height;
  const double button = createButton_->sizeThatFits({w - 2 * kSide, 0}).height;
  return {w, 18 + title + 8 + std::max(schedule, kIcon) + 8 + prompt + 20 + button + 20};
}

void MarkdownTaskCardView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  bubbleView_->setFrame({0, 0, w, bounds().height()});
  const ui::Size title = titleLabel_->sizeThatFits({w - 2 * kSide, 0});
  titleLabel_->setFrame({kSide, 18, title.width, title.height});
  const double s = 18 + title.height + 8;
  const double lineHeight = ui::measurerFor(this).lineMetrics(scheduleLabel_->font()).lineHeight();
  scheduleIconView_->setFrame({kSide, s + (lineHeight - kIcon) * 0.5, kIcon, kIcon});
  const ui::Size schedule = scheduleLabel_->sizeThatFits({w - 2 * kSide - kIcon - 4, 0});
  scheduleLabel_->setFrame({kSide + kIcon + 4, s, schedule.width, schedule.height});
  const double promptTop = s + std::max(schedule.height, kIcon) + 8;
  const ui::Size prompt = promptLabel_->sizeThatFits({w - 2 * kSide, 0});
  promptLabel_->setFrame({kSide, promptTop, prompt.width, prompt.height});
  const ui::Size button = createButton_->sizeThatFits({w - 2 * kSide, 0});
  createButton_->setFrame({kSide, promptTop + prompt.height + 20, button.width, button.height});
  createButton_->layer().cornerRadius = button.height / 2;
}

}  // namespace zorb::markdown

#include "app/conversation/cells/reply/card_attachment_view.h"

#include "app/models/citation_card.h"
#include "app/models/image_generation_card.h"
#include "app/ui/view_utilities.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/check.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

namespace {

// The column: one card view per entry, at its ideal height, over a clear
// fill of the whole area; its size goes to `sizeChanged`.
ui::Node ZorbCardsView(const std::vector<ZorbCardWrapper>& cards, const markdown::CardViewProvider& cardView,
                       std::function<void(ui::Size)> sizeChanged) {
  // Cards drawn inside the reply's text (image generation, citations) take
  // no room here, not even the spacing around them.
  std::vector<ZorbCardWrapper> shown;
  for (const auto& w : cards) {
    if (!w.card.payloadAs<models::ImageGenerationCard>() && !w.card.payloadAs<models::CitationCard>()) shown.push_back(w);
  }
  std::vector<ui::Node> column = ui::nodes::ForEach<ZorbCardWrapper>(
      shown, [](const ZorbCardWrapper& w) { return w.id; },
      [&](const ZorbCardWrapper& w) { return cardView(w.card); });
  ui::Node stack = ui::nodes::VStack({.alignment = ui::HorizontalAlignment::center}, std::move(column)).fixedSize(false, true);
  return ui::nodes::ZStack(ui::Alignment::top(),
                    {ui::nodes::ColorNode(ui::Color::clear()), appui::instantSizeReader(std::move(stack), std::move(sizeChanged))});
}

}  // namespace

std::shared_ptr<CardAttachmentView> CardAttachmentView::make(ui::ViewController& parentViewController,
                                                             markdown::CardViewProvider cardView) {
  auto view = std::make_shared<CardAttachmentView>(std::move(cardView));
  view->child_ = std::make_shared<ui::HostingController>();
  view->redraw();
  ui::View& hosted = *view->child_->view();
  hosted.setBackgroundColor(ui::Color::clear());
  // The column is laid out in the whole hosted view: a card that reaches
  // under the screen's bars or past its bottom keeps its place in the column.
  view->child_->hostingView().respectsSafeArea = false;
  parentViewController.addChild(view->child_);
  view->addSubview(view->child_->view()->sharedSelf());
  hosted.setFrame({-kOverhang, 0, view->bounds().width() + 2 * kOverhang, view->bounds().height()});
  hosted.setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  view->child_->didMoveToParent(&parentViewController);
  return view;
}

CardAttachmentView::CardAttachmentView(markdown::CardViewProvider cardView) : cardView_(std::move(cardView)) {
  ZORB_CHECK_MSG(cardView_, "CardAttachmentView: made without its answer-card views");
}

CardAttachmentView::~CardAttachmentView() {
  if (child_ && child_->parent()) {
    child_->willMoveToParent(nullptr);
    child_->view()->removeFromSuperview();
    child_->removeFromParent();
  }
}

void CardAttachmentView::setCards(const std::vector<models::ZorbCard>& cards) {
  std::vector<ZorbCardWrapper> wrapped;
  for (const auto& card : cards) wrapped.push_back({foundation::Uuid::random().uuidString(), card});
  model_.cards = std::move(wrapped);
  redraw();
}

void CardAttachmentView::redraw() {
  if (!child_) return;
  std::weak_ptr<CardAttachmentView> weak = std::static_pointer_cast<CardAttachmentView>(weak_from_this().lock());
  child_->setRoot(ZorbCardsView(model_.cards, cardView_, [weak](ui::Size size) {
    auto view = weak.lock();
    if (!view) return;
    const bool changed = !view->childSize_ || view->childSize_->height != size.height;
    view->childSize_ = size;
    view->sizeToFit();
    if (changed && view->heightChanged) view->heightChanged();
  }));
}

ui::Size CardAttachmentView::sizeThatFits(ui::Size size) const {
  return {size.width, childSize_ ? childSize_->height : kDefaultHeight};
}

}  // namespace zorb::conversation

/*
 * Hosts a card's declarative view inside the reply. The card comes either directly through make
 * or, on update, from the delegate by its id; both ways end in setUpHostedCard, which builds the
 * node through the view model's services. Layout makes the host wider than this view and reports
 * size changes back to the delegate.
 */
#include "app/markdown/content/markdown_zorb_card_view.h"

#include "app/markdown/content/markdown_content_view_model.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::markdown {

namespace {
// The host reaches this far past each side: in a view 300 wide it is 332 wide and starts at -16.
constexpr double kOverhang = 16;
}

std::shared_ptr<MarkdownZorbCardView> MarkdownZorbCardView::make(const models::ZorbCard& card,
                                                                 std::shared_ptr<MarkdownContentViewModel> viewModel) {
  auto view = std::make_shared<MarkdownZorbCardView>(std::move(viewModel));
  view->setUpHostedCard(card);
  return view;
}

std::shared_ptr<MarkdownZorbCardView> MarkdownZorbCardView::make(std::shared_ptr<MarkdownContentViewModel> viewModel) {
  return std::make_shared<MarkdownZorbCardView>(std::move(viewModel));
}

MarkdownZorbCardView::MarkdownZorbCardView(std::shared_ptr<MarkdownContentViewModel> viewModel)
    : viewModel_(std::move(viewModel)) {}

void MarkdownZorbCardView::setUpHostedCard(const models::ZorbCard& card) {
  card_ = card;
  ui::Node view = viewModel_->services().cardView(card);
  // The host is created once and later only gets a new root, so there is never a second host
  // stacked on the first.
  if (!host_) {
    host_ = std::make_shared<ui::HostingView>(std::move(view));
    host_->setBackgroundColor(ui::Color::clear());
    // The card is laid out in the whole host, also where it reaches under
    // the screen's bars or past its bottom.
    host_->respectsSafeArea = false;
    addSubview(host_);
  } else {
    host_->setRoot(std::move(view));
  }
}

void MarkdownZorbCardView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  component_ = component;
  const auto* card = std::get_if<component::Card>(&component.content);
  if (!card) return;
  // The delegate must be set before the first update: without one, or when it does not know the
  // id, the card already shown stays.
  auto owner = delegate.lock();
  if (!owner) return;
  std::optional<models::ZorbCard> found = owner->card(card->id);
  if (!found) return;
  // Always re-evaluated, even for an equal card: its payload may have grown.
  setUpHostedCard(*found);
}

ui::Size MarkdownZorbCardView::sizeThatFits(ui::Size size) const {
  if (!host_) return {0, 0};
  // The card is measured at the width it is laid out in, overhang included, or its height could be
  // wrong; the answer gives back the offered width.
  const ui::Size hosted = host_->sizeThatFits({size.width + 2 * kOverhang, size.height});
  return {size.width, hosted.height};
}

void MarkdownZorbCardView::layoutSubviews() {
  View::layoutSubviews();
  if (!host_) return;
  host_->setFrame({-kOverhang, 0, bounds().width() + 2 * kOverhang, bounds().height()});
  reportSize(host_->bounds().size);
}

void MarkdownZorbCardView::reportSize(ui::Size size) {
  // Only a real change is reported, and size_ is stored before the call, so a layout pass set off
  // by the delegate finds the same size and stops there.
  if (size.width == size_.width && size.height == size_.height) return;
  size_ = size;
  if (auto owner = delegate.lock()) owner->cardViewDidResize();
}

}  // namespace zorb::markdown

// MarkdownZorbCardView: an answer card inside a reply: the declarative card
// view the services' card provider builds (in the app, the card library's
// view of the card's kind) hosted in the retained view tree, reaching 16
// points past the reply on both sides. It measures as the hosted card does at the width offered.
// When the hosted card's laid-out size changes after its first real layout,
// it tells its delegate (`cardViewDidResize`), so the transcript measures
// the message's cell again; the initial zero size tells nothing, and an
// unchanged size tells nothing.
//
// Made empty when the message's cards do not (yet) hold its id; the first
// update that finds the card makes it host it, later updates replace the
// card in place (one host for the view's life), and an id that can no
// longer be found leaves the last card shown.
//
// Lives on the main loop; made with `make`. The delegate is held weakly.
//
//   auto view = MarkdownZorbCardView::make(card, viewModel);
//   view->delegate = contentView;
//   view->update(component, true);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "app/models/zorb_card.h"
#include "platform/ui/core/size.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class HostingView;
}

namespace zorb::markdown {

class MarkdownContentViewModel;

class MarkdownZorbCardViewDelegate {
 public:
  virtual ~MarkdownZorbCardViewDelegate() = default;
  virtual std::optional<models::ZorbCard> card(const std::string& id) = 0;
  virtual void cardViewDidResize() = 0;
};

class MarkdownZorbCardView : public ui::View, public MarkdownContent {
 public:
  static std::shared_ptr<MarkdownZorbCardView> make(const models::ZorbCard& card,
                                                    std::shared_ptr<MarkdownContentViewModel> viewModel);
  static std::shared_ptr<MarkdownZorbCardView> make(std::shared_ptr<MarkdownContentViewModel> viewModel);
  explicit MarkdownZorbCardView(std::shared_ptr<MarkdownContentViewModel> viewModel);
  std::string className() const override { return "MarkdownZorbCardView"; }

  std::weak_ptr<MarkdownZorbCardViewDelegate> delegate;
  const std::optional<models::ZorbCard>& card() const { return card_; }
  bool isHosting() const { return host_ != nullptr; }
  // The hosted card's last reported size.
  ui::Size reportedSize() const { return size_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  void setUpHostedCard(const models::ZorbCard& card);
  void reportSize(ui::Size size);

  std::shared_ptr<MarkdownContentViewModel> viewModel_;
  ViewComponent component_{component::Card{}, 0};
  std::optional<models::ZorbCard> card_;
  std::shared_ptr<ui::HostingView> host_;
  ui::Size size_{};
};

}  // namespace zorb::markdown

// CardAttachmentView: a reply's answer cards as a column under its thinking
// header, while cards are not drawn inside the reply's body, each drawn by
// the card views handed in (required: without them the view stops the
// program with a clear message). It hosts the
// declarative column in a hosting controller, adopted by the conversation
// screen's controller, reaching 16 points past both side edges; the column
// reports its height (on a later turn, only when it changed) and the view
// answers that height, 300 points until the first report.
//
// Main loop only. The size report holds the view weakly; the hosting
// controller leaves its parent when the view goes.
//
//   auto cards = CardAttachmentView::make(screen, services.cardView);
//   cards->setCards(reply.zorbCards);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/markdown/content/markdown_content_services.h"
#include "app/models/zorb_card.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {
class HostingController;
}

namespace zorb::conversation {

// One entry of the column: a card with an identity of its own.
struct ZorbCardWrapper {
  std::string id;
  models::ZorbCard card;
};

// The column's cards; every change redraws the column.
struct ZorbCardsViewModel {
  std::vector<ZorbCardWrapper> cards;
};

class CardAttachmentView : public ui::View {
 public:
  static constexpr double kDefaultHeight = 300;
  static constexpr double kOverhang = 16;

  static std::shared_ptr<CardAttachmentView> make(ui::ViewController& parentViewController,
                                                  markdown::CardViewProvider cardView);
  ~CardAttachmentView() override;
  std::string className() const override { return "CardAttachmentView"; }

  // Shows `cards` in order, each under a new identity, so every card view
  // starts afresh.
  void setCards(const std::vector<models::ZorbCard>& cards);
  const ZorbCardsViewModel& zorbCardsViewModel() const { return model_; }
  const std::shared_ptr<ui::HostingController>& childViewController() const { return child_; }
  const std::optional<ui::Size>& childSize() const { return childSize_; }

  // The offered width; the column's reported height (300 before any).
  ui::Size sizeThatFits(ui::Size size) const override;
  // Called when the column's reported height changes, so the cell that
  // holds the view lays out and is measured again.
  std::function<void()> heightChanged;

  explicit CardAttachmentView(markdown::CardViewProvider cardView);

 private:
  void redraw();

  ZorbCardsViewModel model_;
  markdown::CardViewProvider cardView_;
  std::shared_ptr<ui::HostingController> child_;
  std::optional<ui::Size> childSize_;
};

}  // namespace zorb::conversation

// MarkdownContentView: a reply laid out block by block. It keeps one
// component view per rendered component (none for the kinds that show
// nothing), stacked top to bottom 18 points apart, each placed at its
// component's indent and as wide as it fits. While the reply streams, each
// new list is diffed against the one shown: views before the first change
// stay untouched, views of exactly the expected class are updated in place,
// the others are replaced, and views past the new end are removed.
//
// It answers the component views' questions (cards and generated images by
// id) from the reply's view model, and passes a card's change of size on to
// the transcript through its cell (`delegate`).
//
// Lives on the main loop; must be owned by a shared pointer (component
// views hold it weakly as their delegate). Block quotes and table cells nest
// content views of their own, one level deeper; past `kMaxNestingDepth`
// nested blocks are left out (logged), so no input can exhaust the stack.
//
//   auto view = std::make_shared<MarkdownContentView>(viewModel);
//   view->delegate = cell;
//   view->update(components, /*animated=*/true);
//   ui::Size size = view->sizeThatFits({width, 0});
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/markdown/components/view_hierarchy.h"
#include "app/markdown/content/markdown_content_view_delegate.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/content/markdown_inline_image_view.h"
#include "app/markdown/content/markdown_zorb_card_view.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {

class MarkdownContent;

class MarkdownContentView : public ui::View,
                            public MarkdownZorbCardViewDelegate,
                            public MarkdownInlineImageViewDelegate {
 public:
  static constexpr double kVerticalSpacing = 18;
  static constexpr int kMaxNestingDepth = 24;

  explicit MarkdownContentView(std::shared_ptr<MarkdownContentViewModel> viewModel, int nestingDepth = 0);
  std::string className() const override { return "MarkdownContentView"; }

  std::weak_ptr<MarkdownContentViewDelegate> delegate;
  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  const bool enableCitations;
  const bool enableLiteCitations;
  const int nestingDepth;

  const ComponentList& components() const { return components_; }
  // One entry per component; null where no view was made.
  const std::vector<std::shared_ptr<ui::View>>& componentViews() const { return componentViews_; }

  // The first position where the lists differ (content or indent); none
  // when they are equal, the shorter length when one extends the other.
  static std::optional<std::size_t> firstChangedIndex(const ComponentList& old, const ComponentList& now);
  // The class of view a component's kind is shown by; null for the kinds
  // that show nothing.
  static const std::type_info* viewClass(const ViewComponentContent& content);
  // Whether two components show exactly the same: as the diff's equality,
  // but tables and quotes compare their cells and blocks in depth, and
  // images, cards, citations and tasks never show the same (they follow the
  // message's cards).
  static bool showsTheSame(const ViewComponent& a, const ViewComponent& b);

  virtual void update(const ComponentList& components, bool animated);
  virtual std::shared_ptr<ui::View> makeComponentView(const ViewComponent& component);

  // Fitted sizes are remembered per view and width until the view is
  // updated, replaced, or the appearance or text size changes; a streamed
  // update measures only the views it touched.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;
  void didMoveToWindow() override;
  // Forgets every remembered size (a view changed size on its own).
  void invalidateFittedSizes();

  std::optional<models::ZorbCard> card(const std::string& id) override;
  void cardViewDidResize() override;
  std::optional<models::GeneratedImage> generatedImage(const std::string& id) override;

 private:
  struct Fit {
    double width = -1;
    ui::Size size;
  };
  ui::Size fitted(std::size_t i, double width) const;

  ComponentList components_;
  mutable std::vector<Fit> fits_;
  std::vector<std::shared_ptr<ui::View>> componentViews_;
  // The same views as component views, null where there is none.
  std::vector<MarkdownContent*> contents_;
};

// The component view's own interface.
MarkdownContent& contentOf(ui::View& view);
const MarkdownContent& contentOf(const ui::View& view);

}  // namespace zorb::markdown

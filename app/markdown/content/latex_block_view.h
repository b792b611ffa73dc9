// LatexBlockView: a display formula of a reply, shown as the image the
// pipeline rendered: centred when narrower than the reply, else starting at
// the left edge and scrolling sideways. Its context menu copies the formula
// as an image or as its TeX source.
//
// Lives on the main loop. A block without an image is 30 points high.
//
//   auto formula = std::make_shared<LatexBlockView>(viewModel, component);
//   formula->contextMenu()->find("Copy as LaTeX")->handler();
#pragma once

#include <memory>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class ImageView;
class ScrollView;
}  // namespace zorb::ui

namespace zorb::markdown {

class MarkdownContentViewModel;

class LatexBlockView : public ui::View, public MarkdownContent {
 public:
  LatexBlockView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component);
  std::string className() const override { return "LatexBlockView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  ui::ImageView& imageView() { return *imageView_; }
  ui::ScrollView& scrollView() { return *scrollView_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;
  // "Copy as Image" and "Copy as LaTeX".
  std::shared_ptr<ui::Menu> contextMenu();

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  void show(const component::LaTeX& latex);

  ViewComponent component_{component::LaTeX{}, 0};
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::unique_ptr<ui::ContextMenuInteraction> menuInteraction_;
};

}  // namespace zorb::markdown

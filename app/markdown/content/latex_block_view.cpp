#include "app/markdown/content/latex_block_view.h"

#include <algorithm>

#include "app/markdown/content/content_colors.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

LatexBlockView::LatexBlockView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component)
    : markdownContentViewModel(std::move(viewModel)),
      imageView_(std::make_shared<ui::ImageView>()),
      scrollView_(std::make_shared<ui::ScrollView>()) {
  imageView_->setTintColor(content_colors::label());
  scrollView_->isScrollEnabled = false;
  scrollView_->showsHorizontalScrollIndicator = false;
  scrollView_->alwaysBounceVertical = false;
  scrollView_->setClipsToBounds(false);
  addSubview(scrollView_);
  scrollView_->addSubview(imageView_);
  if (const auto* latex = std::get_if<component::LaTeX>(&component.content)) {
    component_ = component;
    show(*latex);
  }
  ui::ContextMenuInteraction::attach(*this, [this] { return contextMenu(); });
}

void LatexBlockView::show(const component::LaTeX& latex) {
  const bool hasImage = latex.image().size().width > 0 || latex.image().size().height > 0;
  // Formulas are drawn in the text colour of the appearance.
  imageView_->setImage(hasImage ? std::optional<ui::Image>(latex.image().withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
                                : std::nullopt);
  const ui::Size s = hasImage ? latex.image().size() : ui::Size{};
  imageView_->setBounds({0, 0, s.width, s.height});
}

void LatexBlockView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  const auto* now = std::get_if<component::LaTeX>(&component.content);
  const auto* held = std::get_if<component::LaTeX>(&component_.content);
  if (!now || !held || now->latexString == held->latexString) return;
  component_ = component;
  show(*now);
}

std::shared_ptr<ui::Menu> LatexBlockView::contextMenu() {
  std::weak_ptr<LatexBlockView> weak = std::static_pointer_cast<LatexBlockView>(sharedSelf());
  ui::MenuAction image = ui::MenuAction::make("Copy as Image", [weak] {
    auto self = weak.lock();
    if (!self || !self->window()) return;
    const auto* latex = std::get_if<component::LaTeX>(&self->component_.content);
    if (!latex || !latex->image().pixels()) return;
    auto png = ui::encodePng(*latex->image().pixels());
    if (!png.ok()) return;
    self->window()->system().pasteboard.setItems({{{"public.png", std::string(png->begin(), png->end())}}});
  });
  image.imageName = "photo";
  ui::MenuAction tex = ui::MenuAction::make("Copy as LaTeX", [weak] {
    auto self = weak.lock();
    if (!self || !self->window()) return;
    if (const auto* latex = std::get_if<component::LaTeX>(&self->component_.content)) {
      self->window()->system().pasteboard.setString(latex->latexString);
    }
  });
  tex.imageName = "document.on.document";
  return ui::Menu::make("", {image, tex});
}

ui::Size LatexBlockView::sizeThatFits(ui::Size size) const {
  return {size.width, imageView_->image() ? imageView_->bounds().height() : 30};
}

void LatexBlockView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  scrollView_->setFrame({0, 0, w, h});
  const double imageWidth = imageView_->bounds().width();
  scrollView_->setContentSize({std::max(imageWidth, w), h});
  if (imageWidth > w) {
    scrollView_->isScrollEnabled = true;
    imageView_->setFrame({0, 0, imageWidth, imageView_->bounds().height()});
  } else {
    scrollView_->isScrollEnabled = false;
    imageView_->setCenter({w / 2, h / 2});
  }
}

}  // namespace zorb::markdown

#include "app/markdown/content/markdown_content_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/markdown/content/artifact_view.h"
#include "app/markdown/content/latex_block_view.h"
#include "app/markdown/content/markdown_block_quote_view.h"
#include "app/markdown/content/markdown_code_block_view.h"
#include "app/markdown/content/markdown_content.h"
#include "app/markdown/content/markdown_task_card_view.h"
#include "app/markdown/content/markdown_text_view.h"
#include "app/markdown/content/markdown_web_view.h"
#include "app/markdown/content/new_markdown_table_view.h"
#include "platform/ui/views/attributed_text_view.h"

namespace zorb::markdown {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool nestsContent(const ViewComponentContent& content) {
  return std::holds_alternative<component::BlockQuote>(content) || std::holds_alternative<component::Table>(content);
}

}  // namespace

MarkdownContent& contentOf(ui::View& view) { return dynamic_cast<MarkdownContent&>(view); }
const MarkdownContent& contentOf(const ui::View& view) { return dynamic_cast<const MarkdownContent&>(view); }

MarkdownContentView::MarkdownContentView(std::shared_ptr<MarkdownContentViewModel> viewModel, int nestingDepth)
    : markdownContentViewModel(std::move(viewModel)),
      enableCitations(markdownContentViewModel->services().gate("ios_process_with_citations")),
      enableLiteCitations(markdownContentViewModel->services().gate("ios_process_with_citations_lite")),
      nestingDepth(nestingDepth) {}

std::optional<std::size_t> MarkdownContentView::firstChangedIndex(const ComponentList& old, const ComponentList& now) {
  const std::size_t n = std::min(old.size(), now.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!contentEquals(old[i].content, now[i].content) || old[i].indent != now[i].indent) return i;
  }
  if (old.size() == now.size()) return std::nullopt;
  return n;
}

const std::type_info* MarkdownContentView::viewClass(const ViewComponentContent& content) {
  return std::visit(Overloaded{
                        [](const component::Table&) -> const std::type_info* { return &typeid(NewMarkdownTableView); },
                        [](const component::LaTeX&) -> const std::type_info* { return &typeid(LatexBlockView); },
                        [](const component::CodeBlock&) -> const std::type_info* { return &typeid(MarkdownCodeBlockView); },
                        [](const component::WebView&) -> const std::type_info* { return &typeid(MarkdownWebView); },
                        [](const component::Artifact&) -> const std::type_info* { return &typeid(ArtifactView); },
                        [](const component::ImageGeneration&) -> const std::type_info* {
                          return &typeid(MarkdownInlineImageView);
                        },
                        [](const component::BlockQuote&) -> const std::type_info* { return &typeid(MarkdownBlockQuoteView); },
                        [](const component::Text&) -> const std::type_info* { return &typeid(MarkdownTextView); },
                        [](const component::Card&) -> const std::type_info* { return &typeid(MarkdownZorbCardView); },
                        [](const component::Citation&) -> const std::type_info* { return &typeid(MarkdownTextView); },
                        [](const component::Task&) -> const std::type_info* { return &typeid(MarkdownTaskCardView); },
                        [](const auto&) -> const std::type_info* { return nullptr; },
                    },
                    content);
}

bool MarkdownContentView::showsTheSame(const ViewComponent& a, const ViewComponent& b) {
  if (a.indent != b.indent || a.content.index() != b.content.index()) return false;
  auto lists = [](const NestedComponents& x, const NestedComponents& y) {
    if (&x.list() == &y.list()) return true;
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!showsTheSame(x[i], y[i])) return false;
    }
    return true;
  };
  return std::visit(Overloaded{
                        [&](const component::Table& x) {
                          const auto& y = std::get<component::Table>(b.content);
                          return lists(x.headers, y.headers) && lists(x.rows, y.rows);
                        },
                        [&](const component::TableRow& x) { return lists(x.cells, std::get<component::TableRow>(b.content).cells); },
                        [&](const component::TableCell& x) {
                          return lists(x.content, std::get<component::TableCell>(b.content).content);
                        },
                        [&](const component::BlockQuote& x) {
                          return lists(x.content, std::get<component::BlockQuote>(b.content).content);
                        },
                        [](const component::ImageGeneration&) { return false; },
                        [](const component::Card&) { return false; },
                        [](const component::Citation&) { return false; },
                        [](const component::Task&) { return false; },
                        [&](const auto&) { return contentEquals(a.content, b.content); },
                    },
                    a.content);
}

void MarkdownContentView::update(const ComponentList& now, bool animated) {
  const std::optional<std::size_t> first = firstChangedIndex(components_, now);
  if (!first) return;
  const ComponentList old = std::exchange(components_, now);
  fits_.resize(now.size());
  contents_.resize(now.size(), nullptr);
  for (std::size_t i = *first; i < now.size(); ++i) {
    const ViewComponent& component = now[i];
    if (i >= componentViews_.size()) {
      std::shared_ptr<ui::View> made = makeComponentView(component);
      if (made) addSubview(made);
      contents_[i] = made ? &contentOf(*made) : nullptr;
      componentViews_.push_back(std::move(made));
      fits_[i] = {};
      continue;
    }
    std::shared_ptr<ui::View>& slot = componentViews_[i];
    const std::type_info* expected = viewClass(component.content);
    if (slot && expected && typeid(*slot) == *expected) {
      // Tables and quotes whose cells and blocks are all the same show the
      // same: updating them would change nothing (their cells never compare
      // equal, so the list diff alone cannot tell).
      if (i < old.size() && showsTheSame(old[i], component)) continue;
      contentOf(*slot).update(component, animated);
      fits_[i] = {};
      continue;
    }
    if (slot) slot->removeFromSuperview();
    slot = makeComponentView(component);
    if (slot) addSubview(slot);
    contents_[i] = slot ? &contentOf(*slot) : nullptr;
    fits_[i] = {};
  }
  for (std::size_t i = now.size(); i < componentViews_.size(); ++i) {
    if (componentViews_[i]) componentViews_[i]->removeFromSuperview();
  }
  componentViews_.resize(now.size());
  contents_.resize(now.size());
  // A changed block may want another frame even when this view keeps its
  // size (a short reply growing along its one line): lay the blocks out again.
  setNeedsLayout();
}

std::shared_ptr<ui::View> MarkdownContentView::makeComponentView(const ViewComponent& component) {
  const std::shared_ptr<MarkdownContentViewModel>& vm = markdownContentViewModel;
  if (nestsContent(component.content) && nestingDepth >= kMaxNestingDepth) {
    vm->services().logLine("Markdown content: nested blocks deeper than " + std::to_string(kMaxNestingDepth) +
                               " levels are not shown",
                           telemetry::LogLevel::warning);
    return nullptr;
  }
  auto self = std::static_pointer_cast<MarkdownContentView>(sharedSelf());
  return std::visit(
      Overloaded{
          [&](const component::Table&) -> std::shared_ptr<ui::View> {
            return std::make_shared<NewMarkdownTableView>(vm, component, nestingDepth + 1);
          },
          [&](const component::LaTeX&) -> std::shared_ptr<ui::View> {
            return std::make_shared<LatexBlockView>(vm, component);
          },
          [&](const component::CodeBlock&) -> std::shared_ptr<ui::View> {
            return MarkdownCodeBlockView::make(vm, component);
          },
          [&](const component::WebView&) -> std::shared_ptr<ui::View> {
            return MarkdownWebView::make(vm, component);
          },
          [&](const component::Artifact&) -> std::shared_ptr<ui::View> {
            return std::make_shared<ArtifactView>(vm, component);
          },
          [&](const component::ImageGeneration& image) -> std::shared_ptr<ui::View> {
            models::GeneratedImage found = vm->generatedImage(image.id).value_or(models::GeneratedImage{});
            auto view = std::make_shared<MarkdownInlineImageView>(component, found, std::nullopt);
            view->setImageLoader(vm->services().imageLoader, vm);
            view->imageDelegate = std::weak_ptr<MarkdownInlineImageViewDelegate>(self);
            return view;
          },
          [&](const component::BlockQuote&) -> std::shared_ptr<ui::View> {
            return std::make_shared<MarkdownBlockQuoteView>(vm, component, nestingDepth + 1);
          },
          [&](const component::Text&) -> std::shared_ptr<ui::View> {
            return MarkdownTextView::make(vm, component, enableCitations, enableLiteCitations);
          },
          [&](const component::Citation&) -> std::shared_ptr<ui::View> {
            return MarkdownTextView::make(vm, component, enableCitations, enableLiteCitations);
          },
          [&](const component::Card& card) -> std::shared_ptr<ui::View> {
            std::optional<models::ZorbCard> found = vm->card(card.id);
            if (!found) {
              vm->services().logLine("Markdown content: no card with id " + card.id + " (yet)", telemetry::LogLevel::info);
            }
            auto view = found ? MarkdownZorbCardView::make(*found, vm) : MarkdownZorbCardView::make(vm);
            view->delegate = std::weak_ptr<MarkdownZorbCardViewDelegate>(self);
            return view;
          },
          [&](const component::Task& task) -> std::shared_ptr<ui::View> {
            if (!vm->services().gate("ios_enable_zorb_tasks")) return nullptr;
            return std::make_shared<MarkdownTaskCardView>(component, task.card, vm);
          },
          [&](const auto&) -> std::shared_ptr<ui::View> { return nullptr; },
      },
      component.content);
}

ui::Size MarkdownContentView::fitted(std::size_t i, double width) const {
  Fit& fit = fits_[i];
  if (fit.width != width) {
    fit.size = componentViews_[i]->sizeThatFits({width, 0});
    fit.width = width;
  }
  return fit.size;
}

void MarkdownContentView::invalidateFittedSizes() {
  for (Fit& fit : fits_) fit.width = -1;
}

void MarkdownContentView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  invalidateFittedSizes();
}

void MarkdownContentView::didMoveToWindow() {
  View::didMoveToWindow();
  invalidateFittedSizes();  // another window may measure text with other fonts
}

ui::Size MarkdownContentView::sizeThatFits(ui::Size size) const {
  double width = 0;
  double height = 0;
  bool any = false;
  for (std::size_t i = 0; i < componentViews_.size(); ++i) {
    if (!componentViews_[i]) continue;
    const double indent = contents_[i]->component().indent;
    const ui::Size f = fitted(i, size.width - indent);
    width = std::max(width, f.width);
    height += f.height + (any ? kVerticalSpacing : 0);
    any = true;
  }
  return {width, height};
}

void MarkdownContentView::layoutSubviews() {
  View::layoutSubviews();
  double y = 0;
  bool any = false;
  for (std::size_t i = 0; i < componentViews_.size(); ++i) {
    ui::View* view = componentViews_[i].get();
    if (!view) continue;
    if (any) y += kVerticalSpacing;
    any = true;
    const double indent = contents_[i]->component().indent;
    const ui::Size f = fitted(i, bounds().width() - indent);
    if (view->bounds().size != f) view->setBounds({0, 0, f.width, f.height});
    const ui::UnitPoint anchor = view->layer().anchorPoint;
    const ui::Point centre{indent + f.width * anchor.x, y + f.height * anchor.y};
    if (view->center() != centre) view->setCenter(centre);
    y += f.height;
  }
}

std::optional<models::ZorbCard> MarkdownContentView::card(const std::string& id) { return markdownContentViewModel->card(id); }

void MarkdownContentView::cardViewDidResize() {
  invalidateFittedSizes();
  if (auto host = delegate.lock()) host->markdownContentViewDidResize(markdownContentViewModel->messageId);
}

std::optional<models::GeneratedImage> MarkdownContentView::generatedImage(const std::string& id) {
  return markdownContentViewModel->generatedImage(id);
}

}  // namespace zorb::markdown

// MarkdownCodeBlockView: a fenced code block of a reply: a rounded, faintly
// tinted box with a header strip (the language in capitals, a copy
// control) above the code in a monospaced caption font. Streamed code is
// appended and fades in; the code is then coloured by the shared code
// highlighter in the theme of the view's appearance.
//
// Highlighting is throttled: at most one request per second gets through
// (the latest), and at most one run is in flight; a request that finds a
// run in flight comes back after the next interval. Only foreground colours
// are taken from the highlighter, and only for runs that still fit the
// text (characters appended meanwhile stay in the label colour until the
// next run). Requests come from updates with code, from entering or
// leaving a window, and from a change of appearance.
//
// Lives on the main loop; made with `make`. Throttle and runs use the
// window's timeline; a view outside a window does not highlight.
//
//   auto block = MarkdownCodeBlockView::make(viewModel, component);
//   block->update(longer, /*animated=*/true);
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/view.h"

namespace zorb::ui {
class Label;
}

namespace zorb::markdown {

class CopyButtonView;
class CustomUITextView;
class MarkdownContentViewModel;

class MarkdownCodeBlockView : public ui::View, public MarkdownContent {
 public:
  static constexpr double kHighlightInterval = 1.0;

  static std::shared_ptr<MarkdownCodeBlockView> make(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                     const ViewComponent& component);
  explicit MarkdownCodeBlockView(std::shared_ptr<MarkdownContentViewModel> viewModel);
  ~MarkdownCodeBlockView() override;
  std::string className() const override { return "MarkdownCodeBlockView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  const ui::EdgeInsets headingPadding{8, 12, 8, 12};
  const ui::EdgeInsets codePadding{12, 12, 12, 12};
  static ui::TextAttributes codeAttributes();

  ui::Label& languageLabel() { return *languageLabel_; }
  CustomUITextView& codeTextView() { return *codeTextView_; }
  CopyButtonView& copyButton() { return *copyButton_; }
  bool isHighlighting() const { return highlighting_; }
  // Highlight runs started so far.
  int highlightRuns() const { return highlightRuns_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;

  // Sends one highlight request through the throttle.
  void requestHighlight();
  void copyCode();
  std::shared_ptr<ui::Menu> editMenu(ui::TextRange selection, const std::vector<ui::MenuElement>& suggested);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void didMoveToWindow() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  class Delegate;
  void wire();
  void scheduleHighlight();
  void applyHighlight(const ui::AttributedString& highlighted);
  const component::CodeBlock* codeBlock() const;

  ViewComponent component_{component::CodeBlock{}, 0};
  std::shared_ptr<ui::View> backgroundView_;
  std::shared_ptr<ui::View> headerBackgroundView_;
  std::shared_ptr<ui::Label> languageLabel_;
  std::shared_ptr<CustomUITextView> codeTextView_;
  std::shared_ptr<CopyButtonView> copyButton_;
  std::shared_ptr<Delegate> delegate_;
  // Throttle: when the last request went through, and the pending one.
  std::optional<double> lastDelivery_;
  ui::TimerHandle pending_;
  bool pendingScheduled_ = false;
  bool highlighting_ = false;
  int highlightRuns_ = 0;
};

}  // namespace zorb::markdown

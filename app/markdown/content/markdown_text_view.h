// MarkdownTextView: a run of reply text (paragraphs, lists, headings, links
// and citations in one attributed string) in a selectable, non-editable
// CustomUITextView. While the reply streams it hands each longer text to the
// text view's fading update; otherwise it replaces the text at once.
//
// Citations: links to "zorb://citation?card_id=..." naming a citation card
// of the message become pills showing the source's short name (its host
// without "www.", or "@account" for a social-network post), or, in the lite
// form, that short name as underlined link text. A link whose card is
// missing, of another kind, or whose address has no host stays as it was.
// Pill pictures are drawn for the view's appearance and drawn again when it
// changes.
//
// Link taps: every tap on a link is recorded ("chat_citation_clicked"); only
// web and mail links are opened, any other scheme (the app's own deep links
// included) is logged and left alone, since reply text is model output.
// Copying puts RTF and plain text on the pasteboard and is recorded
// ("selected_text_copied"). Thematic breaks are drawn as rules.
//
// Lives on the main loop; made with `make` (the text view's delegate and
// gestures hold it weakly). Reports indent 0 whatever component it shows.
//
//   auto text = MarkdownTextView::make(viewModel, component, true, false);
//   text->update(longer, /*animated=*/true);   // the new characters fade in
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "app/markdown/custom_ui_text_view.h"
#include "app/models/citation_card.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {

class MarkdownContentViewModel;

class MarkdownTextView : public ui::View, public MarkdownContent {
 public:
  static std::shared_ptr<MarkdownTextView> make(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                                const ViewComponent& component, bool enableCitations,
                                                bool enableLiteCitations);
  MarkdownTextView(std::shared_ptr<MarkdownContentViewModel> viewModel, bool enableCitations, bool enableLiteCitations);
  std::string className() const override { return "MarkdownTextView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  const bool enableCitations;
  const bool enableLiteCitations;
  CustomUITextView& textView() { return *textView_; }
  const CustomUITextView& textView() const { return *textView_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;

  // The citation forms (full: pills; lite: short titles as links).
  ui::AttributedString processCitations(const ui::AttributedString& text) const;
  ui::AttributedString processLiteCitations(const ui::AttributedString& text) const;
  // The citation card a link names, or none.
  std::optional<models::CitationCard> citationCard(const std::string& link) const;
  // The short name of a card's source, or none when its address has no host.
  std::optional<std::string> shortTitle(const models::CitationCard& card) const;

  // A link was activated: a tap (`isTap`) is recorded; web and mail links
  // open, others are logged. Answers whether the link was opened.
  bool interactWithLink(const std::string& link, bool isTap);
  // The edit menu for the selection, from the suggested entries.
  std::shared_ptr<ui::Menu> editMenu(ui::TextRange selection, const std::vector<ui::MenuElement>& suggested);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;
  void didMoveToWindow() override;

 private:
  void redrawPills();
  class Delegate;
  void wire();
  ui::AttributedString prepared(const ui::AttributedString& text) const;
  void handleTap(ui::Point inTextView);

  ViewComponent component_{component::Text{}, 0};
  std::shared_ptr<CustomUITextView> textView_;
  std::shared_ptr<Delegate> delegate_;
  // The text last given, before citation processing.
  std::optional<ui::AttributedString> source_;
};

}  // namespace zorb::markdown

/*
 * Shows a message's text in one text view that the model owns and the sheet hosts. When the sheet
 * appears, `present` fills the view and selects everything; after that the buttons act on the
 * model, which keeps its stored range and the view's selection in step. The sheet observes the
 * model, so a change of range rebuilds the bar with the matching button title. Changes to text and
 * selection belong on the UI thread.
 */
#include "app/conversation/message/select_view.h"

#include "app/conversation/message/lazy_state.h"
#include "app/ui/view_utilities.h"
#include "platform/markdown/attributed_markdown.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::message {

using namespace ui::nodes;
using ui::Node;

namespace {

std::shared_ptr<ui::AttributedTextView> makeTextView() {
  auto view = std::make_shared<ui::AttributedTextView>();
  view->isEditable = false;
  view->isSelectable = true;
  // The deep bottom inset leaves empty room below the last line of text.
  view->textContainerInset = ui::EdgeInsets{16, 16, 120, 16};
  return view;
}

}  // namespace

SelectViewModel::SelectViewModel() : textView(makeTextView()) {}

// The stored range and the view differ in one case: none is stored as none, but the view is given
// the empty range {0, 0}. `selectedText` relies on this to tell "nothing stored" from a real
// range.
void SelectViewModel::setSelectedTextRange(std::optional<ui::TextRange> range) {
  ZORB_ASSERT_UI_THREAD();
  selectedTextRange_ = range;
  objectWillChange();
  textView->setSelectedRange(range.value_or(ui::TextRange{0, 0}));
}

ui::TextRange SelectViewModel::documentRange() const { return {0, textView->attributedText().length()}; }

// For a text of length 12 only a stored {0, 12} counts. With an empty text the document range is
// {0, 0}, so a stored {0, 0} counts as everything, while no stored range never does.
bool SelectViewModel::everythingSelected() const {
  return selectedTextRange_ && *selectedTextRange_ == documentRange();
}

std::string SelectViewModel::selectedText() const {
  const ui::AttributedString& text = textView->attributedText();
  // The stored range may stem from a longer text. With {0, 12} stored and a text of length 8 now
  // in the view, the end lies past the text, so the whole text is returned instead of cutting
  // outside it.
  if (selectedTextRange_ && selectedTextRange_->end() <= text.length()) {
    return text.substring(*selectedTextRange_).string();
  }
  return text.string();
}

void SelectViewModel::present(const std::string& text) {
  ZORB_ASSERT_UI_THREAD();
  ui::AttributedString rendered = markup::attributedStringFromMarkdown(markup::parseDocument(text), 15);
  ui::TextAttributes label;
  label.foregroundColor = ui::Color::system(ui::SystemColor::label);
  // Applied over the full length after rendering, so the label colour covers every part of the
  // text.
  rendered.addAttributes(label, {0, rendered.length()});
  textView->setAttributedText(std::move(rendered));
  // Has to follow `setAttributedText`, because `documentRange` measures the text the view holds at
  // that moment. Selecting first would use the length of the previous text.
  setSelectedTextRange(documentRange());
}

// Hands out the model's own text view instead of making a new one, so selections set through the
// model show in the sheet. The update step is empty because the model changes the view directly.
// When no width is proposed, the text is measured at 320.
ui::Node UITextViewRepresentable(std::shared_ptr<SelectViewModel> selectViewModel) {
  return Hosted([selectViewModel] { return std::static_pointer_cast<ui::View>(selectViewModel->textView); },
                [](ui::View&) {},
                [](const ui::ProposedSize& proposal, ui::View& view) -> std::optional<ui::Size> {
                  const double width = proposal.width.value_or(320);
                  return view.sizeThatFits({width, 0});
                });
}

ui::Node SelectView(std::string text) {
  return Component([text = std::move(text)](ui::BuildContext& ctx) {
    auto model = lazyState<SelectViewModel>(ctx, [] { return std::make_shared<SelectViewModel>(); });
    ctx.observe(model);
    // Held weakly so that the copy button does not keep the window alive. If there was no window
    // at build time, or it has gone since, copying does nothing.
    std::weak_ptr<ui::View> window;
    if (ui::Window* w = ctx.window()) window = w->sharedSelf();
    // Read once per build and used for both the button's title and its action, so the two agree.
    const bool everythingSelected = model->everythingSelected();
    const ui::Image copySymbol = ui::Image::systemNamed("square.on.square");
    // The first button is an invisible, inert twin of the copy button. It takes the same width on
    // the left, which keeps the select button centred between the two spacers.
    Node bar = HStack({Button(ImageNode(copySymbol), [] {}).opacity(0).disabled(true).accessibilityHidden(true),
                       Spacer(),
                       Button(everythingSelected ? "Deselect All" : "Select All",
                              [model, everythingSelected] {
                                if (everythingSelected) {
                                  model->setSelectedTextRange(std::nullopt);
                                } else {
                                  model->setSelectedTextRange(model->documentRange());
                                }
                              })
                           .accessibilityIdentifier("selectView.selectAll"),
                       Spacer(),
                       Button(ImageNode(copySymbol),
                              [model, window] {
                                // The cast back to a window is valid because the pointer was only
                                // ever filled from one. After "Deselect All" no range is stored,
                                // so this copies the whole text.
                                if (auto w = std::static_pointer_cast<ui::Window>(window.lock())) {
                                  w->system().pasteboard.setString(model->selectedText());
                                }
                              })
                           .accessibilityIdentifier("selectView.copy")})
                    .padding(ui::Edge::horizontal, 16)
                    .frame(std::nullopt, 49);
    Node title = Text("Select Text")
                     .font(ui::Font::preferred(ui::TextStyle::headline))
                     .frame(std::nullopt, 44)
                     .maxWidth()
                     .accessibilityIdentifier("selectView.title");
    Node content = VStack({.spacing = 0}, {title, ScrollView(UITextViewRepresentable(model)).accessibilityIdentifier("selectView.text"), bar})
                       .background(ui::Color::system(ui::SystemColor::systemBackground));
    // The text is presented on appearing and not while building, since `present` notifies the
    // observers of the very model this build observes. Each new appearance renders the text again
    // and selects all of it.
    return appui::toolbarDismissButton(content, appui::ToolbarPlacement::primaryAction, true)
        .onAppear([model, text] { model->present(text); })
        .accessibilityIdentifier("selectView");
  });
}

}  // namespace zorb::conversation::message

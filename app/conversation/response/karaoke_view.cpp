/*
 * Shows a voice reply as one text view that holds the whole transcript and is told how much of it,
 * in UTF-16 units, has been spoken. KaraokeView picks the two texts from the message on each
 * build; its hosted node creates the text view through the coordinator and later passes new texts
 * and size proposals to it. The coordinator lives in the component's state, so what it remembers
 * of the last texts and the last measurement survives rebuilds. Of the spoken text only the length
 * reaches the view, not its characters.
 */
#include "app/conversation/response/karaoke_view.h"

#include <cmath>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/views/context_menu.h"

namespace zorb::conversation::reply {

using Case = models::Message::State::Case;

// std::string::size() would count UTF-8 bytes: "é" is 2 bytes there but 1 unit here, and an offset
// in bytes would brighten too far.
std::size_t utf16Length(const std::string& text) { return ui::AttributedString(text).length(); }

std::pair<std::string, std::string> karaokeTexts(const models::Message& message) {
  if (message.state.is(Case::failed) || message.state.is(Case::cancelled) || message.state.is(Case::finished)) {
    return {message.fullTranscript, message.fullTranscript};
  }
  return {message.message, message.fullTranscript};
}

std::shared_ptr<KaraokeUITextView> KaraokeCoordinator::makeView(const std::string& text, const std::string& fullTranscript) {
  auto view = std::make_shared<KaraokeUITextView>();
  view->isSelectable = true;
  view->isEditable = false;
  view->setBackgroundColor(ui::Color::clear());
  view->lineFragmentPadding = 0;
  view->textContainerInset = {0, 0, 0, 0};
  view->isScrollEnabled = false;
  view->textLength = 0;
  view->setText(utf16Length(text), fullTranscript);
  // Cleared after setText, so that ranges recorded by that call do not fade the first text in.
  view->textAnimatedRanges.clear();
  view->transcriptAnimatedRanges.clear();
  view->animationDuration = 0.5;
  view->adjustsFontForContentSizeCategory = true;
  currentText = text;
  currentTranscript = fullTranscript;
  return view;
}

void KaraokeCoordinator::update(KaraokeUITextView& view, const std::string& text, const std::string& fullTranscript) {
  if (text == currentText && fullTranscript == currentTranscript) return;
  view.appendText(utf16Length(text), fullTranscript);
  currentText = text;
  currentTranscript = fullTranscript;
}

ui::Size KaraokeCoordinator::sizeThatFits(KaraokeUITextView& view, std::optional<double> proposed,
                                          ui::ContentSizeCategory current) {
  const double width = proposed.value_or(ui::kLayoutFittingExpandedSize.width);
  const ui::Rect bounds = view.bounds();
  // A proposal within 5 points of the current width gets the current size back: at 300 wide, 297
  // returns the 300-wide size. The spoken length is not part of the test. sizedText is empty until
  // the first measurement, which forces that one.
  if (width >= bounds.width() - 5 && width <= bounds.width() + 5 && sizedText && view.text() == *sizedText &&
      sizeCategory == current) {
    return bounds.size;
  }
  if (!std::isfinite(width) || width == 0 || width >= 1e300) return {0, 0};
  ++measurements;
  const double height = view.sizeThatFits({width, ui::kLayoutFittingCompressedSize.height}).height;
  // The measured size becomes the bounds, which the test above compares with on the next call.
  view.setBounds({bounds.origin, {width, height}});
  sizedText = view.text();
  sizeCategory = current;
  return {width, height};
}

std::shared_ptr<ui::Menu> KaraokeCoordinator::editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                                       const std::vector<ui::MenuElement>& suggested) {
  (void)range;
  std::vector<ui::MenuElement> actions = suggested;
  // Each insertion goes to index 1, so the later one ends up first: [Copy] becomes [Copy, Select
  // All, Unselect]. With no suggestions the first insertion goes to index 0, giving [Unselect,
  // Select All].
  auto insertSecond = [&actions](ui::MenuAction action) {
    actions.insert(actions.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(actions.size())),
                   ui::MenuElement(std::move(action)));
  };
  std::weak_ptr<ui::View> weak = view.sharedSelf();
  const ui::TextRange selected = view.selectedRange();
  if (selected.length >= 1) {
    insertSecond(ui::MenuAction::make("Unselect", [weak] {
      if (auto v = std::static_pointer_cast<ui::AttributedTextView>(weak.lock())) v->setSelectedRange({0, 0});
    }));
  }
  // An empty text counts as wholly selected (0 + 0 == 0), so it gets no Select All.
  const bool wholeText = selected.location == 0 && selected.location + selected.length == view.attributedText().length();
  if (!wholeText) {
    bool hasSelectAll = false;
    for (const auto& e : actions) {
      if (const auto* a = std::get_if<ui::MenuAction>(&e); a && a->title == "Select All") hasSelectAll = true;
    }
    if (!hasSelectAll) {
      insertSecond(ui::MenuAction::make("Select All", [weak] {
        if (auto v = std::static_pointer_cast<ui::AttributedTextView>(weak.lock())) v->selectAll();
      }));
    }
  }
  return ui::Menu::make("", std::move(actions));
}

ui::Node KaraokeView(const models::Message& message) {
  return ui::nodes::Component([message](ui::BuildContext& ctx) {
    const auto [text, transcript] = karaokeTexts(message);
    const ui::ContentSizeCategory category = ctx.traits().preferredContentSizeCategory;
    auto coordinator =
        ctx.state<std::shared_ptr<KaraokeCoordinator>>(std::make_shared<KaraokeCoordinator>(category)).get();
    return ui::nodes::Hosted(
        [coordinator, text, transcript]() -> std::shared_ptr<ui::View> {
          auto view = coordinator->makeView(text, transcript);
          view->delegate = coordinator;
          return view;
        },
        [coordinator, text, transcript](ui::View& view) {
          coordinator->update(static_cast<KaraokeUITextView&>(view), text, transcript);
        },
        [coordinator, category](const ui::ProposedSize& proposal, ui::View& view) -> std::optional<ui::Size> {
          return coordinator->sizeThatFits(static_cast<KaraokeUITextView&>(view), proposal.width, category);
        });
  });
}

}  // namespace zorb::conversation::reply

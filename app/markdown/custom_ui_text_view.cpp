/*
 * Fades in the newly arrived part of a streamed text. `updateAttributedText` finds where the new
 * text departs from the shown one, records the changed tail in `animatedRanges` with its start
 * time, and starts a display link whose ticks run `updateAnimation` and so `alphaPass`.
 * `original_` holds the text at full opacity, and the passes repaint from it, so it must keep the
 * same length as the shown text. The rest turns attachments into text on copying, lays rule views
 * over the text's breaks and adds selection actions to a menu.
 */
#include "app/markdown/custom_ui_text_view.h"

#include <algorithm>

#include "app/markdown/rtf_writer.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

using ui::AttributedString;
using ui::TextRange;

namespace {

const ui::Color& labelColor() {
  static const ui::Color color = ui::Color::system(ui::SystemColor::label);
  return color;
}

// `text` with every foreground colour at `opacity` of its own (the label
// colour's where a run has none).
AttributedString faded(AttributedString text, double opacity) {
  text.modifyAttributes({0, text.length()}, [opacity](ui::TextAttributes& a) {
    a.foregroundColor = a.foregroundColor.value_or(labelColor()).opacity(opacity);
  });
  return text;
}

// Counts UTF-16 units, bounded by the shorter text. Characters alone are compared, so a change of
// style is no difference here; `restyleText` is the way to apply one.
std::size_t commonPrefixLength(const std::u16string& a, const std::u16string& b) {
  auto mismatch = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin());
  return static_cast<std::size_t>(mismatch.first - a.begin());
}

}  // namespace

CustomUITextView::CustomUITextView() {
  // Lets the text view's own gestures run alongside others instead of excluding them.
  for (const auto& recognizer : gestureRecognizers()) {
    recognizer->shouldRecognizeSimultaneously = [](ui::GestureRecognizer&) { return true; };
  }
}

ui::Timeline* CustomUITextView::fadeTimeline() const {
  if (timeline) return timeline;
  return window() ? &window()->timeline() : nullptr;
}

// A display link still running is not stopped here: its next tick finds no ranges and
// `updateAnimation` ends it.
void CustomUITextView::setAttributedText(AttributedString text) {
  animatedRanges.clear();
  original_ = text;
  AttributedTextView::setAttributedText(std::move(text));
}

void CustomUITextView::updateAttributedText(const AttributedString& text) {
  ui::Timeline* clock = fadeTimeline();
  if (!clock) {
    setAttributedText(text);
    return;
  }
  const std::size_t common = commonPrefixLength(attributedText().utf16(), text.utf16());
  const std::size_t length = text.length();
  const double now = clock->now();

  // Fades that reach into the new text go on where they are; a fade that
  // already covers the end takes the replaced characters along at its own
  // opacity.
  std::erase_if(animatedRanges, [length](const AnimatedRange& a) { return a.range.location >= length; });
  // The subtraction cannot wrap, because ranges starting at or past the new end were erased just
  // above.
  for (AnimatedRange& a : animatedRanges) a.range.length = std::min(a.range.length, length - a.range.location);
  original_ = text;
  // With "Hello" shown and no fade running, "Hello world" gives the range at 5 of length 6. An
  // unchanged text gives an empty range, which `alphaPass` skips but which keeps the `front()`
  // below valid.
  if (animatedRanges.empty()) {
    animatedRanges.push_back({{common, length - common}, now});
  } else if (const std::size_t end = animatedRanges.back().range.end(); end < length) {
    animatedRanges.push_back({{end, length - end}, now});
  }
  const TextRange appended{common, length - common};
  // Replaced characters before the first fade show at full opacity.
  const std::size_t firstFade = std::max(common, animatedRanges.front().range.location);

  editText([&](AttributedString& storage) {
    storage.deleteCharacters({common, storage.length() - std::min(common, storage.length())});
    storage.append(faded(text.substring(appended), 0));
    if (firstFade > common) storage.replaceCharacters({common, firstFade - common}, text.substring({common, firstFade - common}));
  });
  // The tail was just appended at opacity 0; this pass brings ranges already under way back to
  // their current opacity within the same call, before the next tick.
  alphaPass(now);
  if (!displayLink_) {
    std::weak_ptr<CustomUITextView> weak = std::static_pointer_cast<CustomUITextView>(sharedSelf());
    displayLink_ = ui::DisplayLink::make<CustomUITextView>(*clock, weak,
                                                           [](CustomUITextView& view, double t) { view.updateAnimation(t); });
    displayLink_->start();
  }
}

// `edit` runs twice, on two copies of the text, so it must give the same result each time and keep
// the length. The closing pass puts back the partial opacity of running fades, which the edit may
// have overwritten.
void CustomUITextView::restyleText(const std::function<void(AttributedString&)>& edit) {
  // The fades draw from the text last given, so the new attributes go
  // there as well as into what is shown.
  edit(original_);
  editText(edit, false);
  ui::Timeline* clock = fadeTimeline();
  if (clock && !animatedRanges.empty()) alphaPass(clock->now());
}

AttributedString CustomUITextView::copiedText() const {
  AttributedString copied = attributedText().substring(selectedRange());
  std::vector<std::pair<TextRange, std::string>> descriptions;
  copied.enumerateRuns([&](const ui::TextAttributes& a, TextRange range) {
    if (a.alternateDescription) descriptions.emplace_back(range, *a.alternateDescription);
  });
  // From the end, so earlier ranges stay where they are.
  for (auto it = descriptions.rbegin(); it != descriptions.rend(); ++it) {
    // The replacement keeps the run's other attributes, but the attachment must go, since the
    // description now stands in its place as text.
    ui::TextAttributes attributes = copied.attributes(it->first.location);
    attributes.attachment.reset();
    attributes.alternateDescription.reset();
    copied.replaceCharacters(it->first, AttributedString(it->second, attributes));
  }
  return copied;
}

void CustomUITextView::copySelection() {
  if (selectedRange().empty() || !window()) return;
  const AttributedString copied = copiedText();
  const std::string plain = copied.string();
  // The callback gets the text without surrounding white space, and an empty string for an
  // all-blank selection, while the pasteboard gets the selection untrimmed, as one item in two
  // formats.
  if (didCopy) {
    const auto first = plain.find_first_not_of(" \t\n\r\f\v");
    const auto last = plain.find_last_not_of(" \t\n\r\f\v");
    didCopy(first == std::string::npos ? std::string() : plain.substr(first, last - first + 1));
  }
  window()->system().pasteboard.setItems({{{"public.rtf", RtfWriter::write(copied, traitCollection())},
                                           {"public.utf8-plain-text", plain}}});
}

void CustomUITextView::resignedFirstResponder() {
  AttributedTextView::resignedFirstResponder();
  setSelectedRange({0, 0});
}

// Eases out on a cubic curve: halfway through, opacity is 1 - 0.5 * 0.5 * 0.5 = 0.875. It starts
// from `original_` each time because `faded` multiplies the opacity already there, which would
// compound on the shown text. Replacements keep their length, so later ranges stay valid.
void CustomUITextView::alphaPass(double now) {
  editText([&](AttributedString& storage) {
    for (const AnimatedRange& r : animatedRanges) {
      // The shown text is the last one given, so its ranges are the same.
      const TextRange range = r.range.clamped(std::min(storage.length(), original_.length()));
      if (range.empty()) continue;
      const double t = animationDuration > 0 ? std::clamp((now - r.startTime) / animationDuration, 0.0, 1.0) : 1.0;
      const double opacity = 1 - (1 - t) * (1 - t) * (1 - t);
      // Complete: the text's own colours again.
      storage.replaceCharacters(range, opacity < 1 ? faded(original_.substring(range), opacity) : original_.substring(range));
    }
  }, false);
}

void CustomUITextView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  AttributedTextView::traitCollectionDidChange(previous);
  const ui::ContentSizeCategory now = traitCollection().preferredContentSizeCategory;
  if (!adjustsFontForContentSizeCategory || now == previous.preferredContentSizeCategory) return;
  // `alphaPass` copies runs from `original_`, so without this a running fade would bring the old
  // font size back.
  original_.modifyAttributes({0, original_.length()}, [&](ui::TextAttributes& a) {
    if (a.font) a.font = a.font->forCategory(now);
  });
}

void CustomUITextView::updateAnimation(double now) {
  // Must come before the erase: this pass gives finished ranges their full colours, and dropping
  // them first would leave them slightly transparent.
  alphaPass(now);
  std::erase_if(animatedRanges, [&](const AnimatedRange& r) { return now - r.startTime >= animationDuration; });
  if (animatedRanges.empty() && displayLink_) {
    displayLink_->invalidate();
    displayLink_ = nullptr;
  }
}

HorizontalRuleView::HorizontalRuleView(int number, const ui::Rect& frame) : View(frame), number(number) {
  setBackgroundColor(labelColor().withAlphaComponent(0.15));
  ui::Rect b = bounds();
  b.size.height = 1;
  setBounds(b);
  layer().cornerRadius = 0.5;
  setClipsToBounds(true);
}

// Gives each "hr" run one rule view, found again by its number in text order, so repeated calls
// move views instead of adding more. A run with several segments ends up with its rule at the last
// one. Views numbered at or above the returned count are left untouched.
int placeHorizontalRules(ui::AttributedTextView& view, double width) {
  std::vector<TextRange> breaks;
  view.attributedText().enumerateRuns([&](const ui::TextAttributes& attributes, TextRange range) {
    if (attributes.textItemTag == "hr") breaks.push_back(range);
  });
  const ui::Point origin = view.textContainerOrigin();
  int number = 0;
  for (TextRange range : breaks) {
    for (const ui::Rect& segment : view.segmentFrames(range)) {
      const ui::Point centre{width / 2, origin.y + segment.midY()};
      HorizontalRuleView* rule = nullptr;
      for (const auto& sub : view.subviews()) {
        auto* candidate = dynamic_cast<HorizontalRuleView*>(sub.get());
        if (candidate && candidate->number == number) rule = candidate;
      }
      if (rule) {
        ui::Rect b = rule->bounds();
        b.size.width = width;
        rule->setBounds(b);
        rule->setCenter(centre);
      } else {
        auto made = std::make_shared<HorizontalRuleView>(number, ui::Rect{0, 0, width, 1});
        made->setCenter(centre);
        view.addSubview(std::move(made));
      }
    }
    ++number;
  }
  return number;
}

std::shared_ptr<ui::Menu> CustomUITextView::menuWithSelectionActions(std::vector<ui::MenuElement> actions,
                                                                     ui::TextRange selection) {
  std::weak_ptr<CustomUITextView> weakText = std::static_pointer_cast<CustomUITextView>(sharedSelf());
  // Inserts after the first action, or at the front of an empty list. "Select All" goes in after
  // "Unselect" and so lands before it: Copy, Share becomes Copy, Select All, Unselect, Share.
  auto insertSecond = [&](ui::MenuAction action) {
    actions.insert(actions.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(actions.size())),
                   std::move(action));
  };
  if (!selection.empty()) {
    insertSecond(ui::MenuAction::make("Unselect", [weakText] {
      if (auto text = weakText.lock()) text->setSelectedRange({0, 0});
    }));
  }
  // An empty text counts as wholly selected, so it gets no "Select All".
  const bool wholeText = selection.location == 0 && selection.end() == attributedText().length();
  // Matches by title among the top-level actions, so the text here must stay the same as the title
  // added below.
  const bool hasSelectAll = std::any_of(actions.begin(), actions.end(), [](const ui::MenuElement& e) {
    const auto* a = std::get_if<ui::MenuAction>(&e);
    return a && a->title == "Select All";
  });
  if (!wholeText && !hasSelectAll) {
    insertSecond(ui::MenuAction::make("Select All", [weakText] {
      if (auto text = weakText.lock()) text->selectAll();
    }));
  }
  return ui::Menu::make("", std::move(actions));
}

}  // namespace zorb::markdown

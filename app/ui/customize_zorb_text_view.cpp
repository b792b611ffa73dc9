#include "app/ui/customize_zorb_text_view.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/unicode_text.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

namespace {

constexpr double kToolbarHeight = 44;
constexpr double kToolbarMargin = 16;
// Insertions longer than this scroll the text to its end once cut.
constexpr std::size_t kLongInsertion = 1000;

std::string countText(std::size_t count, std::size_t limit) {
  return std::to_string(count) + "/" + std::to_string(limit);
}

bool isDark(const ui::View& view) {
  return view.traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::dark;
}

// The first `n` grapheme clusters of `text`.
std::string leadingCharacters(const std::string& text, std::size_t n) {
  std::string out;
  std::size_t taken = 0;
  for (const std::string& cluster : foundation::graphemeClusters(text)) {
    if (taken++ == n) break;
    out += cluster;
  }
  return out;
}

void showPlaceholder(CustomizeZorbTextCoordinator& c, const std::string& text) {
  if (c.placeholderLabel) c.placeholderLabel->setHidden(!text.empty());
}

}  // namespace

void applyBorder(ui::View& view, bool dark) {
  view.layer().borderWidth = dark ? 2 : 0.75;
  view.layer().borderColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(dark ? 0.05 : 0.1);
}

void CustomizeZorbTextCoordinator::updateCharacterCount(std::size_t count) {
  auto label = characterCountLabel.lock();
  if (!label) return;
  label->setText(countText(count, parent.maxCharacterLimit));
  label->textColor = ui::Color::system(count < parent.maxCharacterLimit ? ui::SystemColor::label : ui::SystemColor::systemRed);
}

void CustomizeZorbTextCoordinator::doneButtonTapped() {
  auto label = characterCountLabel.lock();
  ui::Window* window = placeholderLabel ? placeholderLabel->window() : nullptr;
  if (window == nullptr && label) window = label->window();
  if (window == nullptr) return;
  if (ui::View* responder = window->firstResponder()) responder->resignFirstResponder();
}

void CustomizeZorbTextCoordinator::didChange(ui::View& view) {
  auto& input = static_cast<CustomizeZorbUITextView&>(view);
  parent.text.set(input.text());
  updateCharacterCount(foundation::graphemeCount(input.text()));
  showPlaceholder(*this, input.text());
}

bool CustomizeZorbTextCoordinator::shouldChangeText(ui::View& view, ui::TextRange range, const std::string& replacement) {
  auto& input = static_cast<CustomizeZorbUITextView&>(view);
  const std::u16string current = input.utf16();
  if (range.location > current.size() || range.length > current.size() - range.location) return false;
  const std::string replaced = ui::toUtf8(std::u16string_view(current).substr(range.location, range.length));
  std::u16string candidate = current;
  candidate.replace(range.location, range.length, ui::toUtf16(replacement));
  const std::size_t limit = parent.maxCharacterLimit;
  if (foundation::graphemeCount(ui::toUtf8(candidate)) <= limit) return true;

  const std::size_t kept = foundation::graphemeCount(input.text()) - foundation::graphemeCount(replaced);
  if (kept >= limit) return false;
  const std::string cut = leadingCharacters(replacement, limit - kept);
  std::u16string result = current;
  result.replace(range.location, range.length, ui::toUtf16(cut));
  const std::string text = ui::toUtf8(result);
  input.setText(text);
  parent.text.set(text);
  updateCharacterCount(foundation::graphemeCount(text));
  showPlaceholder(*this, text);
  if (foundation::graphemeCount(replacement) > kLongInsertion) {
    ++queuedScrolls;
    if (ui::Window* window = input.window()) {
      std::weak_ptr<ui::View> weak = input.sharedSelf();
      window->timeline().post(0, [weak] {
        auto v = std::dynamic_pointer_cast<ui::ScrollView>(weak.lock());
        if (!v) return;
        v->layoutIfNeeded();
        v->setContentOffset({0, std::max(0.0, v->contentSize().height - v->bounds().height())});
      });
    }
  }
  return false;
}

void CustomizeZorbUITextView::didMoveToWindow() {
  ui::TextView::didMoveToWindow();
  ui::Window* w = window();
  if (w == nullptr) return;
  if (keyboardToolbar) {
    keyboardToolbar->setFrame({0, 0, w->bounds().width(), kToolbarHeight});
    keyboardToolbar->layoutIfNeeded();
  }
  if (focusScheduled_ || !coordinator || !coordinator->parent.shouldFocusInitially) return;
  focusScheduled_ = true;
  std::weak_ptr<ui::View> weak = sharedSelf();
  w->timeline().post(0.1, [weak] {
    if (auto v = weak.lock()) v->becomeFirstResponder();
  });
}

void CustomizeZorbUITextView::layoutSubviews() {
  ui::TextView::layoutSubviews();
  if (!coordinator || !coordinator->placeholderLabel) return;
  ui::Label& label = *coordinator->placeholderLabel;
  const double x = textContainerInset.left + lineFragmentPadding;
  const double width = std::max(0.0, bounds().width() - 2 * (textContainerInset.right + lineFragmentPadding));
  const double height = label.sizeThatFits({width, std::numeric_limits<double>::max()}).height;
  label.setFrame({x, textContainerInset.top, width, height});
}

namespace {

// The counter at the leading margin, "Done" at the trailing one.
class KeyboardToolbar : public ui::View {
 public:
  std::string className() const override { return "KeyboardToolbar"; }
  std::shared_ptr<ui::Button> done;
  void layoutSubviews() override {
    ui::View::layoutSubviews();
    if (!done) return;
    const ui::Size size = done->sizeThatFits({1e9, kToolbarHeight});
    done->setFrame({bounds().width() - kToolbarMargin - size.width, 0, size.width, kToolbarHeight});
  }
};

std::shared_ptr<ui::View> makeToolbar(const std::shared_ptr<CustomizeZorbTextCoordinator>& coordinator, std::size_t limit) {
  auto toolbar = std::make_shared<KeyboardToolbar>();
  toolbar->setAccessibilityIdentifier("CustomizeZorbKeyboardToolbar");
  const ui::Font caption = ui::Font::preferred(ui::TextStyle::caption1);
  auto counter = std::make_shared<ui::Label>();
  counter->setFont(caption);
  // As wide as the limit on both sides of the slash, so the counter never
  // changes width.
  counter->setText(countText(limit, limit));
  const double width = counter->sizeThatFits({1e9, 1e9}).width + 10;
  counter->setFrame({kToolbarMargin, 0, width, kToolbarHeight});
  counter->setAccessibilityIdentifier("CustomizeZorbCharacterCount");
  auto done = std::make_shared<ui::Button>();
  done->setTitle("Done");
  done->titleLabel().setFont(caption.withWeight(ui::FontWeight::semibold));
  done->setAccessibilityIdentifier("CustomizeZorbDone");
  std::weak_ptr<CustomizeZorbTextCoordinator> weak = coordinator;
  done->addAction(ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
    if (auto c = weak.lock()) c->doneButtonTapped();
  });
  toolbar->addSubview(counter);
  toolbar->addSubview(done);
  toolbar->done = done;
  coordinator->characterCountLabel = counter;
  return toolbar;
}

}  // namespace

ui::Node CustomizeZorbTextView(CustomizeZorbTextViewValue value) {
  auto make = [value]() -> std::shared_ptr<ui::View> {
    auto view = std::make_shared<CustomizeZorbUITextView>();
    auto coordinator = std::make_shared<CustomizeZorbTextCoordinator>(value);
    view->coordinator = coordinator;
    view->inputDelegate = coordinator;
    view->setAccessibilityIdentifier("CustomizeZorbTextView");
    // M1: the look.
    view->font = ui::Font::preferred(ui::TextStyle::body);
    view->setBackgroundColor(ui::Color::clear());
    view->isScrollEnabled = true;
    view->isEditable = true;
    view->setUserInteractionEnabled(true);
    view->textContainerInset = ui::EdgeInsets{12, 8, 12, 8};
    view->lineFragmentPadding = 0;
    view->layer().cornerRadius = 12;
    applyBorder(*view, isDark(*view));
    // M2: the placeholder.
    auto placeholder = std::make_shared<ui::Label>();
    placeholder->setText(value.placeholder);
    placeholder->setFont(view->font);
    placeholder->textColor = ui::Color::system(ui::SystemColor::placeholderText);
    placeholder->setNumberOfLines(0);
    placeholder->setHidden(!value.text.get().empty());
    placeholder->setAccessibilityIdentifier("CustomizeZorbPlaceholder");
    view->addSubview(placeholder);
    coordinator->placeholderLabel = placeholder;
    // M3 runs once the view is in a window. M4, M5: the keyboard toolbar.
    view->keyboardToolbar = makeToolbar(coordinator, value.maxCharacterLimit);
    // M6.
    view->setText(value.text.get());
    coordinator->updateCharacterCount(foundation::graphemeCount(value.text.get()));
    return view;
  };
  auto update = [value](ui::View& v) {
    auto& view = static_cast<CustomizeZorbUITextView&>(v);
    const std::string text = value.text.get();
    if (view.text() != text) {
      view.setText(text);
      view.setNeedsLayout();
      if (view.coordinator) {
        view.coordinator->updateCharacterCount(foundation::graphemeCount(text));
        showPlaceholder(*view.coordinator, text);
      }
    }
    applyBorder(view, isDark(view));
  };
  auto fits = [](const ui::ProposedSize& proposal, ui::View& v) -> std::optional<ui::Size> {
    // A full proposal is taken whole (the text scrolls inside it); an open
    // axis keeps the default sizing.
    (void)v;
    if (!proposal.width || !proposal.height) return std::nullopt;
    return ui::Size{*proposal.width, *proposal.height};
  };
  return ui::nodes::Hosted(std::move(make), std::move(update), std::move(fits));
}

}  // namespace zorb::appui

/*
 * Splits the whole text so far into non-blank lines, and when there are more of them than at the
 * call before, `update` hands the last one to `offer`. `offer` passes it to `addLine` at once or
 * keeps it in `waiting_` until a step posted on the window's timeline delivers it. `addLine`
 * appends a label to `contentView_` and shifts that view up, while `layoutSubviews` works the
 * shift out afresh from the number of labels.
 */
#include "app/markdown/content/scrolling_lines_animation_view.h"

#include "app/markdown/content/content_colors.h"
#include "platform/ui/views/gradient_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"

namespace zorb::markdown {

namespace {

constexpr std::string_view kBlank = " \t\n\r\v\f";

// Gives an empty string for an all-blank line, which `update` uses as its test for lines to skip.
// '\r' counts as blank, so CRLF text leaves no stray character behind.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(kBlank);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

}  // namespace

std::shared_ptr<ScrollingLinesAnimationView> ScrollingLinesAnimationView::make(const ui::Rect& frame) {
  return std::make_shared<ScrollingLinesAnimationView>(frame);
}

ScrollingLinesAnimationView::ScrollingLinesAnimationView(const ui::Rect& frame)
    : View(frame), contentViewWrapper_(ui::View::make()), contentView_(ui::View::make()) {
  setClipsToBounds(true);
  contentViewWrapper_->setFrame(bounds());
  contentView_->setFrame(bounds());
  addSubview(contentViewWrapper_);
  contentViewWrapper_->addSubview(contentView_);
}

std::vector<std::string> ScrollingLinesAnimationView::shownLines() const {
  std::vector<std::string> lines;
  for (const auto& sub : contentView_->subviews()) {
    if (auto* label = dynamic_cast<const ui::Label*>(sub.get())) lines.push_back(label->text());
  }
  return lines;
}

// A call that merely lengthens the last line offers nothing, since the count of non-blank lines
// stays the same. When several lines arrive in one call, the last alone is offered.
void ScrollingLinesAnimationView::update(const std::string& text) {
  std::vector<std::string> kept;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!trimmed(line).empty()) kept.push_back(std::move(line));
    start = end + 1;
  }
  if (kept.size() > currentLines_.size()) {
    const std::string& last = kept.back();
    const std::size_t leading = last.find_first_not_of(" \t") == std::string::npos ? last.size()
                                                                                   : last.find_first_not_of(" \t");
    std::size_t levels = 0;
    // The width is set from a nonzero indent, so the division below cannot be by zero. After a
    // first indent of 4, a line indented by 8 gets 8 / 4 = 2 spaces and one indented by 6 gets 1;
    // a tab counts as one character.
    if (!codeTabWidth_) {
      if (leading > 0) {
        codeTabWidth_ = leading;
        levels = 1;
      }
    } else {
      levels = leading / *codeTabWidth_;
    }
    offer(std::string(levels * adjustedTabWidth_, ' ') + trimmed(last));
  }
  currentLines_ = std::move(kept);
}

void ScrollingLinesAnimationView::offer(std::string line) {
  if (!window()) {
    addLine(line);
    return;
  }
  ui::Timeline& timeline = window()->timeline();
  const double now = timeline.now();
  if (scheduled_) {
    waiting_ = std::move(line);
    return;
  }
  if (!lastDelivery_ || now - *lastDelivery_ >= kThrottle) {
    lastDelivery_ = now;
    addLine(line);
    return;
  }
  // A line at 10.05 after a delivery at 10.00 waits 10.00 + 0.15 - 10.05 = 0.10 s; lines arriving
  // meanwhile replace `waiting_` and post nothing more. The weak reference keeps the posted step
  // from prolonging the view's life.
  waiting_ = std::move(line);
  scheduled_ = true;
  std::weak_ptr<ScrollingLinesAnimationView> weak = std::static_pointer_cast<ScrollingLinesAnimationView>(sharedSelf());
  timeline.post(*lastDelivery_ + kThrottle - now, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->scheduled_ = false;
    if (!self->waiting_) return;
    std::string next = std::move(*self->waiting_);
    self->waiting_.reset();
    if (self->window()) self->lastDelivery_ = self->window()->timeline().now();
    self->addLine(next);
  });
}

void ScrollingLinesAnimationView::addLine(const std::string& line) {
  auto label = std::make_shared<ui::Label>();
  label->setText(line);
  label->setFont(ui::Font::monospacedSystemFont(11));
  label->textColor = content_colors::label();
  double top = 0;
  // The label goes below the last one in `contentView_`'s own coordinates; moving that view up
  // makes the room, so the older labels keep their frames.
  if (!contentView_->subviews().empty()) top = contentView_->subviews().back()->frame().maxY();
  ui::Rect frame = contentView_->frame();
  frame.origin.y -= kLineHeight;
  contentView_->setFrame(frame);
  label->setFrame({0, top, bounds().width(), kLineHeight});
  contentView_->addSubview(label);
  // Fades in over 0.3 s.
  label->setAlpha(1);
  if (contentView_->subviews().size() > kMaxNumberOfLines) contentView_->subviews().front()->removeFromSuperview();
}

void ScrollingLinesAnimationView::layoutSubviews() {
  View::layoutSubviews();
  contentViewWrapper_->setFrame(bounds());
  ui::Rect frame = bounds();
  // With a height of 100 and the first three lines, y is 100 - 42 - 6 = 52, so the third label, at
  // 28 to 42 in the content, ends 6 points above the bottom edge.
  frame.origin.y = bounds().height() - kLineHeight * static_cast<double>(contentView_->subviews().size()) - kBottomPadding;
  contentView_->setFrame(frame);
  // Lines added before the view had its width (or at another one) span it.
  for (const auto& line : contentView_->subviews()) {
    const ui::Rect f = line->frame();
    if (f.width() != frame.width()) line->setFrame({f.origin.x, f.origin.y, frame.width(), f.height()});
  }
  if (showsGradientMask && gradientMask_) gradientMask_->setFrame(bounds());
}

// `showsGradientMask` is a plain field, so a change to it reaches the layer when this is called.
// `layoutSubviews` then keeps the mask at the view's size.
void ScrollingLinesAnimationView::updateGradientMask() {
  if (!showsGradientMask) {
    layer().mask = nullptr;
    return;
  }
  auto mask = std::make_shared<ui::GradientView>();
  mask->stops = {{0.5, ui::Color::clear()}, {1, ui::Color::black()}};
  mask->setFrame(bounds());
  gradientMask_ = mask;
  layer().mask = mask;
}

}  // namespace zorb::markdown

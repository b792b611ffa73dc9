/*
 * Keeps a title, a title colour and an image per control state and shows the ones that suit the
 * current state. The setters and state changes all end in refresh(), which resolves the three
 * through lookup(), hands them to the label and image view, and asks for a new size and layout.
 * sizeThatFits() and layoutSubviews() share the same measurements, so the size asked for is the
 * size the content fills. A touch lifted inside may also open the menu.
 */
#include "platform/ui/views/button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/views/window.h"

namespace zorb::ui {

Button::Button(const Rect& frame) : Control(frame) {
  title_ = std::make_shared<Label>();
  title_->setFont(Font::systemFont(17));
  image_ = std::make_shared<ImageView>();
  addSubview(image_);
  addSubview(title_);
  refresh();
}

// Tries the exact state first, then disabled, highlighted, selected and normal on their own. With
// entries for normal and selected, a state of highlighted plus selected finds no exact or
// highlighted entry and gets the selected one.
template <typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) const {
  auto it = m.find(state);
  if (it == m.end() && (state & ControlState::disabled)) it = m.find(ControlState::disabled);
  if (it == m.end() && (state & ControlState::highlighted)) it = m.find(ControlState::highlighted);
  if (it == m.end() && (state & ControlState::selected)) it = m.find(ControlState::selected);
  if (it == m.end()) it = m.find(ControlState::normal);
  if (it == m.end()) return std::nullopt;
  return it->second;
}

// Null removes the state's entry so that the fallback applies again, whereas an empty string is an
// entry itself and blanks the title in that state.
void Button::setTitle(std::optional<std::string> t, unsigned state) {
  if (t) {
    titles_[state] = *t;
  } else {
    titles_.erase(state);
  }
  refresh();
}

std::optional<std::string> Button::title(unsigned state) const {
  auto it = titles_.find(state);
  return it == titles_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::string Button::currentTitle() const { return lookup(titles_, state()).value_or(""); }

void Button::setTitleColor(std::optional<Color> c, unsigned state) {
  if (c) {
    colors_[state] = *c;
  } else {
    colors_.erase(state);
  }
  refresh();
}

// The disabled grey applies only when lookup finds no colour; one set for normal is also used
// while disabled.
Color Button::currentTitleColor() const {
  if (auto c = lookup(colors_, state())) return *c;
  Color tint = tintColor();
  return isEnabled() ? tint : Color::system(SystemColor::tertiaryLabel);
}

void Button::setImage(std::optional<Image> image, unsigned state) {
  if (image) {
    images_[state] = *image;
  } else {
    images_.erase(state);
  }
  refresh();
}

std::optional<Image> Button::currentImage() const { return lookup(images_, state()); }

void Button::refresh() {
  title_->setText(currentTitle());
  title_->textColor = currentTitleColor();
  image_->setImage(currentImage());
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void Button::stateDidChange() { refresh(); }

Size Button::sizeThatFits(Size) const {
  Size t = title_->sizeThatFits({0, 0});  // zero for an empty title
  Size i = image_->imageSize();
  double gap = (t.width > 0 && i.width > 0) ? imagePadding : 0;
  return {t.width + i.width + gap + contentEdgeInsets.horizontal(),
          std::max(t.height, i.height) + contentEdgeInsets.vertical()};
}

Size Button::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

void Button::layoutSubviews() {
  Control::layoutSubviews();
  Rect content = bounds().inset(contentEdgeInsets);
  Size t = title_->sizeThatFits({0, 0});  // zero for an empty title
  Size i = image_->imageSize();
  double gap = (t.width > 0 && i.width > 0) ? imagePadding : 0;
  // Only the title gives way when space is short. With content 100 wide, an image of 20 and a gap
  // of 8, a 90 wide title is cut to 72.
  t.width = std::min(t.width, std::max(0.0, content.width() - i.width - gap));
  double total = t.width + i.width + gap;
  double x = content.midX() - total / 2;
  image_->setFrame({x, content.midY() - i.height / 2, i.width, i.height});
  title_->setFrame({x + i.width + gap, content.midY() - t.height / 2, t.width, t.height});
}

void Button::touchesEnded(const std::vector<Touch*>& touches) {
  bool inside = !touches.empty() && bounds().contains(touches.front()->location(this));
  Control::touchesEnded(touches);
  if (inside && showsMenuAsPrimaryAction && menu) {
    presentMenu();
    sendActions(ControlEvent::menuActionTriggered);
  }
}

bool Button::presentMenu() {
  Window* w = window();
  if (!w || !menu) return false;
  menuWillDisplay();
  // Held weakly so that an open menu does not keep the button alive; if it is gone by closing
  // time, menuWillEnd() is skipped.
  std::weak_ptr<View> weak = sharedSelf();
  w->system().showMenu(
      menu,
      [weak] {
        if (auto self = std::static_pointer_cast<Button>(weak.lock())) self->menuWillEnd();
      },
      convert(bounds(), nullptr));
  return true;
}

}  // namespace zorb::ui

/*
 * Shows a prompt as a one-line pill that becomes a text editor when tapped, and reports editing,
 * submitted text and delete taps to its delegate. The stored prompt_ is the reference throughout:
 * the labels show it, the send button compares the draft with it, and ending an edit writes it
 * back over the draft. isEditing steers measuring, layout and keyboard handling, yet beginEditing
 * and endEditing do not assign it; they notify the delegate and switch which views are hidden. The
 * menu and keyboard blocks test a weak copy of alive_ before they touch the header.
 */
#include "app/imagegen/viewer/lumora_prompt_break_view.h"

#include <algorithm>

#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::imagegen {

namespace {

constexpr double kHorizontalInsets = 48;  // both paddings, both sides
constexpr double kVerticalInsets = 22;

// Strips blanks from both ends only; inner ones stay. Text made of nothing but blanks comes back
// empty, because the first loop runs to the end and the second then has nothing left to drop.
std::string trimmed(const std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::shared_ptr<appui::ZBButton> iconButton(const std::string& symbol) {
  auto button = std::make_shared<appui::ZBButton>();
  button->setTitleColor(button->tintColor());
  button->setImage(ui::Image::systemNamed(symbol, 13));
  button->setTintColor(ui::Color::system(ui::SystemColor::label));
  button->setHidden(true);
  // The button draws 5 points to the right of the centre that layout gives it.
  button->setTransform(ui::AffineTransform::translation(5, 0));
  return button;
}

}  // namespace

// The editor's callbacks, forwarded to the header that owns both.
class LumoraPromptBreakView::EditorDelegate : public ui::TextInputDelegate {
 public:
  explicit EditorDelegate(LumoraPromptBreakView& header) : header_(header) {}
  void didChange(ui::View&) override { header_.updateSendButtonState(); }
  bool shouldChangeText(ui::View&, ui::TextRange, const std::string& replacement) override {
    return header_.shouldChangeText(replacement);
  }

 private:
  LumoraPromptBreakView& header_;
};

LumoraPromptBreakView::LumoraPromptBreakView(PromptHeaderEngine engine, LumoraPrompt prompt)
    : View(ui::Rect{}),
      engine_(std::move(engine)),
      prompt_(std::move(prompt)),
      collapsedLabel_(std::make_shared<ui::Label>()),
      expandedLabel_(std::make_shared<ui::Label>()),
      editButton_(iconButton("pencil")),
      deleteButton_(iconButton("delete.left")),
      sendButton_(std::make_shared<CircularArrowButton>()),
      backgroundView_(std::make_shared<ui::VisualEffectView>(ui::BlurStyle::dark)),
      borderView_(ui::View::make()),
      borderLayer_(std::make_shared<ui::ShapeView>()),
      editTextView_(std::make_shared<ui::TextView>()),
      editorDelegate_(std::make_shared<EditorDelegate>(*this)) {
  const ui::Font body = ui::Font::preferred(ui::TextStyle::body);
  for (const auto& label : {collapsedLabel_, expandedLabel_}) {
    label->setFont(body);
    label->setLineBreakMode(ui::LineBreakMode::byTruncatingTail);
    // The labels lie over the pill, so they must let touches through to it: the tap and the long
    // press are attached to the pill, not to the text.
    label->setUserInteractionEnabled(false);
  }
  collapsedLabel_->setNumberOfLines(1);
  expandedLabel_->setNumberOfLines(0);
  expandedLabel_->setAlpha(0);  // measures the full text; never seen
  backgroundView_->setClipsToBounds(true);
  borderView_->setUserInteractionEnabled(false);
  borderLayer_->shape().kind = ui::ShapeKind::custom;
  borderLayer_->fillColor = ui::Color::clear();
  borderLayer_->strokeColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.1);
  borderLayer_->setUserInteractionEnabled(false);
  borderView_->addSubview(borderLayer_);
  editTextView_->setBackgroundColor(ui::Color::clear());
  editTextView_->textContainerInset = {};
  editTextView_->lineFragmentPadding = 0;
  editTextView_->font = body;
  editTextView_->isSelectable = true;
  editTextView_->setHidden(true);
  editTextView_->inputDelegate = editorDelegate_;

  // Added back to front: the pill lies under the text, and the border and the editor lie above it.
  // The buttons are added later, so they end up on top of all of these.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{backgroundView_, expandedLabel_, collapsedLabel_,
                                                                         borderView_, editTextView_}) {
    addSubview(v);
  }
  expandedLabel_->setText(prompt_.prompt);
  editTextView_->setText(prompt_.prompt);
  collapsedLabel_->setText(prompt_.prompt);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer&) { didTap(); });
  backgroundView_->addGestureRecognizer(tap);
  // The long press sits on the pill beside its tap: the header itself takes
  // no touches, so that the band beside the pill passes them on.
  std::weak_ptr<bool> alive = alive_;
  ui::ContextMenuInteraction::attach(*backgroundView_, [this, alive]() -> std::shared_ptr<ui::Menu> {
    if (!alive.lock()) return ui::Menu::make("", {});
    return contextMenu();
  });
  for (const auto& b : std::initializer_list<std::shared_ptr<ui::View>>{deleteButton_, editButton_, sendButton_}) {
    addSubview(b);
  }
  deleteButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { notifyDelegate(); });
  // Works as the cancel button: beginEditing gives it the xmark image and reveals it, and a tap
  // drops the draft through endEditing.
  editButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { endEditing(); });
  sendButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { didTapSend(); });
  sendButton_->setHidden(true);
  // The editor already holds the prompt here, so the button starts out disabled.
  updateSendButtonState();
}

// Dropping alive_ makes the weak copies held by the menu and keyboard blocks fail to lock, so they
// return early. The editor's delegate keeps a plain reference to this header and is therefore
// detached as well.
LumoraPromptBreakView::~LumoraPromptBreakView() {
  alive_.reset();
  editTextView_->inputDelegate.reset();
}

void LumoraPromptBreakView::didMoveToWindow() {
  View::didMoveToWindow();
  // Runs on entering and on leaving a window. The old subscription is dropped first, so a header
  // that changes windows listens to the new one only, and one without a window listens to none.
  keyboardToken_ = {};
  if (!window()) return;
  std::weak_ptr<bool> alive = alive_;
  keyboardToken_ = window()->observeKeyboard([this, alive](const ui::KeyboardNotification& n) {
    if (alive.lock() && n.event == ui::KeyboardEvent::willShow) keyboardWillShow(n);
  });
}

std::shared_ptr<ui::Menu> LumoraPromptBreakView::contextMenu() {
  std::weak_ptr<bool> alive = alive_;
  auto copy = ui::MenuAction::make("Copy", [this, alive] {  // copy action of the context menu
    if (!alive.lock() || !window()) return;
    // Reads prompt_ when the action is chosen, so it copies the stored prompt as it is then, not
    // an unsent draft.
    window()->system().pasteboard.setString(prompt_.prompt);
  });
  copy.imageName = "square.on.square";
  return ui::Menu::make("", {copy});
}

void LumoraPromptBreakView::updatePromptText(const LumoraPrompt& prompt) {
  prompt_ = prompt;
  expandedLabel_->setText(prompt_.prompt);
  collapsedLabel_->setText(prompt_.prompt);
  // Lays out at once because the pill's width follows the collapsed label's text.
  layoutSubviews();
}

// Gives the height of the collapsed, one-line form; expandedContentHeight gives that of the full
// text. Without editing, a width of 390 leaves 342 points for the text, and 22 points are added to
// the label's height.
ui::Size LumoraPromptBreakView::sizeThatFits(ui::Size size) const {
  // Measured, not moved: a measure runs on every layout of the section,
  // and sizing the shifted button there would move it each time.
  const double edit = isEditing ? editButton_->sizeThatFits(editButton_->bounds().size).width : 0;
  const ui::Size label = collapsedLabel_->sizeThatFits({size.width - kHorizontalInsets - edit, 0});
  return {size.width, label.height + kVerticalInsets};
}

ui::Size LumoraPromptBreakView::expandedContentHeight(double width) const {
  const double edit = isEditing ? editButton_->bounds().width() : 0;
  // The huge height limit lets the label report its whole wrapped text. The result is then held
  // between the two expanded limits before the insets are added, so a long prompt cannot grow the
  // header without bound.
  double height = expandedLabel_->sizeThatFits({width - kHorizontalInsets - edit, 1e9}).height;
  height = std::min(std::max(height, kMinimumExpandedHeight), kMaximumExpandedHeight);
  return {width, height + kVerticalInsets};
}

ui::View* LumoraPromptBreakView::hitTest(ui::Point p) {
  // The header spans its section's width but draws only its pill: the rest
  // of it lies over the section's tiles while it is pinned at the top.
  ui::View* hit = View::hitTest(p);
  return hit == this ? nullptr : hit;
}

void LumoraPromptBreakView::layoutSubviews() {
  View::layoutSubviews();
  const ui::Rect b = bounds();
  const double edit = isEditing ? editButton_->bounds().width() : 0;
  const double del = isShowingDeleteButton ? deleteButton_->bounds().width() : 0;
  const double textWidth = b.width() - kHorizontalInsets - edit - del;
  const double left = kOuterPadding.left + kPadding.left;
  // The invisible expanded label is measured and placed first because the editor copies its frame,
  // and the buttons are later positioned from its right edge.
  const double expandedHeight = std::clamp(expandedLabel_->sizeThatFits({textWidth, b.height()}).height,
                                           kMinimumExpandedHeight, kMaximumExpandedHeight);
  expandedLabel_->setFrame({left, kPadding.top, textWidth, expandedHeight});
  ui::Rect editor = expandedLabel_->frame();
  editor.origin.y += 0.5;
  editTextView_->setFrame(editor);
  const ui::Size fit = collapsedLabel_->sizeThatFits({textWidth, b.height()});
  // The label is only as wide as its text, up to the full column, which is what lets the pill hug
  // a short prompt.
  collapsedLabel_->setFrame({left, kPadding.top, std::min(fit.width, textWidth), fit.height});

  // While editing, the pill takes nearly the full width: 390 gives 374. Otherwise it is the label
  // plus 32 points, so a 100-point label gives 132. The next line caps it at the header's width
  // for long prompts.
  const double pillWidth = isEditing ? b.width() - 16 : collapsedLabel_->frame().width() + 24 + 16 - 8;
  backgroundView_->setFrame({kOuterPadding.left, 0, std::min(pillWidth, b.width()), b.height()});
  const ui::Rect pill = backgroundView_->frame();
  // Half the height gives round ends on a low pill, up to a cap of 20: a 36-point pill gets 18, a
  // 100-point one gets 20.
  const double radius = std::min(pill.height() * 0.5, 20.0);
  backgroundView_->layer().cornerRadius = radius;
  backgroundView_->layer().cornerCurve = ui::CornerCurve::continuous;
  borderView_->setFrame(pill);
  borderLayer_->setFrame(borderView_->bounds());
  // The path is in the border's own coordinates, hence the zero origin. It holds a fixed size and
  // radius, so it has to be rebuilt whenever the pill changes.
  borderLayer_->shape().path = std::make_shared<const ui::Path>(
      ui::Path::roundedRect({0, 0, pill.width(), pill.height()}, radius, ui::CornerStyle::continuous));

  const ui::Rect label = expandedLabel_->frame();
  if (isEditing) {
    editButton_->sizeToFit();
    const double editWidth = editButton_->bounds().width();
    // The expanded label fills the whole text column, so its right edge is where the column ends.
    // Adding half the button's width puts the button's left side exactly there.
    editButton_->setCenter({label.maxX() + editWidth / 2, collapsedLabel_->frame().midY()});
    sendButton_->setBounds({0, 0, 34, 34});
    const double cx = editButton_->center().x;
    // Places the centre as far from the pill's bottom as from its right edge. With the right edge
    // at 380, a centre x of 360 and a height of 100, y is 80, which is 20 points from both.
    sendButton_->setCenter({cx, pill.height() - (pill.maxX() - cx)});
  } else {
    deleteButton_->sizeToFit();
    deleteButton_->setCenter({label.maxX() + editButton_->bounds().width() / 2, collapsedLabel_->frame().midY()});
  }
}

// Enabled only for a draft that has content and differs from the stored prompt. Both sides are
// trimmed, so adding a space to the end of "a cat" does not count as a change.
void LumoraPromptBreakView::updateSendButtonState() {
  const std::string text = trimmed(editTextView_->text());
  sendButton_->setEnabled(!text.empty() && text != trimmed(prompt_.prompt));
}

bool LumoraPromptBreakView::shouldChangeText(const std::string& replacement) {
  // An empty editor accepts every change, a line break included.
  if (editTextView_->text().empty()) return true;
  // Only a replacement that is exactly one line break submits; pasted text that merely contains
  // line breaks is inserted as usual.
  if (replacement == "\n" && !trimmed(editTextView_->text()).empty()) {
    // The draft has to be copied before endEditing, which overwrites the editor with the stored
    // prompt. Returning false afterwards keeps the line break out of that restored text.
    const std::string text = editTextView_->text();
    endEditing();
    if (auto d = delegate.lock()) d->promptBreakViewDidSubmitText(text);
    editTextView_->resignFirstResponder();
    return false;
  }
  return true;
}

void LumoraPromptBreakView::didTap() {
  if (!isEditing) beginEditing();
}

void LumoraPromptBreakView::notifyDelegate() {
  if (auto d = delegate.lock()) d->promptBreakViewDidTapDelete();
}

void LumoraPromptBreakView::didTapSend() {
  // Copied first for the same reason: after endEditing the editor no longer holds the draft. The
  // delegate hears of the end of editing before it receives the text.
  const std::string text = editTextView_->text();
  endEditing();
  if (auto d = delegate.lock()) d->promptBreakViewDidSubmitText(text);
}

// Nothing here sets isEditing, and keyboardWillShow ignores the keyboard while it is false. The
// delegate is therefore told before the editor takes focus, which is what brings the keyboard up.
void LumoraPromptBreakView::beginEditing() {
  if (engine_.forceStopEditing) engine_.forceStopEditing();
  editButton_->setImage(ui::Image::systemNamed("xmark", 13));
  editButton_->setHidden(false);
  if (auto d = delegate.lock()) d->promptBreakViewDidBeginEditing(*this);
  editTextView_->setHidden(false);
  collapsedLabel_->setHidden(true);
  sendButton_->setHidden(false);
  editTextView_->becomeFirstResponder();
}

void LumoraPromptBreakView::endEditing() {
  // The delegate is told first, while the editor still holds the draft and is still visible.
  if (auto d = delegate.lock()) d->promptBreakViewDidEndEditing(*this);
  editButton_->setHidden(true);
  editTextView_->setHidden(true);
  collapsedLabel_->setHidden(false);
  sendButton_->setHidden(true);
  // Discards the draft, so the next edit starts from the stored prompt. The send button is
  // disabled below to match, as the two texts are equal again.
  editTextView_->setText(prompt_.prompt);
  editTextView_->resignFirstResponder();
  sendButton_->setEnabled(false);
}

void LumoraPromptBreakView::keyboardWillShow(const ui::KeyboardNotification& notification) {
  if (notification.endFrame.isEmpty()) return;  // no end frame reported
  // Each header in a window observes the keyboard, so this check leaves the scrolling request to
  // the one being edited.
  if (isEditing && engine_.scrollPromptToAboveKeyboardIfNeeded) {
    engine_.scrollPromptToAboveKeyboardIfNeeded(*this, notification.endFrame);
  }
}

void LumoraPromptBreakView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  borderLayer_->strokeColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.25);
  // The blur style is picked from the current traits, so it has to be chosen again on each change:
  // dark blur in dark mode, thick material otherwise.
  backgroundView_->effect = ui::VisualEffect{traitCollection().isDark() ? ui::BlurStyle::dark : ui::BlurStyle::systemThickMaterial,
                                             false};
}

}  // namespace zorb::imagegen

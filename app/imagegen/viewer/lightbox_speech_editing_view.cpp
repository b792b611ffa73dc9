/*
 * Edits speech text in one field and keeps the send button, the layout and the delegate in step
 * with the field's focus and content. Focus changes come in through FieldDelegate, typing through
 * the editingChanged action, and tags through insertTag; all of them end in updateSendButton,
 * which also lays the view out again. Sending rewrites the field before the delegate hears of it,
 * so the delegate can read the final text from the field.
 */
#include "app/imagegen/viewer/lightbox_speech_editing_view.h"

#include "app/imagegen/viewer/text_tts_parser.h"
#include "platform/ui/core/font.h"

namespace zorb::imagegen {

namespace {

// Decodes UTF-8 so that lengths match the field's UTF-16 offsets. The lead byte gives the sequence
// length: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 = 0xE9. A sequence cut off by the end of
// the string yields the bits read so far, and a stray continuation byte stands for itself.
std::u16string toUtf16(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    std::size_t n = 1;
    if (c >= 0xF0) cp = c & 0x07, n = 4;
    else if (c >= 0xE0) cp = c & 0x0F, n = 3;
    else if (c >= 0xC0) cp = c & 0x1F, n = 2;
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Code points beyond 16 bits take two units: 0x1F600 leaves 0xF600, which splits into D83D
      // and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::shared_ptr<appui::ZBButton> makeTagButton(const std::string& title, bool tintedTitle) {
  auto button = std::make_shared<appui::ZBButton>();
  if (tintedTitle) button->setTitleColor(button->tintColor());
  // The bordered look: a tinted capsule with the title padded by 12.
  button->layer().cornerRadius = 8;
  button->setBackgroundColor(ui::Color::white().withAlphaComponent(0.15));
  button->setTitle(title);
  return button;
}

}  // namespace

// Forwards the field's editing callbacks to the view that owns both.
class LightboxSpeechEditingView::FieldDelegate : public ui::TextInputDelegate {
 public:
  // Keeps a plain reference, so the view has to outlive any callback made through this object.
  explicit FieldDelegate(LightboxSpeechEditingView& view) : view_(view) {}
  void didBeginEditing(ui::View&) override {
    view_.tellBegin();
    view_.updateSendButton();
  }
  void didEndEditing(ui::View&) override {
    view_.tellEnd();
    view_.updateSendButton();
  }
  bool shouldReturn(ui::View&) override { return false; }  // the return key does nothing

 private:
  LightboxSpeechEditingView& view_;
};

LightboxSpeechEditingView::LightboxSpeechEditingView(const ui::Rect& frame)
    : View(frame),
      textField_(std::make_shared<ui::TextField>()),
      sendButton_(std::make_shared<appui::ZBButton>()),
      ivraButton_(makeTagButton("Ivra", true)),     // voice name
      kadroButton_(makeTagButton("Kadro", true)),   // voice name
      pauseButton_(makeTagButton("Pause", false)),  // pause tag
      fieldDelegate_(std::make_shared<FieldDelegate>(*this)) {
  setTintColor(ui::Color::white());
  textField_->layer().borderWidth = 1;  // rounded-rectangle border
  textField_->layer().borderColor = ui::Color::system(ui::SystemColor::separator);
  textField_->layer().cornerRadius = 5;
  textField_->textInsets = {0, 8, 0, 8};
  textField_->placeholder = "Add speech...";
  textField_->returnKeyEndsEditing = false;
  sendButton_->setTitleColor(sendButton_->tintColor());
  sendButton_->setTitle("Close");
  sendButton_->titleLabel().setFont(ui::Font::preferred(ui::TextStyle::callout));
  textField_->inputDelegate = fieldDelegate_;
  textField_->addAction(ui::ControlEvent::editingChanged, [this](ui::Control&) { updateSendButton(); });
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{textField_, sendButton_, ivraButton_,
                                                                         kadroButton_, pauseButton_}) {
    addSubview(v);
  }
  sendButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { didTapSend(); });
  ivraButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { insertTag("[Ivra: ]"); });
  kadroButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { insertTag("[Kadro: ]"); });
  pauseButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { insertTag("[Pause: 1.0]"); });
  // Starts with the button hidden, as the field has no focus yet. It comes last because it lays
  // out all the subviews; during construction the call runs this class's version, not an override.
  updateSendButton();
}

// The field is shared and may outlive this view, so it must not keep a delegate that refers back
// to it.
LightboxSpeechEditingView::~LightboxSpeechEditingView() { textField_->inputDelegate.reset(); }

void LightboxSpeechEditingView::tellBegin() {
  if (auto d = delegate.lock()) d->speechEditingViewDidBeginEditing();
}

void LightboxSpeechEditingView::tellEnd() {
  if (auto d = delegate.lock()) d->speechEditingViewDidEndEditing();
}

void LightboxSpeechEditingView::didTapSend() {
  const std::string text = textField_->text();
  if (!text.empty()) {
    // The button's title and the delegate both depend on the parsed text, so it goes into the
    // field first.
    textField_->setText(TextTTSParser::parse(text));
    updateSendButton();
    if (auto d = delegate.lock()) d->speechEditingViewDidTapSend();
    return;
  }
  textField_->resignFirstResponder();
  // The field's own end-of-editing callback also leads to tellEnd, so the delegate must accept a
  // repeated end. The same holds for the begin call in insertTag.
  tellEnd();
}

void LightboxSpeechEditingView::insertTag(const std::string& tag) {
  if (!textField_->isEditable) return;  // no selection to insert at
  if (!textField_->isFirstResponder()) {
    tellBegin();
    textField_->becomeFirstResponder();
  }
  const ui::TextRange selection = textField_->selectedRange();
  std::size_t start = selection.location;
  const std::size_t length = selection.length;
  // Only a bare caret is moved out of a tag; a selected range is replaced where it stands.
  if (length == 0) {
    const std::u16string text = textField_->utf16();
    // Looks for the nearest "[" strictly left of the caret; at 0 there is none, and start - 1
    // would wrap.
    const std::size_t open = start == 0 ? std::u16string::npos : text.rfind(u'[', start - 1);
    if (open != std::u16string::npos) {
      const std::size_t close = text.find(u']', open + 1);
      // In "[Ivra: ]" with the caret at 7, open is 0 and close is 7, so the new tag goes in at 8.
      // A caret already at 8 is past the tag and stays, as does one after a "[" that is never
      // closed.
      if (close != std::u16string::npos && open < start && start <= close) start = close + 1;
    }
  }
  if (!textField_->replace({start, length}, tag)) return;
  const std::size_t tagLength = toUtf16(tag).size();
  // One unit before the tag's end: "[Pause: 1.0]" has 12 units, so inserted at 8 it puts the caret
  // at 19. The check below skips an empty tag and a caret beyond the text the field really holds.
  const std::size_t caret = start + tagLength - 1;
  if (tagLength > 0 && caret <= textField_->utf16().size()) textField_->setSelectedRange({caret, 0});
  updateSendButton();
}

void LightboxSpeechEditingView::updateSendButton() {
  if (textField_->isFirstResponder()) {
    sendButton_->setHidden(false);
    sendButton_->setTitle(textField_->text().empty() ? "Close" : "Send");
  } else {
    sendButton_->setHidden(true);
  }
  // Hiding or showing the button changes the field's width.
  layoutSubviews();
}

ui::Size LightboxSpeechEditingView::sizeThatFits(ui::Size size) const {
  // Comes to 8 + 40 + 8 + 40 + 8 = 104, whatever height is offered.
  return {size.width, kSpacing + kRowHeight + kSpacing + kButtonRowHeight + kSpacing};
}

void LightboxSpeechEditingView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  sendButton_->setFrame({width - kButtonWidth - kSpacing, kSpacing, kButtonWidth, kRowHeight});
  // At width 390 the field gets 374 alone, or 306 beside the button, which then starts at 322
  // after a gap of 8.
  const double fieldWidth = sendButton_->isHidden() ? width - 2 * kSpacing : width - kButtonWidth - 3 * kSpacing;
  textField_->setFrame({kSpacing, kSpacing, fieldWidth, kRowHeight});
  double x = kSpacing;
  const double top = kSpacing + kRowHeight + kSpacing;
  for (const auto& button : {ivraButton_, kadroButton_, pauseButton_}) {
    // The huge width lets each title be measured without a limit; the row runs left to right and
    // does not wrap.
    ui::Size fit = button->sizeThatFits({1e9, kButtonRowHeight});
    fit.width += 2 * 12;  // the title's padding
    button->setFrame({x, top, fit.width, fit.height});
    x += fit.width + kSpacing;
  }
}

}  // namespace zorb::imagegen

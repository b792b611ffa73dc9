// LightboxSpeechEditingView: the lightbox's editor of text for generated
// voices: a one-line field with a Send/Close button beside it and a row of
// three buttons that insert markup tags ("[Ivra: ]", "[Kadro: ]",
// "[Pause: 1.0]"). A tag typed with the caret inside another tag goes after
// that tag; the caret then waits inside the new tag. Send normalises the
// text (TextTTSParser) and tells the delegate; Close on an empty field drops
// the focus.
//
// The send button shows only while the field has the focus: "Close" while
// it is empty, "Send" otherwise. Offsets are UTF-16 units, as the field's.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto editor = std::make_shared<LightboxSpeechEditingView>(ui::Rect{0, 0, 390, 104});
//   editor->delegate = lightbox;
#pragma once

#include <memory>
#include <string>

#include "app/ui/kit/zb_button.h"
#include "platform/ui/views/text_field.h"

namespace zorb::imagegen {

class LightboxSpeechEditingViewDelegate {
 public:
  virtual ~LightboxSpeechEditingViewDelegate() = default;
  // Send with a non-empty text; the field already holds the normalised text.
  virtual void speechEditingViewDidTapSend() = 0;
  // The field started editing, or a tag button is about to focus it.
  virtual void speechEditingViewDidBeginEditing() = 0;
  // The field ended editing, or Close was tapped on an empty field.
  virtual void speechEditingViewDidEndEditing() = 0;
};

class LightboxSpeechEditingView : public ui::View {
 public:
  static constexpr double kButtonWidth = 60;
  static constexpr double kRowHeight = 40;
  static constexpr double kButtonRowHeight = 40;
  static constexpr double kSpacing = 8;

  explicit LightboxSpeechEditingView(const ui::Rect& frame = {});
  ~LightboxSpeechEditingView() override;
  std::string className() const override { return "LightboxSpeechEditingView"; }

  std::weak_ptr<LightboxSpeechEditingViewDelegate> delegate;
  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  const std::shared_ptr<appui::ZBButton>& sendButton() const { return sendButton_; }
  const std::shared_ptr<appui::ZBButton>& ivraButton() const { return ivraButton_; }
  const std::shared_ptr<appui::ZBButton>& kadroButton() const { return kadroButton_; }
  const std::shared_ptr<appui::ZBButton>& pauseButton() const { return pauseButton_; }

  virtual void didTapSend();
  // Inserts `tag` at the selection (after an enclosing tag when the caret
  // is inside one) and leaves the caret before the tag's "]".
  virtual void insertTag(const std::string& tag);
  virtual void updateSendButton();

  bool isEditingSpeech() const { return textField_->isFirstResponder(); }
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  class FieldDelegate;
  void tellBegin();
  void tellEnd();

  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<appui::ZBButton> sendButton_;
  std::shared_ptr<appui::ZBButton> ivraButton_;
  std::shared_ptr<appui::ZBButton> kadroButton_;
  std::shared_ptr<appui::ZBButton> pauseButton_;
  std::shared_ptr<FieldDelegate> fieldDelegate_;
};

}  // namespace zorb::imagegen

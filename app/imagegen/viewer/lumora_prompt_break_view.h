// LumoraPromptBreakView: the header of a group of generated images: the
// prompt on one line in a blurred pill that hugs the text (16 points either
// side). A tap turns it into an inline editor (up to 200 points of text)
// with a close button and a send button; sending, the return key on a
// non-blank text, or the close button end editing, and edits that were not
// sent are dropped. A long press offers "Copy" (the stored prompt).
//
// The header talks to the engine only through `PromptHeaderEngine`; the
// rest goes to its delegate, the prompt section that sizes and places it
// and sets `isEditing` in its animation.
//
// Lives on the main loop. The delegate is held weakly.
//
//   auto header = std::make_shared<LumoraPromptBreakView>(engine, prompt);
//   header->setFrame({0, 0, 390, header->sizeThatFits({390, 0}).height});
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/imagegen/viewer/circular_arrow_button.h"
#include "app/models/imagegen/lumora_prompt.h"
#include "app/ui/kit/zb_button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/visual_effect_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
class ShapeView;
}

namespace zorb::imagegen {

class LumoraPromptBreakView;

// What the header publishes on the engine: the stop of every other editor
// (owners end editing on all their headers, synchronously) and the request
// to lift an editor above the keyboard.
struct PromptHeaderEngine {
  std::function<void()> forceStopEditing;
  std::function<void(LumoraPromptBreakView& header, const ui::Rect& keyboardEndFrame)> scrollPromptToAboveKeyboardIfNeeded;
};

class LumoraPromptBreakViewDelegate {
 public:
  virtual ~LumoraPromptBreakViewDelegate() = default;
  virtual void promptBreakViewDidBeginEditing(LumoraPromptBreakView& header) = 0;
  virtual void promptBreakViewDidEndEditing(LumoraPromptBreakView& header) = 0;
  virtual void promptBreakViewDidSubmitText(const std::string& text) = 0;
  virtual void promptBreakViewDidTapDelete() = 0;
};

class LumoraPromptBreakView : public ui::View {
 public:
  static constexpr double kMinimumExpandedHeight = 64;
  static constexpr double kMaximumExpandedHeight = 200;
  static constexpr ui::EdgeInsets kPadding{11, 16, 11, 16};
  static constexpr ui::EdgeInsets kOuterPadding{0, 8, 0, 8};

  LumoraPromptBreakView(PromptHeaderEngine engine, LumoraPrompt prompt);
  ~LumoraPromptBreakView() override;
  std::string className() const override { return "LumoraPromptBreakView"; }

  const LumoraPrompt& prompt() const { return prompt_; }
  std::weak_ptr<LumoraPromptBreakViewDelegate> delegate;
  // Set by the owning section's animation.
  bool isEditing = false;
  bool isShowingDeleteButton = false;

  const std::shared_ptr<ui::Label>& collapsedLabel() const { return collapsedLabel_; }
  const std::shared_ptr<ui::Label>& expandedLabel() const { return expandedLabel_; }
  const std::shared_ptr<appui::ZBButton>& editButton() const { return editButton_; }
  const std::shared_ptr<appui::ZBButton>& deleteButton() const { return deleteButton_; }
  const std::shared_ptr<CircularArrowButton>& sendButton() const { return sendButton_; }
  const std::shared_ptr<ui::VisualEffectView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<ui::View>& borderView() const { return borderView_; }
  const ui::ShapeView& borderLayer() const { return *borderLayer_; }
  const std::shared_ptr<ui::TextView>& editTextView() const { return editTextView_; }

  virtual void updatePromptText(const LumoraPrompt& prompt);
  ui::Size sizeThatFits(ui::Size size) const override;
  virtual ui::Size expandedContentHeight(double width) const;
  virtual void notifyDelegate();
  virtual void didTapSend();
  virtual void beginEditing();
  virtual void endEditing();
  virtual void keyboardWillShow(const ui::KeyboardNotification& notification);
  // A tap on the pill.
  void didTap();
  // The menu of a long press: "Copy".
  std::shared_ptr<ui::Menu> contextMenu();

  // Touches land only on what the header draws (its pill and buttons);
  // the band beside the pill passes them to the tiles under it.
  ui::View* hitTest(ui::Point p) override;
  void layoutSubviews() override;
  void didMoveToWindow() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  class EditorDelegate;
  void updateSendButtonState();
  // The return key; false refuses the change.
  bool shouldChangeText(const std::string& replacement);

  PromptHeaderEngine engine_;
  LumoraPrompt prompt_;
  std::shared_ptr<ui::Label> collapsedLabel_;
  std::shared_ptr<ui::Label> expandedLabel_;
  std::shared_ptr<appui::ZBButton> editButton_;
  std::shared_ptr<appui::ZBButton> deleteButton_;
  std::shared_ptr<CircularArrowButton> sendButton_;
  std::shared_ptr<ui::VisualEffectView> backgroundView_;
  std::shared_ptr<ui::View> borderView_;
  std::shared_ptr<ui::ShapeView> borderLayer_;
  std::shared_ptr<ui::TextView> editTextView_;
  std::shared_ptr<EditorDelegate> editorDelegate_;
  ui::ObserverToken keyboardToken_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::imagegen

// LightboxScrolling: the vertical scroll of a lightbox: whether the media is
// in view, the sticky prompt headers, the fade of the scroll mask at the
// bottom, the content's height, and the keyboard: its height over the
// screen, the insets that keep the content above it, and the editors
// scrolled above it.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only. It is the scroll view's delegate, held weakly through the
// lightbox.
//
//   lightbox->scrolling().handleKeyboardInfo(info);
//   EXPECT_EQ(lightbox->scrolling().keyboardHeight(), 300);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/imagegen/lumora_image.h"
#include "app/ui/keyboard_observer.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
class GradientView;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LightboxScrolling : public ui::ScrollViewDelegate {
 public:
  explicit LightboxScrolling(LumoraLightboxViewController& lightbox);
  ~LightboxScrolling() override;

  void scrollViewDidScroll(ui::ScrollView& scroll) override;
  void updateStickyPrompts();

  // The scroll mask's fade locations (bottom 15 % faded, or none).
  const std::vector<double>& scrollMaskLocations() const { return maskLocations_; }
  // Each move of the mask's locations: from, to, over 0.35 s ease-in-out,
  // under the key "locations"; the final locations are set at once.
  struct MaskAnimation {
    std::vector<double> from;
    std::vector<double> to;
    double duration = 0.35;
    std::string key = "locations";
  };
  const std::vector<MaskAnimation>& maskAnimations() const { return maskAnimations_; }
  // No fade for an uploaded picture, else the bottom's.
  void animateMask(bool userUploaded);
  // The mask covers the scroll view's container.
  void layoutMask(const ui::Rect& containerBounds);
  // The displayed item changed: playback gate and scroll-mask fade.
  void currentLightboxDisplayedImage(const std::optional<LumoraImage>& item);

  double contentTotalHeight() const { return contentTotalHeight_; }
  void setContentTotalHeight(double height) { contentTotalHeight_ = height; }
  double keyboardHeight() const { return keyboardHeight_; }
  double keyboardPlusToolbarHeight() const { return keyboardPlusToolbarHeight_; }
  // Another text field's keyboard changed.
  void handleKeyboardInfo(const appui::KeyboardObserver::Info& info);
  // The window's keyboard notifications; `endFrame` is none when the
  // notification carries no frame.
  void keyboardWillShow(const std::optional<ui::Rect>& endFrame);
  void keyboardWillHide() {}
  // Follows the window's keyboard notifications (once).
  void observeKeyboard(ui::Window& window);
  void scrollPromptToAboveKeyboard(ui::View& view, const ui::Rect& keyboardFrame);
  void inputHasFocusChanged(bool focused);
  // After 0.75 s, the end of the content for the item's edit conversation.
  void scrollToBottomForConversation(const std::string& assetID);

 private:
  void applyKeyboardInsets(const appui::KeyboardObserver::Info& info);

  LumoraLightboxViewController& lightbox_;
  std::shared_ptr<ui::GradientView> scrollMask_;
  std::vector<double> maskLocations_{0, 0.1, 0.85, 1};
  std::vector<MaskAnimation> maskAnimations_;
  double keyboardHeight_ = 0;
  double keyboardPlusToolbarHeight_ = 0;
  double contentTotalHeight_ = 0;
  std::optional<ui::ObserverToken> keyboardToken_;
};

}  // namespace zorb::imagegen

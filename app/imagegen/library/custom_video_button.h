// The make-video control of the full-screen viewer: a 40-point pill of the
// make-video button ("Make Video", "Redo" once the item has a video, or the
// percentage over a moving shimmer with the animated logo while a video is
// being made) and, 2 points to its right, an appendage: a chevron opening
// the video modes menu, or a text cursor for a custom prompt. Without an
// appendage the button alone is a full pill.
//
// The container acts on no tap itself: the owner adds targets to its two
// tap recognisers and sets the mode callbacks. Menus close whenever an
// image upload is requested. Lives on the main loop; timers and deferred
// steps hold the views weakly.
//
//   auto control = std::make_shared<CustomVideoButton>(item, context);
//   control->animateButton()->updateProgressState(37, false);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/library/circle_icon_button.h"
#include "app/imagegen/library/percent_count_up.h"
#include "app/imagegen/library/video_mode_menu.h"
#include "app/ui/kit/custom_button.h"
#include "app/ui/kit/shimmering_background_view.h"
#include "app/ui/kit/zb_button.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::imagegen {

// What the control needs of the app: the clock, the configured modes, what
// the menu knows of gates and user (none: no user manager, no menu), the
// age checks, the make-video icon setting and the upload requests.
struct VideoButtonContext {
  ui::Timeline* timeline = nullptr;
  std::vector<models::LumoraTabVideoConfig::AvailableMode> modes;
  std::function<std::optional<VideoModeFacts>()> facts;
  VideoModeAgeChecks ageChecks;
  // The asset named by the make-video icon setting, if any.
  std::function<std::optional<std::string>()> makeVideoIcon;
  // Subscribes to image upload requests; the returned value ends it.
  std::function<runtime::Cancellable(std::function<void()>)> onUploadRequested;
};

// The make-video button's outline for a W × H button whose right corners
// have radius r: a half circle at the left end.
ui::Path makeVideoOutline(double width, double height, double rightCornerRadius);
// An appendage's outline: corners of radius 2 on the left, a half circle at
// the right end.
ui::Path appendageOutline(const ui::Rect& rect);

class CustomVideoAnimateButton : public appui::CustomButton {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kIconSize = 20;
  static constexpr double kIconLabelSpacing = 6;

  CustomVideoAnimateButton(LumoraImage image, VideoButtonContext context);
  ~CustomVideoAnimateButton() override;
  std::string className() const override { return "CustomVideoAnimateButton"; }

  LumoraImage image;
  std::function<void(std::string)> onModeSelected;
  bool isReanimate = false;
  ui::EdgeInsets padding{0, 12, 0, 8};
  double rightCornerRadius = 2;

  double progress() const { return progress_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<appui::ZBButton>& menuButton() const { return menuButton_; }
  const std::shared_ptr<appui::ShimmeringBackgroundView>& shimmer() const { return shimmer_; }
  const std::shared_ptr<ui::View>& logoView() const { return logo_; }
  const RoundButtonBorder& border() const { return border_; }
  const PercentCountUp& countUp() const { return countUp_; }

  // The idle face for `isReanimate` (nothing while generating).
  virtual void updateTitle();
  virtual void buildModesMenu();
  virtual void updateProgressState(double progress, bool immediately);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  VideoButtonContext context_;
  std::shared_ptr<ui::VisualEffectView> background_;
  std::shared_ptr<ui::View> shimmerContainer_;
  std::shared_ptr<appui::ShimmeringBackgroundView> shimmer_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> logo_;
  RoundButtonBorder border_;
  std::shared_ptr<appui::ZBButton> menuButton_;
  std::shared_ptr<VideoModeChooser> chooser_;
  runtime::Cancellable uploads_;
  // Deferred menu steps check it before touching the button.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  double progress_ = 0;
  PercentCountUp countUp_;
};

// The chevron appendage that opens the video modes menu.
class CustomVideoAnimateWithMenuButton : public appui::CustomButton {
 public:
  CustomVideoAnimateWithMenuButton(LumoraImage image, VideoButtonContext context);
  std::string className() const override { return "CustomVideoAnimateWithMenuButton"; }

  LumoraImage image;
  std::function<void(std::string)> onModeSelected = [](std::string) {};
  ui::EdgeInsets padding{0, 4, 0, 12};
  const std::shared_ptr<appui::ZBButton>& menuButton() const { return menuButton_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

  virtual void buildModesMenu();
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  VideoButtonContext context_;
  std::shared_ptr<ui::VisualEffectView> background_;
  std::shared_ptr<ui::ImageView> imageView_;
  RoundButtonBorder border_;
  std::shared_ptr<appui::ZBButton> menuButton_;
  std::shared_ptr<VideoModeChooser> chooser_;
  runtime::Cancellable uploads_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The text-cursor appendage for a custom prompt.
class CustomVideoAnimateWithPromptButton : public appui::CustomButton {
 public:
  CustomVideoAnimateWithPromptButton();
  std::string className() const override { return "CustomVideoAnimateWithPromptButton"; }
  ui::EdgeInsets padding{0, 4, 0, 12};
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  std::shared_ptr<ui::VisualEffectView> background_;
  std::shared_ptr<ui::ImageView> imageView_;
  RoundButtonBorder border_;
};

class CustomVideoButton : public ui::View {
 public:
  static constexpr double kGap = 2;

  CustomVideoButton(LumoraImage image, VideoButtonContext context);
  std::string className() const override { return "CustomVideoButton"; }

  const LumoraImage& image() const { return image_; }
  // Hands the item to both menu-bearing buttons.
  void setImage(LumoraImage image);
  bool allowPromptButton = false;
  bool allowMenuButton = true;
  bool isReanimate = false;

  const std::shared_ptr<CustomVideoAnimateButton>& animateButton() const { return animate_; }
  const std::shared_ptr<CustomVideoAnimateWithMenuButton>& animateWithMenuButton() const { return withMenu_; }
  const std::shared_ptr<CustomVideoAnimateWithPromptButton>& animateWithPromptButton() const { return withPrompt_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& animateTapGesture() const { return animateTap_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& animateWithPromptTapGesture() const { return promptTap_; }

  ui::Size sizeThatFits(ui::Size size) const override;
  ui::Size intrinsicContentSize() const override { return sizeThatFits({}); }
  void layoutSubviews() override;

 private:
  LumoraImage image_;
  std::shared_ptr<CustomVideoAnimateButton> animate_;
  std::shared_ptr<CustomVideoAnimateWithMenuButton> withMenu_;
  std::shared_ptr<CustomVideoAnimateWithPromptButton> withPrompt_;
  std::shared_ptr<ui::TapGestureRecognizer> animateTap_;
  std::shared_ptr<ui::TapGestureRecognizer> promptTap_;
};

}  // namespace zorb::imagegen

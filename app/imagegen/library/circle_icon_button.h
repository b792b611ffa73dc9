// The round icon buttons of the image screens: a background clipped to a
// circle, a thin outline in the label colour at 25 % (re-resolved on every
// appearance change) and an icon half the button's side in the label
// colour. Taps and press feedback come from ZBButton.
//
// - CircleIconButton: the caller's background view fills the button (the
//   tile's heart, the library's close button).
// - LargeCircleIconButton: a blurred disc inset 16 points inside a larger
//   touch area; the clear margin shows what lies beneath it, and its holder
//   may let a tap there through to a control beneath.
// - LoadableCircleIconButton: a blurred disc that shows a spinner while an
//   operation runs and a checkmark for 1.5 s when it succeeded.
//
// - CapsuleButton: a capsule with an image and a title over a blur that
//   follows the appearance (dark, else the thick material); 40 points high
//   and at least 100 wide.
//
// The icon is an app asset when `isAsset` is set, else a system symbol.
// Lives on the main loop. The checkmark restore holds the button weakly.
//
//   auto close = std::make_shared<CircleIconButton>("xmark", false, blur, 40);
//   close->addTarget(owner, "close", [](ui::View&, ZBButton&) { ... }, ui::ControlEvent::touchUpInside);
#pragma once

#include <memory>
#include <string>

#include "app/ui/kit/zb_button.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::imagegen {

// The outline shared by the family: a non-interactive view on top holding
// one stroked shape that follows a background view.
class RoundButtonBorder {
 public:
  RoundButtonBorder();
  const std::shared_ptr<ui::View>& view() const { return view_; }
  const ui::ShapeView& shape() const { return *shape_; }
  // Takes `background`'s frame and a rounded rectangle of its bounds with its
  // corner radius.
  void follow(const ui::View& background);
  // Takes `path` as the outline, over the view's bounds.
  void followPath(const ui::Path& path);
  // The stroke: the label colour at 25 % for `traits`.
  void resolveColor(const ui::TraitCollection& traits);

 private:
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<ui::ShapeView> shape_;
};

ui::Image roundButtonIcon(const std::string& name, bool isAsset, double side);

class CircleIconButton : public appui::ZBButton {
 public:
  CircleIconButton(const std::string& iconName, bool isAsset, std::shared_ptr<ui::View> background, double size);
  std::string className() const override { return "CircleIconButton"; }

  double size() const { return size_; }
  const std::shared_ptr<ui::View>& backgroundView() const { return background_; }
  const std::shared_ptr<ui::ImageView>& iconImageView() const { return icon_; }
  const RoundButtonBorder& border() const { return border_; }

  // Puts `image` on the icon view whatever the state.
  void setIcon(const ui::Image& image) { icon_->setImage(image); }
  void setButtonTint(const ui::Color& color);

  // Fixed at `size` square, as its width and height constraints say.
  ui::Size intrinsicContentSize() const override { return {size_, size_}; }
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  double size_;
  std::shared_ptr<ui::View> background_;
  std::shared_ptr<ui::ImageView> icon_;
  RoundButtonBorder border_;
};

class LargeCircleIconButton : public appui::ZBButton {
 public:
  static constexpr double kPadding = 16;

  LargeCircleIconButton(const std::string& iconName, bool isAsset, double size);
  std::string className() const override { return "LargeCircleIconButton"; }

  const std::shared_ptr<ui::VisualEffectView>& backgroundView() const { return background_; }
  const std::shared_ptr<ui::ImageView>& iconImageView() const { return icon_; }
  const RoundButtonBorder& border() const { return border_; }
  void setIcon(const ui::Image& image) { icon_->setImage(image); }

  // Whether `p`, in the button's coordinates, lies on its disc rather than
  // on the clear margin around it.
  bool discContains(ui::Point p) const;

  ui::Size intrinsicContentSize() const override { return {size_, size_}; }
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  double size_;
  std::shared_ptr<ui::VisualEffectView> background_;
  std::shared_ptr<ui::ImageView> icon_;
  RoundButtonBorder border_;
};

class LoadableCircleIconButton : public appui::ZBButton {
 public:
  static constexpr double kCheckmarkDuration = 1.5;

  LoadableCircleIconButton(const std::string& iconName, bool isAsset, double size, ui::Timeline& timeline);
  std::string className() const override { return "LoadableCircleIconButton"; }

  const std::shared_ptr<ui::VisualEffectView>& backgroundView() const { return background_; }
  const std::shared_ptr<ui::ImageView>& iconImageView() const { return icon_; }
  const std::shared_ptr<ui::ImageView>& checkmarkImageView() const { return checkmark_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return spinner_; }
  void setIcon(const ui::Image& image) { icon_->setImage(image); }

  // Spinner on and taps off (true), or back to the icon (false).
  virtual void setLoading(bool loading);
  // The checkmark for 1.5 s, taps on; then the icon again.
  virtual void finishLoading();

  ui::Size intrinsicContentSize() const override { return {size_, size_}; }
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  double size_;
  ui::Timeline& timeline_;
  std::shared_ptr<ui::VisualEffectView> background_;
  std::shared_ptr<ui::ImageView> checkmark_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  RoundButtonBorder border_;
};

class CapsuleButton : public appui::ZBButton {
 public:
  static constexpr double kHeight = 40;
  static constexpr double kMinimumWidth = 100;

  explicit CapsuleButton(const ui::Rect& frame = {});
  std::string className() const override { return "CapsuleButton"; }

  // The symbol size of the image: the footnote text style's.
  double imagePointSize() const { return imagePointSize_; }
  const std::shared_ptr<ui::VisualEffectView>& backgroundView() const { return background_; }
  const RoundButtonBorder& border() const { return border_; }

  // Content width, at least 100; always 40 high.
  ui::Size intrinsicContentSize() const override;
  ui::Size sizeThatFits(ui::Size size) const override;
  // Fits the content, keeps the origin, forces the height to 40 and lays
  // out at once.
  void sizeToFit();
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 protected:
  virtual void setupButton();

 private:
  double imagePointSize_;
  std::shared_ptr<ui::VisualEffectView> background_;
  RoundButtonBorder border_;
};

}  // namespace zorb::imagegen

// PillVideoProgressView: the pill in a media tile's bottom-right corner,
// 34 points high, in one of three faces: a play icon offering to make a
// video (34 wide), the icon with a short text beside it (the text's width
// + 47), or the percentage of a video being generated (60 wide) counting
// smoothly toward each new value. The transcript's picture cells use the
// same pill. The text face needs its full width: offered less (or laid out
// narrower), the pill shows the icon face instead, so a narrow tile never
// gets a pill wider than itself.
//
// Assigning `progress`: from 0 the new value shows at once; an equal value
// changes nothing; otherwise the text counts toward it (a lower value
// jumps). The owner sets the face flags, then calls updateContentVisibility
// and asks for layout. Lives on the main loop; the count-up holds the pill
// weakly.
//
//   auto pill = std::make_shared<PillVideoProgressView>(timeline);
//   pill->isLoading = true;
//   pill->updateContentVisibility();
//   pill->setProgress(40);
#pragma once

#include <memory>
#include <string>

#include "app/ui/kit/zb_button.h"
#include "app/imagegen/library/percent_count_up.h"
#include "app/imagegen/library/circle_icon_button.h"
#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"

namespace zorb::imagegen {

class PillVideoProgressView final : public appui::ZBButton {
 public:
  static constexpr double kCornerRadius = 16;
  static constexpr double kIconSize = 19;
  static constexpr double kHorizontalPadding = 10;
  static constexpr double kVerticalPadding = 6;
  static constexpr double kIconTextSpacing = 8;
  static constexpr double kFixedHeight = 34;

  explicit PillVideoProgressView(ui::Timeline& timeline);
  std::string className() const override { return "PillVideoProgressView"; }

  bool isLoading = false;
  bool isShowingMakeVideoLabel = false;

  double progress() const { return progress_; }
  void setProgress(double progress);

  const std::shared_ptr<ui::Label>& label() const { return label_; }
  // Made on first use.
  const std::shared_ptr<ui::ImageView>& iconView();
  const std::shared_ptr<ui::Label>& makeVideoLabel();
  const std::shared_ptr<appui::CustomBlurEffectView>& blurEffectView();
  bool hasMakeVideoLabel() const { return makeVideoLabel_ != nullptr; }
  const PercentCountUp& countUp() const { return countUp_; }

  // Shows the subviews of the current face.
  void updateContentVisibility();

  // The size of the current face. A positive offered width narrower than the
  // text face gives the icon face's size; other offers are ignored.
  ui::Size sizeThatFits(ui::Size size) const override;
  ui::Size intrinsicContentSize() const override { return sizeThatFits({}); }
  void layoutSubviews() override;
  void traitCollectionDidChange(const ui::TraitCollection& previous) override;

 private:
  // The width of the icon-and-text face: the text, the icon, the gap and
  // the paddings.
  double textFaceWidth() const;

  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> makeVideoLabel_;
  std::shared_ptr<appui::CustomBlurEffectView> blur_;
  RoundButtonBorder border_;
  double progress_ = 0;
  PercentCountUp countUp_;
};

}  // namespace zorb::imagegen

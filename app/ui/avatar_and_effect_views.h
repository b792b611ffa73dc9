// Four small views other screens place:
//  - UserProfileAvatarImageView: the signed-in user's round profile picture,
//    or a person symbol on a faint disc when there is none (no profile, no
//    picture address, or a failed load). Each profile reloads the picture;
//    the last load to finish wins.
//  - VariableBlurUIView and VariableBlurView: a blur that fades along the
//    vertical axis from full strength at one edge to none towards the other.
//  - WaveFormView: thin vertical bars, one per audio sample (0 to 1 of the
//    height), spread over the full width.
//  - ZoomScrollViewController: one picture in a zooming scroll view, fitted
//    and centred, zoomable up to twice its size.
//
// Main loop only.
//
//   Node avatar = UserProfileAvatarImageView(80).environmentObject(profileSource);
//   Node bars = WaveFormView(levels).frame(120, 24);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/user_profile.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::appui {

// Where the avatar learns the profile and loads its picture (the user
// manager and the authenticated image loader); an environment object.
struct ProfilePictureSource {
  std::optional<runtime::Publisher<std::optional<models::UserProfile>>> userProfile;
  std::function<void(const std::string& url, std::function<void(std::optional<ui::Image>)>)> loadAuthenticatedImage;
};

// `profileLength` at the default text size; it scales with the user's.
ui::Node UserProfileAvatarImageView(double profileLength);

enum class VariableBlurDirection { blurredTopClearBottom, blurredBottomClearTop };

// The filter behind the variable blur, as set on the blur's backdrop.
struct VariableBlurFilter {
  double inputRadius = 0;
  ui::PixelBuffer inputMaskImage;  // alpha is the blur's strength
  bool inputNormalizeEdges = true;
};

class VariableBlurUIView : public ui::VisualEffectView {
 public:
  // `filterAvailable` false stands for a system without the filter: a plain
  // regular blur that never changes.
  VariableBlurUIView(double maxBlurRadius, VariableBlurDirection direction, double startOffset,
                     bool filterAvailable = true);
  std::string className() const override { return "VariableBlurUIView"; }

  double maxBlurRadius;
  VariableBlurDirection direction;
  double startOffset;
  const std::optional<VariableBlurFilter>& variableBlur() const { return variableBlur_; }
  // The backdrop's scale: the window's display scale once in a window.
  double backdropScale() const { return backdropScale_; }
  int blurUpdates() const { return updates_; }

  // Rebuilds the mask and sets the filter; nothing without a filter.
  void updateBlur();
  void didMoveToWindow() override;
  void traitCollectionDidChange(const ui::TraitCollection&) override {}

  // The 100 x 100 mask: opaque black at the blurred edge to clear at
  // `startOffset` of the height from it, clear beyond.
  static ui::PixelBuffer maskImage(VariableBlurDirection direction, double startOffset);

 private:
  std::optional<VariableBlurFilter> variableBlur_;
  double backdropScale_ = 1;
  int updates_ = 0;
};

ui::Node VariableBlurView(double maxBlurRadius, VariableBlurDirection direction, double startOffset);

// Spacing between `n` bars 2.5 points wide over `width`.
double waveFormSpacing(double width, std::size_t n);
ui::Node WaveFormView(std::vector<float> samples);

class ZoomScrollViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  explicit ZoomScrollViewController(ui::Image image = ui::Image::named("orda_logo_tall", {240, 480}));
  std::string className() const override { return "ZoomScrollViewController"; }

  ui::ScrollView& scrollView() const { return *scrollView_; }
  ui::View& contentView() const { return *contentView_; }
  ui::ImageView& imageView() const { return *imageView_; }

  void loadView() override;
  void viewWillLayoutSubviews() override;
  void viewWillAppear(bool animated) override;
  ui::View* viewForZooming(ui::ScrollView&) override { return contentView_.get(); }
  void scrollViewDidZoom(ui::ScrollView&) override;

 private:
  void applyFit(ui::Size size);
  void center(ui::Size size);
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace zorb::appui

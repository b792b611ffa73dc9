/*
 * Builds four separate display pieces: a circular avatar that follows a profile publisher, a blur
 * that fades out along a mask, a row of bars drawn from samples, and a zoomable picture. The blur
 * is a platform view hosted in a declarative node, whose update step pushes changed values into
 * the existing view. The zoom controller fits the picture to its view's size and recentres it
 * whenever the scroll view reports a zoom.
 */
#include "app/ui/avatar_and_effect_views.h"

#include <algorithm>
#include <cmath>

#include "app/ui/color_palette.h"
#include "app/ui/image_scroll_view.h"
#include "app/ui/view_controller_utilities.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/cancellable.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::appui {

using namespace ui::nodes;

// --- Avatar ----------------------------------------------------------------------

ui::Node UserProfileAvatarImageView(double profileLength) {
  // The picture lives in component state, so setting it from the subscription below swaps the
  // placeholder for the picture. Both variants share the same frame and circle, and the
  // placeholder's icon is half the scaled length.
  return Component([profileLength](ui::BuildContext& ctx) {
    auto image = ctx.state<std::optional<ui::Image>>(std::nullopt);
    auto source = ctx.environmentObject<ProfilePictureSource>();
    const double length = scaledMetric(ctx, profileLength);
    const ui::Color contrast = ColorPalette::contrastFill();
    ui::Node content = image.get()
                           ? ImageNode(*image.get()).resizable().aspectRatio(std::nullopt, true).id("picture")
                           : ZStack({ColorNode(contrast.withAlphaComponent(0.12)),
                                     ImageNode(ui::Image::systemNamed("person.fill", length * 0.5))
                                         .font(ui::Font::systemFont(length * 0.5))
                                         .foregroundColor(contrast.withAlphaComponent(0.75))
                                         .accessibilityIdentifier("avatarPlaceholder")})
                                 .id("placeholder");
    ui::Node avatar = content.animation(ui::Animation::spring(0.5, 1.0))
                          .frame(length, length)
                          .clipShape({ui::ShapeKind::circle});
    // Without a profile publisher there is nothing to subscribe to, and the avatar is returned
    // without a receiver.
    if (!source || !source->userProfile) return avatar;
    return avatar.onReceive([source, image] {
      // The subscription sits in a shared pointer so that the returned closure can be copied and
      // still cancel that one subscription.
      auto sub = std::make_shared<runtime::Cancellable>(
          source->userProfile->sink([source, image](const std::optional<models::UserProfile>& profile) {
            // A missing profile or one without a picture clears the state, which brings the
            // placeholder back.
            if (!profile || !profile->profileImage) {
              image.set(std::nullopt);
              return;
            }
            // Without a loader the image already shown stays as it is.
            if (!source->loadAuthenticatedImage) return;
            source->loadAuthenticatedImage(*profile->profileImage,
                                           [image](std::optional<ui::Image> loaded) { image.set(std::move(loaded)); });
          }));
      return [sub] { sub->cancel(); };
    });
  });
}

// --- Variable blur ------------------------------------------------------------------

VariableBlurUIView::VariableBlurUIView(double maxBlurRadius, VariableBlurDirection direction, double startOffset,
                                       bool filterAvailable)
    : ui::VisualEffectView(ui::VisualEffect{ui::BlurStyle::regular}),
      maxBlurRadius(maxBlurRadius),
      direction(direction),
      startOffset(startOffset) {
  // Leaving here keeps variableBlur_ empty, which turns later updateBlur calls into no-ops, so the
  // view keeps the regular material given to the base class.
  if (!filterAvailable) return;
  variableBlur_ = VariableBlurFilter{};
  updateBlur();
}

ui::PixelBuffer VariableBlurUIView::maskImage(VariableBlurDirection direction, double startOffset) {
  // The gradient runs in a space whose y grows upward, from point0 (opaque)
  // to point1 (clear).
  const double y0 = direction == VariableBlurDirection::blurredTopClearBottom ? 100 : 0;
  // The offset moves the clear end towards the opaque one. With 0.2 and the top blurred, the
  // gradient runs from y 100 to y 20 and everything below 20 is clear; with the bottom blurred it
  // runs from 0 to 80.
  const double y1 = direction == VariableBlurDirection::blurredTopClearBottom ? startOffset * 100 : 100 - startOffset * 100;
  ui::PixelBuffer mask(100, 100);
  for (int row = 0; row < 100; ++row) {
    const double y = 100 - (row + 0.5);
    // An offset of 1 puts both ends at the same y, and the first branch then avoids dividing by
    // zero. Rows are sampled at their centres: with the top blurred and offset 0, row 0 has y 99.5
    // and t 0.005, giving alpha 254, and row 99 gives alpha 1.
    double t = y1 == y0 ? (y >= y0 ? 1 : 0) : (y - y0) / (y1 - y0);
    t = std::clamp(t, 0.0, 1.0);
    const auto alpha = static_cast<std::uint8_t>(std::lround((1 - t) * 255));
    for (int x = 0; x < 100; ++x) {
      // Four bytes per pixel, row by row; the colour stays black and only the alpha byte carries
      // the gradient.
      std::uint8_t* p = &mask.rgba[(static_cast<std::size_t>(row) * 100 + static_cast<std::size_t>(x)) * 4];
      p[0] = p[1] = p[2] = 0;
      p[3] = alpha;
    }
  }
  return mask;
}

void VariableBlurUIView::updateBlur() {
  if (!variableBlur_) return;
  // Counts only the updates that take effect, since the check above returns first when there is no
  // filter.
  ++updates_;
  variableBlur_->inputRadius = maxBlurRadius;
  variableBlur_->inputMaskImage = maskImage(direction, startOffset);
  variableBlur_->inputNormalizeEdges = true;
  // The filter replaces the material: the backdrop blurred up to the
  // radius where the mask is opaque, fading to clear with it, no tint.
  effect = ui::VisualEffect{ui::BlurStyle::regular, false, maxBlurRadius, false};
  // Radius and mask must be renewed together with the filter's inputs, or the drawn blur would
  // keep the earlier values. Changing a public field alone does nothing until updateBlur runs.
  strengthMask = variableBlur_->inputMaskImage;
}

void VariableBlurUIView::didMoveToWindow() {
  ui::VisualEffectView::didMoveToWindow();
  // Outside a window there are no traits to read, so the last known scale is kept.
  if (window()) backdropScale_ = window()->windowTraits().displayScale;
}

ui::Node VariableBlurView(double maxBlurRadius, VariableBlurDirection direction, double startOffset) {
  return Hosted(
      [maxBlurRadius, direction, startOffset] {
        return std::make_shared<VariableBlurUIView>(maxBlurRadius, direction, startOffset);
      },
      [maxBlurRadius, direction, startOffset](ui::View& v) {
        // The cast relies on the closure above, which creates exactly this type. Each value is
        // compared before it is stored, so a rebuild with the same values does not draw the 100 by
        // 100 mask again.
        auto& blur = static_cast<VariableBlurUIView&>(v);
        if (blur.maxBlurRadius != maxBlurRadius) {
          blur.maxBlurRadius = maxBlurRadius;
          blur.updateBlur();
        }
        if (blur.direction != direction) {
          blur.direction = direction;
          blur.updateBlur();
        }
        if (blur.startOffset != startOffset) {
          blur.startOffset = startOffset;
          blur.updateBlur();
        }
      });
}

// --- Waveform -------------------------------------------------------------------------

double waveFormSpacing(double width, std::size_t n) {
  // Fewer than two bars have no gap between them; for n of 0 the unsigned n - 1 below would also
  // wrap round to a huge number.
  if (n < 2) return 0;
  // The width left after bars of 2.5 each is shared among the gaps: width 100 with 11 bars leaves
  // 72.5 over 10 gaps, or 7.25 each. With 50 bars the bars alone need 125, so the gap stops at 0.
  return std::max(0.0, width - 2.5 * static_cast<double>(n)) / static_cast<double>(n - 1);
}

ui::Node WaveFormView(std::vector<float> samples) {
  return GeometryReader([samples](const ui::GeometryProxy& proxy) {
    const double w = proxy.size.width, h = proxy.size.height;
    std::vector<ui::Node> bars;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // A sample of 1 fills the full height. The index in the id keeps equal samples distinct, and
      // the value in it gives a bar a new identity when its sample changes.
      bars.push_back(Capsule()
                         .fill(ui::Color::system(ui::SystemColor::label))
                         .frame(2.5, h * static_cast<double>(samples[i]))
                         .id(std::to_string(i) + ":" + std::to_string(samples[i])));
    }
    // The fixed horizontal size lets the row keep its own width when the bars need more than w,
    // rather than squeezing them.
    return HStack({.alignment = ui::VerticalAlignment::center, .spacing = waveFormSpacing(w, samples.size())},
                  std::move(bars))
        .fixedSize(true, false)
        .frame(w, h);
  });
}

// --- Zoom view ----------------------------------------------------------------------

ZoomScrollViewController::ZoomScrollViewController(ui::Image image)
    : scrollView_(std::make_shared<ui::ScrollView>()),
      contentView_(ui::View::make()),
      imageView_(std::make_shared<ui::ImageView>(std::move(image))) {}

void ZoomScrollViewController::loadView() {
  auto root = ui::View::make();
  setView(root);
  root->addSubview(scrollView_);
  pinToSuperviewEdges(*scrollView_);
  // The content view takes the picture's size and the zoom places it (its
  // scaled size is the content size); the picture fills it.
  scrollView_->addSubview(contentView_);
  const ui::Size natural = imageView_->sizeThatFits({});
  // The content view must have its natural size before the picture copies its bounds on the lines
  // below; from then on the autoresizing mask keeps the two equal.
  contentView_->setFrame({0, 0, natural.width, natural.height});
  contentView_->addSubview(imageView_);
  imageView_->setFrame(contentView_->bounds());
  imageView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  scrollView_->setContentSize(natural);
  scrollView_->maximumZoomScale = 2;
  scrollView_->alwaysBounceVertical = true;
  scrollView_->alwaysBounceHorizontal = true;
  // shared_from_this requires the controller to be owned by a shared pointer before its view is
  // loaded.
  scrollView_->delegate = std::static_pointer_cast<ZoomScrollViewController>(shared_from_this());
  scrollView_->pinchGestureRecognizer();
  imageView_->setContentMode(ui::ContentMode::scaleAspectFit);
}

void ZoomScrollViewController::applyFit(ui::Size size) {
  // The picture's bounds serve as the unzoomed size here, while center reads the content view's
  // frame, which reflects the zoom. When no fit can be computed, the current scales stay
  // untouched.
  const std::optional<double> fit = aspectFitZoomScale(imageView_->bounds().size, size);
  if (!fit) return;
  // The minimum is set first so that the fit scale already lies within the lower limit when it is
  // applied.
  scrollView_->minimumZoomScale = *fit;
  scrollView_->setZoomScale(*fit);
}

void ZoomScrollViewController::center(ui::Size size) {
  const ui::Rect frame = contentView_->frame();
  // The insets depend on the zoomed size, so they have to be computed again after every change of
  // scale.
  scrollView_->setContentInset(centeringInsets({frame.width(), frame.height()}, size));
  view()->layoutIfNeeded();
}

// Fits again on layout, so the scale follows a change in the view's size.
void ZoomScrollViewController::viewWillLayoutSubviews() { applyFit(view()->bounds().size); }

// Fitting comes before centring, because centring measures the frame that the fit scale produces.
void ZoomScrollViewController::viewWillAppear(bool) {
  applyFit(view()->bounds().size);
  center(view()->bounds().size);
}

void ZoomScrollViewController::scrollViewDidZoom(ui::ScrollView&) {
  // Centring needs the view's bounds, so a zoom reported before the view is loaded is ignored;
  // viewWillAppear centres the picture later.
  if (isViewLoaded()) center(view()->bounds().size);
}

}  // namespace zorb::appui

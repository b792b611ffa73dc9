/*
 * Builds the round and capsule buttons of the image library from the same layers: a background at
 * the back, the icon or title above it, and a thin border that copies the background's shape. In
 * each button `layoutSubviews` places the background first and then lets the border follow it, and
 * `traitCollectionDidChange` renews the border's colour. The loadable button also switches between
 * icon, spinner and checkmark, using its timeline to bring the icon back.
 */
#include "app/imagegen/library/circle_icon_button.h"

#include <limits>

#include "platform/ui/core/font.h"
#include "platform/ui/drawing/path.h"

namespace zorb::imagegen {
namespace {

ui::Color labelColor() { return ui::Color::system(ui::SystemColor::label); }

// The icon takes no touches itself, so that they go to the button around it.
std::shared_ptr<ui::ImageView> makeIconView(const ui::Image& image) {
  auto view = std::make_shared<ui::ImageView>(image);
  view->setTintColor(labelColor());
  view->setContentMode(ui::ContentMode::scaleAspectFit);
  view->setUserInteractionEnabled(false);
  return view;
}

// Clipping is what makes the corner radius cut the blur; the radius itself is left to the caller,
// who knows the size.
std::shared_ptr<ui::VisualEffectView> makeBlurDisc() {
  auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThickMaterial);
  blur->setClipsToBounds(true);
  blur->setUserInteractionEnabled(false);
  return blur;
}

// A side of 24 in bounds of 48 by 48 gives the origin (12, 12).
ui::Rect centered(const ui::Rect& bounds, double side) {
  return {bounds.midX() - side / 2, bounds.midY() - side / 2, side, side};
}

}  // namespace

RoundButtonBorder::RoundButtonBorder()
    : view_(std::make_shared<ui::View>()), shape_(std::make_shared<ui::ShapeView>()) {
  view_->setUserInteractionEnabled(false);
  shape_->setUserInteractionEnabled(false);
  shape_->shape().kind = ui::ShapeKind::custom;
  shape_->fillColor = ui::Color::clear();
  shape_->lineWidth = 1;
  view_->addSubview(shape_);
  // Resolving against default traits gives the stroke a colour before the first appearance change.
  resolveColor({});
}

// Reads the frame and corner radius as they are now, so call it after both are set. The path is in
// the background's own coordinates, which match because the border view takes the same frame.
void RoundButtonBorder::follow(const ui::View& background) {
  view_->setFrame(background.frame());
  const ui::Rect b = background.bounds();
  shape_->shape().path = std::make_shared<const ui::Path>(ui::Path::roundedRect(b, background.layer().cornerRadius));
  shape_->setFrame(view_->bounds());
}

// Changes the outline only; the border view stays where it is, so the caller has to place it.
void RoundButtonBorder::followPath(const ui::Path& path) {
  shape_->shape().path = std::make_shared<const ui::Path>(path);
  shape_->setFrame(view_->bounds());
}

// The stroke holds a resolved colour, which does not follow the appearance by itself; the buttons
// call this again on each change.
void RoundButtonBorder::resolveColor(const ui::TraitCollection& traits) {
  shape_->strokeColor = labelColor().withAlphaComponent(0.25).resolved(traits);
}

ui::Image roundButtonIcon(const std::string& name, bool isAsset, double side) {
  return isAsset ? ui::Image::named(name, {side, side}) : ui::Image::systemNamed(name, side);
}

// --- CircleIconButton ----------------------------------------------------------

CircleIconButton::CircleIconButton(const std::string& iconName, bool isAsset, std::shared_ptr<ui::View> background,
                                   double size)
    : ZBButton({0, 0, size, size}), size_(size), background_(std::move(background)) {
  // This background comes from the caller, so its touch handling, rounding and clipping are set
  // here. It must not be null.
  background_->setUserInteractionEnabled(false);
  background_->layer().cornerRadius = size / 2;
  background_->setClipsToBounds(true);
  addSubview(background_);
  icon_ = makeIconView(roundButtonIcon(iconName, isAsset, size / 2));
  addSubview(icon_);
  addSubview(border_.view());
}

void CircleIconButton::setButtonTint(const ui::Color& color) {
  setTintColor(color);
  // `makeIconView` gave the icon a tint of its own, so the button's tint has to be passed on
  // explicitly.
  icon_->setTintColor(tintColor());
}

void CircleIconButton::layoutSubviews() {
  ZBButton::layoutSubviews();
  background_->setFrame(bounds());
  // The icon's side, like the corner radius, comes from the size given at construction, while the
  // background fills the bounds. The disc is round only if the button is laid out at that size.
  icon_->setFrame(centered(bounds(), size_ / 2));
  border_.follow(*background_);
}

void CircleIconButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ZBButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
}

// --- LargeCircleIconButton -----------------------------------------------------

LargeCircleIconButton::LargeCircleIconButton(const std::string& iconName, bool isAsset, double size)
    : ZBButton({0, 0, size, size}), size_(size), background_(makeBlurDisc()) {
  // The visible disc is smaller than the button by `kPadding` on each side; icon and radius are
  // measured from the disc, not from the touch area.
  const double disc = size - 2 * kPadding;
  background_->layer().cornerRadius = disc / 2;
  addSubview(background_);
  icon_ = makeIconView(roundButtonIcon(iconName, isAsset, disc / 2));
  addSubview(icon_);
  addSubview(border_.view());
  // Not fully clear, so the whole touch area takes touches.
  setBackgroundColor(ui::Color::white().withAlphaComponent(std::numeric_limits<double>::denorm_min()));
}

void LargeCircleIconButton::layoutSubviews() {
  ZBButton::layoutSubviews();
  const double disc = size_ - 2 * kPadding;
  background_->setFrame({kPadding, kPadding, bounds().width() - 2 * kPadding, bounds().height() - 2 * kPadding});
  icon_->setFrame(centered(bounds(), disc / 2));
  border_.follow(*background_);
}

// Tells whether a point in the button's coordinates lies on the visible disc, its rim included, by
// comparing squared distances. For a disc 40 wide centred at (30, 30), the point (42, 46) gives
// 144 + 256 = 400, which equals 20 squared and counts as inside. The frame comes from
// `layoutSubviews`, so the button must have been laid out.
bool LargeCircleIconButton::discContains(ui::Point p) const {
  const ui::Rect disc = background_->frame();
  const double radius = disc.width() / 2;
  const double dx = p.x - disc.midX();
  const double dy = p.y - disc.midY();
  return dx * dx + dy * dy <= radius * radius;
}

void LargeCircleIconButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ZBButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
}

// --- LoadableCircleIconButton --------------------------------------------------

LoadableCircleIconButton::LoadableCircleIconButton(const std::string& iconName, bool isAsset, double size,
                                                   ui::Timeline& timeline)
    : ZBButton({0, 0, size, size}),
      size_(size),
      timeline_(timeline),
      background_(makeBlurDisc()),
      spinner_(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium)) {
  background_->layer().cornerRadius = size / 2;
  addSubview(background_);
  checkmark_ = makeIconView(ui::Image::systemNamed("checkmark", size / 2));
  checkmark_->setHidden(true);
  addSubview(checkmark_);
  icon_ = makeIconView(roundButtonIcon(iconName, isAsset, size / 2));
  addSubview(icon_);
  addSubview(border_.view());
  // Visibility is controlled through `setHidden` alone, so that stopping the animation does not
  // hide the spinner a second way.
  spinner_->hidesWhenStopped = false;
  spinner_->setHidden(true);
  addSubview(spinner_);
}

// Swaps the icon for the spinner and blocks touches while loading. Passing false goes straight
// back to the icon, without a checkmark; use `finishLoading` to show one.
void LoadableCircleIconButton::setLoading(bool loading) {
  setUserInteractionEnabled(!loading);
  spinner_->setHidden(!loading);
  if (loading) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
  checkmark_->setHidden(true);
  icon_->setHidden(loading);
}

// Ends loading with the checkmark in the icon's place for `kCheckmarkDuration`. Touches are
// accepted again at once, not only when the icon returns.
void LoadableCircleIconButton::finishLoading() {
  setUserInteractionEnabled(true);
  spinner_->setHidden(true);
  icon_->setHidden(true);
  checkmark_->setHidden(false);
  spinner_->stopAnimating();
  // The button may be destroyed before the time is up, so the timer holds only a weak pointer.
  // That requires the button to be owned by a shared pointer: otherwise the weak one is empty and
  // the icon stays hidden.
  std::weak_ptr<ui::LayoutItem> weak = weak_from_this();
  timeline_.post(kCheckmarkDuration, [weak] {
    auto view = weak.lock();
    if (!view) return;
    auto& button = static_cast<LoadableCircleIconButton&>(*view);
    button.icon_->setHidden(false);
    button.checkmark_->setHidden(true);
    button.setUserInteractionEnabled(true);
  });
}

void LoadableCircleIconButton::layoutSubviews() {
  ZBButton::layoutSubviews();
  background_->setFrame(bounds());
  checkmark_->setFrame(centered(bounds(), size_ / 2));
  icon_->setFrame(centered(bounds(), size_ / 2));
  // The spinner keeps its natural size, whatever the button's size.
  const ui::Size s = spinner_->intrinsicContentSize();
  spinner_->setFrame({bounds().midX() - s.width / 2, bounds().midY() - s.height / 2, s.width, s.height});
  border_.follow(*background_);
}

void LoadableCircleIconButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ZBButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
}

// --- CapsuleButton ---------------------------------------------------------------

CapsuleButton::CapsuleButton(const ui::Rect& frame)
    : ZBButton(frame),
      imagePointSize_(ui::Font::preferred(ui::TextStyle::footnote).pointSize()),
      // Dark until the first appearance change picks the material.
      background_(std::make_shared<ui::VisualEffectView>(ui::BlurStyle::dark)) {
  setupButton();
}

void CapsuleButton::setupButton() {
  background_->setUserInteractionEnabled(false);
  background_->setClipsToBounds(true);
  // Index 0 puts the background behind the title and image.
  insertSubview(background_, 0);
  // Title and star are defaults that show until the owner sets others.
  setTitle("Button Title");
  setImage(ui::Image::systemNamed("star.fill", imagePointSize_));
  imagePadding = 8;
  contentEdgeInsets = {0, 12, 0, 12};
  setTintColor(labelColor());
  imageView().setTintColor(labelColor());
  setTitleColor(labelColor());
  titleLabel().setFont(ui::Font::preferred(ui::TextStyle::body).withWeight(ui::FontWeight::medium));
  titleLabel().setNumberOfLines(1);
  titleLabel().setLineBreakMode(ui::LineBreakMode::byTruncatingTail);
  // A title that is too wide first shrinks to at most 80 %, so 20 points may become 16, and is cut
  // at the tail only after that.
  titleLabel().setAdjustsFontSizeToFitWidth(true);
  titleLabel().setMinimumScaleFactor(0.8);
  setBackgroundColor(ui::Color::clear());
  addSubview(border_.view());
}

// The height is fixed, and a short title still gets `kMinimumWidth`.
ui::Size CapsuleButton::intrinsicContentSize() const {
  const double width = ZBButton::intrinsicContentSize().width;
  return {width <= kMinimumWidth ? kMinimumWidth : width, kHeight};
}

// Takes the fitted width as it is; the minimum width applies to the intrinsic size only.
ui::Size CapsuleButton::sizeThatFits(ui::Size size) const { return {ZBButton::sizeThatFits(size).width, kHeight}; }

// Keeps the origin and lays out at once, so background and border already match the new size when
// it returns.
void CapsuleButton::sizeToFit() {
  const ui::Size fitted = ZBButton::sizeThatFits(bounds().size);
  setFrame({frame().origin.x, frame().origin.y, fitted.width, kHeight});
  setNeedsLayout();
  layoutIfNeeded();
}

void CapsuleButton::layoutSubviews() {
  ZBButton::layoutSubviews();
  background_->setFrame(bounds());
  // Half the current height makes the ends round. Set it before `follow`, which copies the radius
  // into the border.
  background_->layer().cornerRadius = bounds().height() / 2;
  border_.follow(*background_);
}

void CapsuleButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ZBButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
  const bool dark = traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::dark;
  // The material does not depend on the old traits; any style other than dark gets the thick one.
  background_->effect = ui::VisualEffect{dark ? ui::BlurStyle::dark : ui::BlurStyle::systemThickMaterial};
}

}  // namespace zorb::imagegen

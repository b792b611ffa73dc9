/*
 * Draws the make-video pill and its appendages and switches the pill between an idle and a
 * generating face. The container measures its children, places them side by side and writes the
 * pill's right corner radius, which the pill reads in its own layout pass. Each child then cuts
 * its blur and strokes its border with one and the same path. A single progress value decides the
 * face: 0 and 100 are idle, anything else is generating. Menus are built from a snapshot of the
 * facts, while a choice goes through a chooser with facts fetched at that moment, and the chooser
 * can ask for the menu to be rebuilt.
 */
#include "app/imagegen/library/custom_video_button.h"

#include <numbers>

#include "app/conversation/reasoning/animated_zorb_logo_shape.h"
#include "platform/ui/core/font.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::imagegen {

namespace {

constexpr double kPi = std::numbers::pi;

ui::Color buttonLabelColor() { return ui::Color::system(ui::SystemColor::label); }

// Interaction is off so that the blur, which fills the whole button, does not take touches meant
// for the button. The style is only a starting value; traitCollectionDidChange replaces the
// effect.
std::shared_ptr<ui::VisualEffectView> darkBlur() {
  auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurStyle::dark);
  blur->setClipsToBounds(true);
  blur->setUserInteractionEnabled(false);
  return blur;
}

ui::BlurStyle blurStyleFor(const ui::TraitCollection& traits) {
  return traits.isDark() ? ui::BlurStyle::dark : ui::BlurStyle::systemThickMaterial;
}

// Masks `view` with `path` (a view of its own carrying the shape).
void maskWith(ui::View& view, const ui::Path& path) {
  // The path is in the view's own coordinates and the mask takes the view's current bounds, so the
  // view's frame must be set first. The mask does not follow later size changes, which is why each
  // layout pass makes a new one. The black fill is there for its opacity: the view shows where the
  // mask is filled.
  auto mask = std::make_shared<ui::ShapeView>();
  mask->shape().kind = ui::ShapeKind::custom;
  mask->shape().path = std::make_shared<const ui::Path>(path);
  mask->fillColor = ui::Color::black();
  mask->setFrame(view.bounds());
  view.layer().mask = mask;
}

// A menu of the entries; choosing one goes to `choose`.
std::shared_ptr<ui::Menu> modesMenu(const std::vector<VideoModeEntry>& entries,
                                    const std::function<void(const VideoModeEntry&)>& choose) {
  std::vector<ui::MenuElement> children;
  for (const VideoModeEntry& entry : entries) {
    // Each action captures its own copy of the entry and of the callback, since both parameters
    // are references that may be gone by the time the user picks something.
    children.push_back(ui::MenuAction::make(entry.title, [choose, entry] { choose(entry); }));
  }
  auto menu = ui::Menu::make("", std::move(children));
  menu->displayInline = true;
  return menu;
}

std::shared_ptr<ui::ImageView> symbolView(const std::string& name) {
  // The symbol takes the body text size as it is at creation; the appendages later measure
  // themselves from this image's intrinsic size.
  auto view = std::make_shared<ui::ImageView>(
      ui::Image::systemNamed(name, ui::Font::preferred(ui::TextStyle::body).pointSize()));
  view->setContentMode(ui::ContentMode::scaleAspectFit);
  view->setTintColor(buttonLabelColor());
  view->setUserInteractionEnabled(false);
  return view;
}

}  // namespace

// Runs clockwise on screen from the top left, with y pointing down. For 120 × 40 and r = 2 the top
// edge goes from (20, 0) to (118, 0), the right edge from (120, 2) to (120, 38), and two quarter
// arcs around (20, 20) close the left end. With r = 20 the right edge shrinks to the point (120,
// 20) and the shape is a full pill. The width must be at least height / 2 + r, or the top edge
// would run backwards.
ui::Path makeVideoOutline(double width, double height, double r) {
  const double h = height;
  ui::Path path;
  path.moveTo({h / 2, 0});
  path.addLineTo({width - r, 0});
  path.addArc({width - r, r}, r, -kPi / 2, 0, true);
  path.addLineTo({width, height - r});
  path.addArc({width - r, height - r}, r, 0, kPi / 2, true);
  path.addLineTo({h / 2, height});
  path.addArc({h / 2, height - h / 2}, h / 2, kPi / 2, kPi, true);
  path.addLineTo({0, h / 2});
  path.addArc({h / 2, h / 2}, h / 2, kPi, -kPi / 2, true);
  path.closeSubpath();
  return path;
}

// For a 30 × 40 rect at the origin the top edge goes from (2, 0) to (10, 0), then a half circle
// around (10, 20) reaches x = 30 and returns to (10, 40). The rect must be at least height / 2 + 2
// wide, here 22; with the default paddings of 4 and 12 an icon 6 points wide is enough.
ui::Path appendageOutline(const ui::Rect& rect) {
  const double h = rect.height();
  ui::Path path;
  path.moveTo({rect.minX() + 2, rect.minY()});
  path.addLineTo({rect.maxX() - h / 2, rect.minY()});
  path.addArc({rect.maxX() - h / 2, rect.minY() + h / 2}, h / 2, -kPi / 2, kPi / 2, true);
  path.addLineTo({rect.minX() + 2, rect.maxY()});
  path.addArc({rect.minX() + 2, rect.maxY() - 2}, 2, kPi / 2, kPi, true);
  path.addLineTo({rect.minX(), rect.minY() + 2});
  path.addArc({rect.minX() + 2, rect.minY() + 2}, 2, kPi, -kPi / 2, true);
  path.closeSubpath();
  return path;
}

// --- The make-video button --------------------------------------------------------

CustomVideoAnimateButton::CustomVideoAnimateButton(LumoraImage item, VideoButtonContext context)
    : image(std::move(item)),
      context_(std::move(context)),
      background_(darkBlur()),
      shimmerContainer_(ui::View::make()),
      shimmer_(std::make_shared<appui::ShimmeringBackgroundView>(
          ui::Color::white(), appui::GradientView::Axis::horizontal, *context_.timeline)),
      label_(std::make_shared<ui::Label>()),
      imageView_(std::make_shared<ui::ImageView>(ui::Image::named("zorb-video", {kIconSize, kIconSize}))),
      menuButton_(std::make_shared<appui::ZBButton>()),
      countUp_(*context_.timeline, [this](const std::string& text) {
        // The count-up is the last member declared, so it is built after the label it writes to
        // and destroyed before it.
        label_->setText(text);
        // New text changes the pill's width, so the layout starts at the container's parent, where
        // the container and its neighbours can move too. Either ancestor may be null while the
        // button is not yet in a hierarchy.
        if (auto* parent = superview(); parent && parent->superview()) parent->superview()->layoutIfNeeded();
      }) {
  imageView_->setContentMode(ui::ContentMode::scaleAspectFit);
  imageView_->setTintColor(buttonLabelColor());
  // Digits of equal width keep the label from jittering while the percentage counts up.
  label_->setFont(ui::Font::monospacedDigitSystemFont(ui::Font::preferred(ui::TextStyle::body).pointSize()));
  label_->setText("Make Video");
  setBackgroundColor(ui::Color::clear());
  addSubview(background_);
  // The shimmer sits in a container of its own so that it can be masked to the pill's outline
  // separately from the blur.
  shimmerContainer_->setClipsToBounds(true);
  shimmerContainer_->setUserInteractionEnabled(false);
  addSubview(shimmerContainer_);
  shimmerContainer_->addSubview(shimmer_);
  addSubview(label_);
  addSubview(imageView_);
  auto logo = std::make_shared<ui::HostingView>(conversation::AnimatedZorbLogoShape(true).frame(22, 22));
  logo->setBackgroundColor(ui::Color::clear());
  logo->setHidden(true);
  logo_ = logo;
  addSubview(logo_);
  addSubview(border_.view());
  // Added last, the menu button lies over everything else. It stays off until updateTitle turns it
  // on for "Redo"; until then taps must reach the button beneath.
  menuButton_->setUserInteractionEnabled(false);
  menuButton_->showsMenuAsPrimaryAction = true;
  addSubview(menuButton_);
  // Progress is still 0 here, so this sets the idle face. As a virtual call in a constructor it
  // runs this class's version, not an override.
  updateTitle();
  shimmer_->setAlpha(0);
  if (context_.onUploadRequested) {
    uploads_ = context_.onUploadRequested([this] {
      // Closes the open menu; the subscription ends with the button.
      if (window()) window()->system().dismissMenu();
    });
  }
}

CustomVideoAnimateButton::~CustomVideoAnimateButton() = default;

void CustomVideoAnimateButton::updateTitle() {
  // While a video is being made, updateProgressState owns the face. A change of isReanimate in
  // that time shows only when this runs again with progress at 0 or 100.
  if (progress_ != 0 && progress_ != 100) return;
  countUp_.stop(isReanimate ? "Redo" : "Make Video");
  imageView_->setHidden(false);
  logo_->setHidden(true);
  // Lifts the block on taps that updateProgressState sets while generating.
  setUserInteractionEnabled(true);
  if (isReanimate) {
    // The menu is rebuilt each time the "Redo" face is set, so it reflects the item, callback and
    // facts of that moment.
    buildModesMenu();
    menuButton_->setUserInteractionEnabled(true);
    imageView_->setImage(ui::Image::named("regenerate-video", {kIconSize, kIconSize}));
  } else {
    // Without the setting callback, or when it names no asset, the icon falls back to "zorb-play".
    const auto icon = context_.makeVideoIcon ? context_.makeVideoIcon() : std::nullopt;
    imageView_->setImage(ui::Image::named(icon.value_or("zorb-play"), {kIconSize, kIconSize}));
    menuButton_->setUserInteractionEnabled(false);
  }
  setNeedsLayout();
}

void CustomVideoAnimateButton::buildModesMenu() {
  // Every early return here leaves the menu button's menu as it was. onModeSelected must be set
  // before this runs, because the chooser is given its present value.
  if (!onModeSelected || !context_.facts) return;
  const std::optional<VideoModeFacts> facts = context_.facts();
  if (!facts || !facts->user) return;
  // The choice goes to the callback set when the menu was built.
  chooser_ = std::make_shared<VideoModeChooser>(*context_.timeline, context_.ageChecks, onModeSelected,
                                                [this, alive = std::weak_ptr<bool>(alive_)] {
                                                  // The weak flag expires with the button, so a late
                                                  // request from the chooser is dropped before `this`
                                                  // is used.
                                                  if (alive.lock()) buildModesMenu();
                                                });
  // The actions hold the chooser weakly, so the button's own pointer decides how long it lives. If
  // it is gone, or there are no facts when the user picks, the choice does nothing.
  std::weak_ptr<VideoModeChooser> chooser = chooser_;
  auto factsNow = context_.facts;
  menuButton_->menu = modesMenu(videoModeEntries(context_.modes, image, *facts), [chooser, factsNow](const VideoModeEntry& e) {
    auto c = chooser.lock();
    auto f = factsNow ? factsNow() : std::nullopt;
    if (c && f) c->choose(e, *f);
  });
  menuButton_->showsMenuAsPrimaryAction = true;
}

void CustomVideoAnimateButton::updateProgressState(double progress, bool immediately) {
  // Must be stored before updateTitle runs, since that method returns early on a value between 0
  // and 100.
  progress_ = progress;
  if (progress == 0 || progress == 100) {
    updateTitle();
    shimmer_->setAlpha(0);
    shimmer_->stopShimmering();
    imageView_->setHidden(false);
    logo_->setHidden(true);
  } else {
    // The fraction is cut off: 37.9 counts to 37. The idle test above uses the exact value, so 0.5
    // already shows the generating face, with 0 as its target.
    countUp_.start(static_cast<int>(progress), immediately);
    setUserInteractionEnabled(false);
    shimmer_->setAlpha(0.1);
    shimmer_->startShimmering();
    imageView_->setHidden(true);
    logo_->setHidden(false);
  }
  setNeedsLayout();
}

ui::Size CustomVideoAnimateButton::sizeThatFits(ui::Size) const {
  // The huge width lets the label report its natural size. A label 80 wide gives 80 + 20 + 6 + 12
  // + 8 = 126 with the default padding.
  const double labelWidth = label_->sizeThatFits({1e9, kHeight}).width;
  return {labelWidth + kIconSize + kIconLabelSpacing + padding.left + padding.right, kHeight};
}

void CustomVideoAnimateButton::layoutSubviews() {
  CustomButton::layoutSubviews();
  const ui::Rect b = bounds();
  menuButton_->setFrame(b);
  imageView_->setFrame({padding.left, (b.height() - kIconSize) / 2, kIconSize, kIconSize});
  const ui::Size labelSize = label_->sizeThatFits(b.size);
  label_->setFrame({padding.left + kIconSize + kIconLabelSpacing, (b.height() - labelSize.height) / 2, labelSize.width,
                    labelSize.height});
  logo_->setFrame(imageView_->frame());
  background_->setFrame(b);
  shimmerContainer_->setFrame(b);
  // The shimmer is a strip 100 points wide placed at the right end, not the full width of the
  // pill.
  shimmer_->setFrame({b.width() - 100, 0, 100, b.height()});
  // One path serves both masks and the border, so the stroke follows the cut edge exactly. It
  // comes after the frames because the masks read the views' bounds.
  const ui::Path outline = makeVideoOutline(b.width(), b.height(), rightCornerRadius);
  maskWith(*background_, outline);
  maskWith(*shimmerContainer_, outline);
  border_.view()->setFrame(background_->frame());
  border_.followPath(outline);
}

// The stroke colour and the blur style are resolved values, so both must be set again for the new
// traits.
void CustomVideoAnimateButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  CustomButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
  background_->effect = ui::VisualEffect{blurStyleFor(traitCollection())};
}

// --- The appendages ----------------------------------------------------------------

CustomVideoAnimateWithMenuButton::CustomVideoAnimateWithMenuButton(LumoraImage item, VideoButtonContext context)
    : image(std::move(item)),
      context_(std::move(context)),
      background_(darkBlur()),
      imageView_(symbolView("chevron.down")),
      menuButton_(std::make_shared<appui::ZBButton>()) {
  menuButton_->showsMenuAsPrimaryAction = true;
  menuButton_->setBackgroundColor(ui::Color::clear());
  addSubview(imageView_);
  // Index 0 puts the blur beneath the icon, which was added before it.
  insertSubview(background_, 0);
  setBackgroundColor(ui::Color::clear());
  addSubview(border_.view());
  addSubview(menuButton_);
  // The first menu is built here, before the owner can replace onModeSelected. That works because
  // the chooser's callback reads the field only when a mode is chosen.
  buildModesMenu();
  if (context_.onUploadRequested) {
    uploads_ = context_.onUploadRequested([this] {
      // Without a window there is no system object to ask, so the request is ignored.
      if (window()) window()->system().dismissMenu();
    });
  }
}

void CustomVideoAnimateWithMenuButton::buildModesMenu() {
  if (!context_.facts) return;
  const std::optional<VideoModeFacts> facts = context_.facts();
  if (!facts || !facts->user) return;
  // The choice goes to the appendage's callback as it is when chosen.
  chooser_ = std::make_shared<VideoModeChooser>(
      *context_.timeline, context_.ageChecks,
      [this, alive = std::weak_ptr<bool>(alive_)](std::string mode) {
        if (alive.lock() && onModeSelected) onModeSelected(std::move(mode));
      },
      [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) buildModesMenu();
      });
  std::weak_ptr<VideoModeChooser> chooser = chooser_;
  auto factsNow = context_.facts;
  menuButton_->menu = modesMenu(videoModeEntries(context_.modes, image, *facts), [chooser, factsNow](const VideoModeEntry& e) {
    auto c = chooser.lock();
    auto f = factsNow ? factsNow() : std::nullopt;
    if (c && f) c->choose(e, *f);
  });
}

ui::Size CustomVideoAnimateWithMenuButton::sizeThatFits(ui::Size) const {
  // The height is the pill's, so the two line up; a chevron 14 wide gives 14 + 4 + 12 = 30.
  return {imageView_->intrinsicContentSize().width + padding.left + padding.right, CustomVideoAnimateButton::kHeight};
}

void CustomVideoAnimateWithMenuButton::layoutSubviews() {
  CustomButton::layoutSubviews();
  const ui::Rect b = bounds();
  const ui::Size icon = imageView_->intrinsicContentSize();
  imageView_->setFrame({padding.left, (b.height() - icon.height) / 2, icon.width, icon.height});
  background_->setFrame(b);
  menuButton_->setFrame(b);
  // Uses the blur's bounds, whose size follows from the frame set just above, because the mask
  // path is in the blur's own coordinates.
  const ui::Path outline = appendageOutline(background_->bounds());
  maskWith(*background_, outline);
  border_.view()->setFrame(b);
  border_.followPath(outline);
}

void CustomVideoAnimateWithMenuButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  CustomButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
  background_->effect = ui::VisualEffect{blurStyleFor(traitCollection())};
}

CustomVideoAnimateWithPromptButton::CustomVideoAnimateWithPromptButton()
    : background_(darkBlur()), imageView_(symbolView("character.cursor.ibeam")) {
  addSubview(imageView_);
  insertSubview(background_, 0);
  setBackgroundColor(ui::Color::clear());
  addSubview(border_.view());
}

ui::Size CustomVideoAnimateWithPromptButton::sizeThatFits(ui::Size) const {
  return {imageView_->intrinsicContentSize().width + padding.left + padding.right, CustomVideoAnimateButton::kHeight};
}

void CustomVideoAnimateWithPromptButton::layoutSubviews() {
  CustomButton::layoutSubviews();
  const ui::Rect b = bounds();
  const ui::Size icon = imageView_->intrinsicContentSize();
  imageView_->setFrame({padding.left, (b.height() - icon.height) / 2, icon.width, icon.height});
  background_->setFrame(b);
  const ui::Path outline = appendageOutline(background_->bounds());
  maskWith(*background_, outline);
  border_.view()->setFrame(b);
  border_.followPath(outline);
}

void CustomVideoAnimateWithPromptButton::traitCollectionDidChange(const ui::TraitCollection& previous) {
  CustomButton::traitCollectionDidChange(previous);
  border_.resolveColor(traitCollection());
  background_->effect = ui::VisualEffect{blurStyleFor(traitCollection())};
}

// --- The container --------------------------------------------------------------------

CustomVideoButton::CustomVideoButton(LumoraImage image, VideoButtonContext context)
    : image_(image),
      animate_(std::make_shared<CustomVideoAnimateButton>(image, context)),
      withMenu_(std::make_shared<CustomVideoAnimateWithMenuButton>(image, context)),
      withPrompt_(std::make_shared<CustomVideoAnimateWithPromptButton>()),
      animateTap_(std::make_shared<ui::TapGestureRecognizer>()),
      promptTap_(std::make_shared<ui::TapGestureRecognizer>()) {
  addSubview(animate_);
  addSubview(withMenu_);
  addSubview(withPrompt_);
  // Only the pill and the prompt appendage get a recogniser; the chevron's menu button opens its
  // menu by itself.
  animate_->addGestureRecognizer(animateTap_);
  withPrompt_->addGestureRecognizer(promptTap_);
}

// Only stores the item. A menu already built keeps its entries until buildModesMenu runs again.
void CustomVideoButton::setImage(LumoraImage image) {
  image_ = image;
  animate_->image = image;
  withMenu_->image = std::move(image);
}

// At most one appendage adds to the width, the prompt first. A pill of 126 with a chevron of 30
// needs 126 + 2 + 30 = 158.
ui::Size CustomVideoButton::sizeThatFits(ui::Size size) const {
  ui::Size fitting = animate_->sizeThatFits(size);
  if (allowPromptButton) {
    fitting.width += kGap + withPrompt_->sizeThatFits(size).width;
  } else if (allowMenuButton) {
    fitting.width += kGap + withMenu_->sizeThatFits(size).width;
  }
  return fitting;
}

void CustomVideoButton::layoutSubviews() {
  View::layoutSubviews();
  // The two flags are plain fields, so a change shows only at the next layout pass.
  withMenu_->setHidden(!allowMenuButton);
  withPrompt_->setHidden(!allowPromptButton);
  const ui::Size animateSize = animate_->sizeThatFits(bounds().size);
  const ui::Size menuSize = withMenu_->sizeThatFits(bounds().size);
  if (allowMenuButton || allowPromptButton) {
    animate_->setFrame({0, 0, animateSize.width, animateSize.height});
    animate_->rightCornerRadius = 2;
  } else {
    // Alone, the pill is centred: 126 wide in bounds of 300 it starts at x = 87. Half its height,
    // 20, as the corner radius then rounds the right end fully.
    animate_->setFrame({(bounds().width() - animateSize.width) / 2, (bounds().height() - animateSize.height) / 2,
                        animateSize.width, animateSize.height});
    animate_->rightCornerRadius = animateSize.height / 2;
  }
  animate_->padding.right = 8;
  // Radius and padding are plain fields too, and the frame may not have changed, so the pill must
  // be told to lay out and redraw its outline.
  animate_->setNeedsLayout();
  withMenu_->setFrame({animateSize.width + kGap, 0, menuSize.width, menuSize.height});
  withPrompt_->setFrame({animateSize.width + kGap, 0, menuSize.width, menuSize.height});
}

}  // namespace zorb::imagegen

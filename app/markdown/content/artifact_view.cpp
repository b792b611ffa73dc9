/*
 * Builds the card's subviews once and switches between two looks by hiding views, never by adding
 * or removing them. A component enters through the constructor or `update`, is copied into
 * `rawArtifact_` and `component_`, and is published to the shared view model; `update` then passes
 * it to `apply`, which refreshes the views. `handleTap` reads the id back from `rawArtifact_`, so
 * a tap reports the version stored last. `sizeThatFits` and `layoutSubviews` work out the same
 * label width separately and have to stay in step.
 */
#include "app/markdown/content/artifact_view.h"

#include "app/markdown/content/circular_progress_view.h"
#include "app/markdown/content/content_colors.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/content/scrolling_lines_animation_view.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"

namespace zorb::markdown {

ArtifactView::ArtifactView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component)
    : markdownContentViewModel(std::move(viewModel)),
      backgroundView_(ui::View::make()),
      borderView_(ui::View::make()),
      titleLabel_(std::make_shared<ui::Label>()),
      typeLabel_(std::make_shared<ui::Label>()),
      iconView_(std::make_shared<ui::ImageView>()),
      circularProgressView_(CircularProgressView::make()),
      scrollingLinesAnimationView_(ScrollingLinesAnimationView::make()) {
  // The radius 16 is repeated on the background, the scrolling lines and the border, which meet at
  // the card's corners, so change the three together.
  backgroundView_->layer().cornerRadius = 16;
  backgroundView_->setClipsToBounds(true);
  backgroundView_->setBackgroundColor(ui::Color::clear());
  addSubview(backgroundView_);
  scrollingLinesAnimationView_->setUserInteractionEnabled(false);
  scrollingLinesAnimationView_->layer().cornerRadius = 16;
  addSubview(scrollingLinesAnimationView_);
  addSubview(circularProgressView_);
  borderView_->layer().cornerRadius = 16;
  borderView_->setBackgroundColor(ui::Color::clear());
  borderView_->layer().borderColor = content_colors::label().withAlphaComponent(0.5);
  borderView_->layer().borderWidth = 0.5;
  // The border view spans the whole card, so it takes no touches of its own and leaves them to the
  // card's tap recognizer.
  borderView_->setUserInteractionEnabled(false);
  addSubview(borderView_);
  titleLabel_->setText(" ");
  titleLabel_->setFont(ui::Font::preferred(ui::TextStyle::body).bold());
  titleLabel_->setNumberOfLines(1);
  titleLabel_->setLineBreakMode(ui::LineBreakMode::byTruncatingTail);
  addSubview(titleLabel_);
  typeLabel_->setText(" ");
  typeLabel_->setFont(ui::Font::preferred(ui::TextStyle::body));
  typeLabel_->textColor = content_colors::secondaryText();
  typeLabel_->setNumberOfLines(1);
  typeLabel_->setLineBreakMode(ui::LineBreakMode::byTruncatingTail);
  addSubview(typeLabel_);
  iconView_->setContentMode(ui::ContentMode::scaleAspectFit);
  iconView_->setTintColor(content_colors::label());
  addSubview(iconView_);
  // For a component of another kind `get_if` gives null: the labels keep their single space,
  // `rawArtifact_` stays empty and nothing is published.
  if (const auto* artifact = std::get_if<component::Artifact>(&component.content)) {
    rawArtifact_ = RawArtifact{artifact->id, artifact->title, artifact->kind, artifact->content, artifact->isGenerating};
    // Storing the component here makes the `update` call further down find an equal one and return
    // early, so the first version is published once, not twice.
    component_ = component;
    titleLabel_->setText(artifact->title);
    typeLabel_->setText(artifact->kind);
    iconView_->setImage(ui::Image::systemNamed(symbolName(artifact->kind), kImageSize));
    circularProgressView_->setHidden(!artifact->isGenerating);
    iconView_->setHidden(artifact->isGenerating);
    titleLabel_->setHidden(artifact->isGenerating);
    typeLabel_->setHidden(artifact->isGenerating);
    markdownContentViewModel->publish(*rawArtifact_);
  }
  update(component, false);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer& g) {
    // Acts only when the gesture has ended, so its other states send nothing.
    if (g.state() == ui::GestureState::ended) handleTap();
  });
  addGestureRecognizer(tap);
  setUserInteractionEnabled(true);
}

// Compares the whole string: "text/markdown" gives "doc.richtext", and any other kind, such as
// "text/x-python", falls back to "doc.text".
std::string ArtifactView::symbolName(const std::string& kind) {
  return kind == "text/markdown" ? "doc.richtext" : "doc.text";
}

void ArtifactView::update(const ViewComponent& component, bool animated) {
  (void)animated;
  const auto* artifact = std::get_if<component::Artifact>(&component.content);
  // A component of another kind, or one equal to the last applied, stops here, so repeated updates
  // neither publish nor touch the views.
  if (!artifact || component == component_) return;
  rawArtifact_ = RawArtifact{artifact->id, artifact->title, artifact->kind, artifact->content, artifact->isGenerating};
  // Both copies are replaced before publishing, so code that `publish` runs and that reads the
  // card back finds the new version; the labels follow in `apply`.
  component_ = component;
  markdownContentViewModel->publish(*rawArtifact_);
  apply(*artifact);
}

void ArtifactView::apply(const component::Artifact& artifact) {
  scrollingLinesAnimationView_->setHidden(!artifact.isGenerating);
  circularProgressView_->setHidden(!artifact.isGenerating);
  // The lines receive content only while it is being generated; the final version's content goes
  // to the view model but not to this animation.
  if (artifact.isGenerating) scrollingLinesAnimationView_->update(artifact.content);
  iconView_->setHidden(artifact.isGenerating);
  titleLabel_->setHidden(artifact.isGenerating);
  typeLabel_->setHidden(artifact.isGenerating);
  // The texts are set even while the labels are hidden, because `sizeThatFits` measures them in
  // both states. The height therefore follows the current title and kind, not the generating flag.
  titleLabel_->setText(artifact.title);
  typeLabel_->setText(artifact.kind);
  iconView_->setImage(ui::Image::systemNamed(symbolName(artifact.kind), kImageSize));
}

void ArtifactView::handleTap() {
  // The id is sent only once an artifact has been stored; before that a tap does nothing.
  if (rawArtifact_) markdownContentViewModel->activateRawArtifactID.send(rawArtifact_->id);
}

// Takes the offered width and ignores the offered height. Padding, icon and gap use 16 + 16 + 4 +
// 28 = 64 points, so a width of 300 leaves 236 for the labels. With both labels 20 high the card
// is 16 + 20 + 3 + 20 + 16 = 75.
ui::Size ArtifactView::sizeThatFits(ui::Size size) const {
  const double labelWidth = size.width - (padding.left + padding.right + kSpacing + kImageSize);
  const double title = titleLabel_->sizeThatFits({labelWidth, 0}).height;
  const double type = typeLabel_->sizeThatFits({labelWidth, 0}).height;
  return {size.width, padding.top + title + kVerticalSpacing + type + padding.bottom};
}

void ArtifactView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  backgroundView_->setFrame({0, 0, w, h});
  borderView_->setFrame({0, 0, w, h});
  // 48 is the left padding, icon and gap (16 + 28 + 4), the same left edge as the labels. It is
  // written out, so it has to follow those constants; `max` keeps the width from going negative on
  // a card narrower than 48.
  scrollingLinesAnimationView_->setFrame({48, 0, std::max(0.0, w - 48), h});
  iconView_->setFrame({padding.left, (h - kImageSize) / 2, kImageSize, kImageSize});
  // The ring takes the icon's place at the left padding, 2 points smaller, and is centred by its
  // own height: at h = 75 it starts at 24.5, the icon at 23.5.
  circularProgressView_->setFrame({16, (h - 26) / 2, 26, 26});
  const double labelWidth = w - kImageSize - (padding.left + padding.right) - kSpacing;
  const ui::Size title = titleLabel_->sizeThatFits({labelWidth, 0});
  const double left = padding.left + kImageSize + kSpacing;
  titleLabel_->setFrame({left, padding.top, labelWidth, title.height});
  const ui::Size type = typeLabel_->sizeThatFits({labelWidth, 0});
  // The type label is only as wide as its text, up to the label width, while the title gets the
  // full width.
  typeLabel_->setFrame({left, padding.top + title.height + kVerticalSpacing, std::min(type.width, labelWidth), type.height});
}

void ArtifactView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  View::traitCollectionDidChange(previous);
  // Repeats the constructor's border colour for the new appearance; keep the two expressions
  // equal.
  borderView_->layer().borderColor = content_colors::label().withAlphaComponent(0.5);
}

}  // namespace zorb::markdown

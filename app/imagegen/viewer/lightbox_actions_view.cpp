#include "app/imagegen/viewer/lightbox_actions_view.h"

#include <iostream>

#include "platform/ui/views/visual_effect_view.h"

namespace zorb::imagegen {

namespace {

std::shared_ptr<CircleIconButton> roundButton(const std::string& icon, bool isAsset) {
  auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurStyle::systemThickMaterial);
  return std::make_shared<CircleIconButton>(icon, isAsset, blur, LightboxActionsView::kButtonSize);
}

}  // namespace

LightboxActionsView::LightboxActionsView(LumoraImage image, LightboxActionsContext context)
    : View(ui::Rect{}),
      image_(std::move(image)),
      context_(std::move(context)),
      claimButton_(roundButton("zorb-like", true)),
      saveButton_(std::make_shared<LoadableCircleIconButton>("zorb-save", true, kButtonSize, *context_.video.timeline)),
      shareButton_(roundButton("zorb-share", true)),
      ttsButton_(roundButton("person.wave.2.fill", false)),
      durationLabel_(std::make_shared<ui::Label>()),
      videoButton_(std::make_shared<CustomVideoButton>(image_, context_.video)) {
  for (const auto& b : std::initializer_list<std::shared_ptr<ui::View>>{claimButton_, saveButton_, shareButton_, ttsButton_}) {
    addSubview(b);
  }
  auto gate = [this](std::string_view name) { return context_.checkGate && context_.checkGate(name); };
  if (gate("ios_show_delvar_button")) {
    if (gate("ios_show_video_gen_duration")) addSubview(durationLabel_);
    addSubview(videoButton_);
  }
  std::weak_ptr<bool> alive = alive_;
  videoButton_->animateTapGesture()->addAction([this, alive](ui::GestureRecognizer&) {
    if (alive.lock()) didTapVideo();
  });
  videoButton_->animateWithPromptTapGesture()->addAction([this, alive](ui::GestureRecognizer&) {
    if (alive.lock()) didTapVideoPrompt();
  });
  auto onMode = [this, alive](std::string mode) {
    if (alive.lock()) didPickMode(mode);
  };
  videoButton_->animateButton()->onModeSelected = onMode;
  videoButton_->animateWithMenuButton()->onModeSelected = onMode;
  claimButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { didTapLike(); });
  saveButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { didTapSave(); });
  shareButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { didTapShare(); });
  ttsButton_->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { didTapTTS(); });
  ttsButton_->setHidden(true);
  durationLabel_->setFont(ui::Font::preferred(ui::TextStyle::caption1));
  durationLabel_->textColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5);
}

LightboxActionsView::~LightboxActionsView() { alive_.reset(); }

void LightboxActionsView::setImage(LumoraImage image) {
  image_ = std::move(image);
  videoButton_->setImage(image_);
}

void LightboxActionsView::refreshLikeButton() {
  claimButton_->setIcon(roundButtonIcon(isLiked_ ? "zorb-like-filled" : "zorb-like", true, kButtonSize / 2));
  claimButton_->setButtonTint(isLiked_ ? ui::Color::system(ui::SystemColor::systemPink)
                                       : ui::Color::system(ui::SystemColor::label));
}

void LightboxActionsView::configure(bool isLiked, bool isSaved) {
  isLiked_ = isLiked;
  isSaved_ = isSaved;
  refreshLikeButton();
}

void LightboxActionsView::setLiked(bool liked) {
  std::cerr << "Lightbox actions: liked " << (liked ? "true" : "false") << std::endl;
  isLiked_ = liked;
  refreshLikeButton();
}

void LightboxActionsView::didTapLike() {
  isLiked_ = !isLiked_;
  refreshLikeButton();
  if (auto d = delegate.lock()) d->actionsViewDidChangeLike(isLiked_, false);
  setNeedsLayout();
  layoutIfNeeded();
}

void LightboxActionsView::didTapSave() {
  isSaved_ = !isSaved_;
  if (auto d = delegate.lock()) d->actionsViewDidTapSave();
}

void LightboxActionsView::didTapShare() {
  if (auto d = delegate.lock()) d->actionsViewDidTapShare();
}

void LightboxActionsView::didTapTTS() {
  if (auto d = delegate.lock()) d->actionsViewDidTapTextToSpeech();
}

void LightboxActionsView::didTapVideo() {
  if (auto d = delegate.lock()) d->actionsViewDidRequestVideo(std::nullopt);
}

void LightboxActionsView::didTapVideoPrompt() {
  if (auto d = delegate.lock()) d->actionsViewDidRequestVideoPrompt(false);
}

void LightboxActionsView::didPickMode(const std::string& mode) {
  auto d = delegate.lock();
  if (!d) return;
  if (mode == "custom_video_prompt_speech") {
    d->actionsViewDidRequestVideoPrompt(true);
  } else if (mode == "custom_video_prompt") {
    d->actionsViewDidRequestVideoPrompt(false);
  } else {
    d->actionsViewDidRequestVideo(mode);
  }
}

void LightboxActionsView::updateVideoGenerationProgress(bool immediate, double progress) {
  videoButton_->animateButton()->updateProgressState(progress, immediate);
  if (!(context_.checkGate && context_.checkGate("ios_lumora_allow_video_gen_during_generation"))) {
    videoButton_->allowMenuButton = progress <= 0 || progress >= 100;
    videoButton_->setNeedsLayout();
  }
  if (progress == 100) {
    videoButton_->isReanimate = true;
    videoButton_->animateButton()->isReanimate = true;
    videoButton_->animateButton()->updateTitle();
    videoButton_->setNeedsLayout();
  }
  setNeedsLayout();
  layoutIfNeeded();
  layoutSubviews();
}

void LightboxActionsView::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  const double midY = bounds().height() / 2;
  int index = 0;
  for (ui::View* button : std::initializer_list<ui::View*>{claimButton_.get(), saveButton_.get(), shareButton_.get(),
                                                           ttsButton_.get()}) {
    button->setBounds({0, 0, kButtonSize, kButtonSize});
    const double left = kSpacing + 48.0 * index++;
    button->setCenter({left + kButtonSize * button->layer().anchorPoint.x, midY});
  }
  const ui::Size control = videoButton_->sizeThatFits(bounds().size);
  videoButton_->setBounds({0, 0, control.width, control.height});
  videoButton_->setCenter({width - (control.width * videoButton_->layer().anchorPoint.x + kSpacing), midY});
  const ui::Size label = durationLabel_->intrinsicContentSize();
  durationLabel_->setBounds({0, 0, label.width, label.height});
  durationLabel_->setCenter(
      {width - control.width - kSpacing - label.width * durationLabel_->layer().anchorPoint.x - kSpacing, midY});
}

}  // namespace zorb::imagegen

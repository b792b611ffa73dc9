#include "app/imagegen/viewer/lightbox_edit_conversation.h"

#include <algorithm>

#include "app/imagegen/viewer/lumora_lightbox_image_edit_view.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/declarative/hosting_view.h"

namespace zorb::imagegen {

LightboxEditConversation::LightboxEditConversation(LumoraLightboxViewController& lightbox)
    : lightbox_(lightbox),
      model_(std::make_shared<LumoraImageEditConversationViewModel>()),
      container_(ui::View::make()) {
  const LightboxServices& services = lightbox.services_;
  model_->loop = services.loop;
  model_->makeImageRequest = services.imageEdit.makeImageRequest;
  model_->pipeline = services.imageEdit.imagePipeline;
  model_->logError = [log = services.logs.log](std::string_view line) {
    if (log) log(line, true);
  };
  model_->record = services.logs.record;
}

void LightboxEditConversation::install(ui::ScrollView& scroll) {
  scroll.addSubview(container_);
  host_ = std::make_shared<ui::HostingController>(LumoraLightboxImageEditViewContainer(model_));
  lightbox_.addChild(host_);
  auto hosted = host_->viewShared();
  hosted->setBackgroundColor(ui::Color::clear());
  // The list lies in the scroll view's content, so the screen's safe area
  // (which its lower part often overlaps) does not apply to it.
  host_->hostingView().respectsSafeArea = false;
  hosted->setFrame(container_->bounds());
  hosted->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  container_->addSubview(hosted);
  host_->didMoveToParent(&lightbox_);
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  model_->canvasSize.receiveOn(*lightbox_.services_.loop)
      .sink([weak](const std::optional<ui::Size>&) {
        if (auto self = weak.lock()) self->viewDidLayoutSubviews();
      })
      .store(lightbox_.cancellables_);
}

bool LightboxEditConversation::hasMessages() const {
  const auto& conversation = model_->lumoraImageEditConversation.value();
  return conversation && !conversation->messages.empty();
}

double LightboxEditConversation::measuredHeight(double width) const {
  const auto& canvas = model_->canvasSize.value();
  const double reported = canvas ? canvas->height : 0;
  // The list as it measures now at this width: the reported size can lag
  // behind a change of width or a picture that came in.
  return host_ ? std::max(reported, host_->sizeThatFits({width, 0}).height) : reported;
}

void LightboxEditConversation::show(std::optional<LumoraImageEditConversation> conversation) {
  const bool bounces = conversation && !conversation->messages.empty();
  model_->lumoraImageEditConversation.send(std::move(conversation));
  lightbox_.views_.scrollView->alwaysBounceVertical = bounces;
  if (!lightbox_.isViewLoaded()) return;
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox_.weakSelf();
  lightbox_.animator().animate(ui::AnimationParameters::springDamping(0.3, 1.0), [weak] {
    if (auto self = weak.lock()) self->viewDidLayoutSubviews();
  });
}

void LightboxEditConversation::conversationChanged(const std::string& assetID) {
  const LumoraImage& image = lightbox_.image_;
  const auto& find = lightbox_.services_.imageEdit.imageEditConversation;
  if (!image.assetId || *image.assetId != assetID || !find) return;
  auto conversation = find(assetID);
  if (!conversation) return;
  show(std::move(conversation));
}

}  // namespace zorb::imagegen

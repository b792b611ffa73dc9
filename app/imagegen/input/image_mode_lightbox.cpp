#include "app/imagegen/input/image_mode_lightbox.h"

#include <memory>
#include <utility>

#include "app/imagegen/input/image_mode_input_model.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::imagegen {

bool ImageModeLightbox::isEditingUploadedImage() const {
  return image && image->isUserUploaded() && customOptionsEnabled.value_or(false);
}

bool ImageModeLightbox::canSendImageEdit() const { return isEditingUploadedImage() ? allowImageEditSend : true; }

bool ImageModeLightbox::showsPencil() const {
  return isEditingUploadedImage() && !owner_.hasFocus() && !hasHadFirstFocus;
}

void ImageModeLightbox::updateAllowImageEditSend(const std::string& assetID) {
  ZORB_ASSERT_UI_THREAD();
  auto& engine = owner_.engine();
  std::optional<LumoraImageEditConversation> conversation;
  if (engine.imageEditConversation) conversation = engine.imageEditConversation(assetID);
  if (conversation && !conversation->messages.empty()) {
    allowImageEditSend = conversation->messages.back().isFinished;
  } else {
    allowImageEditSend = true;
  }
}

void ImageModeLightbox::submitEdit(const std::string& text) {
  const std::string assetID = *image->assetId;
  std::weak_ptr<ImageInputEngine> weak = owner_.engineShared();
  auto edit = [weak, assetID, text] {
    if (auto engine = weak.lock(); engine && engine->editUploadedImage) engine->editUploadedImage(assetID, text);
  };
  if (auto* loop = owner_.loop()) {
    loop->async(std::move(edit));
  } else {
    edit();
  }
}

}  // namespace zorb::imagegen

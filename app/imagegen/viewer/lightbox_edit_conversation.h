// LightboxEditConversation: the image-edit conversation under a lightbox's
// media: its view model, the container in the scroll view that hosts its
// list, and the updates of the conversation kept for the item's asset.
// Its images open in lightboxes of their own.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only.
//
//   lightbox->editConversation().conversationChanged(assetID);
//   EXPECT_TRUE(lightbox->editConversation().hasMessages());
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/imagegen/viewer/lumora_image_edit_conversation_view_model.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::ui {
class HostingController;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LightboxEditConversation {
 public:
  explicit LightboxEditConversation(LumoraLightboxViewController& lightbox);

  const std::shared_ptr<LumoraImageEditConversationViewModel>& viewModel() const { return model_; }
  const std::shared_ptr<ui::View>& container() const { return container_; }
  bool hasMessages() const;
  void show(std::optional<LumoraImageEditConversation> conversation);
  // The kept conversation of `assetID` changed: shown again when it is the item's.
  void conversationChanged(const std::string& assetID);
  // The list's height at `width`: the larger of its reported and measured sizes.
  double measuredHeight(double width) const;

  // Adds the list to the scroll view; the lightbox lays out again as it grows.
  void install(ui::ScrollView& scroll);

 private:
  LumoraLightboxViewController& lightbox_;
  std::shared_ptr<LumoraImageEditConversationViewModel> model_;
  std::shared_ptr<ui::View> container_;
  std::shared_ptr<ui::HostingController> host_;
};

}  // namespace zorb::imagegen

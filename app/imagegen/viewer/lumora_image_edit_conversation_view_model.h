// LumoraImageEditConversationViewModel: the one channel between a lightbox
// and the views of its image-edit conversation. The lightbox sends the
// conversation of the item it shows; the views send back the measured size
// of the message list and the taps on finished images.
//
// Besides the three members the views and the lightbox share, it carries
// how the views fetch a picture: the request of an image address (none: the
// address cannot be loaded, and nothing is reported) and the image
// pipeline that answers it.
//
// Lives on the main loop; owned by the lightbox, shared with its views.
//
//   auto model = std::make_shared<LumoraImageEditConversationViewModel>();
//   model->pressedGeneratedImage = [weak](const models::GeneratedImage& g, double aspect, auto picture) { ... };
//   model->lumoraImageEditConversation.send(conversation);
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/models/imagegen/lumora_image_edit_conversation.h"
#include "app/ui/authenticated_asset_requests.h"
#include "app/ui/lazy_image.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image.h"
#include "platform/ui/core/rect.h"

namespace zorb::imagegen {

class LumoraImageEditConversationViewModel {
 public:
  runtime::CurrentValueSubject<std::optional<LumoraImageEditConversation>> lumoraImageEditConversation{std::nullopt};
  runtime::CurrentValueSubject<std::optional<ui::Size>> canvasSize{std::nullopt};
  // A finished image was tapped: the image, its message's aspect ratio and
  // the picture its cell shows (none while it loads).
  std::function<void(const models::GeneratedImage&, double aspectRatio, std::optional<ui::Image>)> pressedGeneratedImage;

  // The loop the loading tiles pulse on; none: they stay still.
  runtime::MainLoop* loop = nullptr;
  std::function<std::optional<appui::AuthenticatedRequest>(std::string_view url)> makeImageRequest;
  appui::ImagePipeline pipeline;
  // A failed load: the app log at the error level and the analytics event.
  std::function<void(std::string_view line)> logError;
  std::function<void(const std::string& name, const std::map<std::string, std::optional<std::string>>& properties)>
      record;
};

}  // namespace zorb::imagegen

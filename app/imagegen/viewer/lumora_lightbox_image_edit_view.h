// The image-edit conversation under a lightbox's media: one bubble per
// request or answer text, a two-column waterfall of the answer's images,
// two empty 2:3 places while an answer waits for its first image, pulsing
// tiles while pictures load, a blur with a faint "eye.slash" over
// moderated images, and a tap on a finished image handed to the lightbox.
//
// `LumoraLightboxImageEditViewContainer` is what the lightbox hosts: it
// measures the message list and sends its size into the model's
// `canvasSize`, from which the lightbox sizes the hosting view.
//
// Declarative nodes; built and run on the main loop. Every view holds the
// shared view model.
//
//   auto host = std::make_shared<ui::HostingController>(LumoraLightboxImageEditViewContainer(model));
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/imagegen/viewer/lumora_image_edit_conversation_view_model.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

// Aspect ratio of an answer's images when its message gives none.
inline constexpr double kImageEditDefaultAspectRatio = 2.0 / 3.0;

ui::Node LumoraLightboxImageEditViewContainer(std::shared_ptr<LumoraImageEditConversationViewModel> model);

// The list of messages; `conversation` is the state it starts with (the
// model's current value replaces it as soon as the list appears).
ui::Node LumoraLightboxImageEditView(std::shared_ptr<LumoraImageEditConversationViewModel> model,
                                     std::optional<LumoraImageEditConversation> conversation = std::nullopt);

ui::Node ImageEditMessageView(std::shared_ptr<LumoraImageEditConversationViewModel> model,
                              LumoraImageEditConversation::ImageEditMessage message);

ui::Node GeneratedImagesView(std::shared_ptr<LumoraImageEditConversationViewModel> model, double aspectRatio,
                             std::vector<models::GeneratedImage> generatedImages);

ui::Node GeneratedImageView(std::shared_ptr<LumoraImageEditConversationViewModel> model, double aspectRatio,
                            models::GeneratedImage generatedImage);

}  // namespace zorb::imagegen

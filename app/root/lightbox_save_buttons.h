// The Save and Download buttons of the image lightboxes' bar, drawn over
// the image-generation screens' save models: Save keeps one picture already
// in memory in the photo library, Download fetches every picture of a
// generated set with the user's credentials and keeps each. Both check the
// library's add-only access first (refused: the "Save to Library" alert),
// show a spinner while their model loads, are disabled meanwhile, and hand
// their label true once done. A Download button whose pictures change
// starts over.
//
// Nodes; main loop. Each button's model lives with its place in the tree.
//
//   Node save = SaveImageView(loop, services, picture, 44, [](bool done) { return label(done); });
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/feed/save_buttons.h"
#include "app/models/generated_image.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/node.h"

namespace zorb::root {

using SaveButtonLabel = std::function<ui::Node(bool done)>;
using DownloadProperties = std::optional<std::map<std::string, std::optional<std::string>>>;

ui::Node SaveImageView(runtime::MainLoop& loop, imagegen::SaveButtonServices services, ui::Image image, double size,
                       SaveButtonLabel content);
ui::Node DownloadImageView(runtime::MainLoop& loop, imagegen::SaveButtonServices services,
                           std::vector<models::GeneratedImage> images, DownloadProperties properties, double size,
                           SaveButtonLabel content);

}  // namespace zorb::root

// The cards job's drawings: each card of the reply drawn in its variants
// in every gallery look, with the pictures its views load counted.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ui/lazy_image.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::appui {
class AuthenticatedAssetRequests;
}
namespace zorb::image {
class ImageLoader;
}
namespace zorb::models {
struct ZorbCard;
}
namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

// The pictures the job's image loads asked for: how many are under way, and
// the addresses loaded and failed (with the error) so far.
struct PictureLoads {
  int pending = 0;
  std::set<std::string> loaded;
  std::map<std::string, std::string> failed;
};

// The app's image pipeline over `loader`, with the shipped tables' asset
// origin served by `standIn` (the development web server) when there is one,
// and every load counted in `loads`.
appui::ImagePipeline countedPipeline(image::ImageLoader& loader, std::optional<std::string> standIn,
                                     std::shared_ptr<PictureLoads> loads);

// What a drawing needs besides the card: fonts and the pictures' loading.
struct DrawingServices {
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
  appui::ImagePipeline pipeline;
  std::shared_ptr<PictureLoads> loads;
  std::shared_ptr<appui::AuthenticatedAssetRequests> assets;
};

// Draws one card at the top of a window of each gallery look, in each of
// its variants, once its pictures have loaded; the files written, or the
// first error.
runtime::Task<Result<std::vector<std::string>>> drawCard(const models::ZorbCard& card,
                                                         const std::filesystem::path& directory,
                                                         const DrawingServices& services);

}  // namespace zorb::tools

// GeneratedImagesViewModel: the pictures generated for one reply as the
// lightboxes show them: which one is selected, the picture records, and the
// pictures already in memory by id. The lightboxes bind their pages to the
// selection and store pictures they load.
//
// Lives on the main loop; shared by the reply view that made it and the
// lightbox that shows it. Changing a published value redraws the observers.
//
//   auto model = GeneratedImagesViewModel::forImage(photo);  // one local picture, id "image"
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/models/generated_image.h"
#include "app/models/image_generation.h"
#include "app/ui/ui_platform_image.h"
#include "platform/ui/core/image.h"
#include "platform/ui/declarative/state.h"

namespace zorb::appui {

class GeneratedImagesViewModel : public ui::ObservableObject {
 public:
  GeneratedImagesViewModel(int selectedImageIndex, std::vector<models::GeneratedImage> generatedImages,
                           std::map<std::string, ui::Image> downloadedImages)
      : selectedImageIndex(*this, selectedImageIndex),
        generatedImages(*this, std::move(generatedImages)),
        downloadedImages(*this, std::move(downloadedImages)) {}

  // One local picture: id "image", no url, selected.
  static std::shared_ptr<GeneratedImagesViewModel> forImage(ui::Image image) {
    return std::make_shared<GeneratedImagesViewModel>(0, std::vector<models::GeneratedImage>{{.id = "image"}},
                                                      std::map<std::string, ui::Image>{{"image", std::move(image)}});
  }

  // A reply's images, nothing loaded yet.
  static std::shared_ptr<GeneratedImagesViewModel> forImages(std::vector<models::GeneratedImage> images) {
    return std::make_shared<GeneratedImagesViewModel>(0, std::move(images), std::map<std::string, ui::Image>{});
  }
  // The images generated in chat: each record's id is its conversation id
  // followed by its address, complete (progress 1) and not moderated; a
  // record's cached picture is kept under its id, and a later record of
  // the same id without one removes it.
  static std::shared_ptr<GeneratedImagesViewModel> forImageGenerations(
      const std::vector<models::ImageGeneration>& records) {
    std::vector<models::GeneratedImage> images;
    std::map<std::string, ui::Image> pictures;
    for (const auto& r : records) {
      const std::string id = r.conversationID + r.imageURL;
      images.push_back({.id = id, .url = r.imageURL, .progress = 1.0});
      auto* picture = dynamic_cast<const UIPlatformImage*>(r.cachedImage.get());
      if (picture) {
        pictures[id] = picture->image();
      } else {
        pictures.erase(id);
      }
    }
    return std::make_shared<GeneratedImagesViewModel>(0, std::move(images), std::move(pictures));
  }

  ui::Published<int> selectedImageIndex;
  ui::Published<std::vector<models::GeneratedImage>> generatedImages;
  ui::Published<std::map<std::string, ui::Image>> downloadedImages;

  // The selected picture and its image, when the selection is in range and
  // the image is in memory.
  const models::GeneratedImage* selected(int index) const {
    const auto& images = generatedImages.get();
    if (index < 0 || index >= static_cast<int>(images.size())) return nullptr;
    return &images[static_cast<std::size_t>(index)];
  }
  const ui::Image* imageFor(const models::GeneratedImage& picture) const {
    auto it = downloadedImages.get().find(picture.id);
    return it == downloadedImages.get().end() ? nullptr : &it->second;
  }
  void store(const std::string& id, ui::Image image) {
    auto images = downloadedImages.get();
    images[id] = std::move(image);
    downloadedImages.set(std::move(images));
  }
};

}  // namespace zorb::appui

#include "app/conversation/standins/image_generation_feed.h"

#include "platform/photos/photo_library.h"
#include "platform/runtime/executor.h"
#include "platform/ui/core/image_codec.h"

namespace zorb::conversation {

ImageSaver::ImageSaver(std::shared_ptr<photos::PhotoLibrary> library, runtime::Executor& background,
                       runtime::Executor& main)
    : library_(std::move(library)), background_(background), main_(main) {}

void ImageSaver::save(ui::Image image, std::function<void(Result<void>)> done) {
  auto& main = main_;
  background_.post([library = library_, image = std::move(image), done = std::move(done), &main]() mutable {
    Result<void> outcome;
    if (!library) {
      outcome = Error("photos", "no photo library");
    } else if (!image.pixels()) {
      outcome = Error("image", "the picture has no pixels");
    } else {
      using photos::PhotoAccessLevel;
      using photos::PhotoAuthorizationStatus;
      if (library->authorizationStatus(PhotoAccessLevel::addOnly) == PhotoAuthorizationStatus::notDetermined) {
        library->requestAuthorization(PhotoAccessLevel::addOnly);
      }
      auto png = ui::encodePng(*image.pixels());
      if (!png.ok()) {
        outcome = png.error();
      } else {
        auto added = library->addImageData(*png);
        if (!added.ok()) outcome = added.error();
      }
    }
    main.post([done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
  });
}

}  // namespace zorb::conversation

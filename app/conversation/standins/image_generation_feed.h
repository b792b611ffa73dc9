// What the message cells use of the image-generation feed until the feed
// is built: its image saver, which puts a picture into the photo library,
// asking for add-only access first when the user has not answered yet. The
// feed's own saver replaces this one.
//
// Made and answered on the main loop; the encoding and the file work run on
// the background pool it is given.
//
//   ImageSaver saver(library, pool, loop);
//   saver.save(image, [](Result<void> saved) { ... });
#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::photos {
class PhotoLibrary;
}
namespace zorb::runtime {
class Executor;
}

namespace zorb::conversation {

class ImageSaver {
 public:
  ImageSaver(std::shared_ptr<photos::PhotoLibrary> library, runtime::Executor& background, runtime::Executor& main);
  // Saves `image` (its pixels, as PNG); `done` runs once on the main loop
  // with the library's error, or "image" when the picture has no pixels.
  void save(ui::Image image, std::function<void(Result<void>)> done);

 private:
  std::shared_ptr<photos::PhotoLibrary> library_;
  runtime::Executor& background_;
  runtime::Executor& main_;
};

}  // namespace zorb::conversation

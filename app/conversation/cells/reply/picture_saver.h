// PictureSaver: where the message action bar saves a reply's generated
// pictures: the user's photo library. It is this layer's view of the app's
// media saver (`imagegen::ImageSaver` in app/imagegen/feed); the composition
// root implements it with that saver over the app's photo library and pool.
//
// Called on the main loop; `done` runs there once.
//
//   saver->save(image, [](Result<void> saved) { ... });
#pragma once

#include <functional>

#include "platform/runtime/result.h"
#include "platform/ui/core/image.h"

namespace zorb::conversation {

class PictureSaver {
 public:
  virtual ~PictureSaver() = default;
  // Saves `image` to the photo library; `done` gets the library's error.
  virtual void save(ui::Image image, std::function<void(Result<void>)> done) = 0;
};

}  // namespace zorb::conversation

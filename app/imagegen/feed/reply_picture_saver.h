// ReplyPictureSaver: the message action bar's picture saver
// (`conversation::PictureSaver`) over the app's media saver (ImageSaver):
// each save runs a saver of its own on `pool` into `library`, logs a
// failure through `log` ("Couldn't save image: ...") and answers on the
// main loop.
//
// Main loop only; the loop, pool and library must outlive it.
//
//   auto saver = std::make_shared<ReplyPictureSaver>(loop, pool, library, log);
//   saver->save(picture, [](Result<void> saved) { ... });
#pragma once

#include <functional>
#include <string_view>

#include "app/conversation/cells/reply/picture_saver.h"

namespace zorb::photos {
class PhotoLibrary;
}
namespace zorb::runtime {
class MainLoop;
class ThreadPool;
}  // namespace zorb::runtime

namespace zorb::imagegen {

class ReplyPictureSaver final : public conversation::PictureSaver {
 public:
  ReplyPictureSaver(runtime::MainLoop& loop, runtime::ThreadPool& pool, photos::PhotoLibrary& library,
                    std::function<void(std::string_view)> log);
  void save(ui::Image image, std::function<void(Result<void>)> done) override;

 private:
  runtime::MainLoop& loop_;
  runtime::ThreadPool& pool_;
  photos::PhotoLibrary& library_;
  std::function<void(std::string_view)> log_;
};

}  // namespace zorb::imagegen

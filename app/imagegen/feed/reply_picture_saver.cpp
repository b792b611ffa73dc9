#include "app/imagegen/feed/reply_picture_saver.h"

#include "app/imagegen/feed/image_saver.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

namespace {

runtime::Task<void> saveWith(runtime::ThreadPool& pool, photos::PhotoLibrary& library,
                             std::function<void(std::string_view)> log, ui::Image image,
                             std::function<void(Result<void>)> done) {
  ImageSaver saver(pool, library, std::move(log));
  Result<void> saved = co_await saver.saveImage(std::move(image));
  done(std::move(saved));
}

}  // namespace

ReplyPictureSaver::ReplyPictureSaver(runtime::MainLoop& loop, runtime::ThreadPool& pool,
                                     photos::PhotoLibrary& library, std::function<void(std::string_view)> log)
    : loop_(loop), pool_(pool), library_(library), log_(std::move(log)) {}

void ReplyPictureSaver::save(ui::Image image, std::function<void(Result<void>)> done) {
  runtime::spawnDetached(loop_, saveWith(pool_, library_, log_, std::move(image), std::move(done)));
}

}  // namespace zorb::imagegen

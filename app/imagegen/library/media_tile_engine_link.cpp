/*
 * Connects media tiles to the engine and the photo library by turning plain calls with callbacks
 * into coroutines on the main loop. Each task is detached, so the caller gets no handle to it and
 * learns the outcome, where there is one, through its callback.
 */
#include "app/imagegen/library/media_tile_engine_link.h"

#include <memory>

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/image_saver.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::imagegen {

namespace {

// Item and callback are taken by value so that they live in the coroutine frame; references could
// dangle once the caller returns while the lookup is suspended. The manager is a bare pointer and
// must outlive the task.
runtime::Task<void> loadAudiosTask(ImageGenerationManager* manager, LumoraImage item,
                                   std::function<void(std::vector<std::string>)> completion) {
  std::vector<std::string> urls = co_await manager->sharing().loadAudiosAsync(std::move(item));
  completion(std::move(urls));
}

// The shared pointer in the frame keeps the saver alive across the await, since the function that
// created it has returned by then.
runtime::Task<void> saveVideoTask(std::shared_ptr<ImageSaver> saver, std::string file,
                                  std::function<void(Result<void>)> done) {
  Result<void> saved = co_await saver->saveVideo(file);
  done(std::move(saved));
}

}  // namespace

runtime::CurrentValueSubject<bool>& EngineMediaTileEngine::hasCreatedAVideo() {
  return manager_.signals().hasCreatedAVideo();
}

void EngineMediaTileEngine::showErrorMessage(std::optional<LumoraToastMessage> toast) {
  loop_.assertCurrent();
  manager_.signals().showErrorMessage().send(std::move(toast));
}

void EngineMediaTileEngine::loadAudios(const LumoraImage& item,
                                       std::function<void(std::vector<std::string>)> completion) {
  runtime::spawnDetached(loop_, loadAudiosTask(&manager_, item, std::move(completion)));
}

// Has no completion callback, so a tile isn't told here when or how the share ended.
void EngineMediaTileEngine::shareMedia(const LumoraImage& item, bool isVideo, bool mergeAudio,
                                       std::optional<std::string> audioTrackURL,
                                       std::optional<std::string> speechAudioURL, std::optional<ui::Image> picture) {
  loop_.assertCurrent();
  runtime::spawnDetached(loop_, manager_.sharing().shareMedia(item, isVideo, mergeAudio, std::move(audioTrackURL),
                                                              std::move(speechAudioURL), std::move(picture)));
}

std::function<void(const std::string& file, std::function<void(Result<void>)> done)> photoLibraryVideoSaver(
    runtime::MainLoop& loop, runtime::ThreadPool& pool, photos::PhotoLibrary& library,
    std::function<void(std::string_view)> log) {
  // The returned function holds loop, pool and library by reference and must not be used after
  // they are gone; the log callback is copied. Every call makes its own saver, so saves share no
  // saver object.
  return [&loop, &pool, &library, log](const std::string& file, std::function<void(Result<void>)> done) {
    auto saver = std::make_shared<ImageSaver>(pool, library, log);
    runtime::spawnDetached(loop, saveVideoTask(saver, file, std::move(done)));
  };
}

}  // namespace zorb::imagegen

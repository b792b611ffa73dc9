// The image engine and the photo-library saver as media tiles reach them:
// EngineMediaTileEngine forwards a tile's toasts, its made-a-video flag,
// its sound-track lookups and its shares to the engine, running the
// engine's tasks on the main loop; photoLibraryVideoSaver stores a tile's
// downloaded video through the saver, which saves a copy and leaves the
// engine's cached file in place.
//
// Lives on the main loop; the engine, the pool and the library outlive the
// tiles that use them.
//
//   auto engine = std::make_shared<EngineMediaTileEngine>(loop, manager);
//   tile->imageGenerationManager = engine;
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/imagegen/library/lumora_image_view.h"
#include "platform/runtime/main_loop.h"

namespace zorb::photos {
class PhotoLibrary;
}

namespace zorb::runtime {
class ThreadPool;
}

namespace zorb::imagegen {

class ImageGenerationManager;

class EngineMediaTileEngine final : public MediaTileEngine {
 public:
  EngineMediaTileEngine(runtime::MainLoop& loop, ImageGenerationManager& manager) : loop_(loop), manager_(manager) {}

  void showErrorMessage(std::optional<LumoraToastMessage> toast) override;
  runtime::CurrentValueSubject<bool>& hasCreatedAVideo() override;
  void loadAudios(const LumoraImage& item, std::function<void(std::vector<std::string>)> completion) override;
  void shareMedia(const LumoraImage& item, bool isVideo, bool mergeAudio, std::optional<std::string> audioTrackURL,
                  std::optional<std::string> speechAudioURL, std::optional<ui::Image> picture) override;

 private:
  runtime::MainLoop& loop_;
  ImageGenerationManager& manager_;
};

// Stores a video file in the photo library through the saver, as a task on
// `loop`; `done` runs on the loop with the outcome.
std::function<void(const std::string& file, std::function<void(Result<void>)> done)> photoLibraryVideoSaver(
    runtime::MainLoop& loop, runtime::ThreadPool& pool, photos::PhotoLibrary& library,
    std::function<void(std::string_view)> log);

}  // namespace zorb::imagegen

// LumoraMediaSharing: the engine's share entry and what it needs: awaitable
// forms of the picture, video and sound loaders, the merge of a video with
// its sound tracks and the end card appended to a video. Merged files go to
// the engine's bounded media folder; each combination is built once per run.
//
// Threading: main loop only; merging runs on the workers when there are
// any. Ownership: `ImageGenerationManager` owns one and lends it its
// dependencies, the picture loader and the downloads, which outlive it.
//
//   co_await manager.sharing().shareMedia(item, true, true, track, std::nullopt, shown);
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/imagegen/engine/image_generation_dependencies.h"
#include "app/imagegen/engine/lumora_image_loader.h"
#include "app/imagegen/engine/lumora_media_downloads.h"
#include "platform/runtime/task.h"

namespace zorb::imagegen {

class LumoraMediaSharing {
 public:
  LumoraMediaSharing(runtime::MainLoop& loop, const ImageGenerationDependencies& deps,
                     std::filesystem::path mediaFolder, LumoraImageLoader& loader, LumoraMediaDownloads& downloads);
  ~LumoraMediaSharing();
  LumoraMediaSharing(const LumoraMediaSharing&) = delete;
  LumoraMediaSharing& operator=(const LumoraMediaSharing&) = delete;

  // Awaitable forms of the loaders: the local video file URL (none without
  // a video URL or when it cannot be had), the picture, the sound tracks'
  // local files (empty when none could be had).
  runtime::Task<std::optional<std::string>> loadVideoAsync(LumoraImage image);
  runtime::Task<std::optional<ui::Image>> loadImageAsync(LumoraImage image);
  runtime::Task<std::vector<std::string>> loadAudiosAsync(LumoraImage image);

  // Shares an item's video (with `audioTrackURL` and `speechAudioURL` mixed
  // in when `includeAudio`) or its picture as a PNG file, through the
  // feature's share sheet when a social app is installed and the media's
  // gate is on, else the platform's. Anything that cannot be had ends the
  // share silently.
  runtime::Task<void> shareMedia(LumoraImage image, bool isVideo, bool includeAudio,
                                 std::optional<std::string> audioTrackURL, std::optional<std::string> speechAudioURL,
                                 std::optional<ui::Image> shownImage);
  // The video with the sound tracks mixed in (with none, its own sound
  // kept; a track without sound skipped), as a new file in the media
  // folder; each combination is built once per run. None when it fails.
  runtime::Task<std::optional<std::string>> mergedVideo(std::string videoURL, std::vector<std::string> audioURLs);
  const std::map<std::string, std::string>& compositeVideoKeyToVideoURL() const { return compositeVideoKeyToVideoURL_; }

  // Why a video could not be stitched; `description()` is the user's text.
  struct VideoMergeError {
    enum class Kind { assetLoadFailed, exportFailed, assetTrackNotFound };
    Kind kind = Kind::exportFailed;
    std::string detail;
    std::string description() const;
  };
  // The video followed by the end card, fitted into the video's frame, as a
  // new MPEG-4 file in the media folder (its file URL).
  runtime::Task<std::variant<std::string, VideoMergeError>> appendEndCard(std::string videoURL);

 private:
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {});

  runtime::MainLoop& loop_;
  const ImageGenerationDependencies& deps_;
  std::filesystem::path mediaFolder_;
  LumoraImageLoader* loader_;
  LumoraMediaDownloads* downloads_;
  std::map<std::string, std::string> compositeVideoKeyToVideoURL_;
  std::shared_ptr<LumoraMediaSharing*> self_;
};

}  // namespace zorb::imagegen

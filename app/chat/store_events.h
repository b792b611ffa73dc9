// The values the conversation store's media channels carry: a generated video
// or audio that arrived in a response stream, and a video's progress.
//
// Plain values.
//
//   store.channels().announceVideoProgress({.key = imageReference, .progress = 40});
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorb::chat {

// A generated video arrived: the image reference it was made from, the image
// asset id, the video's URL, its audio URLs, the generation mode and model.
struct VideoStreamed {
  std::string imageReference;
  std::optional<std::string> imageAssetID;
  std::string videoURL;
  std::vector<std::string> audioURLs;
  std::string mode;
  std::string modelName;
  friend bool operator==(const VideoStreamed&, const VideoStreamed&) = default;
};

// Progress of a video generation, keyed by the image reference it is made
// from (streamed progress) or by the video id (a final answer); 100 when the
// video is done or failed.
struct VideoProgress {
  std::string key;
  std::optional<std::string> imageAssetID;
  double progress = 0;
  friend bool operator==(const VideoProgress&, const VideoProgress&) = default;
};

// Generated audio arrived for a video.
struct AudioStreamed {
  std::string videoID;
  std::vector<std::string> audioURLs;
  friend bool operator==(const AudioStreamed&, const AudioStreamed&) = default;
};

}  // namespace zorb::chat

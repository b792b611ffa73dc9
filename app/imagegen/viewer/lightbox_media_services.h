// LightboxMediaServices: how a lightbox gets at the files of its media, as
// functions handed in from above: the picture, the video and its sound
// tracks, the sharing and photo-library saving of what it shows, and the
// players that draw a video's frames. The lightbox's content and its
// actions bar use it; the feed's section views load tiles through it.
//
// An absent function does nothing: loaders then deliver nothing.
//
// Values only, held in `LightboxServices`; the functions are called on the
// main loop.
//
//   services.media.loadImage = [images](const LumoraImage& item, auto done) { images.load(item, done); };
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/library/tile_video_player.h"
#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "platform/runtime/task.h"

namespace zorb::imagegen {

struct LightboxMediaServices {
  // The picture of an item (none when it cannot be had).
  std::function<void(const LumoraImage&, std::function<void(std::optional<ui::Image>)>)> loadImage;
  // The local file URL of a video reference (none when it cannot be had).
  std::function<void(const std::string& videoURL, const std::optional<std::string>& postID,
                     std::function<void(std::optional<std::string>)>)>
      loadVideo;
  // The local files of the item's sound tracks; never called back for an
  // item without a video id.
  std::function<void(const LumoraImage&, std::function<void(std::vector<std::string>)>)> loadAudio;
  std::function<void(const LumoraImage&)> generateAudio;
  // The item's local video file, awaited (none when it cannot be had).
  std::function<runtime::Task<std::optional<std::string>>(LumoraImage)> loadVideoAsync;
  // The video with the sound files mixed in, as a new file (none on failure).
  std::function<runtime::Task<std::optional<std::string>>(std::string video, std::vector<std::string> audio)>
      makeCompositeVideo;
  // Shares the item: its video (with the sound when the speaker is on) or
  // its picture.
  std::function<void(const LumoraImage&, bool isShowingVideo, bool speakerOn, std::optional<std::string> audioURL,
                     std::optional<std::string> speechAudioURL, std::optional<ui::Image> picture)>
      shareMedia;
  // Frames of a local video (the lightbox's player layer).
  TileVideoPlayerFactory framePlayer;
  // Saving to the photo library; none: the save button does nothing.
  std::shared_ptr<LightboxPhotoSaving> photoSaving;
};

}  // namespace zorb::imagegen

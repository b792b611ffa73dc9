// The long-press menus of a media tile: the main menu (make or redo a
// video, add to or remove from favourites, download, share, and the debug
// copy as a feed literal) and the "Video Modes" menu of the pill, with the
// analytics properties of a video start and the safe hand-off of a
// downloaded video.
//
// Video starts carry no prompt text: user text stays out of analytics. A
// downloaded video is handed to the photo-library saver as a copy, since
// the saver removes the file it is given and the engine's cached file must
// stay. Pure functions except `copyForSaving` (a file copy); main loop.
//
//   auto items = mediaTileMenuItems(item, /*isLiked=*/true, /*extract=*/false);
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/library/video_mode_menu.h"
#include "app/models/imagegen/lumora_image.h"
#include "platform/runtime/result.h"

namespace zorb::imagegen {

struct MediaTileMenuItem {
  enum class Action { makeVideo, removeFavorite, addFavorite, download, share, extractFeedFormat };
  Action action;
  std::string title;
  std::string icon;
  bool iconIsAsset = true;
  bool operator==(const MediaTileMenuItem&) const = default;
};

// Whether a tile offers any menu at all: a finished, unmoderated item.
bool mediaTileHasMenu(const std::optional<LumoraImage>& item);

std::vector<MediaTileMenuItem> mediaTileMenuItems(const LumoraImage& item, bool isLiked, bool extractFeedFormatEnabled);

// The pill's modes: none while a video is being made; mature modes only for
// a known adult who allows them (as the video modes menu decides).
std::vector<models::LumoraTabVideoConfig::AvailableMode> mediaTileVideoModes(
    const LumoraImage& item, const std::vector<models::LumoraTabVideoConfig::AvailableMode>& modes,
    const VideoModeFacts& facts);

// The properties of "lumora_video_gen_start".
std::map<std::string, std::string> videoGenStartProperties(const std::string& source, const std::string& mode,
                                                           const LumoraImage& item);

// The item as a feed literal, for the debug copy; none without an image URL.
std::optional<std::string> extractFeedFormat(const LumoraImage& item);

// A copy of `video` in `folder` for the saver to consume.
Result<std::filesystem::path> copyForSaving(const std::filesystem::path& video, const std::filesystem::path& folder);

}  // namespace zorb::imagegen

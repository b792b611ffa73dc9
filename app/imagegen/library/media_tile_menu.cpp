/*
 * Decides what a tile's menus offer and prepares the data behind some of their actions. The
 * results depend only on the arguments, apart from the file copy, which touches the disk and picks
 * a random name. Video progress steers both menus: strictly between 0 and 100 a video counts as
 * being made, and starting another isn't offered.
 */
#include "app/imagegen/library/media_tile_menu.h"

#include "platform/foundation/uuid.h"

namespace zorb::imagegen {

using Action = MediaTileMenuItem::Action;
using AvailableMode = models::LumoraTabVideoConfig::AvailableMode;

bool mediaTileHasMenu(const std::optional<LumoraImage>& item) {
  return item && item->progress == 100 && !item->isModerated;
}

std::vector<MediaTileMenuItem> mediaTileMenuItems(const LumoraImage& item, bool isLiked, bool extractFeedFormatEnabled) {
  std::vector<MediaTileMenuItem> items;
  // At progress 40 the entry is left out and the menu starts with the favourite entry. The title
  // follows the URLs, not the progress: either a remote or a local video makes it a redo.
  if (item.videoProgress == 0 || item.videoProgress == 100) {
    const bool hasVideo = item.videoURL || item.localVideoURL;
    items.push_back({Action::makeVideo, hasVideo ? "Redo Video" : "Make Video", "zorb-play-stroke"});
  }
  if (isLiked) {
    items.push_back({Action::removeFavorite, "Remove from Favorites", "zorb-like-filled"});
  } else {
    items.push_back({Action::addFavorite, "Add to Favorites", "zorb-like"});
  }
  items.push_back({Action::download, "Download", "zorb-save"});
  items.push_back({Action::share, "Share", "square.and.arrow.up", false});
  if (extractFeedFormatEnabled) items.push_back({Action::extractFeedFormat, "Extract Feed Format", "textformat", false});
  return items;
}

std::vector<AvailableMode> mediaTileVideoModes(const LumoraImage& item, const std::vector<AvailableMode>& modes,
                                               const VideoModeFacts& facts) {
  if (item.videoProgress > 0 && item.videoProgress < 100) return {};
  // Here an unknown birth year never passes the age rule.
  const bool adult = facts.user && facts.user->birthYear && facts.currentYear - *facts.user->birthYear >= 18;
  std::vector<AvailableMode> kept;
  for (const AvailableMode& mode : modes) {
    // A mode that doesn't say whether it is mature counts as not mature and skips these checks.
    if (mode.isMature.value_or(false)) {
      const bool shared = item.imageURL && item.imageURL->find("lumora/share-images") != std::string::npos;
      // The order matters: `adult` is true only when a user is present, so testing it first keeps
      // the two `facts.user` reads after it from dereferencing an empty optional.
      if (item.isUserUploaded() || shared || !facts.checkGate(kMatureModeGate) || !adult ||
          facts.user->enableKidsMode || !facts.user->enableNSFW) {
        continue;
      }
    }
    kept.push_back(mode);
  }
  return kept;
}

std::map<std::string, std::string> videoGenStartProperties(const std::string& source, const std::string& mode,
                                                           const LumoraImage& item) {
  return {{"source", source}, {"mode", mode}, {"image_url", item.imageURL.value_or("")}};
}

std::optional<std::string> extractFeedFormat(const LumoraImage& item) {
  if (!item.imageURL) return std::nullopt;
  // Job id, grid index, prompt and URL come from the item; section, progress and order are fixed
  // values.
  return "Image(jobId: \"" + item.jobId + "\", sectionId: 0, progress: 100.0, gridIndex: " +
         std::to_string(item.gridIndex) + ", order: 0, prompt: Prompt(prompt: \"" + item.prompt.prompt +
         "\"), imageURL: \"" + *item.imageURL + "\")";
}

Result<std::filesystem::path> copyForSaving(const std::filesystem::path& video, const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // A fresh random name keeps two copies of the same video from colliding, as copy_file fails on
  // an existing target. The extension is kept.
  const std::filesystem::path copy =
      folder / (foundation::Uuid::random().uuidString() + video.extension().string());
  // Each call resets the error code, so a folder that couldn't be created shows up as the failed
  // copy. A directory passed as the video fails without a code, and the message then has no reason
  // appended.
  if (!std::filesystem::is_regular_file(video, error) || !std::filesystem::copy_file(video, copy, error) || error) {
    return Error("media", "Couldn't copy " + video.string() + (error ? ": " + error.message() : ""));
  }
  return copy;
}

}  // namespace zorb::imagegen

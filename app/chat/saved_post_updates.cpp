/*
 * Edits saved posts in place as media events arrive, changing each post that matches rather than
 * stopping at the first. Video events match on the image's address, and a post id rules a post out
 * only when both sides carry one. Audio events instead match on the id that `videoIDFromURL` reads
 * back out of the post's video address, so a post without a video address takes no audio.
 */
#include "app/chat/saved_post_updates.h"

#include <algorithm>
#include <vector>

namespace zorb::chat {

namespace {

// Empty pieces are dropped, so doubled or trailing slashes don't matter: "a//b/" gives "a" and
// "b".
std::vector<std::string> splitPath(const std::string& url) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : url) {
    if (c == '/') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it is cleared before the next piece is
      // built.
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace

std::optional<std::string> videoIDFromURL(const std::string& url) {
  auto pieces = splitPath(url);
  if (pieces.empty()) return std::nullopt;
  const std::string& last = pieces.back();
  // "x/v7/generated_video.mp4" and "x/v7.mp4" both give "v7". A bare "generated_video.mp4" has no
  // folder and falls to the next test, giving "generated_video".
  if (last == "generated_video.mp4" && pieces.size() >= 2) return pieces[pieces.size() - 2];
  if (last.ends_with(".mp4")) return last.substr(0, last.size() - 4);
  return std::nullopt;
}

void applyVideoStreamed(SavedPostsHolder& posts, const std::string& server, const VideoStreamed& video) {
  for (auto& post : posts.savedPosts) {
    auto& image = post.image;
    if (image.imageURL != video.imageReference) continue;
    if (video.imageAssetID && image.associatedPostID() && *image.associatedPostID() != *video.imageAssetID) continue;
    image.videoURL = server + "/" + video.videoURL;
    image.videoJobId = server + "/" + video.videoURL;
    image.mode = video.mode;
    image.modelName = video.modelName;
    // The tracks are replaced, not merged: those of the previous video must not stay with the new
    // one.
    image.audioRemoteURLs.clear();
    for (const auto& path : video.audioURLs) image.audioRemoteURLs.push_back(server + "/" + path);
  }
}

void applyVideoProgress(SavedPostsHolder& posts, const VideoProgress& progress) {
  bool matched = false;
  for (auto& post : posts.savedPosts) {
    auto& image = post.image;
    if (image.imageURL != progress.key) continue;
    if (progress.imageAssetID && image.associatedPostID() && *image.associatedPostID() != *progress.imageAssetID) {
      continue;
    }
    image.videoProgress = progress.progress;
    matched = true;
  }
  if (matched) posts.savedPostsUpdated.send(posts.savedPosts);
}

void applyAudioStreamed(SavedPostsHolder& posts, const AudioStreamed& audio) {
  bool matched = false;
  for (auto& post : posts.savedPosts) {
    auto& image = post.image;
    if (!image.videoURL) continue;
    auto id = videoIDFromURL(*image.videoURL);
    if (!id || *id != audio.videoID) continue;
    matched = true;
    for (const auto& url : audio.audioURLs) {
      // The search runs on the growing list, so an address repeated within one event is also added
      // once.
      if (std::find(image.audioRemoteURLs.begin(), image.audioRemoteURLs.end(), url) == image.audioRemoteURLs.end()) {
        image.audioRemoteURLs.push_back(url);
      }
    }
  }
  if (matched) posts.savedPostsUpdated.send(posts.savedPosts);
}

}  // namespace zorb::chat

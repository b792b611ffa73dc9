// The image-generation engine's saved posts as the conversation store's
// media events change them: a generated video is ready (its address, mode,
// model and audio tracks on the assets server), its progress moved, or its
// audio tracks arrived. A post matches by its image's address and, when both
// are known, by its post id; audio matches by the video id in the post's
// video address.
//
// Functions over a `SavedPostsHolder`; call them on the main loop, where the
// holder lives.
//
//   applyVideoProgress(posts, {.key = imageURL, .progress = 40});
//   // matching posts show 40, and `posts.savedPostsUpdated` sends the list
//   // (when some post matched)
#pragma once

#include <optional>
#include <string>

#include "app/chat/chat_screen_state.h"
#include "app/chat/store_events.h"

namespace zorb::chat {

// Points the matching posts at the video and its audio on `assetsServer`;
// the list changes in place and `savedPostsUpdated` is not sent.
void applyVideoStreamed(SavedPostsHolder& posts, const std::string& assetsServer, const VideoStreamed& video);
// Sets the matching posts' progress, then sends the list; a progress that
// matches no saved post (a video nobody saved) sends nothing.
void applyVideoProgress(SavedPostsHolder& posts, const VideoProgress& progress);
// Adds the audio addresses the post's video does not have yet, keeping the
// first of each, then sends the list; audio of no saved post's video sends
// nothing.
void applyAudioStreamed(SavedPostsHolder& posts, const AudioStreamed& audio);

// The video id in a generated video's address: the folder of a
// "generated_video.mp4", or the file name of another ".mp4"; none otherwise.
std::optional<std::string> videoIDFromURL(const std::string& url);

}  // namespace zorb::chat

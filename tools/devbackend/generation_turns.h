// The chat turns that make media rather than text, answered the way the
// generation service does, and the web server's route of what they make:
// - a video turn (tool override `video_gen`): the turn's text names the
//   picture ("<image URL> <prompt> --mode=<mode>", or an uploaded file
//   attached by id); the reply streams the video's progress (10, 40, 70)
//   and then the finished video: an MPEG-4 of the picture slowly brightening
//   (two seconds at 12 frames a second; the feed's own picture when the URL
//   names one, else one drawn from the URL), with FLAC sound tracks: a tone, and
//   espeak-ng saying the speech text of the metadata
//   ("modelConfigOverride.modelMap.videoGenModelConfig.speechText") when
//   there is one;
// - a sound turn (`audio_gen`, the video's id as its only attachment): one
//   more FLAC tone for that video;
// - an edit turn (`image_gen` with "imageEditModel" in the metadata's model
//   map): one picture streamed at 50 and 100 percent, drawn from the
//   instruction (and the attached file when there is one).
// Markers in the turn's text, or planned for the turn (DevBackend::
// markNextTurn): "[video:moderated]" ends the video moderated, without a
// video; "[video:sound]" gives the video a sound track of its own;
// "[video:tracks=N]" makes N tone tracks (at most four, the later ones
// longer than the video); "[edit:moderated]" adds a second edited picture
// that streams from 10 percent and ends moderated; "[fault:...]" works as
// for every chat turn.
//
// Media live under "/lumora/generated/": "<video id>/generated_video.mp4",
// "<video id>/audio-<n>.flac" and "edit-<reply id>.png"; other names get 404.
// The chunks of each turn are kept by its reply id, for a reconnect to play
// them again.
//
// Threading: turns are made on gRPC's threads and served on the web server's;
// one lock guards the media.
//
//   GenerationTurns turns;
//   if (auto kind = GenerationTurns::kindOf(request)) chunks = turns.chunks(*kind, turn, request, files);
//   turns.serveOn(web);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/scripted_assistant.h"
#include "zorb_api/chat.pb.h"

namespace zorb::devbackend {

class GenerationTurns {
 public:
  enum class Kind { video, audio, imageEdit };
  using Chunk = zorb_api::AddResponseResponse;
  // The bytes of the caller's uploaded file with this id; none when unknown.
  using FileBytes = std::function<std::optional<std::string>(const std::string& fileID)>;

  static std::optional<Kind> kindOf(const zorb_api::AddResponseRequest& request);
  // The video source the client named in the metadata's model map
  // ("modelConfigOverride.modelMap.videoGenSource"); none when it names none.
  static std::optional<std::string> videoSourceOf(const zorb_api::AddResponseRequest& request);
  // The picture a video turn names: the address its text ("<image URL>
  // <prompt> --mode=<mode>") starts with, else the id of the upload it
  // attaches.
  static std::string videoPictureOf(const zorb_api::AddResponseRequest& request);

  // Where a video turn finds the picture of an image URL (the feed's).
  void setPictureLookup(std::function<std::optional<std::string>(const std::string& url)> lookup);

  // The whole stream of the turn: the user's response, the media chunks and
  // the finished model response.
  std::vector<Chunk> chunks(Kind kind, const Turn& turn, const zorb_api::AddResponseRequest& request,
                            const FileBytes& files);
  // The chunks of an earlier media turn by its reply id.
  std::optional<std::vector<Chunk>> replay(const std::string& responseId) const;

  void serveOn(DevWebServer& web);

  // How many times a media name was asked for (for tests).
  int requestCount(const std::string& name) const;
  // The bytes stored under a media name (for tests); none when unknown.
  std::optional<std::string> media(const std::string& name) const;

 private:
  struct Media {
    std::string bytes;
    std::string contentType;
  };
  void put(const std::string& name, std::string bytes, std::string contentType);

  mutable std::mutex mutex_;
  std::map<std::string, Media> media_;
  std::map<std::string, int> requests_;
  std::map<std::string, std::vector<Chunk>> turns_;
  std::function<std::optional<std::string>(const std::string& url)> pictureLookup_;
  int videos_ = 0;
};

}  // namespace zorb::devbackend

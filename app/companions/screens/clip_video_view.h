// ClipVideoView: the rendered clip playing inside the export sheet. The
// player comes from whoever presents the sheet (the app's media layer), as a
// ClipVideoPlayer: it plays its file muted and loops it. The view makes one
// player per file the first time it is shown and keeps it; each evaluation
// then plays it with sound while `isPlaying` holds and pauses it silent
// otherwise. A clip that cannot be played shows nothing, so whatever lies
// under the view (the clip's preview picture) stays visible.
//
// Declarative nodes; built and run on the main loop.
//
//   Node video = ClipVideoView("/tmp/clip.mp4", model->isPlaying(), players);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view.h"

namespace zorb::companions {

class ClipVideoPlayer {
 public:
  virtual ~ClipVideoPlayer() = default;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual bool isPlaying() const = 0;
  virtual void setMuted(bool muted) = 0;
  virtual bool isMuted() const = 0;
  // The frames, filling the view's bounds (aspect fill).
  virtual std::shared_ptr<ui::View> view() const = 0;
};

// A player of a local clip, muted and looping; null when the file cannot be
// played.
using ClipVideoPlayerFactory = std::function<std::shared_ptr<ClipVideoPlayer>(const std::filesystem::path& url)>;

ui::Node ClipVideoView(std::filesystem::path url, bool isPlaying, ClipVideoPlayerFactory players);

}  // namespace zorb::companions

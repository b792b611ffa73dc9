// LightboxPlayback: the video of a lightbox and its sound: the video view
// model with its track controls, the layer that draws the frames, the
// progress bar under them, the generated sound tracks, the players of the
// prompt sections' tiles across the app's active and background states,
// and the streamed news of videos and sounds for the item or its tiles.
//
// Owned by its `LumoraLightboxViewController`, which it refers to; main
// loop only. Timers and loads hold the lightbox weakly.
//
//   lightbox->playback().videoStreamed(imageURL, "v/1.mp4", {}, "normal", "model");
//   lightbox->playback().pauseAllVideos();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/imagegen/library/tile_video_player.h"
#include "app/imagegen/viewer/lumora_lightbox_video_view_model.h"
#include "app/imagegen/viewer/lumora_progress_view.h"
#include "app/ui/passthrough_hosting_controller.h"
#include "platform/runtime/cancellable.h"

namespace zorb::imagegen {

class LumoraLightboxViewController;

class LightboxPlayback {
 public:
  explicit LightboxPlayback(LumoraLightboxViewController& lightbox);
  ~LightboxPlayback();

  const std::shared_ptr<LumoraLightboxVideoViewModel>& videoViewModel() const { return videoModel_; }
  const std::shared_ptr<appui::PassthroughHostingViewController>& videoControlsViewController() const {
    return videoControls_;
  }
  const std::shared_ptr<LumoraProgressView>& progressView() const { return progressView_; }
  // The view showing the video's frames; none until a video is ready.
  const std::shared_ptr<ui::View>& playerLayer() const { return playerLayer_; }

  void loadVideo();
  void loadAudioTracks();
  // Fill when the video's shape is within 5 % of the container's, else fit.
  void updateVideoLayerFrame(double videoWidth, double videoHeight);
  void playAllVideos();
  void pauseAllVideos();
  // Plays (true) or pauses the main player and every tile's player.
  void applyToAllPlayers(bool play);
  void pauseAllPlayers() { applyToAllPlayers(false); }
  void teardownPlayer();
  void loadVideoForImage(const LumoraImage& item, std::function<void(std::optional<std::string>)> done);
  // Application notifications.
  void appDidBecomeActive() { playAllVideos(); }
  void appDidEnterBackground() { pauseAllVideos(); }

  // ---- Streamed results for the item or a tile ----
  void videoStreamed(const std::string& imageURL, const std::string& videoPath,
                     const std::vector<std::string>& audioPaths, const std::string& mode, const std::string& modelName);
  void videoProgressUpdated(const std::string& key, double progress);
  void audioStreamed(const std::string& videoID, const std::vector<std::string>& audioPaths);
  // An item whose data changed: the shown one is loaded again; rows and
  // tiles showing it take its video fields.
  void imageUpdated(const LumoraImage& item);

  // Adds the track controls over the media and follows the model.
  void install(ui::View& mediaContainer);
  // Places the frames and the progress bar in the video's container.
  void layout(const ui::Rect& videoBounds);

 private:
  void videoReady(const std::string& fileURL);
  // Keeps the progress bar and the frames with the model's player while it
  // plays (a second call while it does changes nothing).
  void followPlayer();
  void setAudioTable(const std::vector<std::string>& urls);

  LumoraLightboxViewController& lightbox_;
  std::shared_ptr<LumoraLightboxVideoViewModel> videoModel_;
  std::shared_ptr<appui::PassthroughHostingViewController> videoControls_;
  std::shared_ptr<LumoraProgressView> progressView_;
  std::shared_ptr<ui::View> playerLayer_;
  std::shared_ptr<TileVideoPlayer> framePlayer_;
  std::optional<runtime::Cancellable> timeObserver_;
};

}  // namespace zorb::imagegen

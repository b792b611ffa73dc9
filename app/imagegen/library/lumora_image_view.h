// LumoraImageView: the tile of one generated or uploaded media item, as the
// feed's rows, the library grid and the viewer's sections show it.
//
// It shows a pulsing placeholder until the picture comes and fades the
// picture in; marks a moderated item with a blur, a substitute picture and
// an eye-slash; shows the heart in the top-right corner while the item is a
// favourite (springing in and out); plays the item's video muted and looped
// over the picture; and shows the pill in the bottom-right corner: the
// make-video button on a finished picture, the percentage while a video is
// made. Long presses open the tile's menu (on the picture) or the video
// modes (on the pill).
//
// Everything it cannot decide itself goes to its owner through
// LumoraImageViewDelegate (pictures, video files, favourites, saving,
// making videos, opening the viewer) and to the engine through
// MediaTileEngine (toasts, sharing). Answers for an item the tile no longer
// shows are dropped: pictures compared by image URL, videos by video URL.
//
// Lives on the main loop; make it with std::make_shared. The delegate and
// the engine are held weakly; the delegate's completions may come on any
// thread and are moved to the main loop through the services.
//
//   auto tile = std::make_shared<LumoraImageView>(services, appState);
//   tile->delegate = row;
//   tile->configure(item, /*animated=*/true);
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/library/circle_icon_button.h"
#include "app/imagegen/library/image_placeholder_animation_view.h"
#include "app/imagegen/library/media_tile_menu.h"
#include "app/imagegen/library/pill_video_progress_view.h"
#include "app/imagegen/library/tile_video_player.h"
#include "app/imagegen/library/video_mode_menu.h"
#include "app/models/imagegen/lumora_image.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/kit/custom_button.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/result.h"
#include "platform/ui/animation/view_animator.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/image_view.h"

namespace zorb::imagegen {

class LumoraImageView;

// What a tile asks of its owner.
class LumoraImageViewDelegate {
 public:
  virtual ~LumoraImageViewDelegate() = default;
  // A tap on a tile whose picture loaded (opens the viewer).
  virtual void imageViewDidTap(LumoraImageView& tile, const LumoraImage& item) = 0;
  virtual void imageViewDidDoubleTap(const LumoraImage& item) = 0;
  // Completions may run on any thread, or never.
  virtual void loadImage(const LumoraImage& item, std::function<void(std::optional<ui::Image>)> completion) = 0;
  // The item's local video file (a path or a file URL); none when it has
  // none or it cannot be had.
  virtual void loadVideo(const LumoraImage& item, std::function<void(std::optional<std::string>)> completion) = 0;
  virtual bool isImageLiked(const LumoraImage& item) = 0;
  virtual void saveImage(const LumoraImage& item, const ui::Image& picture) = 0;
  virtual void likeImage(const LumoraImage& item) = 0;
  virtual void unlikeImage(const LumoraImage& item) = 0;
  virtual void makeVideo(const LumoraImage& item) = 0;
  virtual void makeVideoWithMode(const LumoraImage& item, const std::string& modeName) = 0;
};

// What a tile asks of the image engine; the app hands in the engine's.
class MediaTileEngine {
 public:
  virtual ~MediaTileEngine() = default;
  // A toast of the image tab; none hides the one on screen.
  virtual void showErrorMessage(std::optional<LumoraToastMessage> toast) = 0;
  // Whether the user has started a video from a tile (this run).
  virtual runtime::CurrentValueSubject<bool>& hasCreatedAVideo() = 0;
  // The remote URLs of the sound tracks of the item's video; empty without.
  virtual void loadAudios(const LumoraImage& item, std::function<void(std::vector<std::string>)> completion) = 0;
  // The engine's share of the item (its sheet, or the platform's).
  virtual void shareMedia(const LumoraImage& item, bool isVideo, bool mergeAudio,
                          std::optional<std::string> audioTrackURL, std::optional<std::string> speechAudioURL,
                          std::optional<ui::Image> picture) = 0;
};

// The app around the tiles: the scene, the image pane and the remote
// settings of the make-video pill. Tiles without one (no main screen) never
// play videos, attach no picture menu and keep the pill's plain face.
struct MediaTileAppState {
  runtime::CurrentValueSubject<bool> sceneIsActive{true};
  // Whether the image-generation pane is the one on screen.
  runtime::CurrentValueSubject<bool> imagePaneShown{true};
  // "ios_feed_make_video_button_expanded_label_text"
  runtime::CurrentValueSubject<std::optional<std::string>> makeVideoLabelText{std::nullopt};
  // "ios_lumora_make_video_icon": an image asset name.
  runtime::CurrentValueSubject<std::optional<std::string>> makeVideoIcon{std::nullopt};
  // "ios_image_tab_show_video_gen_on_feed"; none when not set.
  runtime::CurrentValueSubject<std::optional<bool>> showVideoGenOnFeed{std::nullopt};
  // Stores that the user has made a video (the user's stored setting).
  std::function<void()> rememberCreatedVideo;
};

// What the tiles of one screen share.
struct MediaTileServices {
  ui::Timeline* timeline = nullptr;
  // Runs a completion that may come from any thread on the main loop; none:
  // it runs where it comes.
  std::function<void(std::function<void()>)> toMain;
  // Players of local video files; none: videos are not played.
  TileVideoPlayerFactory makePlayer;
  std::function<bool(std::string_view gate)> checkGate;
  // The modes of "media_gen_video_config" and what decides the mature ones.
  std::function<std::vector<models::LumoraTabVideoConfig::AvailableMode>()> videoModes;
  std::function<VideoModeFacts()> videoModeFacts;
  std::function<void(const std::string& name, const ImageAnalyticsProperties& properties)> logEvent;
  // Error-level log lines.
  std::function<void(const std::string& line)> logError;
  // Stores a video file in Photos, leaving the file where it is.
  std::function<void(const std::string& file, std::function<void(Result<void>)> done)> saveVideo;
  std::function<void(const std::string& text)> copyToPasteboard;
  std::function<void()> successHaptic;
  std::function<void(std::vector<std::string> items)> presentShareSheet;
  std::function<std::optional<std::filesystem::path>(const ui::Image&)> writeImageToTemporaryFile;
};

inline constexpr std::string_view kExtractFeedFormatGate = "extract_feed_format_enabled";
inline constexpr std::string_view kFeedNewShareGate = "ios_lumora_tab_feed_new_share_enabled";

class LumoraImageView : public appui::CustomButton {
 public:
  static constexpr double kAspectRatio = 2.0 / 3.0;
  static constexpr double kCornerRadius = 4;
  static constexpr double kHeartSize = 34;
  static constexpr double kInset = 12;

  LumoraImageView(std::shared_ptr<const MediaTileServices> services, std::shared_ptr<MediaTileAppState> app);
  ~LumoraImageView() override;
  std::string className() const override { return "LumoraImageView"; }

  std::weak_ptr<LumoraImageViewDelegate> delegate;
  std::weak_ptr<MediaTileEngine> imageGenerationManager;

  const std::optional<LumoraImage>& image() const { return image_; }
  bool isLiked() const { return isLiked_; }
  bool loadImageSuccess() const { return loadImageSuccess_; }
  bool extractFeedFormatEnabled() const { return extractFeedFormatEnabled_; }
  const std::shared_ptr<TileVideoPlayer>& player() const { return player_; }

  const std::shared_ptr<ui::View>& container() const { return container_; }
  const std::shared_ptr<ImagePlaceholderAnimationView>& animationView() const { return animationView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<appui::CustomBlurEffectView>& customBlurView() const { return customBlurView_; }
  const std::shared_ptr<ui::ImageView>& moderationIconView() const { return moderationIconView_; }
  // Null until first needed.
  const std::shared_ptr<CircleIconButton>& heartImageView() const { return heart_; }
  const std::shared_ptr<PillVideoProgressView>& pillProgressView() const { return pill_; }
  // The animator of the tile's own animations (null before the first one).
  const std::shared_ptr<ui::ViewAnimator>& animator() const { return animator_; }

  // Shows `item`; `animated` fades the picture in when it comes.
  virtual void configure(const LumoraImage& item, bool animated);
  // Ready for another item.
  virtual void resetContent();
  // Shows or hides the heart (a spring in a window, at once outside).
  virtual void animateHeart(bool liked);

  virtual void setupSubscriptions();
  // Decides the pill for `item`.
  virtual void updateProgress(const LumoraImage& item);
  virtual void playVideo(const std::string& fileURL);
  virtual void restartVideo();
  virtual void toggleLike();
  virtual void didTapVideoButton();

  // The menu a long press on the picture opens; none when it offers none.
  std::shared_ptr<ui::Menu> mainMenu();
  // The pill's "Video Modes" menu; none when there is no mode to offer.
  virtual std::shared_ptr<ui::Menu> contextMenuConfiguration();

  void handleTap();
  void handleDoubleTap();
  void handleHeartTap() { toggleLike(); }
  void handlePillProgressTap() { didTapVideoButton(); }
  void playerDidFinishPlaying() { restartVideo(); }

  // A 2:3 portrait tile of the offered width.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  // Runs `changes` animated in the tile's window, or at once outside one;
  // `completion` runs either way.
  void animate(const ui::AnimationParameters& parameters, const std::function<void()>& changes,
               std::function<void(bool)> completion = {});
  CircleIconButton& heart();
  PillVideoProgressView& pill();
  void stopVideo();
  void pictureArrived(const LumoraImage& requested, std::optional<ui::Image> picture, bool animated);
  void videoArrived(const LumoraImage& requested, std::optional<std::string> fileURL);
  void showMakeVideoLabel(const std::optional<std::string>& text, bool hasCreatedAVideo);
  void onMain(std::function<void()> fn) const;
  void log(const std::string& name, const ImageAnalyticsProperties& properties) const;
  bool shouldPlay() const;

  // Menu actions.
  void menuMakeVideo(const LumoraImage& item);
  void menuVideoMode(const LumoraImage& item, const std::string& modeName);
  void download();
  void share();
  void extractFeedFormatToPasteboard();

  std::shared_ptr<const MediaTileServices> services_;
  std::shared_ptr<MediaTileAppState> app_;
  std::optional<LumoraImage> image_;
  bool isLiked_ = false;
  bool loadImageSuccess_ = true;
  bool extractFeedFormatEnabled_ = false;
  bool hasSetupSubscriptions_ = false;
  std::shared_ptr<ui::View> container_;
  std::shared_ptr<ImagePlaceholderAnimationView> animationView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> blurViewContainer_;
  std::shared_ptr<appui::CustomBlurEffectView> customBlurView_;
  std::shared_ptr<ui::ImageView> moderationIconView_;
  std::shared_ptr<CircleIconButton> heart_;
  std::shared_ptr<PillVideoProgressView> pill_;
  std::shared_ptr<TileVideoPlayer> player_;
  std::shared_ptr<ui::View> playerLayer_;
  ui::EdgeInsets padding_{1, 1, 1, 1};
  std::vector<runtime::Cancellable> cancellables_;
  std::shared_ptr<ui::ViewAnimator> animator_;
  const ui::Window* animatorWindow_ = nullptr;
};

// Titles of the video-start analytics properties, as a property map.
ImageAnalyticsProperties videoGenStartEvent(const std::string& source, const std::string& mode,
                                            const LumoraImage& item);

}  // namespace zorb::imagegen

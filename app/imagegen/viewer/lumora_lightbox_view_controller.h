// LumoraLightboxViewController: the full-screen viewer of one media item of
// the image feature: the zoomable picture or its video with the track
// controls, the actions bar under it, the speech editor, the prompt header
// of the item, the upload overlay and the error box with its retry.
//
// It talks to the engine only through `LightboxServices` (functions handed
// in from above) and takes the engine's streamed results through its
// handler methods (`videoStreamed`, `videoProgressUpdated`, ...), which the
// owner wires to the channels (see lumora_lightbox_subscriptions.h).
//
// Two items are the same when both have an image URL and the URLs are
// equal; a picture that arrives after generated audio was merged into the
// shown item still belongs to it (pictures are matched by image URL only).
//
// Lives on the main loop; every completion and delayed block holds the
// controller weakly and does nothing once it is gone.
//
//   auto lightbox = LumoraLightboxViewController::make(services, item, liked, false);
//   lightbox->delegate = feed;
//   presenter->present(lightbox, true);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/conversation/cells/reply/error_view.h"
#include "app/imagegen/feed/lumora_image_upload.h"
#include "app/imagegen/feed/lumora_stack_view_controller.h"
#include "app/imagegen/library/circle_icon_button.h"
#include "app/imagegen/library/tile_video_player.h"
#include "app/imagegen/model/lumora_image_section.h"
#include "app/imagegen/model/lumora_toast_message.h"
#include "app/imagegen/viewer/lightbox_actions_view.h"
#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "app/imagegen/viewer/lightbox_speech_editing_view.h"
#include "app/imagegen/viewer/loading_overlay_view.h"
#include "app/imagegen/viewer/lumora_lightbox_video_view_model.h"
#include "app/imagegen/viewer/lumora_progress_view.h"
#include "app/imagegen/viewer/lumora_prompt_section.h"
#include "app/imagegen/viewer/passthrough_only_hit_subviews_view.h"
#include "app/ui/image_scroll_view.h"
#include "app/ui/passthrough_hosting_controller.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {
class GradientView;
}

namespace zorb::imagegen {

class LumoraLightboxViewController;

enum class DisplayLayout { normal, fullScreen, fullScreenWithInputBarSpace };

class LumoraLightboxViewControllerDelegate {
 public:
  virtual ~LumoraLightboxViewControllerDelegate() = default;
  virtual void lightboxDidLike(const LumoraImage& item, bool isVideo) = 0;
  virtual void lightboxDidUnlike(const LumoraImage& item) = 0;
  virtual void lightboxWillClose() = 0;
  virtual void lightboxDidClose(LumoraLightboxViewController& lightbox) = 0;
};

using AnalyticsProperties = std::map<std::string, std::optional<std::string>>;

// What the lightbox uses of the engine and the app. Absent functions do
// nothing (loaders then deliver nothing).
struct LightboxServices {
  runtime::MainLoop* loop = nullptr;
  ui::Timeline* timeline = nullptr;
  std::function<bool(std::string_view gate)> checkGate;
  LightboxActionsContext actions;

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
  // Starts a video of the item (`ImageGenerationManager::makeVideo`).
  std::function<void(const LumoraImage&, const std::optional<std::string>& mode, const std::string& source)> makeVideo;
  // The upload of picture bytes, raced against its time limit.
  std::function<runtime::Task<LumoraImageUpload::Outcome>(std::string jpeg)> upload;
  // Base of the paths streamed by the generation (no trailing slash needed).
  std::function<std::string()> assetsServer;
  // Base of uploaded pictures (ends in a slash).
  std::function<std::string()> uploadAssetsServer;
  std::function<bool()> isConnected;
  // Image URL to the generated sound tracks received for it.
  std::function<std::map<std::string, std::vector<std::string>>&()> imageURLToGeneratedAudioURLs;
  std::function<std::map<std::string, LumoraImage>&()> photoAssetIDToLumoraImage;
  std::function<void(const std::optional<LumoraImage>&)> publishDisplayedImage;
  std::function<void(const LumoraToastMessage&)> showErrorMessage;
  std::function<void(const std::string& name, const AnalyticsProperties&)> record;
  // App log: information (false) or error (true).
  std::function<void(std::string_view, bool error)> log;
  // Diagnostic lines that go to standard output.
  std::function<void(std::string_view)> print;
  // Frames of a local video (the lightbox's player layer).
  TileVideoPlayerFactory framePlayer;
  // Height of the image-mode input controls, when shown.
  std::function<std::optional<double>()> imageModeControlsHeight;
  // The prompt section's side of the engine.
  PromptSectionEngine promptSection;
  // Saving to the device's photo library; none: the save button does nothing.
  std::shared_ptr<LightboxPhotoSaving> photoSaving;
  // A tile for the prompt section's rows; none leaves the rows empty.
  std::function<std::shared_ptr<LumoraImageView>()> makeTile;
  // Favourites (saved media posts).
  std::function<void(const LumoraImage&, bool isVideo)> saveImage;
  std::function<void(const LumoraImage&)> unsaveImage;
  std::function<std::vector<LumoraPost>()> savedPosts;
};

class LumoraLightboxViewController : public ui::ViewController,
                                     public ui::ScrollViewDelegate,
                                     public LightboxActionsViewDelegate,
                                     public LightboxSpeechEditingViewDelegate,
                                     public LumoraPromptSectionDelegate,
                                     public LumoraLightboxViewControllerDelegate,
                                     public LumoraStackViewController,
                                     public UploadLightbox {
 public:
  static constexpr double kMaximumZoomScale = 3;
  static constexpr double kBarHeight = 48;
  static constexpr double kGap = 4;
  static constexpr double kMinimumMediaHeight = 400;
  static constexpr double kMaximumMediaFraction = 0.7;
  static constexpr double kNarrowContentWidth = 700;
  static constexpr double kPromptSideInset = 48;
  static constexpr double kProgressBarHeight = 3;
  static constexpr double kErrorSideMargin = 40;
  static constexpr double kErrorFade = 0.3;
  static constexpr const char* kNarrowContentGate = "ios_lumora_ipad_narrow_content_enabled";

  static std::shared_ptr<LumoraLightboxViewController> make(LightboxServices services, LumoraImage image, bool isLiked,
                                                            bool hasParent);
  ~LumoraLightboxViewController() override;
  std::string className() const override { return "LumoraLightboxViewController"; }

  std::weak_ptr<LumoraLightboxViewControllerDelegate> delegate;
  DisplayLayout displayLayout = DisplayLayout::normal;

  const LumoraImage& image() const { return image_; }
  // Replaces the shown item and hands it to the actions bar.
  void setImage(LumoraImage image);
  bool isLiked() const { return isLiked_; }
  bool hasParent() const { return hasParent_; }
  bool isControlsShown() const { return isControlsShown_; }
  const std::optional<ui::Image>& originalUIImage() const { return originalUIImage_; }
  const std::optional<LumoraPrompt>& firstPrompt() const { return firstPrompt_; }

  // Views (made with the controller; placed when the view loads).
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::View>& mediaContainer() const { return mediaContainer_; }
  const std::shared_ptr<ui::View>& imageViewContainer() const { return imageViewContainer_; }
  const std::shared_ptr<ui::View>& videoContainer() const { return videoContainer_; }
  const std::shared_ptr<LightboxActionsView>& actionsView();
  const std::shared_ptr<LoadingOverlayView>& loadingOverlay();
  const std::shared_ptr<LightboxSpeechEditingView>& speechEditingView() const { return speechEditingView_; }
  const std::shared_ptr<LumoraPromptSection>& promptSection() const { return promptSection_; }
  // The header of the prompt section; none without a prompt.
  std::shared_ptr<LumoraPromptBreakView> promptView() const {
    return promptSection_ ? promptSection_->promptView() : nullptr;
  }
  const std::shared_ptr<PassthroughOnlyHitSubviewsView>& navigationBarContainer() const { return navigationBar_; }
  const std::shared_ptr<LargeCircleIconButton>& backButton() const { return backButton_; }
  const std::shared_ptr<LargeCircleIconButton>& closeButton() const { return closeButton_; }
  const std::shared_ptr<conversation::ErrorView>& uploadErrorView() const { return uploadErrorView_; }
  const std::shared_ptr<ui::View>& uploadErrorContainer() const { return uploadErrorContainer_; }
  const std::shared_ptr<LumoraProgressView>& progressView() const { return progressView_; }
  // The view showing the video's frames; none until a video is ready.
  const std::shared_ptr<ui::View>& playerLayer() const { return playerLayer_; }
  const std::shared_ptr<LumoraLightboxVideoViewModel>& videoViewModel() const { return videoModel_; }
  const std::shared_ptr<appui::ImageScrollViewController>& imageScrollViewController() const { return imageScroll_; }
  // The 30-point anchor at the bottom left the library opens from.
  const std::shared_ptr<ui::View>& librarySourceView() const { return librarySourceView_; }
  double contentTotalHeight() const { return contentTotalHeight_; }
  double keyboardHeight = 0;

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Upload and video generation ----
  virtual void showUploadError(const std::string& message, std::function<void()> retry) override;
  virtual void hideUploadError() override;
  // Uploads `jpeg` again under "Uploading...", then shows the uploaded item
  // and starts its video; a failure shows the error box and a toast.
  virtual void showUploadingOverlay(const std::string& jpeg, const std::string& source,
                                    const std::optional<std::string>& photoAssetID) override;
  virtual void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) override;

  // ---- Content and playback ----
  virtual void loadContent(const LumoraImage& item) override;
  virtual void loadVideo();
  virtual void loadAudioTracks();
  // Fill when the video's shape is within 5 % of the container's, else fit.
  void updateVideoLayerFrame(double videoWidth, double videoHeight);
  virtual void playAllVideos();
  virtual void pauseAllVideos();
  virtual void teardownPlayer();
  void pauseAllPlayers();
  // Application notifications.
  void appDidBecomeActive() { playAllVideos(); }
  void appDidEnterBackground() { pauseAllVideos(); }

  // ---- Streamed results (the owner delivers them on the main loop) ----
  void videoStreamed(const std::string& imageURL, const std::string& videoPath,
                     const std::vector<std::string>& audioPaths, const std::string& mode, const std::string& modelName);
  void videoProgressUpdated(const std::string& key, double progress);
  void audioStreamed(const std::string& videoID, const std::vector<std::string>& audioPaths);
  void videoGenerationStreamingError(const std::string& imageURL);
  // Saved posts changed: the like state follows whether one holds this item.
  void savedPostsUpdated(const std::vector<LumoraPost>& posts);
  // A like set elsewhere: after 0.5 s the bar shows it (`isLiked` stays).
  void setLightboxLiked(const std::string& key, bool liked);
  // The displayed item changed: playback gate and scroll-mask fade.
  void currentLightboxDisplayedImage(const std::optional<LumoraImage>& item);
  void updateLikedState(bool liked);
  // An item whose data changed: the shown one is loaded again.
  void imageUpdated(const LumoraImage& item);
  // Another text field's keyboard shows (with its end frame) or hides.
  void keyboardChanged(bool showing, const std::optional<ui::Rect>& endFrame);
  // The scroll mask's fade locations (bottom 15 % faded, or none).
  const std::vector<double>& scrollMaskLocations() const { return maskLocations_; }

  // ---- Zoom, taps, navigation ----
  void didZoom(double scale);
  void handleDoubleTap(ui::Point point);
  void tappedBack();
  void tappedDismiss();

  // ---- Actions bar and speech editor ----
  void actionsViewDidChangeLike(bool liked, bool automatic) override;
  void actionsViewDidTapSave() override;
  void actionsViewDidTapShare() override;
  void actionsViewDidRequestVideo(const std::optional<std::string>& mode) override;
  void actionsViewDidRequestVideoPrompt(bool isSpeech) override;
  void actionsViewDidTapTextToSpeech() override;
  void speechEditingViewDidTapSend() override;
  void speechEditingViewDidBeginEditing() override {}
  void speechEditingViewDidEndEditing() override {}
  bool isTTSControlShown() const { return isTTSControlShown_; }

  // ---- Scrolling and the prompt section ----
  void scrollViewDidScroll(ui::ScrollView& scroll) override;
  void promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt& prompt) override;
  // Tiles come from the pool first, then from `makeTile`.
  std::shared_ptr<LumoraImageView> promptSectionDequeueImageView() override;
  void promptSectionRecycleImageView(std::shared_ptr<LumoraImageView> tile) override;
  const std::vector<std::shared_ptr<LumoraImageView>>& reusableImageViews() const { return reusableImageViews_; }
  std::optional<ui::Image> promptSectionLoadImage(const LumoraImage& image) override;
  void promptSectionLoadVideo(const LumoraImage& image, std::function<void(std::optional<std::string>)> done) override;
  bool promptSectionIsImageSaved(const LumoraImage& image) override;
  void promptSectionSaveImage(const LumoraImage& image) override;
  void promptSectionUnsaveImage(const LumoraImage& image) override;
  void promptSectionMakeVideo(const LumoraImage& image) override;
  void promptSectionMakeVideoWithMode(const LumoraImage& image, const std::string& mode) override;

  // ---- Nested lightboxes ----
  // Opens `item` in a lightbox on top of this one (with the close button).
  std::shared_ptr<LumoraLightboxViewController> openNestedLightbox(const LumoraImage& item);
  void lightboxDidLike(const LumoraImage& item, bool isVideo) override;
  void lightboxDidUnlike(const LumoraImage& item) override;
  void lightboxWillClose() override {}
  void lightboxDidClose(LumoraLightboxViewController& lightbox) override;

  // ---- Stacked above the feed ----
  bool acceptPrompt(const LumoraPrompt& prompt) override;
  bool acceptImageSection(const LumoraImageSection& section) override;
  void openLibrary() override;
  std::function<void()> onOpenLibrary;

  // ---- What an upload drives ----
  void showPicture(const ui::Image& picture) override;
  void showOverlay(const std::string& text) override;
  void hideOverlay() override;
  std::string overlayText() const override;
  void pausePlayers() override { pauseAllPlayers(); }

 protected:
  LumoraLightboxViewController(LightboxServices services, LumoraImage image, bool isLiked, bool hasParent);

 private:
  std::weak_ptr<LumoraLightboxViewController> weakSelf();
  void pushImageToBar();
  void videoReady(const std::string& fileURL);
  void setAudioTable(const std::vector<std::string>& urls);
  void animateMask(bool userUploaded);
  void fadeBar(bool enabled);
  std::string assetURL(const std::string& path) const;
  static runtime::Task<void> runUploadRetry(std::shared_ptr<LumoraLightboxViewController> self, std::string jpeg,
                                            std::string source, std::optional<std::string> photoAssetID);
  void record(const std::string& name, const AnalyticsProperties& properties) const;
  void log(std::string_view message, bool error) const;
  void print(std::string_view line) const;
  ui::ViewAnimator& animatorFor(const std::shared_ptr<ui::View>& view);

  LightboxServices services_;
  LumoraImage image_;
  std::optional<ui::Image> originalUIImage_;
  bool isLiked_ = false;
  bool hasParent_ = false;
  bool isControlsShown_ = true;
  bool isTTSControlShown_ = false;
  bool hasMadeInitialRequest_ = false;
  bool closing_ = false;
  std::optional<LumoraPrompt> firstPrompt_;

  std::shared_ptr<ui::View> scrollViewContainer_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> mediaContainer_;
  std::shared_ptr<ui::View> imageViewContainer_;
  std::shared_ptr<ui::View> videoContainer_;
  std::shared_ptr<appui::ImageScrollViewController> imageScroll_;
  std::shared_ptr<LumoraLightboxVideoViewModel> videoModel_;
  std::shared_ptr<appui::PassthroughHostingViewController> videoControls_;
  std::shared_ptr<LightboxActionsView> actionsView_;
  std::shared_ptr<LoadingOverlayView> loadingOverlay_;
  std::shared_ptr<LightboxSpeechEditingView> speechEditingView_;
  std::shared_ptr<LumoraPromptSection> promptSection_;
  std::vector<std::shared_ptr<LumoraImageView>> reusableImageViews_;
  std::shared_ptr<PassthroughOnlyHitSubviewsView> navigationBar_;
  std::shared_ptr<LargeCircleIconButton> backButton_;
  std::shared_ptr<LargeCircleIconButton> closeButton_;
  std::shared_ptr<conversation::ErrorView> uploadErrorView_;
  std::shared_ptr<ui::View> uploadErrorContainer_;
  std::shared_ptr<LumoraProgressView> progressView_;
  std::shared_ptr<ui::View> playerLayer_;
  std::shared_ptr<TileVideoPlayer> framePlayer_;
  std::shared_ptr<ui::View> librarySourceView_;
  std::shared_ptr<ui::GradientView> scrollMask_;
  std::map<const ui::View*, std::shared_ptr<ui::ViewAnimator>> animators_;
  std::vector<double> maskLocations_{0, 0.1, 0.85, 1};
  double contentTotalHeight_ = 0;
  std::optional<runtime::Cancellable> timeObserver_;
  std::vector<runtime::TaskHandle<void>> tasks_;
  runtime::CancellableSet cancellables_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::imagegen

// LumoraLightboxViewController: the full-screen viewer of one media item of
// the image feature. One vertical scroll view holds, from the top: the
// zoomable picture or its video with the track controls, the actions bar,
// the speech editor, the prompt sections (the item's prompt, then newer
// prompts sent from here, each with its rows of tiles) and the item's
// image-edit conversation. Over the media sit the upload overlay and the
// error box with its retry. Tiles and edited images open further
// lightboxes on top; the back button closes this one.
//
// It reaches the engine and the app only through `LightboxServices`
// (functions handed in from above); the engine's streamed results come in
// through the handler methods (`videoStreamed`, `savedPostsUpdated`, ...),
// which `services.attach` subscribes for each lightbox made.
//
// Two items are the same when both have an image URL and the URLs are
// equal; an item without one is the same as no other.
//
// Lives on the main loop; every completion, subscription and delayed block
// holds the controller weakly unless a comment says otherwise.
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
#include "app/imagegen/viewer/lightbox_services.h"
#include "app/imagegen/viewer/lightbox_speech_editing_view.h"
#include "app/imagegen/viewer/loading_overlay_view.h"
#include "app/imagegen/viewer/lumora_image_edit_conversation_view_model.h"
#include "app/imagegen/viewer/lumora_lightbox_video_view_model.h"
#include "app/imagegen/viewer/lumora_progress_view.h"
#include "app/imagegen/viewer/passthrough_only_hit_subviews_view.h"
#include "app/models/imagegen/lumora_image_section.h"
#include "app/ui/image_scroll_view.h"
#include "app/ui/keyboard_observer.h"
#include "app/ui/passthrough_hosting_controller.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/activity_indicator_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
class GradientView;
class HostingController;
class ViewAnimator;
}  // namespace zorb::ui

namespace zorb::imagegen {

enum class DisplayLayout { normal, fullScreen, fullScreenWithInputBarSpace };

class LumoraLightboxViewControllerDelegate {
 public:
  virtual ~LumoraLightboxViewControllerDelegate() = default;
  virtual void lightboxDidLike(const LumoraImage& item, bool isVideo) = 0;
  virtual void lightboxDidUnlike(const LumoraImage& item) = 0;
  virtual void lightboxWillClose() = 0;
  virtual void lightboxDidClose(LumoraLightboxViewController& lightbox) = 0;
};

// The favourites library as the lightboxes it presents see it: a presenter
// that implements this as well asks before removing a favourite, so a
// lightbox it shows confirms an unlike with the unfavourite sheet first.
class LumoraLibraryLightboxPresenter {
 public:
  virtual ~LumoraLibraryLightboxPresenter() = default;
};

// What the library tells the screen that presented it.
class LumoraLibraryViewControllerDelegate {
 public:
  virtual ~LumoraLibraryViewControllerDelegate() = default;
  virtual void libraryWillClose(ui::ViewController& library) = 0;
  virtual void libraryDidClose(ui::ViewController& library) = 0;
};

class LumoraLightboxViewController : public ui::ViewController,
                                     public ui::ScrollViewDelegate,
                                     public LightboxActionsViewDelegate,
                                     public LightboxSpeechEditingViewDelegate,
                                     public LumoraPromptSectionDelegate,
                                     public LumoraLightboxViewControllerDelegate,
                                     public LumoraLibraryViewControllerDelegate,
                                     public LumoraStackViewController,
                                     public UploadLightbox {
 public:
  static constexpr double kMaximumZoomScale = 3;
  static constexpr double kDoubleTapZoomScale = 2;
  static constexpr double kBarHeight = 48;
  static constexpr double kGap = 4;
  static constexpr double kMinimumMediaHeight = 400;
  static constexpr double kMaximumMediaFraction = 0.7;
  static constexpr double kNarrowContentWidth = 700;
  static constexpr double kPromptSideInset = 48;
  static constexpr double kStickyThreshold = -48;
  static constexpr double kProgressBarHeight = 3;
  static constexpr double kErrorSideMargin = 40;
  static constexpr double kErrorFade = 0.3;
  static constexpr double kCollapsedEditHeight = 10;
  static constexpr double kFirstLoadMoreOffset = 25;
  static constexpr double kOpenProgress = 60;
  static constexpr const char* kNarrowContentGate = "ios_lumora_ipad_narrow_content_enabled";
  static constexpr const char* kModalPresentationGate = "ios_lumora_modal_presentation_fix";
  static constexpr const char* kScrollingContainerGate = "ios_lumora_image_scrolling_container_fix";

  // Makes the lightbox and starts the engine's deliveries to it.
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
  bool hasMadeInitialRequest() const { return hasMadeInitialRequest_; }
  const std::optional<ui::Image>& originalUIImage() const { return originalUIImage_; }
  const LightboxServices& services() const { return services_; }

  // ---- Views (made with the controller; placed when the view loads) ----
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::View>& mediaContainer() const { return mediaContainer_; }
  const std::shared_ptr<ui::View>& imageViewContainer() const { return imageViewContainer_; }
  const std::shared_ptr<ui::View>& videoContainer() const { return videoContainer_; }
  const std::shared_ptr<LightboxActionsView>& actionsView();
  const std::shared_ptr<LoadingOverlayView>& loadingOverlay();
  const std::shared_ptr<LightboxSpeechEditingView>& speechEditingView() const { return speechEditingView_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& loadingIndicator() const { return loadingIndicator_; }
  // Oldest first.
  const std::vector<std::shared_ptr<LumoraPromptSection>>& promptSections() const { return promptSections_; }
  // The header of the first prompt section; none without a section.
  std::shared_ptr<LumoraPromptBreakView> promptView() const {
    return promptSections_.empty() ? nullptr : promptSections_.front()->promptView();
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
  const std::shared_ptr<appui::PassthroughHostingViewController>& videoControlsViewController() const {
    return videoControls_;
  }
  const std::shared_ptr<appui::ImageScrollViewController>& imageScrollViewController() const { return imageScroll_; }
  const std::shared_ptr<LumoraImageEditConversationViewModel>& imageEditConversationViewModel() const {
    return editModel_;
  }
  const std::shared_ptr<ui::View>& imageEditViewContainer() const { return editContainer_; }
  // The 30-point anchor at the bottom left the library opens from.
  const std::shared_ptr<ui::View>& librarySourceView() const { return librarySourceView_; }
  double contentTotalHeight() const { return contentTotalHeight_; }
  double keyboardHeight() const { return keyboardHeight_; }
  double keyboardPlusToolbarHeight() const { return keyboardPlusToolbarHeight_; }
  // The scroll mask's fade locations (bottom 15 % faded, or none).
  const std::vector<double>& scrollMaskLocations() const { return maskLocations_; }
  // Each move of the mask's locations: from, to, over 0.35 s ease-in-out,
  // under the key "locations"; the final locations are set at once.
  struct MaskAnimation {
    std::vector<double> from;
    std::vector<double> to;
    double duration = 0.35;
    std::string key = "locations";
  };
  const std::vector<MaskAnimation>& maskAnimations() const { return maskAnimations_; }
  // The subscriptions of the controller; they end with it.
  runtime::CancellableSet& cancellables() { return cancellables_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Upload and video generation ----
  void showUploadError(const std::string& message, std::function<void()> retry) override;
  void hideUploadError() override;
  // Uploads `jpeg` again under "Uploading...", then shows the uploaded item
  // and starts its video; a failure shows the error box and a toast.
  void showUploadingOverlay(const std::string& jpeg, const std::string& source,
                            const std::optional<std::string>& photoAssetID) override;
  void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) override;

  // ---- Content and playback ----
  void loadContent(const LumoraImage& item) override;
  virtual void loadVideo();
  virtual void loadAudioTracks();
  // Fill when the video's shape is within 5 % of the container's, else fit.
  void updateVideoLayerFrame(double videoWidth, double videoHeight);
  virtual void playAllVideos();
  virtual void pauseAllVideos();
  // Plays (true) or pauses the main player and every tile's player.
  void applyToAllPlayers(bool play);
  void pauseAllPlayers() { applyToAllPlayers(false); }
  virtual void teardownPlayer();
  void loadVideoForImage(const LumoraImage& item, std::function<void(std::optional<std::string>)> done);
  // Application notifications.
  void appDidBecomeActive() { playAllVideos(); }
  void appDidEnterBackground() { pauseAllVideos(); }

  // ---- Streamed results and other screens' news ----
  void videoStreamed(const std::string& imageURL, const std::string& videoPath,
                     const std::vector<std::string>& audioPaths, const std::string& mode, const std::string& modelName);
  void videoProgressUpdated(const std::string& key, double progress);
  void audioStreamed(const std::string& videoID, const std::vector<std::string>& audioPaths);
  void videoGenerationStreamingError(const std::string& imageURL);
  // Saved posts changed: the like state of the lightbox and its tiles
  // follows whether a post holds their item (applied on the next turn).
  void savedPostsUpdated(const std::vector<LumoraPost>& posts);
  // A like set elsewhere: after 0.5 s the bar shows it (`isLiked` stays).
  void setLightboxLiked(const std::string& key, bool liked);
  // The displayed item changed: playback gate and scroll-mask fade.
  void currentLightboxDisplayedImage(const std::optional<LumoraImage>& item);
  void updateLikedState(bool liked);
  // An item whose data changed: the shown one is loaded again; rows and
  // tiles showing it take its video fields.
  void imageUpdated(const LumoraImage& item);
  // A request whose prompt section is to go.
  void deleteRequestIDSection(const std::string& requestID);
  void forceStopEditing();
  void inputHasFocusChanged(bool focused);
  void removePromptSection(const std::shared_ptr<LumoraPromptSection>& section);
  // Another text field's keyboard changed.
  void handleKeyboardInfo(const appui::KeyboardObserver::Info& info);
  // The window's keyboard notifications; `endFrame` is none when the
  // notification carries no frame.
  void keyboardWillShow(const std::optional<ui::Rect>& endFrame);
  void keyboardWillHide() {}
  void scrollPromptToAboveKeyboard(ui::View& view, const ui::Rect& keyboardFrame);
  void imageEditConversationChanged(const std::string& assetID);
  void imageEditConversationShouldScrollToBottom(const std::string& assetID);

  // ---- Layout, zoom, taps, navigation ----
  void updateStickyPrompts();
  void didZoom(double scale);
  void handleTap();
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
  void speechEditingViewDidBeginEditing() override;
  void speechEditingViewDidEndEditing() override;
  bool isTTSControlShown() const { return isTTSControlShown_; }
  // The unfavourite sheet of an unlike asked for by the library.
  void presentUnfavoriteConfirmation(const LumoraImage& item);

  // ---- Scrolling and the prompt sections ----
  void scrollViewDidScroll(ui::ScrollView& scroll) override;
  void promptSectionDidSelectImage(const LumoraImage& image, const LumoraPrompt& prompt) override;
  std::shared_ptr<LumoraImageView> promptSectionDequeueImageView() override { return dequeueReusableImageView(); }
  void promptSectionRecycleImageView(std::shared_ptr<LumoraImageView> tile) override { recycleImageView(std::move(tile)); }
  std::optional<ui::Image> promptSectionLoadImage(const LumoraImage& image) override;
  void promptSectionLoadVideo(const LumoraImage& image, std::function<void(std::optional<std::string>)> done) override {
    loadVideoForImage(image, std::move(done));
  }
  bool promptSectionIsImageSaved(const LumoraImage& image) override { return isImageSaved(image); }
  void promptSectionSaveImage(const LumoraImage& image) override { favoriteItem(image); }
  void promptSectionUnsaveImage(const LumoraImage& image) override;
  void promptSectionSaveToPhotos(const LumoraImage& image, const ui::Image& picture) override;
  void promptSectionDidTapDelete(LumoraPromptSection& section) override;
  void promptSectionMakeVideo(const LumoraImage& image) override;
  void promptSectionMakeVideoWithMode(const LumoraImage& image, const std::string& mode) override;

  // ---- Tiles and saving ----
  // Tiles come from the pool first (last in, first out), then new ones.
  std::shared_ptr<LumoraImageView> dequeueReusableImageView();
  void recycleImageView(std::shared_ptr<LumoraImageView> tile);
  const std::vector<std::shared_ptr<LumoraImageView>>& reusableImageViews() const { return reusableImageViews_; }
  void favoriteItem(const LumoraImage& item);
  bool isImageSaved(const LumoraImage& item) const;
  // The first tile of the prompt sections that shows the item, or a new
  // empty view.
  std::shared_ptr<ui::View> tileViewForImage(const LumoraImage& item) const;

  // ---- Nested lightboxes and the library ----
  // Opens a tile's item in a lightbox on top of this one (with the close
  // button); none when nothing opened.
  std::shared_ptr<LumoraLightboxViewController> openNestedLightbox(const LumoraImage& item);
  // Opens an image of the edit conversation; an error text when it cannot.
  std::optional<std::string> openGeneratedImage(const models::GeneratedImage& generated,
                                                std::optional<ui::Image> picture, double aspectRatio);
  std::shared_ptr<LumoraLightboxViewController> presentLightbox(const LumoraImage& item);
  std::string resolveGeneratedImageURL(const std::string& text) const;
  void lightboxDidLike(const LumoraImage& item, bool isVideo) override;
  void lightboxDidUnlike(const LumoraImage& item) override;
  void lightboxWillClose() override;
  void lightboxDidClose(LumoraLightboxViewController& lightbox) override;
  void libraryWillClose(ui::ViewController&) override { resumeAfterLibrary(); }
  void libraryDidClose(ui::ViewController&) override { resumeAfterLibrary(); }
  void resumeAfterLibrary();

  // ---- Stacked above the feed ----
  bool buildPromptSections(const LumoraPrompt& prompt);
  bool appendImageSection(const LumoraImageSection& section);
  bool acceptPrompt(const LumoraPrompt& prompt) override { return buildPromptSections(prompt); }
  bool acceptImageSection(const LumoraImageSection& section) override { return appendImageSection(section); }
  void openLibrary() override;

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
  std::shared_ptr<LumoraLightboxViewController> strongSelf();
  void subscribeAtConstruction();
  void pushImageToBar();
  void videoReady(const std::string& fileURL);
  void setAudioTable(const std::vector<std::string>& urls);
  void animateMask(bool userUploaded);
  void fadeBar(bool enabled);
  void layoutMedia(const ui::Rect& bounds, double width, const ui::EdgeInsets& safe);
  void setupImageEditView();
  void showImageEditConversation(std::optional<LumoraImageEditConversation> conversation);
  void applyKeyboardInsets(const appui::KeyboardObserver::Info& info);
  void makeInitialRequest();
  void restoreAsCurrentLightbox();
  bool hasImageEditMessages() const;
  std::shared_ptr<LumoraLightboxViewController> makeChild(const LumoraImage& item, bool hasParent);
  void forEachTile(const std::function<void(LumoraImageSectionView& row, LumoraImageView& tile)>& visit) const;
  std::string assetURL(const std::string& path) const;
  static runtime::Task<void> runUploadRetry(std::shared_ptr<LumoraLightboxViewController> self, std::string jpeg,
                                            std::string source, std::optional<std::string> photoAssetID);
  static runtime::Task<void> runVideoGeneration(std::weak_ptr<LumoraLightboxViewController> weak, std::string imageURL,
                                                std::optional<std::string> mode, std::string source);
  static runtime::Task<void> saveDisplayedVideo(std::shared_ptr<LumoraLightboxViewController> self);
  void spawn(runtime::Task<void> task);
  void record(const std::string& name, AnalyticsProperties properties, bool withItem = false) const;
  void log(std::string_view message, bool error) const;
  void print(std::string_view line) const;
  ui::ViewAnimator& animator();
  // A spring of `mass` (stiffness 300, damping 50) running `changes`.
  void springAnimate(double mass, std::function<void()> changes);

  LightboxServices services_;
  LumoraImage image_;
  std::optional<ui::Image> originalUIImage_;
  bool isLiked_ = false;
  bool hasParent_ = false;
  bool isControlsShown_ = true;
  bool isTTSControlShown_ = false;
  bool hasMadeInitialRequest_ = false;
  double keyboardHeight_ = 0;
  double keyboardPlusToolbarHeight_ = 0;
  double contentTotalHeight_ = 0;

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
  std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator_;
  std::vector<std::shared_ptr<LumoraPromptSection>> promptSections_;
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
  std::shared_ptr<LumoraImageEditConversationViewModel> editModel_;
  std::shared_ptr<ui::View> editContainer_;
  std::shared_ptr<ui::HostingController> editHost_;
  std::shared_ptr<ui::ViewAnimator> animator_;
  std::vector<double> maskLocations_{0, 0.1, 0.85, 1};
  std::vector<MaskAnimation> maskAnimations_;
  std::optional<runtime::Cancellable> timeObserver_;
  std::optional<runtime::Cancellable> connectionWait_;
  std::vector<runtime::TaskHandle<void>> tasks_;
  runtime::CancellableSet cancellables_;
  std::optional<ui::ObserverToken> keyboardToken_;
};

}  // namespace zorb::imagegen

// LumoraLightboxViewController: the full-screen viewer of one media item of
// the image feature. One vertical scroll view holds, from the top: the
// zoomable picture or its video with the track controls, the actions bar,
// the speech editor, the prompt sections (the item's prompt, then newer
// prompts sent from here, each with its rows of tiles) and the item's
// image-edit conversation. Over the media sit the upload overlay and the
// error box with its retry. Tiles and edited images open further
// lightboxes on top; the back button closes this one.
//
// It hands each of its responsibilities, with its state, to a class it
// holds: the picture and its zoom, the playback, the prompt sections, the
// scrolling with the keyboard, the actions bar, navigation, the generation
// of new media and the image-edit conversation. It reaches the engine and
// the app only through `LightboxServices` (functions handed in from
// above); the engine's streamed results come in through those classes'
// handlers (`playback().videoStreamed`, `actions().savedPostsUpdated`,
// ...), which `services.attach` subscribes for each lightbox made.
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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/imagegen/feed/lumora_image_upload.h"
#include "app/imagegen/feed/lumora_stack_view_controller.h"
#include "app/imagegen/viewer/lightbox_actions.h"
#include "app/imagegen/viewer/lightbox_edit_conversation.h"
#include "app/imagegen/viewer/lightbox_generation.h"
#include "app/imagegen/viewer/lightbox_metrics.h"
#include "app/imagegen/viewer/lightbox_navigation.h"
#include "app/imagegen/viewer/lightbox_picture.h"
#include "app/imagegen/viewer/lightbox_playback.h"
#include "app/imagegen/viewer/lightbox_prompt_sections.h"
#include "app/imagegen/viewer/lightbox_scrolling.h"
#include "app/imagegen/viewer/lightbox_services.h"
#include "app/imagegen/viewer/lightbox_views.h"
#include "app/imagegen/viewer/loading_overlay_view.h"
#include "app/imagegen/viewer/lumora_library_view_controller_delegate.h"
#include "app/imagegen/viewer/lumora_lightbox_view_controller_delegate.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::ui {
class ViewAnimator;
}  // namespace zorb::ui

namespace zorb::imagegen {

enum class DisplayLayout { normal, fullScreen, fullScreenWithInputBarSpace };

// The favourites library as the lightboxes it presents see it: a presenter
// that implements this as well asks before removing a favourite, so a
// lightbox it shows confirms an unlike with the unfavourite sheet first.
class LumoraLibraryLightboxPresenter {
 public:
  virtual ~LumoraLibraryLightboxPresenter() = default;
};

class LumoraLightboxViewController : public ui::ViewController,
                                     public LumoraStackViewController,
                                     public UploadLightbox {
 public:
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

  // Made with the controller; placed when the view loads.
  const LightboxViews& views() const { return views_; }
  const std::shared_ptr<LightboxActionsView>& actionsView();
  const std::shared_ptr<LoadingOverlayView>& loadingOverlay();
  // The subscriptions of the controller; they end with it.
  runtime::CancellableSet& cancellables() { return cancellables_; }

  // ---- What the lightbox does, each with its own state ----
  LightboxPicture& picture() { return picture_; }
  LightboxPlayback& playback() { return playback_; }
  LightboxPromptSections& prompts() { return prompts_; }
  LightboxScrolling& scrolling() { return scrolling_; }
  LightboxActions& actions() { return actions_; }
  LightboxNavigation& navigation() { return navigation_; }
  LightboxGeneration& generation() { return generation_; }
  LightboxEditConversation& editConversation() { return editConversation_; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Stacked above the feed ----
  bool acceptPrompt(const LumoraPrompt& prompt) override { return prompts_.build(prompt); }
  bool acceptImageSection(const LumoraImageSection& section) override { return prompts_.appendImageSection(section); }
  void openLibrary() override { navigation_.openLibrary(); }

  // ---- What an upload drives ----
  // Shows the item: its picture, video, sound tracks and edit conversation.
  void loadContent(const LumoraImage& item) override;
  void showPicture(const ui::Image& picture) override;
  void showOverlay(const std::string& text) override;
  void hideOverlay() override;
  std::string overlayText() const override;
  void pausePlayers() override { playback_.pauseAllPlayers(); }
  void showUploadError(const std::string& message, std::function<void()> retry) override {
    generation_.showUploadError(message, std::move(retry));
  }
  void hideUploadError() override { generation_.hideUploadError(); }
  void showUploadingOverlay(const std::string& jpeg, const std::string& source,
                            const std::optional<std::string>& photoAssetID) override {
    generation_.showUploadingOverlay(jpeg, source, photoAssetID);
  }
  void startVideoGeneration(const std::optional<std::string>& mode, const std::string& source) override {
    generation_.startVideoGeneration(mode, source);
  }

 protected:
  LumoraLightboxViewController(LightboxServices services, LumoraImage image, bool isLiked, bool hasParent);

 private:
  friend class LightboxPicture;
  friend class LightboxPlayback;
  friend class LightboxPromptSections;
  friend class LightboxScrolling;
  friend class LightboxActions;
  friend class LightboxNavigation;
  friend class LightboxGeneration;
  friend class LightboxEditConversation;

  std::weak_ptr<LumoraLightboxViewController> weakSelf();
  std::shared_ptr<LumoraLightboxViewController> strongSelf();
  void subscribeAtConstruction();
  void pushImageToBar();
  void fadeBar(bool enabled);
  void layoutMedia(const ui::Rect& bounds, double width, const ui::EdgeInsets& safe);
  std::string assetURL(const std::string& path) const;
  void spawn(runtime::Task<void> task);
  void record(const std::string& name, AnalyticsProperties properties, bool withItem = false) const;
  void log(std::string_view message, bool error) const;
  void print(std::string_view line) const;
  ui::ViewAnimator& animator();
  // A spring of `mass` (stiffness 300, damping 50) running `changes`.
  void springAnimate(double mass, std::function<void()> changes);

  LightboxServices services_;
  LumoraImage image_;
  bool isLiked_ = false;
  bool hasParent_ = false;
  LightboxViews views_;
  std::shared_ptr<LightboxActionsView> actionsView_;
  std::shared_ptr<LoadingOverlayView> loadingOverlay_;
  std::shared_ptr<ui::ViewAnimator> animator_;
  std::vector<runtime::TaskHandle<void>> tasks_;
  runtime::CancellableSet cancellables_;

  LightboxPicture picture_{*this};
  LightboxPlayback playback_{*this};
  LightboxPromptSections prompts_{*this};
  LightboxScrolling scrolling_{*this};
  LightboxActions actions_{*this};
  LightboxNavigation navigation_{*this};
  LightboxGeneration generation_{*this};
  LightboxEditConversation editConversation_{*this};
};

}  // namespace zorb::imagegen

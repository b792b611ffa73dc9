// LightboxServices: what a lightbox uses of the image engine, the
// conversation store and the app, as functions handed in from above (the
// engine's link fills the engine's side, the app its own). Every lightbox
// a lightbox opens gets the same services.
//
// An absent function does nothing: loaders then deliver nothing, queries
// answer empty or false, and publications go nowhere.
//
// Values only; the functions are called on the main loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/imagegen/feed/lumora_image_upload.h"
#include "app/imagegen/library/tile_video_player.h"
#include "app/imagegen/viewer/lightbox_actions_view.h"
#include "app/imagegen/viewer/lightbox_photo_saving.h"
#include "app/imagegen/viewer/lumora_prompt_section.h"
#include "app/models/imagegen/lumora_image_edit_conversation.h"
#include "app/models/imagegen/lumora_post.h"
#include "app/models/imagegen/lumora_toast_message.h"
#include "app/ui/authenticated_asset_requests.h"
#include "app/ui/lazy_image.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"

namespace zorb::ui {
class Timeline;
class ViewController;
}  // namespace zorb::ui

namespace zorb::imagegen {

class LumoraLightboxViewController;
class LumoraLibraryViewControllerDelegate;

using AnalyticsProperties = std::map<std::string, std::optional<std::string>>;
// (prompt, item, is speech) for the custom video prompt of the input bar.
using LightboxVideoPrompt = std::tuple<LumoraPrompt, LumoraImage, bool>;

struct LightboxServices {
  // Out of line: the many handlers are copied and destroyed by code compiled
  // once, in the viewer library.
  LightboxServices();
  LightboxServices(const LightboxServices&);
  LightboxServices(LightboxServices&&) noexcept;
  LightboxServices& operator=(const LightboxServices&);
  LightboxServices& operator=(LightboxServices&&) noexcept;
  ~LightboxServices();

  runtime::MainLoop* loop = nullptr;
  ui::Timeline* timeline = nullptr;
  // Feature gates by name, read at each use.
  std::function<bool(std::string_view gate)> checkGate;
  LightboxActionsContext actions;

  // Starts the deliveries of the engine's channels to a new lightbox; the
  // subscriptions end with the lightbox.
  std::function<void(const std::shared_ptr<LumoraLightboxViewController>&)> attach;

  // ---- Media ----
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
  // The item's local video file, awaited (none when it cannot be had).
  std::function<runtime::Task<std::optional<std::string>>(LumoraImage)> loadVideoAsync;
  // The video with the sound files mixed in, as a new file (none on failure).
  std::function<runtime::Task<std::optional<std::string>>(std::string video, std::vector<std::string> audio)>
      makeCompositeVideo;
  // Shares the item: its video (with the sound when the speaker is on) or
  // its picture.
  std::function<void(const LumoraImage&, bool isShowingVideo, bool speakerOn, std::optional<std::string> audioURL,
                     std::optional<std::string> speechAudioURL, std::optional<ui::Image> picture)>
      shareMedia;
  // Frames of a local video (the lightbox's player layer).
  TileVideoPlayerFactory framePlayer;

  // ---- Video generation ----
  // Starts a video of the item (`LumoraGenerationTurns::makeVideo`).
  std::function<void(const LumoraImage&, const std::optional<std::string>& mode, const std::string& source)> makeVideo;
  // The conversation generating the video of an image URL, if one is kept.
  std::function<std::optional<std::string>(const std::string& imageURL)> videoGenConversationID;
  // Cancels the reply still being written in that conversation.
  std::function<runtime::Task<void>(std::string conversationID)> cancelVideoConversation;
  // The upload of picture bytes, raced against its time limit.
  std::function<runtime::Task<LumoraImageUpload::Outcome>(std::string jpeg)> upload;
  // Base of the paths streamed by the generation (no trailing slash needed).
  std::function<std::string()> assetsServer;
  // Base of uploaded pictures (ends in a slash).
  std::function<std::string()> uploadAssetsServer;
  std::function<bool()> isConnected;
  // Runs `connected` once, at the next time the image feed is connected
  // (after the present state); the subscription ends early when dropped.
  std::function<runtime::Cancellable(std::function<void()> connected)> onNextConnection;
  std::function<void()> startConnectionIfNotConnected;
  // Image URL to the generated sound tracks received for it.
  std::function<std::map<std::string, std::vector<std::string>>&()> imageURLToGeneratedAudioURLs;
  std::function<std::map<std::string, LumoraImage>&()> photoAssetIDToLumoraImage;

  // ---- Prompts ----
  PromptSectionEngine promptSection;
  std::function<std::optional<LumoraPrompt>()> lastPrompt;
  std::function<void(const std::optional<LumoraPrompt>&)> setLastPrompt;
  std::function<void()> sendSettingsUpdate;
  std::function<void(const LumoraPrompt&)> requestImages;
  std::function<void(const LumoraPrompt&)> loadMoreImages;
  std::function<bool()> isLoading;
  std::function<void(bool)> setLoading;
  // The prompt of each request id, in the table's order.
  std::function<std::vector<std::pair<std::string, LumoraPrompt>>()> requestIDToPrompt;
  std::function<void(const std::string& requestID)> discardPromptRequest;
  std::function<bool()> isEditingPrompt;
  std::function<void(bool)> setEditingPrompt;
  std::function<void()> forceStopEditing;
  std::function<void()> removeEditMode;
  // The prompt view (or speech editor) and the keyboard's end frame: every
  // lightbox scrolls the view above the keyboard.
  std::function<void(ui::View& view, const ui::Rect& keyboardEndFrame)> scrollPromptToAboveKeyboardIfNeeded;

  // ---- The image-edit conversation ----
  std::function<std::optional<LumoraImageEditConversation>(const std::string& assetID)> imageEditConversation;
  std::function<std::optional<appui::AuthenticatedRequest>(std::string_view url)> makeImageRequest;
  appui::ImagePipeline imagePipeline;

  // ---- Favourites (saved media posts) ----
  std::function<void(const LumoraImage&, bool isVideo)> saveImage;
  std::function<void(const LumoraImage&)> unsaveImage;
  std::function<std::vector<LumoraPost>()> savedPosts;
  // Reloads the saved posts unless the last reload is younger than 2 s.
  std::function<void()> refreshSavedPosts;

  // ---- The screens around ----
  std::function<void(const std::optional<LumoraImage>&)> publishDisplayedImage;
  std::function<void(const LumoraToastMessage&)> showErrorMessage;
  std::function<void(bool)> setInputFocused;
  std::function<void(const std::optional<LightboxVideoPrompt>&)> showVideoPrompt;
  std::function<void()> dismissToFeed;
  std::function<void(bool)> showInputView;
  std::function<void(bool)> showUploadImageButton;
  std::function<void(bool)> setPresentingModal;
  // Whether the app's main view model exists; lightboxes of generated
  // images open only while it does.
  std::function<bool()> mainViewModelExists;
  std::function<void(bool)> disableHorizontalPaging;
  std::function<void(bool)> showNavigationBar;
  // Height of the image-mode input controls, when shown.
  std::function<std::optional<double>()> imageModeControlsHeight;
  // Height of the toolbar's image controls, when shown.
  std::function<std::optional<double>()> toolbarImageControlsHeight;
  // The favourites library, presented by the lightbox; none: no library.
  std::function<std::shared_ptr<ui::ViewController>(std::weak_ptr<LumoraLibraryViewControllerDelegate>)> makeLibrary;

  // ---- Saving to the photo library ----
  // None: the save button does nothing.
  std::shared_ptr<LightboxPhotoSaving> photoSaving;
  // A new tile for the prompt sections' rows; none leaves the rows empty.
  std::function<std::shared_ptr<LumoraImageView>()> makeTile;

  // ---- Logs ----
  std::function<void(const std::string& name, const AnalyticsProperties&)> record;
  // App log: information (false) or error (true).
  std::function<void(std::string_view, bool error)> log;
  // Diagnostic lines that go to standard error.
  std::function<void(std::string_view)> print;
};

}  // namespace zorb::imagegen

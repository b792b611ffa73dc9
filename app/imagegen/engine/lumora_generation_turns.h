// LumoraGenerationTurns: the generations that run as turns over chat
// conversations rather than the feed websocket: a video made from a picture
// (in a temporary conversation, with its creation time-out, retry and the
// record of running generations kept across launches), more sound tracks
// for a video, and edit instructions for an uploaded picture (one
// conversation per picture). Every turn builds one AddResponse request and
// hands its reply stream to the app's conversation store, which applies the
// streamed video, sound and pictures.
//
// Threading: main loop only. Ownership: `ImageGenerationManager` owns one
// and lends it its dependencies, the saved posts, the placement, the
// downloads, the store's hooks and the screen signals, which all outlive it.
//
//   manager.turns().makeVideo(item, "waves", std::nullopt, "lightbox");
//   manager.turns().generateAudio(item);
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/chat/image_generation_hooks.h"
#include "app/imagegen/engine/image_generation_dependencies.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/imagegen/engine/lumora_media_downloads.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/engine/lumora_screen_signals.h"
#include "app/models/conversation.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

class LumoraGenerationTurns {
 public:
  // The engine's pieces the turns read and write.
  struct Parts {
    LumoraMediaPosts* posts = nullptr;
    LumoraImagePlacement* placement = nullptr;
    LumoraMediaDownloads* downloads = nullptr;
    std::shared_ptr<chat::ImageGenerationHooks> hooks;
    LumoraScreenSignals* signals = nullptr;
  };

  LumoraGenerationTurns(runtime::MainLoop& loop, const ImageGenerationDependencies& deps, Parts parts);
  ~LumoraGenerationTurns();
  LumoraGenerationTurns(const LumoraGenerationTurns&) = delete;
  LumoraGenerationTurns& operator=(const LumoraGenerationTurns&) = delete;

  // What one video generation carries from start to its turn.
  struct VideoTurnArguments {
    std::string imageURL;
    std::string prompt;
    std::optional<std::string> mediaPostID;
    std::optional<std::string> attachmentImageURL;
    std::optional<std::string> uploadedAssetID;
    std::optional<std::string> mode;
    std::string source;
    std::optional<std::string> speechText;
    bool isRetry = false;
  };
  // Stops a running generation of the same picture, republishes the item
  // with its progress at 0 and starts the generation in a temporary
  // conversation; progress and the video arrive through the store.
  void makeVideo(const LumoraImage& image, const std::string& prompt, std::optional<std::string> mode,
                 std::string source, std::optional<std::string> speechText = std::nullopt);
  // Asks for more sound tracks of the item's video; once per video at a time.
  void generateAudio(const LumoraImage& image);
  // One instruction editing an uploaded picture, continuing its edit
  // conversation when the last reply can be answered.
  void editUploadedImage(std::string assetID, std::string prompt);
  // Resumes the streams of every video generation still recorded (after the
  // app comes back or starts again).
  void reconnectPendingVideoRequests();
  // The toast's retry action of a failed conversation creation.
  void retryVideoMessage(VideoTurnArguments arguments);

  // The user's text of a failed video turn, from the error's description.
  static std::string videoGenerationErrorText(const std::string& description);
  // {"modelConfigOverride": {"modelMap": ...}} with the source and speech
  // text; none when both are absent.
  static std::optional<foundation::Json> makeVideoGenerationMetadata(const std::optional<std::string>& source,
                                                                     const std::optional<std::string>& speechText);
  // The turn's text: the attached image URL (or nothing), a space, the
  // prompt and the mode ("normal" without one).
  static std::string videoTurnText(const VideoTurnArguments& arguments);

  // Image URL to the server conversation generating its video; kept in the
  // settings across launches.
  std::map<std::string, std::string> imageURLToVideoGenConversationID() const;
  // Videos whose sound generation is running.
  const std::set<std::string>& currentAudioLoadingVideoIDs() const { return currentAudioLoadingVideoIDs_; }
  // Image asset id to (local, server) ids of its edit conversation.
  const std::map<std::string, std::pair<std::string, std::string>>& imageAssetIDToEditImageConversationID() const {
    return imageAssetIDToEditImageConversationID_;
  }
  // Image URL to the seconds the last successful generation took.
  runtime::CurrentValueSubject<std::map<std::string, double>>& imageURLToVideoGenDuration() {
    return imageURLToVideoGenDuration_;
  }
  // (image URL, error description) of a failed video generation.
  runtime::PassthroughSubject<std::pair<std::string, std::string>>& videoGenerationError() {
    return videoGenerationError_;
  }
  // An edit instruction was added to the asset's conversation (the viewer scrolls).
  runtime::PassthroughSubject<std::string>& imageAssetIDToImageEditConversationShouldScrollToBottom() {
    return imageAssetIDToImageEditConversationShouldScrollToBottom_;
  }

 private:
  struct TurnRequest;
  static runtime::Task<void> sendVideoMessage(std::weak_ptr<LumoraGenerationTurns*> weak, VideoTurnArguments arguments);
  static runtime::Task<Result<void>> runVideoTurn(std::weak_ptr<LumoraGenerationTurns*> weak,
                                                  VideoTurnArguments arguments, models::Conversation conversation);
  static runtime::Task<Result<void>> sendGenerationTurn(std::weak_ptr<LumoraGenerationTurns*> weak,
                                                        TurnRequest request);
  static runtime::Task<void> audioTurn(std::weak_ptr<LumoraGenerationTurns*> weak, std::string videoID);
  static runtime::Task<void> editTurn(std::weak_ptr<LumoraGenerationTurns*> weak, std::string assetID,
                                      std::string prompt);
  static runtime::Task<Result<std::string>> createConversationWithTimeout(std::weak_ptr<LumoraGenerationTurns*> weak);
  static runtime::Task<void> reconnectVideo(std::weak_ptr<LumoraGenerationTurns*> weak, std::string imageURL,
                                            std::string conversationID);
  std::pair<std::string, std::string> findOrCreateEditConversation(const std::string& assetID);
  void setVideoGenConversationID(const std::string& imageURL, std::optional<std::string> conversationID);
  void announceVideoProgress(const std::string& imageURL, const std::optional<std::string>& postID, double progress);
  void record(std::string name, std::map<std::string, std::optional<std::string>> properties = {});

  runtime::MainLoop& loop_;
  const ImageGenerationDependencies& deps_;
  LumoraMediaPosts* posts_;
  LumoraImagePlacement* placement_;
  LumoraMediaDownloads* downloads_;
  std::shared_ptr<chat::ImageGenerationHooks> hooks_;
  LumoraScreenSignals* signals_;
  std::set<std::string> currentAudioLoadingVideoIDs_;
  std::map<std::string, std::pair<std::string, std::string>> imageAssetIDToEditImageConversationID_;
  std::map<std::string, std::shared_ptr<runtime::TaskHandle<void>>> imageURLToVideoTaskID_;
  runtime::CurrentValueSubject<std::map<std::string, double>> imageURLToVideoGenDuration_{
      std::map<std::string, double>{}};
  runtime::PassthroughSubject<std::pair<std::string, std::string>> videoGenerationError_;
  runtime::PassthroughSubject<std::string> imageAssetIDToImageEditConversationShouldScrollToBottom_;
  std::shared_ptr<LumoraGenerationTurns*> self_;
};

}  // namespace zorb::imagegen

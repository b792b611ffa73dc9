#include "app/imagegen/viewer/lightbox_engine_link.h"

#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_image_loader.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/imagegen/engine/lumora_media_downloads.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/engine/lumora_speech_recognizer.h"
#include "app/imagegen/library/media_tile_engine_link.h"
#include "app/shell/view_model.h"
#include "platform/foundation/url.h"

namespace zorb::imagegen {

LightboxEngineLink::LightboxEngineLink(runtime::MainLoop& loop, ImageGenerationManager& manager,
                                       chat::StoreChannels* channels, std::function<std::string()> assetsServer)
    : loop_(loop), manager_(manager), channels_(channels), assetsServer_(std::move(assetsServer)) {}

void LightboxEngineLink::setTiles(std::shared_ptr<const MediaTileServices> services,
                                  std::shared_ptr<MediaTileAppState> app) {
  tileServices_ = std::move(services);
  tileApp_ = std::move(app);
}

namespace {

// An address for a picture of the edit conversation: a full URL as it is,
// a path on the assets server otherwise; none when no URL comes out.
std::optional<appui::AuthenticatedRequest> pictureRequest(std::string_view text, const std::string& assetsServer) {
  std::string address(text);
  if (address.find("://") == std::string::npos) {
    std::string base = assetsServer;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::size_t start = 0;
    while (start < address.size() && address[start] == '/') ++start;
    address = base + "/" + address.substr(start);
  }
  auto url = foundation::Url::parse(address);
  if (!url || !url->host()) return std::nullopt;
  return appui::AuthenticatedRequest{.url = *url};
}

}  // namespace

LightboxServices LightboxEngineLink::services(ui::Timeline& timeline) {
  ImageGenerationManager* manager = &manager_;
  runtime::MainLoop* loop = &loop_;
  LightboxServices services;
  services.loop = &loop_;
  services.timeline = &timeline;
  services.attach = [this](const std::shared_ptr<LumoraLightboxViewController>& lightbox) { attach(lightbox); };

  // Media.
  services.loadImage = [manager](const LumoraImage& item, std::function<void(std::optional<ui::Image>)> done) {
    manager->images().loadImage(item, std::move(done));
  };
  services.loadVideo = [manager](const std::string& videoURL, const std::optional<std::string>& postID,
                                 std::function<void(std::optional<std::string>)> done) {
    manager->media().loadVideo(videoURL, postID, std::move(done));
  };
  services.loadAudio = [manager](const LumoraImage& item, std::function<void(std::vector<std::string>)> done) {
    manager->media().loadAudio(item, std::move(done));
  };
  services.generateAudio = [manager](const LumoraImage& item) { manager->turns().generateAudio(item); };
  services.loadVideoAsync = [manager](LumoraImage item) { return manager->sharing().loadVideoAsync(std::move(item)); };
  services.makeCompositeVideo = [manager](std::string video, std::vector<std::string> audio) {
    return manager->sharing().mergedVideo(std::move(video), std::move(audio));
  };
  services.shareMedia = [manager, loop](const LumoraImage& item, bool isVideo, bool speakerOn,
                                        std::optional<std::string> audio, std::optional<std::string> speech,
                                        std::optional<ui::Image> picture) {
    const bool mix = speakerOn && (audio || speech);
    runtime::spawnDetached(*loop, manager->sharing().shareMedia(item, isVideo, mix, std::move(audio), std::move(speech),
                                                                std::move(picture)));
  };
  services.framePlayer = DecodedVideoPlayer::factory(timeline);

  // Video generation.
  services.makeVideo = [manager](const LumoraImage& item, const std::optional<std::string>& mode,
                                 const std::string& source) { manager->turns().makeVideo(item, "", mode, source); };
  services.videoGenConversationID = [manager](const std::string& imageURL) -> std::optional<std::string> {
    const auto table = manager->turns().imageURLToVideoGenConversationID();
    auto found = table.find(imageURL);
    if (found == table.end()) return std::nullopt;
    return found->second;
  };
  services.assetsServer = assetsServer_;
  services.isConnected = [manager] {
    return manager->feed().isConnected.value() == ImageGenerationConnectionState::connected;
  };
  services.onNextConnection = [manager](std::function<void()> connected) {
    auto skipped = std::make_shared<bool>(false);
    auto done = std::make_shared<bool>(false);
    return manager->feed().isConnected.sink([skipped, done, connected](ImageGenerationConnectionState state) {
      if (!*skipped) {
        *skipped = true;  // the present state
        return;
      }
      if (*done || state != ImageGenerationConnectionState::connected) return;
      *done = true;
      connected();
    });
  };
  services.startConnectionIfNotConnected = [manager] { manager->speechRecognizer().startConnectionIfNotConnected(); };
  services.imageURLToGeneratedAudioURLs = [this]() -> std::map<std::string, std::vector<std::string>>& {
    return generatedAudio_;
  };

  // Prompts.
  services.promptSection.timeline = &timeline;
  services.promptSection.header.forceStopEditing = [manager] { manager->signals().forceStopEditing().send({}); };
  services.promptSection.header.scrollPromptToAboveKeyboardIfNeeded = [this](LumoraPromptBreakView& header,
                                                                             const ui::Rect& frame) {
    scrollPromptToAboveKeyboardIfNeeded_.send({header.sharedSelf(), frame});
  };
  services.promptSection.lastPrompt = [manager] { return manager->feed().lastPrompt(); };
  services.promptSection.sendPrompt = [manager](const LumoraPrompt& prompt, const std::string& requestID) {
    manager->feed().updateLastPrompt(prompt);
    manager->feed().sendPrompt(prompt, false, false, requestID);
  };
  services.promptSection.setEditingPrompt = [manager](bool editing) {
    manager->signals().isEditingPrompt().send(editing);
  };
  services.promptSection.startConnectionIfNotConnected = services.startConnectionIfNotConnected;
  services.lastPrompt = [manager] { return manager->feed().lastPrompt(); };
  services.setLastPrompt = [manager](const std::optional<LumoraPrompt>& prompt) { manager->feed().setLastPrompt(prompt); };
  services.sendSettingsUpdate = [manager] { manager->feed().sendSettingsUpdate(); };
  services.requestImages = [manager](const LumoraPrompt& prompt) { manager->feed().requestImages(prompt); };
  services.loadMoreImages = [manager](const LumoraPrompt& prompt) { manager->feed().loadMoreImages(prompt); };
  services.isLoading = [manager] { return manager->feed().isLoading.value(); };
  services.setLoading = [manager](bool loading) { manager->feed().isLoading.send(loading); };
  services.requestIDToPrompt = [manager] {
    const auto& table = manager->feed().requestIDToPrompt();
    return std::vector<std::pair<std::string, LumoraPrompt>>(table.begin(), table.end());
  };
  services.discardPromptRequest = [manager](const std::string& id) {
    manager->feed().discardedPromptRequestIDs().insert(id);
  };
  services.isEditingPrompt = [manager] { return manager->signals().isEditingPrompt().value(); };
  services.setEditingPrompt = services.promptSection.setEditingPrompt;
  services.forceStopEditing = services.promptSection.header.forceStopEditing;
  services.removeEditMode = [manager] { manager->signals().removeEditMode().send({}); };
  services.scrollPromptToAboveKeyboardIfNeeded = [this](ui::View& view, const ui::Rect& frame) {
    scrollPromptToAboveKeyboardIfNeeded_.send({view.sharedSelf(), frame});
  };

  // The edit conversations.
  services.imageEditConversation = [manager](const std::string& assetID) -> std::optional<LumoraImageEditConversation> {
    auto& table = manager->imageAssetIDToImageEditConversation();
    auto found = table.find(assetID);
    if (found == table.end()) return std::nullopt;
    return found->second;
  };
  services.makeImageRequest = [server = assetsServer_](std::string_view text) {
    return pictureRequest(text, server ? server() : std::string());
  };
  services.imagePipeline = appui::ImagePipeline(
      [manager](const appui::AuthenticatedRequest& request, appui::ImagePipeline::Done done) {
        manager->images().loadImageSource(
            request.url.absoluteString(),
            [done](std::optional<ui::Image> picture) {
              if (picture) {
                done(std::move(*picture));
              } else {
                done(Error("image", "The picture could not be loaded"));
              }
            },
            100);
      });

  // Favourites.
  services.saveImage = [manager](const LumoraImage& item, bool isVideo) { manager->posts().saveImage(item, isVideo); };
  services.unsaveImage = [manager](const LumoraImage& item) { manager->posts().unsaveImage(item); };
  services.savedPosts = [manager] { return manager->posts().savedPosts(); };
  services.refreshSavedPosts = [manager, loop] { runtime::spawnDetached(*loop, manager->posts().refreshSavedPosts(2)); };

  // The screens around.
  services.publishDisplayedImage = [manager](const std::optional<LumoraImage>& item) {
    manager->signals().currentLightboxDisplayedImage().send(item);
  };
  services.showErrorMessage = [manager](const LumoraToastMessage& toast) {
    manager->signals().showErrorMessage().send(toast);
  };
  services.setInputFocused = [manager](bool focused) { manager->signals().setInputFocused().send(focused); };
  services.showVideoPrompt = [manager](const std::optional<LightboxVideoPrompt>& request) {
    manager->signals().showVideoPrompt().send(request);
  };
  services.dismissToFeed = [manager] { manager->signals().dismissToFeed().send({}); };
  services.showInputView = [manager](bool shown) { manager->signals().showInputView().send(shown); };
  services.showUploadImageButton = [manager](bool shown) { manager->signals().showUploadImageButton().send(shown); };

  if (appModel_) {
    shell::ViewModel* app = appModel_;
    services.imageModeControlsHeight = [app]() -> std::optional<double> {
      const auto& size = app->imageModeControlsContentSize.value();
      if (!size) return std::nullopt;
      return size->height;
    };
  }

  // Tiles.
  if (tileServices_) {
    auto tiles = tileServices_;
    auto app = tileApp_;
    auto engine = std::make_shared<EngineMediaTileEngine>(loop_, manager_);
    services.makeTile = [tiles, app, engine] {
      auto tile = std::make_shared<LumoraImageView>(tiles, app);
      tile->imageGenerationManager = engine;
      return tile;
    };
  }
  return services;
}

}  // namespace zorb::imagegen

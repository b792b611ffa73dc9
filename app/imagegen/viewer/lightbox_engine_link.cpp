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
  services.media.loadImage = [manager](const LumoraImage& item, std::function<void(std::optional<ui::Image>)> done) {
    manager->images().loadImage(item, std::move(done));
  };
  services.media.loadVideo = [manager](const std::string& videoURL, const std::optional<std::string>& postID,
                                       std::function<void(std::optional<std::string>)> done) {
    manager->media().loadVideo(videoURL, postID, std::move(done));
  };
  services.media.loadAudio = [manager](const LumoraImage& item, std::function<void(std::vector<std::string>)> done) {
    manager->media().loadAudio(item, std::move(done));
  };
  services.media.generateAudio = [manager](const LumoraImage& item) { manager->turns().generateAudio(item); };
  services.media.loadVideoAsync = [manager](LumoraImage item) {
    return manager->sharing().loadVideoAsync(std::move(item));
  };
  services.media.makeCompositeVideo = [manager](std::string video, std::vector<std::string> audio) {
    return manager->sharing().mergedVideo(std::move(video), std::move(audio));
  };
  services.media.shareMedia = [manager, loop](const LumoraImage& item, bool isVideo, bool speakerOn,
                                              std::optional<std::string> audio, std::optional<std::string> speech,
                                              std::optional<ui::Image> picture) {
    const bool mix = speakerOn && (audio || speech);
    runtime::spawnDetached(*loop, manager->sharing().shareMedia(item, isVideo, mix, std::move(audio), std::move(speech),
                                                                std::move(picture)));
  };
  services.media.framePlayer = DecodedVideoPlayer::factory(timeline);

  // Video generation.
  services.generation.makeVideo = [manager](const LumoraImage& item, const std::optional<std::string>& mode,
                                            const std::string& source) {
    manager->turns().makeVideo(item, "", mode, source);
  };
  services.generation.videoGenConversationID = [manager](const std::string& imageURL) -> std::optional<std::string> {
    const auto table = manager->turns().imageURLToVideoGenConversationID();
    auto found = table.find(imageURL);
    if (found == table.end()) return std::nullopt;
    return found->second;
  };
  services.generation.assetsServer = assetsServer_;
  services.generation.isConnected = [manager] {
    return manager->feed().isConnected.value() == ImageGenerationConnectionState::connected;
  };
  services.generation.onNextConnection = [manager](std::function<void()> connected) {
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
  services.generation.startConnectionIfNotConnected = [manager] {
    manager->speechRecognizer().startConnectionIfNotConnected();
  };
  services.generation.imageURLToGeneratedAudioURLs = [this]() -> std::map<std::string, std::vector<std::string>>& {
    return generatedAudio_;
  };

  // Prompts.
  services.prompts.promptSection.timeline = &timeline;
  services.prompts.promptSection.header.forceStopEditing = [manager] {
    manager->signals().forceStopEditing().send({});
  };
  services.prompts.promptSection.header.scrollPromptToAboveKeyboardIfNeeded = [this](LumoraPromptBreakView& header,
                                                                                     const ui::Rect& frame) {
    scrollPromptToAboveKeyboardIfNeeded_.send({header.sharedSelf(), frame});
  };
  services.prompts.promptSection.lastPrompt = [manager] { return manager->feed().lastPrompt(); };
  services.prompts.promptSection.sendPrompt = [manager](const LumoraPrompt& prompt, const std::string& requestID) {
    manager->feed().updateLastPrompt(prompt);
    manager->feed().sendPrompt(prompt, false, false, requestID);
  };
  services.prompts.promptSection.setEditingPrompt = [manager](bool editing) {
    manager->signals().isEditingPrompt().send(editing);
  };
  services.prompts.promptSection.startConnectionIfNotConnected = services.generation.startConnectionIfNotConnected;
  services.prompts.lastPrompt = [manager] { return manager->feed().lastPrompt(); };
  services.prompts.setLastPrompt = [manager](const std::optional<LumoraPrompt>& prompt) {
    manager->feed().setLastPrompt(prompt);
  };
  services.prompts.sendSettingsUpdate = [manager] { manager->feed().sendSettingsUpdate(); };
  services.prompts.requestImages = [manager](const LumoraPrompt& prompt) { manager->feed().requestImages(prompt); };
  services.prompts.loadMoreImages = [manager](const LumoraPrompt& prompt) { manager->feed().loadMoreImages(prompt); };
  services.prompts.isLoading = [manager] { return manager->feed().isLoading.value(); };
  services.prompts.setLoading = [manager](bool loading) { manager->feed().isLoading.send(loading); };
  services.prompts.requestIDToPrompt = [manager] {
    const auto& table = manager->feed().requestIDToPrompt();
    return std::vector<std::pair<std::string, LumoraPrompt>>(table.begin(), table.end());
  };
  services.prompts.discardPromptRequest = [manager](const std::string& id) {
    manager->feed().discardedPromptRequestIDs().insert(id);
  };
  services.prompts.isEditingPrompt = [manager] { return manager->signals().isEditingPrompt().value(); };
  services.prompts.setEditingPrompt = services.prompts.promptSection.setEditingPrompt;
  services.prompts.forceStopEditing = services.prompts.promptSection.header.forceStopEditing;
  services.prompts.removeEditMode = [manager] { manager->signals().removeEditMode().send({}); };
  services.prompts.scrollPromptToAboveKeyboardIfNeeded = [this](ui::View& view, const ui::Rect& frame) {
    scrollPromptToAboveKeyboardIfNeeded_.send({view.sharedSelf(), frame});
  };

  // The edit conversations.
  services.imageEdit.imageEditConversation =
      [manager](const std::string& assetID) -> std::optional<LumoraImageEditConversation> {
    auto& table = manager->imageAssetIDToImageEditConversation();
    auto found = table.find(assetID);
    if (found == table.end()) return std::nullopt;
    return found->second;
  };
  services.imageEdit.makeImageRequest = [server = assetsServer_](std::string_view text) {
    return pictureRequest(text, server ? server() : std::string());
  };
  services.imageEdit.imagePipeline =
      appui::ImagePipeline([manager](const appui::AuthenticatedRequest& request, appui::ImagePipeline::Done done) {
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
  services.favorites.saveImage = [manager](const LumoraImage& item, bool isVideo) {
    manager->posts().saveImage(item, isVideo);
  };
  services.favorites.unsaveImage = [manager](const LumoraImage& item) { manager->posts().unsaveImage(item); };
  services.favorites.savedPosts = [manager] { return manager->posts().savedPosts(); };
  services.favorites.refreshSavedPosts = [manager, loop] {
    runtime::spawnDetached(*loop, manager->posts().refreshSavedPosts(2));
  };

  // The screens around.
  services.screens.publishDisplayedImage = [manager](const std::optional<LumoraImage>& item) {
    manager->signals().currentLightboxDisplayedImage().send(item);
  };
  services.screens.showErrorMessage = [manager](const LumoraToastMessage& toast) {
    manager->signals().showErrorMessage().send(toast);
  };
  services.screens.setInputFocused = [manager](bool focused) { manager->signals().setInputFocused().send(focused); };
  services.screens.showVideoPrompt = [manager](const std::optional<LightboxVideoPrompt>& request) {
    manager->signals().showVideoPrompt().send(request);
  };
  services.screens.dismissToFeed = [manager] { manager->signals().dismissToFeed().send({}); };
  services.screens.showInputView = [manager](bool shown) { manager->signals().showInputView().send(shown); };
  services.screens.showUploadImageButton = [manager](bool shown) {
    manager->signals().showUploadImageButton().send(shown);
  };

  if (appModel_) {
    shell::ViewModel* app = appModel_;
    services.screens.imageModeControlsHeight = [app]() -> std::optional<double> {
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
    services.prompts.makeTile = [tiles, app, engine] {
      auto tile = std::make_shared<LumoraImageView>(tiles, app);
      tile->imageGenerationManager = engine;
      return tile;
    };
  }
  return services;
}

}  // namespace zorb::imagegen

#include "app/imagegen/viewer/lightbox_engine_link.h"

#include "app/chat/store_channels.h"
#include "app/chat/store_events.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_image_loader.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/imagegen/engine/lumora_media_downloads.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/engine/lumora_speech_recognizer.h"

namespace zorb::imagegen {

LightboxEngineLink::LightboxEngineLink(runtime::MainLoop& loop, ImageGenerationManager& manager,
                                       chat::StoreChannels* channels, std::function<std::string()> assetsServer)
    : loop_(loop), manager_(manager), channels_(channels), assetsServer_(std::move(assetsServer)) {}

LightboxServices LightboxEngineLink::services(ui::Timeline& timeline) {
  ImageGenerationManager* manager = &manager_;
  LightboxServices services;
  services.loop = &loop_;
  services.timeline = &timeline;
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
  services.generateAudio = [manager](const LumoraImage& item) { manager->generateAudio(item); };
  services.makeVideo = [manager](const LumoraImage& item, const std::optional<std::string>& mode,
                                 const std::string& source) { manager->makeVideo(item, "", mode, source); };
  services.assetsServer = assetsServer_;
  services.isConnected = [manager] {
    return manager->feed().isConnected.value() == ImageGenerationConnectionState::connected;
  };
  services.imageURLToGeneratedAudioURLs = [this]() -> std::map<std::string, std::vector<std::string>>& {
    return generatedAudio_;
  };
  services.publishDisplayedImage = [manager](const std::optional<LumoraImage>& item) {
    manager->currentLightboxDisplayedImage.send(item);
  };
  services.showErrorMessage = [manager](const LumoraToastMessage& toast) { manager->showErrorMessage.send(toast); };
  services.framePlayer = DecodedVideoPlayer::factory(timeline);
  services.saveImage = [manager](const LumoraImage& item, bool isVideo) { manager->saveImage(item, isVideo); };
  services.unsaveImage = [manager](const LumoraImage& item) { manager->unsaveImage(item); };
  services.savedPosts = [manager] { return manager->posts().savedPosts(); };
  services.promptSection.header.forceStopEditing = [manager] { manager->forceStopEditing.send({}); };
  services.promptSection.lastPrompt = [manager] { return manager->feed().lastPrompt(); };
  services.promptSection.sendPrompt = [manager](const LumoraPrompt& prompt, const std::string& requestID) {
    manager->feed().updateLastPrompt(prompt);
    manager->feed().sendPrompt(prompt, false, false, requestID);
  };
  services.promptSection.setEditingPrompt = [manager](bool editing) { manager->isEditingPrompt.send(editing); };
  services.promptSection.startConnectionIfNotConnected = [manager] {
    manager->speechRecognizer().startConnectionIfNotConnected();
  };
  return services;
}

void LightboxEngineLink::attach(const std::shared_ptr<LumoraLightboxViewController>& lightbox) {
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox;
  if (channels_) {
    channels_->videoStreamed()
        .receiveOn(loop_)
        .sink([weak](const chat::VideoStreamed& v) {
          if (auto self = weak.lock()) self->videoStreamed(v.imageReference, v.videoURL, v.audioURLs, v.mode, v.modelName);
        })
        .store(subscriptions_);
    channels_->videoProgressUpdated()
        .receiveOn(loop_)
        .sink([weak](const chat::VideoProgress& p) {
          if (auto self = weak.lock()) self->videoProgressUpdated(p.key, p.progress);
        })
        .store(subscriptions_);
    channels_->audioStreamed()
        .receiveOn(loop_)
        .sink([weak](const chat::AudioStreamed& a) {
          if (auto self = weak.lock()) self->audioStreamed(a.videoID, a.audioURLs);
        })
        .store(subscriptions_);
  }
  manager_.forceStopEditing
      .sink([weak](std::monostate) {
        auto self = weak.lock();
        if (self && self->promptView()) self->promptView()->endEditing();
      })
      .store(subscriptions_);
  manager_.posts()
      .savedPostsUpdated.sink([weak](const std::vector<LumoraPost>& posts) {
        if (auto self = weak.lock()) self->savedPostsUpdated(posts);
      })
      .store(subscriptions_);
  manager_.placement()
      .updateImages.receiveOn(loop_)
      .sink([weak](const LumoraImage& item) {
        if (auto self = weak.lock()) self->imageUpdated(item);
      })
      .store(subscriptions_);
  manager_.setLightboxLiked
      .sink([weak](const std::pair<std::string, bool>& like) {
        if (auto self = weak.lock()) self->setLightboxLiked(like.first, like.second);
      })
      .store(subscriptions_);
  manager_.currentLightboxDisplayedImage.receiveOn(loop_)
      .sink([weak](const std::optional<LumoraImage>& item) {
        if (auto self = weak.lock()) self->currentLightboxDisplayedImage(item);
      })
      .store(subscriptions_);
  manager_.videoGenerationStreamingError.receiveOn(loop_)
      .sink([weak](const std::string& imageURL) {
        if (auto self = weak.lock()) self->videoGenerationStreamingError(imageURL);
      })
      .store(subscriptions_);
}

}  // namespace zorb::imagegen

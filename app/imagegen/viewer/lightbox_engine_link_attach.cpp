// LightboxEngineLink::attach: the engine's, the store's and the app's
// results delivered to one lightbox.
#include "app/imagegen/viewer/lightbox_engine_link.h"

#include "app/chat/store_channels.h"
#include "app/chat/store_events.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/engine/lumora_feed_prompts.h"
#include "app/imagegen/engine/lumora_image_placement.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/input/keyboard_tracking_view_model.h"
#include "app/shell/view_model.h"

namespace zorb::imagegen {

// Each sink captures only the weak pointer, and the subscription it makes goes into the lightbox's
// own store. A strong capture would close a cycle of lightbox, store, sink and lightbox, so
// neither would be freed. The channels, the app model and the keyboard tracking are looked at
// once, here: setting one on the link later adds nothing to a lightbox already attached.
void LightboxEngineLink::attach(const std::shared_ptr<LumoraLightboxViewController>& lightbox) {
  std::weak_ptr<LumoraLightboxViewController> weak = lightbox;
  auto& store = lightbox->cancellables();
  // The order of the screen's subscriptions; "main" ones come on the main
  // loop's next turn, the others where they are published.
  scrollPromptToAboveKeyboardIfNeeded_.receiveOn(loop_)
      .sink([weak](const std::pair<std::weak_ptr<ui::View>, ui::Rect>& request) {
        // A loop turn lies between the request and this call, so the lightbox or the field's view
        // may be gone by now; with either missing the request is dropped.
        auto self = weak.lock();
        auto view = request.first.lock();
        if (self && view) self->scrolling().scrollPromptToAboveKeyboard(*view, request.second);
      })
      .store(store);
  // Delivered without a hop to the loop, so editing has ended in this lightbox by the time the
  // publishing call returns.
  manager_.signals()
      .forceStopEditing()
      .sink([weak](std::monostate) {
        if (auto self = weak.lock()) self->prompts().forceStopEditing();
      })
      .store(store);
  manager_.posts()
      .savedPostsUpdated
      .sink([weak](const std::vector<LumoraPost>& posts) {
        if (auto self = weak.lock()) self->actions().savedPostsUpdated(posts);
      })
      .store(store);
  manager_.placement()
      .updateImages.receiveOn(loop_)
      .sink([weak](const LumoraImage& item) {
        if (auto self = weak.lock()) self->playback().imageUpdated(item);
      })
      .store(store);
  // Without a conversation store the lightbox gets no streamed videos, progress or sound from
  // here; the subscriptions below are made all the same.
  if (channels_) {
    channels_->videoStreamed()
        .receiveOn(loop_)
        .sink([weak](const chat::VideoStreamed& v) {
          if (auto self = weak.lock())
            self->playback().videoStreamed(v.imageReference, v.videoURL, v.audioURLs, v.mode, v.modelName);
        })
        .store(store);
    channels_->videoProgressUpdated()
        .receiveOn(loop_)
        .sink([weak](const chat::VideoProgress& p) {
          if (auto self = weak.lock()) self->playback().videoProgressUpdated(p.key, p.progress);
        })
        .store(store);
    // Sound is matched by the video's id, whereas a streamed video above is matched by its image
    // reference.
    channels_->audioStreamed()
        .receiveOn(loop_)
        .sink([weak](const chat::AudioStreamed& a) {
          if (auto self = weak.lock()) self->playback().audioStreamed(a.videoID, a.audioURLs);
        })
        .store(store);
  }
  manager_.signals()
      .deleteRequestIDSection()
      .sink([weak](const std::string& requestID) {
        if (auto self = weak.lock()) self->prompts().deleteRequestIDSection(requestID);
      })
      .store(store);
  manager_.signals()
      .setLightboxLiked()
      .sink([weak](const std::pair<std::string, bool>& like) {
        if (auto self = weak.lock()) self->actions().setLightboxLiked(like.first, like.second);
      })
      .store(store);
  manager_.signals()
      .currentLightboxDisplayedImage()
      .receiveOn(loop_)
      .sink([weak](const std::optional<LumoraImage>& item) {
        if (auto self = weak.lock()) self->scrolling().currentLightboxDisplayedImage(item);
      })
      .store(store);
  // The failed URL goes to each attached lightbox, and the handler compares it with its own item.
  // With one lightbox on image A and another on image B, a failure for A opens the error box in
  // the first only.
  manager_.signals()
      .videoGenerationStreamingError()
      .receiveOn(loop_)
      .sink([weak](const std::string& imageURL) {
        if (auto self = weak.lock()) self->generation().videoGenerationStreamingError(imageURL);
      })
      .store(store);
  manager_.imageAssetIDToImageEditConversationChangedFor()
      .receiveOn(loop_)
      .sink([weak](const std::string& assetID) {
        if (auto self = weak.lock()) self->editConversation().conversationChanged(assetID);
      })
      .store(store);
  manager_.turns()
      .imageAssetIDToImageEditConversationShouldScrollToBottom()
      .receiveOn(loop_)
      .sink([weak](const std::string& assetID) {
        if (auto self = weak.lock()) self->scrolling().scrollToBottomForConversation(assetID);
      })
      .store(store);
  manager_.signals()
      .inputHasFocusChanged()
      .receiveOn(loop_)
      .sink([weak](bool focused) {
        if (auto self = weak.lock()) self->scrolling().inputHasFocusChanged(focused);
      })
      .store(store);
  if (appModel_) {
    // The scene's later changes (its present state is the lightbox's own).
    auto skipped = std::make_shared<bool>(false);
    // The first value received is swallowed and later ones act. For a scene that is active at
    // first, the values true, false, true give nothing, then `appDidEnterBackground`, then
    // `appDidBecomeActive`. The flag sits behind a shared pointer because a non-mutable lambda
    // can't change a captured bool, and copies of the sink must see the same flag.
    appModel_->sceneIsActive
        .sink([weak, skipped](bool active) {
          if (!*skipped) {
            *skipped = true;
            return;
          }
          auto self = weak.lock();
          if (!self) return;
          if (active) {
            self->playback().appDidBecomeActive();
          } else {
            self->playback().appDidEnterBackground();
          }
        })
        .store(store);
    // The size itself is ignored: its change is only the cue to lay out again.
    appModel_->imageModeControlsContentSize.receiveOn(loop_)
        .sink([weak](const std::optional<ui::Size>&) {
          if (auto self = weak.lock()) self->viewDidLayoutSubviews();
        })
        .store(store);
  }
  // The tracking model is optional too; these keyboard frames go to the same scrolling part as the
  // focus changes above.
  if (keyboardTracking_) {
    keyboardTracking_->infoChangedByOtherKeyboard.receiveOn(loop_)
        .sink([weak](const appui::KeyboardObserver::Info& info) {
          if (auto self = weak.lock()) self->scrolling().handleKeyboardInfo(info);
        })
        .store(store);
  }
}

}  // namespace zorb::imagegen

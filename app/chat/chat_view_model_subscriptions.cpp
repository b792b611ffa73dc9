// ChatViewModel: the subscriptions to the store's, the scroll model's and the
// scene's subjects, and the saved-post updates of the image-generation
// engine they bring.
#include <algorithm>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/runtime/combine_latest.h"

namespace zorb::chat {

// The instance must already be owned by a shared_ptr; otherwise weak_from_this yields an empty
// pointer and every handler below returns without acting, so the constructor is too early for this
// call.
void ChatViewModel::setUpSubscriptions() {
  // Handlers capture a weak pointer because the subscriptions are stored in the object's own
  // cancellables_; a strong one would let the view model keep itself alive.
  std::weak_ptr<ChatViewModel> weak = weak_from_this();
  auto& store = *conversationsManager;

  // 1. A new conversation: the composer keeps its text, trimmed, and loses
  // its capability and attachments; hydration starts over.
  store.channels().prepareForNewConversation()
      .sink([weak](const std::monostate&) {
        auto self = weak.lock();
        if (!self) return;
        auto& composer = *self->compositionManager;
        auto composition = composer.composition();
        composition.properties.capability.reset();
        composer.setComposition(std::move(composition));
        // The cleared capability has to be written back before this call, since the trim works on
        // the composer's own composition and not on the local copy.
        composer.trimCompositionText();
        // Read again after the trim: the local copy was moved from, and writing back an older one
        // would also restore the untrimmed text.
        composition = composer.composition();
        composition.attachments.clear();
        composer.setComposition(std::move(composition));
        self->hydrationManager->reset();
      })
      .store(cancellables_);

  // 2. Focus requests of the store reach the input field when they change it.
  store.channels().inputFieldBecomeFirstResponder()
      .sink([weak](const bool& focus) {
        auto self = weak.lock();
        if (!self) return;
        auto& composer = *self->compositionManager;
        if (focus != composer.isFirstResponder()) composer.becomeFirstResponder(focus);
      })
      .store(cancellables_);

  // 3. Another conversation selected.
  store.list().selectedConversationLocalID().removeDuplicates()
      .receiveOn(loop_)
      .sink([weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->chatConversationManager.isTemporaryChat.send(false);
        self->host_.cancelLocalLoadingTasks();
        self->zorbScrollViewModel->resetSizes.send(std::monostate{});
      })
      .store(cancellables_);

  // 4. A new empty conversation leaves vision mode.
  store.switchedToNewConversation()
      .sink([weak](const models::Conversation&) {
        if (auto self = weak.lock()) self->chatConversationManager.useVision = false;
      })
      .store(cancellables_);

  // 5. The top bar blurs once the content scrolls 2 points under the inset.
  zorbScrollViewModel->contentOffset
      .sink([weak](const ui::Point& offset) {
        auto self = weak.lock();
        if (!self) return;
        // With a top inset of 90 the limit is 2 - 90 = -88: an offset of -90 or exactly -88 gives
        // no blur, -87 does. The inset is read at each offset, so a changed inset takes effect
        // with the next scroll event.
        const bool blur = offset.y > 2 - self->zorbScrollViewModel->adjustedContentInsets.value().top;
        if (blur != self->navigationBarViewModel.showBackgroundBlur.value()) {
          self->navigationBarViewModel.showBackgroundBlur.send(blur);
        }
      })
      .store(cancellables_);

  // 6. Resampling a reasoning trace from one of its paragraphs.
  chatConversationManager.resampleReasoningTraceFromParagraphID
      .sink([weak](const chat::ReasoningTraceParagraphID& paragraph) {
        auto self = weak.lock();
        if (!self) return;
        auto& store = *self->conversationsManager;
        // The conversation is the one selected when the request arrives. The paragraph's index
        // goes in as the line count, so index 2 keeps the first three non-empty thinking lines.
        store.edits().applyGuidanceAcknowledgement(store.list().selectedConversation().localID, paragraph.messageID,
                                                   paragraph.index);
      })
      .store(cancellables_);

  // 7 to 9. Saved posts of the image-generation engine.
  store.channels().videoStreamed()
      .sink([weak](const VideoStreamed& video) {
        if (auto self = weak.lock()) self->applyVideoStreamed(video);
      })
      .store(cancellables_);
  store.channels().videoProgressUpdated().receiveOn(loop_)
      .sink([weak](const VideoProgress& progress) {
        if (auto self = weak.lock()) self->applyVideoProgress(progress);
      })
      .store(cancellables_);
  store.channels().audioStreamed()
      .sink([weak](const AudioStreamed& audio) {
        if (auto self = weak.lock()) self->applyAudioStreamed(audio);
      })
      .store(cancellables_);

  // 10. A received reply counts as seen once the scene is active; the view
  // model whose store received it records the event.
  runtime::combineLatest<std::optional<models::Message>, bool>(store.channels().receivedZorbMessage(),
                                                               appViewModel_->sceneIsActive)
      .sink([weak](const std::tuple<std::optional<models::Message>, bool>& pair) {
        const auto& [message, active] = pair;
        // Either side can change first: a message that arrives while the scene is inactive stays
        // in the pair and passes here once the scene turns active.
        if (!message || !active) return;
        auto self = weak.lock();
        if (!self) return;
        const models::Message seen = *message;
        // Cleared before the logging, so that a later return to the active scene does not count
        // the same message again; the copy above keeps the message usable after the clearing.
        self->conversationsManager->channels().clearReceivedMessage();
        self->logMessageSeen(seen);
      })
      .store(cancellables_);

  // 11. Leaving the app while a reply is awaited.
  appViewModel_->sceneIsActive
      .sink([weak](const bool& active) {
        if (active) return;
        if (auto self = weak.lock()) self->checkLingeringReply();
      })
      .store(cancellables_);
}

void ChatViewModel::applyVideoStreamed(const VideoStreamed& video) {
  const std::string server = host_.assetsServer();
  for (auto& post : imageGenerationManager->savedPosts) {
    auto& image = post.image;
    if (image.imageURL != video.imageReference) continue;
    // The ids rule a post out just when both are present and differ: with event id A, a post of B
    // is skipped, while a post or an event without an id still matches on the image address alone.
    if (video.imageAssetID && image.associatedPostID() && *image.associatedPostID() != *video.imageAssetID) continue;
    image.videoURL = server + "/" + video.videoURL;
    image.videoJobId = server + "/" + video.videoURL;
    image.mode = video.mode;
    image.modelName = video.modelName;
    // Emptied first, so a repeated event replaces the audio list instead of doubling it.
    image.audioRemoteURLs.clear();
    for (const auto& path : video.audioURLs) image.audioRemoteURLs.push_back(server + "/" + path);
  }
}

void ChatViewModel::applyVideoProgress(const VideoProgress& progress) {
  for (auto& post : imageGenerationManager->savedPosts) {
    auto& image = post.image;
    if (image.imageURL != progress.key) continue;
    if (progress.imageAssetID && image.associatedPostID() && *image.associatedPostID() != *progress.imageAssetID) {
      continue;
    }
    image.videoProgress = progress.progress;
  }
  // Sent once after the loop, with the full list, even when no post matched.
  imageGenerationManager->savedPostsUpdated.send(imageGenerationManager->savedPosts);
}

// Finds the post through the id inside its video address, not through the image address as the two
// methods above do, so a post without a videoURL is passed over.
void ChatViewModel::applyAudioStreamed(const AudioStreamed& audio) {
  host_.print("Finished audio: " + audio.videoID + " .. " + std::to_string(audio.audioURLs.size()));
  for (auto& post : imageGenerationManager->savedPosts) {
    auto& image = post.image;
    if (!image.videoURL) continue;
    auto id = videoIDFromURL(*image.videoURL);
    if (!id || *id != audio.videoID) continue;
    for (const auto& url : audio.audioURLs) {
      // An address already in the list is not added again, so a repeated event leaves the list and
      // its order as they were.
      if (std::find(image.audioRemoteURLs.begin(), image.audioRemoteURLs.end(), url) == image.audioRemoteURLs.end()) {
        image.audioRemoteURLs.push_back(url);
      }
    }
  }
  imageGenerationManager->savedPostsUpdated.send(imageGenerationManager->savedPosts);
}

}  // namespace zorb::chat

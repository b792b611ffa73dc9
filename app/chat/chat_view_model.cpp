// ChatViewModel: creation, subscriptions and the screen's small operations.
#include "app/chat/chat_view_model.h"

#include <algorithm>
#include <regex>

#include "api/backend/zorb_backend.h"
#include "app/chat/conversations_manager.h"
#include "app/markdown/components/content_loader.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "platform/runtime/check.h"
#include "platform/runtime/combine_latest.h"
#include "zorb_api/media.pb.h"

namespace zorb::chat {

using telemetry::LogLevel;

namespace {

appui::ZorbScrollViewOptions transcriptScrollOptions() {
  return {.contentCoordinateSpaceIdentifier = "ZorbScrollViewContent",
          .scrollAnimationDuration = 0.45,
          .initialContainerHeight = 100,
          .scrollContentHeightGranularity = 2000};
}

std::vector<std::string> splitPath(const std::string& url) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : url) {
    if (c == '/') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace

std::optional<std::string> videoIDFromURL(const std::string& url) {
  auto pieces = splitPath(url);
  if (pieces.empty()) return std::nullopt;
  const std::string& last = pieces.back();
  if (last == "generated_video.mp4" && pieces.size() >= 2) return pieces[pieces.size() - 2];
  if (last.ends_with(".mp4")) return last.substr(0, last.size() - 4);
  return std::nullopt;
}

std::vector<std::string> extractURLs(std::string_view text) {
  static const std::regex pattern(R"(https?://[^\s<>"'()\[\]{}]+)", std::regex::icase);
  std::vector<std::string> urls;
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), pattern); it != std::sregex_iterator(); ++it) {
    std::string url = it->str();
    while (!url.empty() && std::string_view(".,;:!?").find(url.back()) != std::string_view::npos) url.pop_back();
    urls.push_back(std::move(url));
  }
  return urls;
}

std::string ChatViewModel::RegenerateOptions::description() const {
  switch (which) {
    case Case::none:
      return "none";
    case Case::isFailedMessage:
      return "isFailedMessage";
    case Case::isAutoRegenerate:
      return "isAutoRegenerate";
    case Case::modelSteering:
      return std::string("modelSteering(") +
             (steering == ModelSteeringOption::thinkHarder ? "thinkHarder" : "quickAnswer") + ", \"" +
             steeringModelID + "\")";
  }
  return "none";
}

namespace {

// The first chat view model of the process (while it lives).
std::weak_ptr<ChatViewModel>& primarySlot() {
  static std::weak_ptr<ChatViewModel> slot;
  return slot;
}

}  // namespace

std::shared_ptr<ChatViewModel> ChatViewModel::primary() { return primarySlot().lock(); }

std::shared_ptr<ChatViewModel> ChatViewModel::create(Dependencies dependencies) {
  std::shared_ptr<ChatViewModel> model(new ChatViewModel(std::move(dependencies)));
  if (primarySlot().expired()) primarySlot() = model;
  model->setUpSubscriptions();
  return model;
}

ChatViewModel::ChatViewModel(Dependencies d)
    : zorbAPI(std::move(d.session)),
      sidebarsManager(std::move(d.sidebarsManager)),
      conversationsManager(std::move(d.conversationsManager)),
      userManager(std::move(d.userManager)),
      compositionManager(std::move(d.compositionManager)),
      toolbarViewModel(std::move(d.toolbarViewModel)),
      hydrationManager(std::make_shared<HydrationManager>(
          d.loop, d.host,
          [model = zorbAPI]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
            return model ? model->backend() : nullptr;
          })),
      zorbScrollViewModel(appui::ZorbScrollViewModel::make(transcriptScrollOptions(), d.loop)),
      imageGenerationManager(std::move(d.imageGenerationManager)),
      newContentLoader(markdown::ContentLoader::create(d.renderQueue ? *d.renderQueue : d.loop, d.loop)),
      loop_(d.loop),
      host_(d.host),
      appViewModel_(std::move(d.appViewModel)) {
  ZORB_DCHECK_MSG(zorbAPI, "the chat view model needs the session model");
  ZORB_DCHECK_MSG(sidebarsManager, "the chat view model needs the sidebars manager");
  ZORB_DCHECK_MSG(conversationsManager, "the chat view model needs the conversation store");
  ZORB_DCHECK_MSG(userManager, "the chat view model needs the user manager");
  ZORB_DCHECK_MSG(imageGenerationManager, "the chat view model needs the image generation manager");
  ZORB_DCHECK_MSG(appViewModel_, "the chat view model needs the app view model");
  ZORB_DCHECK_MSG(compositionManager, "the chat view model needs the composer's state");
  ZORB_DCHECK_MSG(toolbarViewModel, "the chat view model needs the toolbar's state");
}

void ChatViewModel::log(std::string_view line, LogLevel level) const { host_.log(line, level); }

void ChatViewModel::setUpSubscriptions() {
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
        composer.trimCompositionText();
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
        const bool blur = offset.y > 2 - self->zorbScrollViewModel->adjustedContentInsets.value().top;
        if (blur != self->navigationBarViewModel.showBackgroundBlur.value()) {
          self->navigationBarViewModel.showBackgroundBlur.send(blur);
        }
      })
      .store(cancellables_);

  // 6. Resampling a reasoning trace from one of its paragraphs.
  chatConversationManager.resampleReasoningTraceFromParagraphID
      .sink([weak](const conversation::ReasoningTraceParagraphID& paragraph) {
        auto self = weak.lock();
        if (!self) return;
        auto& store = *self->conversationsManager;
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
        if (!message || !active) return;
        auto self = weak.lock();
        if (!self) return;
        const models::Message seen = *message;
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
    if (video.imageAssetID && image.associatedPost && (*image.associatedPost)->id() != *video.imageAssetID) continue;
    image.videoURL = server + "/" + video.videoURL;
    image.videoJobId = server + "/" + video.videoURL;
    image.mode = video.mode;
    image.modelName = video.modelName;
    image.audioRemoteURLs.clear();
    for (const auto& path : video.audioURLs) image.audioRemoteURLs.push_back(server + "/" + path);
  }
}

void ChatViewModel::applyVideoProgress(const VideoProgress& progress) {
  for (auto& post : imageGenerationManager->savedPosts) {
    auto& image = post.image;
    if (image.imageURL != progress.key) continue;
    if (progress.imageAssetID && image.associatedPost && (*image.associatedPost)->id() != *progress.imageAssetID) {
      continue;
    }
    image.videoProgress = progress.progress;
  }
  imageGenerationManager->savedPostsUpdated.send(imageGenerationManager->savedPosts);
}

void ChatViewModel::applyAudioStreamed(const AudioStreamed& audio) {
  host_.print("Finished audio: " + audio.videoID + " .. " + std::to_string(audio.audioURLs.size()));
  for (auto& post : imageGenerationManager->savedPosts) {
    auto& image = post.image;
    if (!image.videoURL) continue;
    auto id = videoIDFromURL(*image.videoURL);
    if (!id || *id != audio.videoID) continue;
    for (const auto& url : audio.audioURLs) {
      if (std::find(image.audioRemoteURLs.begin(), image.audioRemoteURLs.end(), url) == image.audioRemoteURLs.end()) {
        image.audioRemoteURLs.push_back(url);
      }
    }
  }
  imageGenerationManager->savedPostsUpdated.send(imageGenerationManager->savedPosts);
}

void ChatViewModel::focusInputIfConversationEmpty(bool chatIsTopMost) {
  loop_.assertCurrent();
  if (userManager->openAppInVoiceMode) return;
  if (!conversationsManager->list().selectedConversation().messageTree.allMessages().empty()) return;
  if (!compositionManager->currentText().empty() || compositionManager->isFirstResponder()) return;
  if (!chatIsTopMost) return;
  compositionManager->becomeFirstResponder(true);
}

void ChatViewModel::saveAnonymousConversationCopy() {
  loop_.assertCurrent();
  session()->showLogin();
  appViewModel_->savedAnonConversationURL.reset();
  auto conversation = conversationsManager->list().selectedConversation();
  if (!conversation.conversationID) return;
  if (conversation.messages.empty() || !conversation.messages.back().responseID) return;
  host_.saveAnonConversationShareURL(*conversation.conversationID, *conversation.messages.back().responseID);
}

}  // namespace zorb::chat

// ChatViewModel: creation, subscriptions and the screen's small operations.
#include "app/chat/chat_view_model.h"

#include <algorithm>
#include <mutex>
#include <regex>

#include "app/models/message_changes.h"
#include "app/models/text_utils.h"
#include "platform/runtime/combine_latest.h"

namespace zorb::chat {

using telemetry::LogLevel;

namespace {

std::mutex sharedMutex;
// The first chat view model, held weakly: the app keeps it for the life of
// the process, and one released by its owner (a test) frees the slot.
std::weak_ptr<ChatViewModel>& sharedSlot() {
  static std::weak_ptr<ChatViewModel> slot;
  return slot;
}

ZorbScrollViewOptions transcriptScrollOptions() {
  return {.contentCoordinateSpaceIdentifier = "ZorbScrollViewContent",
          .scrollAnimationDuration = std::chrono::milliseconds(450),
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

std::shared_ptr<ChatViewModel> ChatViewModel::create(Dependencies dependencies) {
  std::shared_ptr<ChatViewModel> model(new ChatViewModel(std::move(dependencies)));
  {
    std::lock_guard lock(sharedMutex);
    if (sharedSlot().expired()) sharedSlot() = model;
  }
  model->setUpSubscriptions();
  return model;
}

std::shared_ptr<ChatViewModel> ChatViewModel::shared() {
  std::lock_guard lock(sharedMutex);
  return sharedSlot().lock();
}

ChatViewModel::ChatViewModel(Dependencies d)
    : zorbAPI(d.session ? d.session() : session::ZorbModel::shared()),
      sidebarsManager(d.sidebarsManager ? d.sidebarsManager : std::make_shared<SidebarsManager>()),
      conversationsManager(std::move(d.conversationsManager)),
      userManager(d.userManager ? d.userManager : std::make_shared<UserManager>()),
      hydrationManager(std::make_shared<HydrationManager>(*d.loop, *d.host,
                                                          [provider = d.session]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
                                                            auto model = provider ? provider() : session::ZorbModel::shared();
                                                            if (!model) return nullptr;
                                                            return model->backend();
                                                          })),
      zorbScrollViewModel(transcriptScrollOptions()),
      imageGenerationManager(d.imageGenerationManager ? d.imageGenerationManager
                                                      : std::make_shared<ImageGenerationManager>()),
      loop_(*d.loop),
      host_(*d.host),
      appViewModel_(d.appViewModel ? d.appViewModel : std::make_shared<AppViewModel>()),
      sessionProvider_(std::move(d.session)) {}

std::shared_ptr<session::ZorbModel> ChatViewModel::session() const {
  return sessionProvider_ ? sessionProvider_() : session::ZorbModel::shared();
}

void ChatViewModel::log(std::string_view line, LogLevel level) const { host_.log(line, level); }

void ChatViewModel::event(const std::string& name, const foundation::Json& properties) const {
  host_.logEvent(name, properties, telemetry::allTrackers());
}

void ChatViewModel::setUpSubscriptions() {
  std::weak_ptr<ChatViewModel> weak = weak_from_this();
  auto& store = *conversationsManager;

  // 1. A new conversation: the composer keeps its text, trimmed, and loses
  // its capability and attachments; hydration starts over.
  store.prepareForNewConversation
      .sink([weak](const std::monostate&) {
        auto self = weak.lock();
        if (!self) return;
        self->compositionManager.composition.properties.capability.reset();
        self->compositionManager.trimCompositionText();
        self->compositionManager.composition.attachments.clear();
        self->hydrationManager->reset();
      })
      .store(cancellables_);

  // 2. Focus requests of the store reach the input field when they change it.
  store.inputFieldBecomeFirstResponder
      .sink([weak](const bool& focus) {
        auto self = weak.lock();
        if (!self) return;
        auto& field = self->compositionManager.resizableTextFieldModel;
        if (focus != field.isFirstResponder) field.becomeFirstResponder.send(focus);
      })
      .store(cancellables_);

  // 3. Another conversation selected.
  store.selectedConversationLocalID.removeDuplicates()
      .receiveOn(loop_)
      .sink([weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->chatConversationManager.isTemporaryChat.send(false);
        self->host_.cancelLocalLoadingTasks();
        self->zorbScrollViewModel.resetSizes.send(std::monostate{});
      })
      .store(cancellables_);

  // 4. A new empty conversation leaves vision mode.
  store.switchedToNewConversation
      .sink([weak](const models::Conversation&) {
        if (auto self = weak.lock()) self->chatConversationManager.useVision = false;
      })
      .store(cancellables_);

  // 5. The top bar blurs once the content scrolls 2 points under the inset.
  zorbScrollViewModel.contentOffset
      .sink([weak](const ui::Point& offset) {
        auto self = weak.lock();
        if (!self) return;
        const bool blur = offset.y > 2 - self->zorbScrollViewModel.adjustedContentInsets.value().top;
        if (blur != self->navigationBarViewModel.showBackgroundBlur.value()) {
          self->navigationBarViewModel.showBackgroundBlur.send(blur);
        }
      })
      .store(cancellables_);

  // 6. Resampling a reasoning trace from one of its paragraphs.
  chatConversationManager.resampleReasoningTraceFromParagraphID
      .sink([weak](const ReasoningTraceParagraphID& paragraph) {
        auto self = weak.lock();
        if (!self) return;
        auto& store = *self->conversationsManager;
        store.applyMessageChange(store.selectedConversation().localID, paragraph.messageID,
                                 models::MessageChanges::acknowledgeGuidance(paragraph.index));
      })
      .store(cancellables_);

  // 7 to 9. Saved posts of the image-generation engine.
  store.videoStreamed
      .sink([weak](const VideoStreamed& video) {
        if (auto self = weak.lock()) self->applyVideoStreamed(video);
      })
      .store(cancellables_);
  store.videoProgressUpdated.receiveOn(loop_)
      .sink([weak](const VideoProgress& progress) {
        if (auto self = weak.lock()) self->applyVideoProgress(progress);
      })
      .store(cancellables_);
  store.audioStreamed
      .sink([weak](const AudioStreamed& audio) {
        if (auto self = weak.lock()) self->applyAudioStreamed(audio);
      })
      .store(cancellables_);

  // 10. A received reply counts as seen once the scene is active.
  std::weak_ptr<ConversationsManager> weakStore = conversationsManager;
  runtime::combineLatest<std::optional<models::Message>, bool>(store.receivedZorbMessage,
                                                               appViewModel_->sceneIsActive)
      .sink([weakStore](const std::tuple<std::optional<models::Message>, bool>& pair) {
        const auto& [message, active] = pair;
        if (!message || !active) return;
        const models::Message seen = *message;
        if (auto store = weakStore.lock()) store->receivedZorbMessage.send(std::nullopt);
        if (auto shared = ChatViewModel::shared()) shared->logMessageSeen(seen);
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
    if (video.imageAssetID && image.associatedPostID && *image.associatedPostID != *video.imageAssetID) continue;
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
    if (progress.imageAssetID && image.associatedPostID && *image.associatedPostID != *progress.imageAssetID) {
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
  if (!conversationsManager->selectedConversation().messageTree.allMessages().empty()) return;
  auto& field = compositionManager.resizableTextFieldModel;
  if (!field.currentText.value().empty() || field.isFirstResponder) return;
  if (!chatIsTopMost) return;
  field.becomeFirstResponder.send(true);
}

void ChatViewModel::saveAnonymousConversationCopy() {
  loop_.assertCurrent();
  if (auto model = session()) model->showLogin();
  appViewModel_->savedAnonConversationURL.reset();
  auto conversation = conversationsManager->selectedConversation();
  if (!conversation.conversationID) return;
  if (conversation.messages.empty() || !conversation.messages.back().responseID) return;
  host_.saveAnonConversationShareURL(*conversation.conversationID, *conversation.messages.back().responseID);
}

}  // namespace zorb::chat

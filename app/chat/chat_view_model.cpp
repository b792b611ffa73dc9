/*
 * Builds a chat screen's object graph once and then mostly forwards calls into it. The constructor
 * takes over the injected managers, makes the screen's own state objects and chains the turn
 * pieces so that they share one set of services; the public operations hand their arguments to one
 * of those pieces. A second step, run after construction, subscribes to subjects of the store, the
 * scroll model, the hub and the scene, and turns their events into changes of the composer, the
 * top bar, saved posts and analytics. The sinks hold the view model weakly, so they do nothing
 * once it is gone.
 */
#include "app/chat/chat_view_model.h"

#include "api/backend/zorb_backend.h"
#include "app/chat/chat_analytics.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/reply_reconnector.h"
#include "app/chat/reply_regenerator.h"
#include "app/chat/reply_stream_starter.h"
#include "app/chat/saved_post_updates.h"
#include "app/chat/turn_editor.h"
#include "app/chat/turn_sender.h"
#include "app/chat/turn_tasks.h"
#include "app/markdown/components/content_loader.h"
#include "app/session/zorb_model.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/runtime/check.h"
#include "platform/runtime/combine_latest.h"

namespace zorb::chat {

namespace {

appui::ZorbScrollViewOptions transcriptScrollOptions() {
  return {.contentCoordinateSpaceIdentifier = "ZorbScrollViewContent",
          .scrollAnimationDuration = 0.45,
          .initialContainerHeight = 100,
          .scrollContentHeightGranularity = 2000};
}

// The replies' loader over the app's renderer services; none stops the
// program (a loader without them would show formulas as raw TeX).
std::shared_ptr<markdown::ContentLoader> makeContentLoader(const ChatViewModel::Dependencies& d) {
  // Must stay ahead of the return, which dereferences `rendering`.
  ZORB_CHECK_MSG(d.rendering, "ChatViewModel: made without the markdown renderer services");
  // The first executor is the render queue, or the main loop when that pointer is null; the second
  // is the main loop in both cases.
  return markdown::ContentLoader::create(d.renderQueue ? *d.renderQueue : d.loop, d.loop, *d.rendering);
}

}  // namespace

// Works in two steps because `weak_from_this` gives an empty pointer until a shared_ptr owns the
// object. Subscribing from the constructor would leave each sink with a weak pointer that never
// locks. The constructor is private, hence `new` here instead of `make_shared`.
std::shared_ptr<ChatViewModel> ChatViewModel::create(Dependencies dependencies) {
  std::shared_ptr<ChatViewModel> model(new ChatViewModel(std::move(dependencies)));
  model->setUpSubscriptions();
  return model;
}

// Members are initialized in the order the header declares them, whatever the order of this list.
// Two entries depend on that or on what is left in `d`: the hydration manager's lambda copies
// `zorbAPI_`, which is declared earlier, and `makeContentLoader(d)` reads the loop, render queue
// and rendering services, which no other entry moves out.
ChatViewModel::ChatViewModel(Dependencies d)
    : loop_(d.loop),
      host_(d.host),
      zorbAPI_(std::move(d.session)),
      sidebarsManager_(std::move(d.sidebarsManager)),
      conversationsManager_(std::move(d.conversationsManager)),
      userManager_(std::move(d.userManager)),
      compositionManager_(std::move(d.compositionManager)),
      toolbarViewModel_(std::move(d.toolbarViewModel)),
      hydrationManager_(std::make_shared<HydrationManager>(
          d.loop, d.host,
          [model = zorbAPI_]() -> std::shared_ptr<backend::ZorbBackendProtocol> {
            // Asks the session model for its backend at each call instead of keeping one from
            // creation. The lambda owns a share of the model, and a null model gives a null
            // backend.
            return model ? model->backend() : nullptr;
          })),
      chatConversationManager_(std::make_shared<ChatConversationManager>()),
      zorbScrollViewModel_(appui::ZorbScrollViewModel::make(transcriptScrollOptions(), d.loop)),
      imageGenerationManager_(std::move(d.imageGenerationManager)),
      newContentLoader_(makeContentLoader(d)),
      appViewModel_(std::move(d.appViewModel)) {
  ZORB_DCHECK_MSG(zorbAPI_, "the chat view model needs the session model");
  ZORB_DCHECK_MSG(sidebarsManager_, "the chat view model needs the sidebars manager");
  ZORB_DCHECK_MSG(conversationsManager_, "the chat view model needs the conversation store");
  ZORB_DCHECK_MSG(userManager_, "the chat view model needs the user manager");
  ZORB_DCHECK_MSG(imageGenerationManager_, "the chat view model needs the image generation manager");
  ZORB_DCHECK_MSG(appViewModel_, "the chat view model needs the app view model");
  ZORB_DCHECK_MSG(compositionManager_, "the chat view model needs the composer's state");
  ZORB_DCHECK_MSG(toolbarViewModel_, "the chat view model needs the toolbar's state");

  // Made before the bundle below, which carries it to the pieces.
  analytics_ = std::make_shared<ChatAnalytics>(loop_, host_, conversationsManager_, chatConversationManager_);
  const TurnServices services{.loop = loop_,
                              .host = host_,
                              .store = conversationsManager_,
                              .user = userManager_,
                              .composer = compositionManager_,
                              .session = zorbAPI_,
                              .hub = chatConversationManager_,
                              .analytics = analytics_};
  // The build order follows the arguments: the regenerator needs the tasks and the starter, the
  // sender needs the regenerator, and the editor needs the sender. Moving a line up would pass a
  // member that is still null. The single `tasks` object must go to all four pieces, since it is
  // what they have in common when one turn replaces another.
  auto tasks = std::make_shared<TurnTasks>(services);
  auto starter = std::make_shared<ReplyStreamStarter>(services);
  regenerator_ = std::make_shared<ReplyRegenerator>(services, tasks, starter, zorbScrollViewModel_);
  sender_ = std::make_shared<TurnSender>(services, tasks, starter, regenerator_);
  editor_ = std::make_shared<TurnEditor>(services, tasks, sender_);
  reconnector_ = std::make_shared<ReplyReconnector>(services, tasks);
}

// Members are destroyed in reverse order of declaration, so `cancellables_`, declared last, goes
// before the pieces and managers its sinks use. Keep it last.
ChatViewModel::~ChatViewModel() = default;

void ChatViewModel::focusInputIfConversationEmpty(bool chatIsTopMost) {
  loop_.assertCurrent();
  if (userManager_->openAppInVoiceMode) return;
  // Looks at all messages of the tree, not just at the `messages` list.
  if (!conversationsManager_->list().selectedConversation().messageTree.allMessages().empty()) return;
  // Leaves a draft alone, and does not ask for focus that the field already has.
  if (!compositionManager_->currentText().empty() || compositionManager_->isFirstResponder()) return;
  if (!chatIsTopMost) return;
  compositionManager_->becomeFirstResponder(true);
}

// Sign-in is shown and the earlier saved address dropped in every case, before the checks. A
// conversation that fails them therefore leaves no address behind from a previous one.
void ChatViewModel::saveAnonymousConversationCopy() {
  loop_.assertCurrent();
  zorbAPI_->showLogin();
  appViewModel_->savedAnonConversationURL.reset();
  auto conversation = conversationsManager_->list().selectedConversation();
  if (!conversation.conversationID) return;
  // The empty test must come first, as `back()` on an empty list is undefined. If the last message
  // has no response id yet, no address is requested.
  if (conversation.messages.empty() || !conversation.messages.back().responseID) return;
  host_.saveAnonConversationShareURL(*conversation.conversationID, *conversation.messages.back().responseID);
}

// Not a coroutine itself: it returns the piece's own task, as the other task-returning operations
// here do.
runtime::Task<void> ChatViewModel::sendComposition(models::Composition composition,
                                                   std::optional<bool> showingTypeaheads) {
  return sender_->sendComposition(std::move(composition), showingTypeaheads);
}

runtime::Task<void> ChatViewModel::cancelInflightMessageForCurrentConversation(
    std::optional<std::string> conversationID, std::optional<std::string> conversationLocalID) {
  return reconnector_->cancelInflightMessageForCurrentConversation(std::move(conversationID),
                                                                   std::move(conversationLocalID));
}

runtime::Task<Result<void>> ChatViewModel::reconnectToInflightResponse(std::string conversationLocalID) {
  return reconnector_->reconnectToInflightResponse(std::move(conversationLocalID));
}

runtime::Task<Result<void>> ChatViewModel::reconnect(std::string conversationLocalID, std::string conversationID) {
  return reconnector_->reconnect(std::move(conversationLocalID), std::move(conversationID));
}

runtime::Task<void> ChatViewModel::reloadForReconnect() { return reconnector_->reloadForReconnect(); }

void ChatViewModel::beginEditingMessage(const models::Message& message) { editor_->beginEditingMessage(message); }

runtime::Task<void> ChatViewModel::editMessage(models::Composition composition, std::string editingMessageLocalID) {
  return editor_->editMessage(std::move(composition), std::move(editingMessageLocalID));
}

// Returns no task, so a caller has nothing to await.
void ChatViewModel::regenerateResponse(std::string zorbMessageLocalID,
                                       std::optional<models::ToolOverrides> toolOverrides,
                                       RegenerateOptions options) {
  regenerator_->regenerateResponse(std::move(zorbMessageLocalID), std::move(toolOverrides), std::move(options));
}

void ChatViewModel::logMessageReceived(const models::Message& reply) { analytics_->logMessageReceived(reply); }

// ---- Subscriptions -------------------------------------------------------------

void ChatViewModel::setUpSubscriptions() {
  // The subscriptions are stored in this object, so a strong capture would form a cycle and keep
  // it alive forever.
  std::weak_ptr<ChatViewModel> weak = weak_from_this();
  auto& store = *conversationsManager_;

  // 1. A new conversation: the composer keeps its text, trimmed, and loses
  // its capability and attachments; hydration starts over.
  store.channels().prepareForNewConversation()
      .sink([weak](const std::monostate&) {
        auto self = weak.lock();
        if (!self) return;
        auto& composer = *self->compositionManager_;
        auto composition = composer.composition();
        composition.properties.capability.reset();
        composer.setComposition(std::move(composition));
        composer.trimCompositionText();
        // Read again after the trim; storing the earlier copy would bring the untrimmed text back.
        // With "  hi  ", a capability and one file, the first store drops the capability, the trim
        // leaves "hi", and the second store keeps "hi" without the file.
        composition = composer.composition();
        composition.attachments.clear();
        composer.setComposition(std::move(composition));
        self->hydrationManager_->reset();
      })
      .store(cancellables_);

  // 2. Focus requests of the store reach the input field when they change it.
  store.channels().inputFieldBecomeFirstResponder()
      .sink([weak](const bool& focus) {
        auto self = weak.lock();
        if (!self) return;
        auto& composer = *self->compositionManager_;
        // A request that matches the current focus is dropped, so the composer is not told twice.
        if (focus != composer.isFirstResponder()) composer.becomeFirstResponder(focus);
      })
      .store(cancellables_);

  // 3. Another conversation selected.
  store.list().selectedConversationLocalID().removeDuplicates()
      .receiveOn(loop_)
      .sink([weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        // Reselecting the same id does not get here, because consecutive duplicates are removed;
        // temporary mode, running loads and measured sizes then stay as they are.
        self->chatConversationManager_->isTemporaryChat.send(false);
        self->host_.cancelLocalLoadingTasks();
        self->zorbScrollViewModel_->resetSizes.send(std::monostate{});
      })
      .store(cancellables_);

  // 4. A new empty conversation leaves vision mode.
  store.switchedToNewConversation()
      .sink([weak](const models::Conversation&) {
        if (auto self = weak.lock()) self->chatConversationManager_->useVision = false;
      })
      .store(cancellables_);

  // 5. The top bar blurs once the content scrolls 2 points under the inset.
  zorbScrollViewModel_->contentOffset
      .sink([weak](const ui::Point& offset) {
        auto self = weak.lock();
        if (!self) return;
        // With a top inset of 100 the limit is 2 - 100 = -98: resting at -100 gives no blur,
        // exactly -98 still none, -97 blurs. The inset is read when the offset changes, so a new
        // inset alone does not update the bar.
        const bool blur = offset.y > 2 - self->zorbScrollViewModel_->adjustedContentInsets.value().top;
        // Offsets arrive throughout a scroll; subscribers hear only of a change.
        if (blur != self->navigationBarViewModel_.showBackgroundBlur.value()) {
          self->navigationBarViewModel_.showBackgroundBlur.send(blur);
        }
      })
      .store(cancellables_);

  // 6. Resampling a reasoning trace from one of its paragraphs.
  chatConversationManager_->resampleReasoningTraceFromParagraphID
      .sink([weak](const chat::ReasoningTraceParagraphID& paragraph) {
        auto self = weak.lock();
        if (!self) return;
        auto& store = *self->conversationsManager_;
        // The message and index come from the paragraph, but the conversation is whichever is
        // selected at this moment.
        store.edits().applyGuidanceAcknowledgement(store.list().selectedConversation().localID, paragraph.messageID,
                                                   paragraph.index);
      })
      .store(cancellables_);

  // 7 to 9. Saved posts of the image-generation engine.
  store.channels().videoStreamed()
      .sink([weak](const VideoStreamed& video) {
        auto self = weak.lock();
        if (self) applyVideoStreamed(*self->imageGenerationManager_, self->host_.assetsServer(), video);
      })
      .store(cancellables_);
  // Goes through the loop, so the saved posts are updated there.
  store.channels().videoProgressUpdated().receiveOn(loop_)
      .sink([weak](const VideoProgress& progress) {
        if (auto self = weak.lock()) applyVideoProgress(*self->imageGenerationManager_, progress);
      })
      .store(cancellables_);
  store.channels().audioStreamed()
      .sink([weak](const AudioStreamed& audio) {
        auto self = weak.lock();
        if (!self) return;
        // For a video "v1" with two audio addresses this prints "Finished audio: v1 .. 2".
        self->host_.print("Finished audio: " + audio.videoID + " .. " + std::to_string(audio.audioURLs.size()));
        applyAudioStreamed(*self->imageGenerationManager_, audio);
      })
      .store(cancellables_);

  // 10. A received reply counts as seen once the scene is active; the view
  // model whose store received it records the event.
  runtime::combineLatest<std::optional<models::Message>, bool>(store.channels().receivedZorbMessage(),
                                                               appViewModel_->sceneIsActive)
      .sink([weak](const std::tuple<std::optional<models::Message>, bool>& pair) {
        // Either side can complete the pair: a reply that arrives while the scene is inactive
        // gives (reply, false) and is passed over, then activation gives (reply, true) and it is
        // recorded.
        const auto& [message, active] = pair;
        if (!message || !active) return;
        auto self = weak.lock();
        if (!self) return;
        // Copied because the next line clears the channel this value came from.
        const models::Message seen = *message;
        // Cleared before logging, so that leaving and reopening the app does not pair the same
        // reply with an active scene again and count it twice.
        self->conversationsManager_->channels().clearReceivedMessage();
        self->analytics_->logMessageSeen(seen);
      })
      .store(cancellables_);

  // 11. Leaving the app while a reply is awaited.
  appViewModel_->sceneIsActive
      .sink([weak](const bool& active) {
        if (active) return;
        // Whether a reply is actually pending is decided in `ChatAnalytics`; this only reports
        // that the scene became inactive.
        if (auto self = weak.lock()) self->analytics_->checkLingeringReply();
      })
      .store(cancellables_);
}

}  // namespace zorb::chat

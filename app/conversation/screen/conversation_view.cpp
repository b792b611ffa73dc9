/*
 * Builds the transcript's node tree and the subscriptions that tie the shared scroll model to the
 * rest of the chat. Each build of the component takes its receivers and its paginated model
 * through `lazyState`, then hands the receivers' `start` and `stop` to the tree as the set-up and
 * tear-down of one `onReceive`. Once started, the sinks mostly turn events of the chat, the
 * toolbar and the main screen into writes on the scroll model. The voice flag kept by one sink
 * later decides how a tap on the transcript lowers the keyboard.
 */
#include "app/conversation/screen/conversation_view.h"

#include <cstdio>
#include <cstdlib>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/conversation/message/lazy_state.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/main_screen_state.h"
#include "app/conversation/toolbar_sizes.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "app/ui/zorb_scroll_view_representable.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation::screen {

using namespace ui::nodes;
using ui::Node;

namespace {

// Within this many points of the end the transcript counts as at the
// bottom: more in voice mode, whose bar is taller.
constexpr double kVoiceAtBottomThreshold = 80;
constexpr double kAtBottomThreshold = 40;

}  // namespace

// Names only the first missing part, in the order tested. `preload` and `completeHeader` are not
// tested, since they may be empty.
void requireConversationViewParts(const ConversationViewParts& parts, const char* host) {
  const char* missing = !parts.chat              ? "chat view model"
                        : !parts.mainViewModel   ? "main view model"
                        : !parts.toolbar         ? "toolbar sizes"
                        : !parts.messageServices ? "message services"
                                                 : nullptr;
  if (!missing) return;
  std::fprintf(stderr, "%s: made without its %s\n", host, missing);
  std::abort();
}

// Observers are notified after the field is written, and also when the same id is requested twice,
// so a repeated request is still announced.
void CustomModelRequests::request(const std::optional<std::string>& id) {
  if (id) {
    editCustomModelID = CustomModelIDWrapper{*id};
  } else {
    newCustomModel = true;
  }
  objectWillChange();
}

ConversationViewReceivers::ConversationViewReceivers(ConversationViewParts parts) : parts_(std::move(parts)) {
  // Checks the member, not the parameter: the parameter has been moved from, and its pointers are
  // null by now.
  requireConversationViewParts(parts_, "ConversationView");
}

// The object must already be owned by a shared_ptr: otherwise `weak_from_this` is empty and the
// sinks that lock `weak` do nothing. Calling it again before `stop` adds no second set of
// subscriptions.
void ConversationViewReceivers::start() {
  parts_.loop.assertCurrent();
  if (started_) return;
  started_ = true;
  std::weak_ptr<ConversationViewReceivers> weak = weak_from_this();
  auto& chat = *parts_.chat;
  auto& scroll = *chat.zorbScrollViewModel();
  auto& hub = chat.chatConversationManager();
  auto& store = *chat.conversationsManager();
  // The sinks on the chat's own publishers capture it weakly, because a strong capture there could
  // keep the chat alive through its own subscribers.
  std::weak_ptr<chat::ChatViewModel> weakChat = parts_.chat;

  parts_.mainViewModel->isVoicePresented
      .sink([weak, weakChat](bool voice) {
        auto self = weak.lock();
        auto c = weakChat.lock();
        if (!self || !c) return;
        self->isVoicePresented_ = voice;
        // For example, a transcript resting 60 points from its end counts as at the bottom in
        // voice mode (60 is within 80) but not outside it (60 is beyond 40).
        c->zorbScrollViewModel()->isAtBottomThreshold = voice ? kVoiceAtBottomThreshold : kAtBottomThreshold;
      })
      .store(cancellables_);
  // A message sent or regenerated while at the bottom goes to the top; the
  // reply then grows below it.
  auto alignSent = [weakChat](const models::Message& message) {
    auto c = weakChat.lock();
    // The position is read when the message event arrives, so someone who has scrolled up to read
    // keeps their place.
    if (c && c->zorbScrollViewModel()->isAtBottom.value()) c->zorbScrollViewModel()->alignItemToTop(message.localID);
  };
  hub.sentUserMessage.sink(alignSent).store(cancellables_);
  hub.startedRegeneratingForUserMessage.sink(alignSent).store(cancellables_);
  store.list().selectedConversationLocalID()
      .sink([weakChat](const std::string&) {
        // The new id is not looked at: whichever value arrives clears the paragraph.
        if (auto c = weakChat.lock()) c->chatConversationManager().selectedReasoningTraceParagraphID.send(std::nullopt);
      })
      .store(cancellables_);
  parts_.toolbar->toolbarVoiceChatInputSize.removeDuplicates()
      .sink([weakChat](const std::optional<ui::Size>& size) {
        auto c = weakChat.lock();
        // An unmeasured toolbar sends nothing, so the scroll model keeps the last size it was
        // given.
        if (c && size) c->zorbScrollViewModel()->toolbarContentSize.send(*size);
      })
      .store(cancellables_);
  chat.compositionManager()->editingMessageLocalID()
      .sink([weakChat](const std::optional<std::string>& editing) {
        // Scrolling up for the keyboard is off while a message is being edited and on again once
        // the id is none.
        if (auto c = weakChat.lock()) c->zorbScrollViewModel()->scrollUpWhenKeyboardShown = !editing.has_value();
      })
      .store(cancellables_);
  // The placeholder messages in view are loaded; a conversation without a
  // server id has none.
  scroll.contentOffset
      .sink([weakChat](const ui::Point& offset) {
        auto c = weakChat.lock();
        if (!c) return;
        // Read in place: a scroll event must not copy the conversation.
        auto& list = c->conversationsManager()->list();
        const std::string selected = list.selectedConversationLocalID().value();
        // Stays empty both when no conversation matches the selection and when the match has no
        // server id; either way hydration is left alone.
        std::optional<std::string> id;
        for (const auto& conversation : *list.conversations().value()) {
          if (conversation.localID == selected) {
            id = conversation.conversationID;
            break;
          }
        }
        if (!id) return;
        // Without a scroll view the frame has zero size but is still reported. With one of 390 by
        // 800 and an offset of (0, 600), the frame covers y from 600 to 1400.
        ui::Size size{};
        if (auto view = c->zorbScrollViewModel()->scrollView()) size = view->bounds().size;
        // Set before the frame is reported, so that the call runs with the selected conversation's
        // id in place.
        c->hydrationManager()->conversationID = *id;
        c->hydrationManager()->visibleFrameChanged({offset.x, offset.y, size.width, size.height});
      })
      .store(cancellables_);
  store.reloadedAudioConversation()
      .sink([weakChat](const models::Conversation&) {
        auto c = weakChat.lock();
        if (!c) return;
        auto& s = *c->zorbScrollViewModel();
        // Sent even when there is no scroll view; the direct scroll below needs one for its
        // content size.
        s.scrollToBottomSubject.send({});
        if (auto view = s.scrollView()) s.scrollToBottom(view->contentSize());
      })
      .store(cancellables_);
  hub.presentCustomModelEditor
      .sink([weak](const std::optional<std::string>& id) {
        if (auto self = weak.lock()) self->customModels_->request(id);
      })
      .store(cancellables_);
}

void ConversationViewReceivers::stop() {
  parts_.loop.assertCurrent();
  // Lets a later `start` subscribe afresh. The voice flag keeps its last value until then.
  started_ = false;
  cancellables_.clear();
}

void ConversationViewReceivers::dismissKeyboard(ui::Window* window) const {
  if (isVoicePresented_) {
    if (window) {
      if (auto* responder = window->firstResponder()) (void)responder->resignFirstResponder();
    }
    // Returns even without a window, so voice mode never reaches the composer branch.
    return;
  }
  if (auto primary = parts_.mainViewModel->primaryChat.lock()) {
    primary->compositionManager()->becomeFirstResponder(false);
  }
}

Node ConversationView(ConversationViewParts parts) {
  // Checked before the component is made, so a missing part stops the program here and not during
  // a later build.
  requireConversationViewParts(parts, "ConversationView");
  return Component([parts](ui::BuildContext& ctx) {
    auto receivers = message::lazyState<ConversationViewReceivers>(
        ctx, [&] { return std::make_shared<ConversationViewReceivers>(parts); });
    auto paginated = message::lazyState<PaginatedTranscriptModel>(ctx, [&] {
      // `showCharacters` is true if a companion is selected at the moment the model is made.
      return PaginatedTranscriptModel::create({.loop = parts.loop,
                                               .chat = parts.chat,
                                               .contentLoader = parts.messageServices->contentLoader,
                                               .preload = parts.preload,
                                               .showCharacters = parts.chat->conversationsManager()->list()
                                                                     .selectedCompanionID()
                                                                     .value()
                                                                     .has_value()});
    });
    ui::Window* window = ctx.window();
    Node transcript =
        appui::ZorbScrollViewRepresentable(parts.chat->zorbScrollViewModel(),
                                           [paginated] {
                                             return ConversationViewPaginatedContent(paginated).contentShape(
                                                 ui::ShapeSpec{});
                                           })
            .simultaneousGesture([&] {
              ui::Gesture tap = ui::Gesture::tap(1, [receivers, window] { receivers->dismissKeyboard(window); });
              // Lets the tap be recognised alongside the gestures of the content instead of
              // competing with them.
              tap.simultaneous = true;
              return tap;
            }())
            .ignoresSafeArea();

    WordmarkModel header = wordmarkModel(parts.chat);
    header.isVoicePresented = parts.mainViewModel->isVoicePresented;
    header.toolbarContentSize = parts.toolbar->toolbarContentSize;
    header.messageServices = parts.messageServices;
    // Runs after the fields above are filled, so it can also replace them.
    if (parts.completeHeader) parts.completeHeader(header);

    // Weak, so the closures given to the tree do not themselves keep the receivers alive.
    std::weak_ptr<ConversationViewReceivers> weak = receivers;
    return ZStack({transcript, OldWordmarkView(std::move(header))})
        .onReceive([weak]() -> std::function<void()> {
          if (auto self = weak.lock()) self->start();
          return [weak] {
            if (auto self = weak.lock()) self->stop();
          };
        })
        .environmentObject(parts.messageServices)
        .environmentObject(parts.chat->zorbScrollViewModel())
        .accessibilityIdentifier("conversationView");
  });
}

}  // namespace zorb::conversation::screen

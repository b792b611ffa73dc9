// ChatViewModel: the object behind a chat screen. It holds the app-wide
// managers the screen works with (the conversation store, the user's
// settings, the sidebars, the image-generation engine), makes the screen's
// own state objects (top bar, hydration, conversation hub, scroll model,
// content loader; the composer's and the toolbar's state are handed in) and
// wires the store's and the scene's subjects into them.
//
// Its operations are those of the pieces it owns, each a type of its own:
// `TurnSender` sends a turn, `TurnEditor` edits one, `ReplyRegenerator`
// produces a reply again, `ReplyReconnector` stops replies and attaches to
// replies still in flight, and `ChatAnalytics` records the message events.
// All of them share `TurnTasks`: every send, edit, regeneration and
// reconnect runs as the conversation's response task in the store, the
// running one cancelled and awaited before the new one is registered, so
// one conversation has at most one.
//
// Lives on the main loop: create it there and call it there; its tasks run
// there. Tasks hold their piece weakly until they start. Every dependency is
// required: a missing one stops the program at creation (checks on).
//
//   auto chat = ChatViewModel::create({.loop = loop, .host = host, .sidebarsManager = sidebars,
//                                      .conversationsManager = store, ..., .session = model});
//   runtime::spawnDetached(loop, chat->sendComposition(composition, std::nullopt));
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/chat_screen_state.h"
#include "app/chat/chat_view_model_host.h"
#include "app/chat/chat_composition_manager.h"
#include "app/chat/hub/chat_conversation_manager.h"
#include "app/chat/hydration_manager.h"
#include "app/chat/regenerate_options.h"
#include "app/chat/chat_toolbar_view_model.h"
#include "app/chat/user_state_source.h"
#include "app/models/composition.h"
#include "app/models/message.h"
#include "app/models/share_content_representation.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::markdown {
class ContentLoader;
struct RendererServices;
}

namespace zorb::session {
class ZorbModel;
}

namespace zorb::appui {
class ZorbScrollViewModel;
}

namespace zorb::chat {

class ChatAnalytics;
class ConversationsManager;
class ReplyReconnector;
class ReplyRegenerator;
class TurnEditor;
class TurnSender;

class ChatViewModel : public std::enable_shared_from_this<ChatViewModel> {
 public:
  // What the view model works with; every pointer must be set.
  struct Dependencies {
    runtime::MainLoop& loop;
    ChatViewModelHost& host;
    std::shared_ptr<SidebarsManager> sidebarsManager;
    std::shared_ptr<ConversationsManager> conversationsManager;
    std::shared_ptr<UserStateSource> userManager;
    std::shared_ptr<SavedPostsHolder> imageGenerationManager;
    // The app-wide view model with the scene's state.
    std::shared_ptr<AppViewModel> appViewModel;
    // The session model: credentials, sign-in and the backend.
    std::shared_ptr<session::ZorbModel> session;
    // Where replies' markdown is rendered (a background pool in the app);
    // the main loop when none is given.
    runtime::Executor* renderQueue = nullptr;
    // What the content loader renders replies with: the app's gates and its
    // formula typesetter (required, as every pointer here).
    std::shared_ptr<const markdown::RendererServices> rendering;
    // The composer's state and the toolbar's, made by the screens above.
    std::shared_ptr<CompositionManager> compositionManager;
    std::shared_ptr<ToolbarViewModel> toolbarViewModel;
  };

  using RegenerateOptions = chat::RegenerateOptions;

  // The app makes its primary one (the main screen's) first and hands it to
  // what reaches "the" chat (MainScreenState::primaryChat, the session's
  // hooks); a shared conversation's screen makes one of its own.
  static std::shared_ptr<ChatViewModel> create(Dependencies dependencies);
  ~ChatViewModel();

  ChatViewModel(const ChatViewModel&) = delete;
  ChatViewModel& operator=(const ChatViewModel&) = delete;

  // ---- The managers it works with (fixed at creation) ----
  const std::shared_ptr<session::ZorbModel>& zorbAPI() const { return zorbAPI_; }
  const std::shared_ptr<SidebarsManager>& sidebarsManager() const { return sidebarsManager_; }
  const std::shared_ptr<ConversationsManager>& conversationsManager() const { return conversationsManager_; }
  const std::shared_ptr<UserStateSource>& userManager() const { return userManager_; }
  const std::shared_ptr<CompositionManager>& compositionManager() const { return compositionManager_; }
  const std::shared_ptr<ToolbarViewModel>& toolbarViewModel() const { return toolbarViewModel_; }
  const std::shared_ptr<SavedPostsHolder>& imageGenerationManager() const { return imageGenerationManager_; }

  // ---- The screen's own state (made at creation) ----
  NavigationBarViewModel& navigationBarViewModel() { return navigationBarViewModel_; }
  const std::shared_ptr<HydrationManager>& hydrationManager() const { return hydrationManager_; }
  ChatConversationManager& chatConversationManager() const { return *chatConversationManager_; }
  // The transcript's scroll state and commands, shared by the screen's views.
  const std::shared_ptr<appui::ZorbScrollViewModel>& zorbScrollViewModel() const { return zorbScrollViewModel_; }
  // Renders replies' markdown off the main loop and keeps the components
  // by (message id, text) for the transcript's cells.
  const std::shared_ptr<markdown::ContentLoader>& newContentLoader() const { return newContentLoader_; }
  runtime::PassthroughSubject<bool>& showCharactersChanged() { return showCharactersChanged_; }
  runtime::PassthroughSubject<std::monostate>& willSendComposition() { return willSendComposition_; }
  runtime::PassthroughSubject<std::string>& openWebView() { return openWebView_; }
  // Content handed over by the share extension; none when there is nothing.
  runtime::CurrentValueSubject<std::optional<std::vector<models::ShareContentRepresentation>>>&
  loadShareContentRepresentations() {
    return loadShareContentRepresentations_;
  }
  runtime::CurrentValueSubject<bool>& forceHideConversationsList() { return forceHideConversationsList_; }

  // ---- Small operations of its own ----

  // Focuses the input field on an empty conversation when nothing is
  // presented over the chat (`chatIsTopMost`).
  void focusInputIfConversationEmpty(bool chatIsTopMost);
  // Sends an anonymous user to sign-in, keeping a share address of the open
  // conversation for the copy made afterwards.
  void saveAnonymousConversationCopy();

  // ---- The pieces' operations (see their headers) ----

  // `TurnSender::sendComposition`.
  runtime::Task<void> sendComposition(models::Composition composition, std::optional<bool> showingTypeaheads);
  // `ReplyReconnector`'s stop, reconnects and reload.
  runtime::Task<void> cancelInflightMessageForCurrentConversation(std::optional<std::string> conversationID,
                                                                  std::optional<std::string> conversationLocalID);
  runtime::Task<Result<void>> reconnectToInflightResponse(std::string conversationLocalID);
  runtime::Task<Result<void>> reconnect(std::string conversationLocalID, std::string conversationID);
  runtime::Task<void> reloadForReconnect();
  // `TurnEditor`'s edit.
  void beginEditingMessage(const models::Message& message);
  runtime::Task<void> editMessage(models::Composition composition, std::string editingMessageLocalID);
  // `ReplyRegenerator::regenerateResponse`.
  void regenerateResponse(std::string zorbMessageLocalID, std::optional<models::ToolOverrides> toolOverrides,
                          RegenerateOptions options);
  // `ChatAnalytics::logMessageReceived`.
  void logMessageReceived(const models::Message& reply);

  runtime::MainLoop& loop() const { return loop_; }
  ChatViewModelHost& host() const { return host_; }

 private:
  explicit ChatViewModel(Dependencies dependencies);
  void setUpSubscriptions();

  runtime::MainLoop& loop_;
  ChatViewModelHost& host_;
  const std::shared_ptr<session::ZorbModel> zorbAPI_;
  const std::shared_ptr<SidebarsManager> sidebarsManager_;
  const std::shared_ptr<ConversationsManager> conversationsManager_;
  const std::shared_ptr<UserStateSource> userManager_;
  const std::shared_ptr<CompositionManager> compositionManager_;
  NavigationBarViewModel navigationBarViewModel_;
  const std::shared_ptr<ToolbarViewModel> toolbarViewModel_;
  const std::shared_ptr<HydrationManager> hydrationManager_;
  const std::shared_ptr<ChatConversationManager> chatConversationManager_;
  const std::shared_ptr<appui::ZorbScrollViewModel> zorbScrollViewModel_;
  const std::shared_ptr<SavedPostsHolder> imageGenerationManager_;
  const std::shared_ptr<markdown::ContentLoader> newContentLoader_;
  runtime::PassthroughSubject<bool> showCharactersChanged_;
  runtime::PassthroughSubject<std::monostate> willSendComposition_;
  runtime::PassthroughSubject<std::string> openWebView_;
  runtime::CurrentValueSubject<std::optional<std::vector<models::ShareContentRepresentation>>>
      loadShareContentRepresentations_{std::nullopt};
  runtime::CurrentValueSubject<bool> forceHideConversationsList_{false};
  const std::shared_ptr<AppViewModel> appViewModel_;

  // The pieces, made at creation.
  std::shared_ptr<ChatAnalytics> analytics_;
  std::shared_ptr<TurnSender> sender_;
  std::shared_ptr<TurnEditor> editor_;
  std::shared_ptr<ReplyRegenerator> regenerator_;
  std::shared_ptr<ReplyReconnector> reconnector_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::chat

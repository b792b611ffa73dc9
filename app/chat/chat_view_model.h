// ChatViewModel: the object behind a chat screen. It holds the app-wide
// managers the screen works with (the conversation store, the user's
// settings, the sidebars, the image-generation engine), makes the screen's
// own state objects (top bar, hydration, conversation hub, scroll model;
// the composer's and the toolbar's state are handed in) and wires the store's and the scene's subjects into them.
// Its operations turn a composition into a chat turn on the backend
// (chat_view_model_send.cpp), reconnect to and stop replies
// (chat_view_model_reconnect.cpp), edit and regenerate turns
// (chat_view_model_edit.cpp, chat_view_model_regenerate.cpp) and record the
// message analytics (chat_view_model_analytics.cpp).
//
// Every send, edit, regeneration and reconnect runs as the conversation's
// response task in the store: the running one is cancelled and awaited
// before the new one is registered, so one conversation has at most one.
// The user's text never reaches the log.
//
// Lives on the main loop: create it there and call it there; its tasks run
// there. Tasks hold it weakly until they start. Every dependency is required:
// a missing one stops the program at creation (checks on).
//
//   auto chat = ChatViewModel::create({.loop = loop, .host = host, .sidebarsManager = sidebars,
//                                      .conversationsManager = store, ..., .session = model});
//   runtime::spawnDetached(loop, chat->sendComposition(composition, std::nullopt));
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/hub/chat_conversation_manager.h"
#include "app/chat/chat_screen_state.h"
#include "app/chat/chat_view_model_host.h"
#include "app/chat/composition_manager.h"
#include "app/chat/store_events.h"
#include "app/chat/toolbar_view_model.h"
#include "app/chat/hydration_manager.h"
#include "app/chat/user_state_source.h"
#include "app/models/composition.h"
#include "app/models/message.h"
#include "app/models/share_content_representation.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}  // namespace zorb::backend

namespace zorb::models {
struct ChatRequest;
}  // namespace zorb::models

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

class ConversationsManager;

// Model steering of a regeneration: think harder, or answer quickly.
enum class ModelSteeringOption { thinkHarder, quickAnswer };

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

  // How a reply is produced again.
  struct RegenerateOptions {
    enum class Case { modelSteering, none, isFailedMessage, isAutoRegenerate };
    Case which = Case::none;
    ModelSteeringOption steering = ModelSteeringOption::thinkHarder;
    std::string steeringModelID;

    static RegenerateOptions none() { return {}; }
    static RegenerateOptions isFailedMessage() { return {Case::isFailedMessage}; }
    static RegenerateOptions isAutoRegenerate() { return {Case::isAutoRegenerate}; }
    static RegenerateOptions modelSteering(ModelSteeringOption option, std::string modelID) {
      return {Case::modelSteering, option, std::move(modelID)};
    }
    // The case name, with the payload for steering.
    std::string description() const;
  };

  // One turn as `sendMessage` takes it.
  struct TurnContext {
    std::string conversationLocalID;
    models::Composition composition;
    std::string parentLocalID;
    std::string parentResponseID;
    std::optional<bool> showingTypeaheads;
    std::optional<std::string> companionID;
    std::string event = "chat_message_sent";
  };

  // The app makes its primary one (the main screen's) first and hands it to
  // what reaches "the" chat (MainScreenState::primaryChat, the session's
  // hooks); a shared conversation's screen makes one of its own.
  static std::shared_ptr<ChatViewModel> create(Dependencies dependencies);

  ChatViewModel(const ChatViewModel&) = delete;
  ChatViewModel& operator=(const ChatViewModel&) = delete;

  // ---- State ----
  const std::shared_ptr<session::ZorbModel> zorbAPI;
  const std::shared_ptr<SidebarsManager> sidebarsManager;
  const std::shared_ptr<ConversationsManager> conversationsManager;
  const std::shared_ptr<UserStateSource> userManager;
  const std::shared_ptr<CompositionManager> compositionManager;
  NavigationBarViewModel navigationBarViewModel;
  const std::shared_ptr<ToolbarViewModel> toolbarViewModel;
  const std::shared_ptr<HydrationManager> hydrationManager;
  chat::ChatConversationManager chatConversationManager;
  // The transcript's scroll state and commands, shared by the screen's views.
  const std::shared_ptr<appui::ZorbScrollViewModel> zorbScrollViewModel;
  const std::shared_ptr<SavedPostsHolder> imageGenerationManager;
  // Renders replies' markdown off the main loop and keeps the components
  // by (message id, text) for the transcript's cells.
  const std::shared_ptr<markdown::ContentLoader> newContentLoader;
  runtime::PassthroughSubject<bool> showCharactersChanged;
  runtime::PassthroughSubject<std::monostate> willSendComposition;
  runtime::PassthroughSubject<std::string> openWebView;
  // Content handed over by the share extension; none when there is nothing.
  runtime::CurrentValueSubject<std::optional<std::vector<models::ShareContentRepresentation>>>
      loadShareContentRepresentations{std::nullopt};
  runtime::CurrentValueSubject<bool> forceHideConversationsList{false};

  // ---- Set-up and small operations ----

  // Focuses the input field on an empty conversation when nothing is
  // presented over the chat (`chatIsTopMost`).
  void focusInputIfConversationEmpty(bool chatIsTopMost);
  // Sends an anonymous user to sign-in, keeping a share address of the open
  // conversation for the copy made afterwards.
  void saveAnonymousConversationCopy();

  // ---- Sending ----

  // Cancels the selected conversation's task, then registers the send as its
  // new one and returns; the send runs in that task.
  runtime::Task<void> sendComposition(models::Composition composition, std::optional<bool> showingTypeaheads);
  // The send itself, in the conversation's task; ends when the reply's
  // stream has been consumed.
  runtime::Task<Result<void>> sendMessage(TurnContext turn);
  // What a failed send does: resets the composer, retries a reply the server
  // lost once after two seconds; the error when there was nothing to retry.
  runtime::Task<Result<void>> handleSendError(std::string conversationLocalID, Error error);
  // Titles a new conversation after its first turn, locally and remotely.
  runtime::Task<void> renameConversationAfterCreation(models::Composition composition, std::string conversationID);
  // Waits for the session's credentials (bounded; ends with the task).
  runtime::Task<Result<void>> waitForHasCredentials();

  // ---- Reconnecting and cancelling ----

  // Stops the conversation's reply locally, then asks the server to stop it.
  runtime::Task<void> cancelInflightMessageForCurrentConversation(std::optional<std::string> conversationID,
                                                                  std::optional<std::string> conversationLocalID);
  // Attaches to a reply still being written on the server, as the
  // conversation's task.
  runtime::Task<Result<void>> reconnectToInflightResponse(std::string conversationLocalID);
  // The same in the caller's task (the image-generation engine's).
  runtime::Task<Result<void>> reconnect(std::string conversationLocalID, std::string conversationID);
  // Reloads the selected conversation when the app comes back.
  runtime::Task<void> reloadForReconnect();

  // ---- Editing ----
  void beginEditingMessage(const models::Message& message);
  runtime::Task<void> editMessage(models::Composition composition, std::string editingMessageLocalID);
  runtime::Task<Result<void>> performEdit(models::Composition composition, std::string editingMessageLocalID);

  // ---- Regenerating ----
  // Returns at once; the work runs in the conversation's task.
  void regenerateResponse(std::string zorbMessageLocalID, std::optional<models::ToolOverrides> toolOverrides,
                          RegenerateOptions options);
  // The regeneration itself, in the conversation's task.
  runtime::Task<Result<void>> regenerate(std::string zorbMessageLocalID,
                                         std::optional<models::ToolOverrides> toolOverrides,
                                         RegenerateOptions options);

  // ---- Analytics ----
  void logMessageSeen(const models::Message& reply);
  void logMessageSentLingered(const models::Message& reply);
  void logMessageReceived(const models::Message& reply);
  void logMessageSentEvent(const std::string& event, const models::Composition& composition,
                           const std::string& conversationID, const std::string& modelMode,
                           const std::string& modelIdentifier);
  // The linger check run when the scene becomes inactive.
  void checkLingeringReply();

  // The cancel step of every send, edit, regeneration and reconnect: records
  // the cancel event, cancels the selected conversation's task and waits
  // until it has ended.
  runtime::Task<void> cancelSelectedConversationTask();

  runtime::MainLoop& loop() const { return loop_; }
  ChatViewModelHost& host() const { return host_; }

 private:
  explicit ChatViewModel(Dependencies dependencies);
  void setUpSubscriptions();

  // The session model, and the procedures of its backend.
  const std::shared_ptr<session::ZorbModel>& session() const { return zorbAPI; }
  std::shared_ptr<backend::ZorbBackendProtocol> backend() const;
  void log(std::string_view line, telemetry::LogLevel level) const;
  void event(const std::string& name) const;
  void event(const std::string& name, const foundation::Json& properties) const;

  // Saved-post updates of the image-generation engine.
  void applyVideoStreamed(const VideoStreamed& video);
  void applyVideoProgress(const VideoProgress& progress);
  void applyAudioStreamed(const AudioStreamed& audio);

  // What a send or a regeneration has worked out when it builds its request
  // (chat_request_inputs.h).
  struct ChatRequestInputs;
  // The turn's request as the backend sends it.
  models::ChatRequest buildChatRequest(const ChatRequestInputs& inputs) const;
  runtime::Task<Result<void>> openAndConsume(ChatRequestInputs inputs);
  runtime::Task<Result<void>> sendCompanionCombined(ChatRequestInputs inputs);
  runtime::MainLoop& loop_;
  ChatViewModelHost& host_;
  std::shared_ptr<AppViewModel> appViewModel_;
  runtime::CancellableSet cancellables_;
};

// The video id in a generated video's address: the folder of a
// "generated_video.mp4", or the file name of another ".mp4"; none otherwise.
std::optional<std::string> videoIDFromURL(const std::string& url);

// The http and https addresses in a text, in order.
std::vector<std::string> extractURLs(std::string_view text);

}  // namespace zorb::chat

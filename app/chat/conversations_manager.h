// ConversationsManager: the app-wide conversation store. Holds the
// conversations of the history and the transcript, the selection, the paging
// state of the history list, the "generating" and "waiting for a response"
// marks, the running response task of each conversation, and the channels
// through which the chat view model, the stream loop, the transcript, the
// composer, the sidebar and the main screen talk to each other.
//
// All state lives in subjects: every change of a conversation republishes the
// whole list on `conversations`; message edits go through
// `messageChangedBuffer`, which reaches `messageChanged` throttled (0.1 s and,
// side by side, 0.5 s); edits of a conversation that may be the selected one
// go through `selectedConversationChangedBuffer`, which reaches
// `selectedConversationChanged` throttled to 0.1 s while that conversation is
// still selected.
//
// Threading: lives on the main loop; its methods are called there (debug
// builds check) except where a comment says otherwise. Subjects may be read
// and subscribed from any thread. Response tasks run on the main loop and
// only wait there. Changes of the id lists and of the task map are applied
// on the main loop in call order, each on the value current when it runs, so
// no change is lost to another.
// Ownership: made with `create` and shared by reference; tasks and queued
// jobs hold it weakly and do nothing once it is gone. Releasing it ends its
// subscriptions.
//
//   auto store = ConversationsManager::create(loop, services);
//   auto sub = store->messageChanged.sink([&](const models::Message& m) { redraw(m); });
//   store->startNewConversation();
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/chat_store_services.h"
#include "app/chat/conversations_fetch_state.h"
#include "app/chat/image_lightbox_id_wrapper.h"
#include "app/chat/response_chunk_stream.h"
#include "app/chat/sources_id_wrapper.h"
#include "app/chat/store_events.h"
#include "app/models/conversation.h"
#include "app/models/friend_conversation.h"
#include "app/models/inflight_message.h"
#include "app/models/message.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/lifetime_guard.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb_api {
class AddResponseRequest;
class AddResponseResponse;
class CreateConversationAndRespondRequest;
class GenerateTitleResponse;
}  // namespace zorb_api

namespace zorb::chat {

// The running response of one conversation. Dropping the last reference
// asks the task to stop.
using ResponseTask = std::shared_ptr<runtime::TaskHandle<void>>;
// One response of a conversation (send, regenerate, edit, resume); an error
// is the response's failure.
using ResponseOperation = std::function<runtime::Task<Result<void>>()>;

// Which of the two mark lists an id goes to.
enum class ConversationIDList { generating, waitingForResponse };

class ConversationsManager : public std::enable_shared_from_this<ConversationsManager> {
 public:
  static std::shared_ptr<ConversationsManager> create(runtime::MainLoop& loop, ChatStoreServices services = {});
  ~ConversationsManager();

  ConversationsManager(const ConversationsManager&) = delete;
  ConversationsManager& operator=(const ConversationsManager&) = delete;

  // ---- State ----
  const std::string id;
  runtime::PassthroughSubject<std::monostate> prepareForNewConversation;
  runtime::PassthroughSubject<bool> inputFieldBecomeFirstResponder;
  runtime::CurrentValueSubject<std::vector<models::Conversation>> conversations;
  runtime::CurrentValueSubject<ConversationsFetchState> conversationsFetchState;
  runtime::CurrentValueSubject<std::optional<models::Conversation>> reconnectConversation;
  runtime::PassthroughSubject<VideoStreamed> videoStreamed;
  runtime::PassthroughSubject<VideoProgress> videoProgressUpdated;
  runtime::PassthroughSubject<AudioStreamed> audioStreamed;
  runtime::PassthroughSubject<SourcesIDWrapper> openSources;
  runtime::CurrentValueSubject<std::string> selectedConversationLocalID;
  runtime::CurrentValueSubject<std::optional<std::string>> uniqueSelectedConversationLocalID;
  runtime::CurrentValueSubject<std::vector<std::string>> generatingConversationLocalIDs;
  runtime::CurrentValueSubject<std::vector<std::string>> waitingForResponseLocalIDs;
  runtime::CurrentValueSubject<std::optional<models::Message>> lingerTimeTrackedZorbMessage;
  runtime::PassthroughSubject<std::optional<models::Message>> receivedZorbMessage;
  std::map<std::string, std::vector<std::string>> zorbMessageIDToLumoraURLStrings;
  runtime::PassthroughSubject<std::string> zorbMessageIDToLumoraURLStringsChanged;
  std::map<std::string, std::string> zorbMessageIDToLumoraKickedOffRequestID;
  runtime::PassthroughSubject<std::string> zorbMessageIDToLumoraKickedOffRequestIDChanged;
  std::vector<models::Conversation> searchResultsConversations;
  runtime::CurrentValueSubject<std::optional<std::string>> selectedCompanionID;
  runtime::PassthroughSubject<models::Conversation> switchedToNewConversation;
  runtime::PassthroughSubject<std::string> switchedToConversationFromHistory;
  runtime::PassthroughSubject<models::Message> messageChanged;
  runtime::PassthroughSubject<models::Message> messageChangedBuffer;
  runtime::PassthroughSubject<models::Conversation> selectedConversationChanged;
  runtime::PassthroughSubject<models::Conversation> selectedConversationFromSidebarChanged;
  runtime::PassthroughSubject<models::Conversation> selectedConversationChangedBuffer;
  runtime::PassthroughSubject<std::string> selectedConversationTrialChanged;
  runtime::CurrentValueSubject<std::map<std::string, ResponseTask>> conversationLocalIDToGeneratingTask;
  runtime::PassthroughSubject<std::string> companionConversationCreated;
  runtime::PassthroughSubject<models::Message> selectedMessageWithImage;
  runtime::PassthroughSubject<models::Conversation> reloadedAudioConversation;
  runtime::CurrentValueSubject<std::optional<std::string>> loadShareLinkConversation;
  runtime::PassthroughSubject<ImageLightBoxIDWrapper> openImageLightbox;

  // ---- Store and selection ----

  // The selected conversation, never missing: the listed one with the
  // selected id, else the search result with it, else the unsaved new
  // conversation; else a fresh empty conversation that a queued job puts
  // first in the list and selects.
  models::Conversation selectedConversation();
  // The user manager's companion conversation of the selected companion.
  std::optional<models::FriendConversation> selectedCompanionFriendConversation() const;
  // The first listed conversation with this local id.
  std::optional<models::Conversation> conversation(const std::string& localID) const;
  // Back to one fresh empty conversation, selected, with every response task
  // cancelled. The marks and the companion stay.
  void reset();

  // ---- Generating and waiting marks (any thread) ----

  // Appends the id (repeats allowed).
  void appendConversationLocalID(const std::string& localID, ConversationIDList list);
  // Remove the first occurrence; a missing id only logs a warning.
  void removeGeneratingConversationLocalID(const std::string& localID);
  void removeWaitingConversationLocalID(const std::string& localID);
  // Removes every occurrence from the generating list.
  void removeAllGeneratingConversationLocalIDs(const std::string& localID);

  // ---- Services ----
  runtime::MainLoop& loop() const { return loop_; }
  const ChatStoreServices& services() const { return services_; }
  // A fresh empty conversation: a new local id, created now, nothing else.
  models::Conversation makeEmptyConversation() const;
  // The current time of the store's clock.
  models::Date now() const;
  // Writes one log line through the services.
  void log(std::string_view line, telemetry::LogLevel level) const;
  // Records one analytics event through the services.
  void logEvent(const std::string& name, std::optional<double> value,
                const std::optional<telemetry::AnalyticsProperties>& properties,
                const telemetry::Trackers& trackers) const;
  bool checkGate(const std::string& gate) const;
  std::int64_t configInt(const std::string& config, const std::string& key, std::int64_t fallback) const;
  std::string configText(const std::string& config, const std::string& key, std::string fallback) const;
  // The backend of the session; null when there is none.
  std::shared_ptr<backend::ZorbBackendProtocol> backend() const;

  // ---- Edits by local id: the primitives every edit of the store goes through ----

  // Applies `change` to the conversation in a copy of the list, republishes
  // the list and, when it is the selected one, sends the conversation on
  // `selectedConversationChangedBuffer`. False, with a warning, when no
  // conversation has the id.
  bool applyConversationChange(const std::string& conversationLocalID,
                               const std::function<void(models::Conversation&)>& change);
  // Applies `change` to the message through the conversation's message edit
  // (announced on `messageChangedBuffer`), then republishes as above. False
  // when the conversation is missing (warning); a missing message logs
  // "Edit failed for <id>" at the error level.
  bool applyMessageChange(const std::string& conversationLocalID, const std::string& messageLocalID,
                          const models::MessageChange& change);

  // ---- New conversations, pins and titles ----

  // Selects a new empty conversation, reusing the first listed one when it
  // is unsaved and empty.
  void startNewConversation();
  // Gives the unsaved conversation the server's id; an unknown or already
  // saved conversation logs an error and changes nothing.
  void setEmptyConversationID(const std::string& localID, const std::string& conversationID, bool isTemporary);
  // The listed conversation with this server id takes the title; else nothing.
  void applyStreamedTitle(const std::string& conversationID, const std::string& title);
  // Pins or unpins on the server, then in the list; a failure is logged only.
  runtime::Task<void> setPinned(std::string conversationID, bool pinned);

  // ---- Response tasks ----

  // Runs `operation` as the conversation's response task, with its
  // generating and waiting marks. A second start while a task runs is
  // refused with a warning, and the marks it made are taken back.
  void startGeneratingTask(const std::string& conversationLocalID, ResponseOperation operation);
  // The same for a video generation (generating mark only).
  void startVideoGenerationTask(const std::string& conversationLocalID, ResponseOperation operation);
  // Stops the conversation's response and returns once its task has ended;
  // without a task, removes every generating mark of the conversation.
  runtime::Task<void> cancelGeneratingTask(std::string conversationLocalID);
  // Returns once the task map no longer holds the conversation.
  runtime::Task<void> waitForCancelTask(std::string conversationLocalID);
  // Gives the conversation's last reply `state` while it is still loading.
  void markLastResponse(const std::string& conversationLocalID, models::Message::State state);

  // ---- Loading a conversation and deciding to resume it ----

  // Loads the whole conversation from the server, keeps the on-device
  // details of known messages, puts it in the list and announces it on
  // `reconnectConversation` when its last reply is still being produced.
  runtime::Task<Result<void>> loadConversation(std::string conversationID);
  // Loads the selected conversation again; nothing for an unsaved one.
  runtime::Task<Result<void>> reloadSelectedConversation();
  // Replaces the listed conversation with this server id (keeping its local
  // id) or inserts the loaded one by creation time.
  void insertLoadedConversation(models::Conversation loaded, const std::string& conversationID);
  // Announces a conversation whose reply is to be resumed.
  void publishReconnect(const models::Conversation& conversation);
  // Whether a loaded conversation whose last message is `last` is to be
  // resumed at `now`: an unanswered user message, or a reply still open
  // (loading or partial) created less than 12 hours ago (or undated).
  static bool shouldResume(const std::optional<models::Message>& last, models::Date now);

  // ---- Response streams ----

  // What one call of the stream loop works on.
  struct StreamTurn {
    std::string conversationLocalID;
    std::string conversationID;
    std::optional<std::string> initialText;
    std::string userMessageLocalID;
    std::string zorbMessageLocalID;
    std::int64_t imageLimit = 4;
    std::optional<std::string> videoID;
    std::optional<std::string> imageAssetID;
    std::optional<std::string> videoImageAssetID;
    bool isCompanionSelected = false;
    bool finishOnSoftStop = false;
  };
  // Consumes a reply's chunks into the conversation until the stream ends,
  // then finishes the reply (or marks it partial when the task was
  // cancelled). A stream failure is returned unchanged, nothing finished.
  runtime::Task<Result<void>> consumeResponseStream(StreamTurn turn, std::shared_ptr<ResponseChunkStream> stream);
  // Resumes a reply the server is still producing.
  runtime::Task<Result<void>> reconnectToInflightResponse(std::string conversationLocalID, std::string conversationID,
                                                          models::InflightMessage inflight,
                                                          std::shared_ptr<ResponseChunkStream> stream);
  // Consumes the reply of a create-conversation-and-respond call.
  runtime::Task<Result<void>> consumeCreateConversationStream(StreamTurn turn,
                                                              std::shared_ptr<ResponseChunkStream> stream);
  // Applies the generated title of a new conversation, then re-sorts the list.
  runtime::Task<Result<void>> applyGeneratedTitle(
      runtime::AsyncStream<backend::CallOutcome<zorb_api::GenerateTitleResponse>> titles,
      std::string conversationLocalID);
  // Asks the server to stop every in-flight reply of the conversation.
  runtime::Task<void> stopInflightResponses(std::string conversationID);
  // Records the request sent for a turn on one of its messages.
  void setSentAddResponseRequest(const std::string& conversationLocalID, const std::string& messageLocalID,
                                 const zorb_api::AddResponseRequest& request);
  void setSentCreateConversationRequest(const std::string& conversationLocalID, const std::string& messageLocalID,
                                        const zorb_api::CreateConversationAndRespondRequest& request);

  // ---- Finishing a turn ----

  // Finishes the reply (once): state, marks, analytics, automatic image request.
  void finishMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                     const std::optional<std::string>& imageAssetID);
  // Marks the reply's image-edit message of the asset finished.
  void completeImageEditMessage(const std::string& imageAssetID, const std::string& messageLocalID);
  // When a finished reply says it generated images of a quoted prompt,
  // requests those images and collects their URLs under the reply's id.
  void kickOffLumoraRequestIfAsked(const models::Message& reply);
  // After the first exchange of a conversation, asks the server for a title.
  void generateTitleIfFirstExchange(const std::string& conversationLocalID, const std::string& conversationID);

  // ---- Request and reply text ----

  // A companion's reply without its bracketed stage directions, runs of
  // spaces and tabs made one space.
  static std::string cleanCompanionReplyText(std::string_view text);
  // A dynamic config's text parameter, or `defaultValue`.
  std::string dynamicConfigString(const std::string& config, const std::string& key,
                                  const std::string& defaultValue) const;

  // Sets a message's state; a failure is logged and recorded with the
  // conversation's server id.
  void setMessageStateWithReport(const std::string& conversationLocalID, const std::string& messageLocalID,
                                 models::Message::State state, const std::string& conversationID);

  // ---- History list, companion links, opening from history, list and local-id edits ----

  // The list's one order: conversations without a server id first, the rest
  // by last activity (`modifyTime`, else `createTime`), latest first.
  static bool conversationRecencyOrder(const models::Conversation& a, const models::Conversation& b);
  // Sorts in place by `conversationRecencyOrder`, keeping the order of equals.
  static void sortConversationsByRecency(std::vector<models::Conversation>& list);

  // Appends one page of the history (the first page when `pageToken` is
  // none) to the list and moves `conversationsFetchState`: `fetchedAll` after
  // a page shorter than `pageSize` or one that names no next page,
  // `fetchedSome` with the next token otherwise, `errorFetching` (list
  // untouched) on failure. With `pinnedFirst` the first page replaces the
  // list by the pinned conversations followed by the first unpinned page;
  // force-kept conversations always stay.
  runtime::Task<void> fetchConversations(std::optional<std::string> pageToken, int pageSize, bool pinnedFirst);
  // Refreshes the first page and merges it into the list: known conversations
  // keep their local id and loaded messages (the selected one stays as it is),
  // conversations of later pages and unsent ones stay. Sets `errorFetching`
  // only on failure.
  runtime::Task<void> reloadConversations(int pageSize);
  // Puts the server's newest conversation first, taking over the local id of
  // its listed copy (whose loaded messages are dropped). Failures change
  // nothing.
  runtime::Task<void> fetchNewestConversation();

  // Brings the user manager's companion links in line with the server's:
  // the server's link wins for each companion it reports, stored links of
  // other companions stay after them. The request's failure is returned and
  // the stored links stay.
  runtime::Task<Result<void>> fetchCompanionConversations();

  // Opens a conversation picked in the history: selects it at once, loads it,
  // selects it again when it is still the selected one, and records
  // "load_conversation_from_history". A failed load is logged, not returned.
  runtime::Task<void> openConversationFromList(std::string conversationID);
  // Opens a conversation by id from the image gallery and other screens;
  // loads it only when it is not listed with messages, then selects it and
  // sends the message holding `imageURL` on `selectedMessageWithImage`.
  // Does nothing more once its task is cancelled after the load.
  runtime::Task<void> openConversationFromImages(std::string conversationID, std::optional<std::string> imageURL);
  // Re-reads the selected conversation after a voice session; when its last
  // response changed, sends it on `reloadedAudioConversation` 0.5 s later.
  runtime::Task<void> reloadAudioConversation();
  // Runs the newest-conversation fetch and the re-read side by side and waits
  // for the one the gate "continue_audio_conversation_enabled" picks; with
  // the gate on and no saved conversation selected, then opens the first
  // listed conversation with a server id.
  runtime::Task<void> refreshAfterVoiceConversation();

  // Renames the first listed conversation with this server id and publishes
  // the list (also when none matches).
  void updateConversationTitle(const std::string& conversationID, const std::string& title);
  // Removes every listed conversation with this server id.
  void removeConversation(const std::string& conversationID);
  // Replaces the list by one fresh empty conversation.
  void clearConversations();
  // Clears the list, then asks the server to delete the whole history; the
  // request's failure is returned and the list stays cleared.
  runtime::Task<Result<void>> softDeleteAllConversations();

  // Conversation edits by local id; a missing conversation logs a warning.
  // `updateConversation` republishes even when the change only reads.
  void updateConversation(const std::string& conversationLocalID,
                          const std::function<void(models::Conversation&)>& change);
  void touchConversation(const std::string& conversationLocalID);
  void setConversationTitle(const std::string& conversationLocalID, const std::string& title);
  void updateConversationID(const std::string& conversationLocalID, const std::string& conversationID);
  void markConversationAsAudio(const std::string& conversationLocalID);
  // Takes `oldMessage` out of the tree (when given), adds `newMessage` and
  // shows the tree's current trail; no message is announced.
  void replaceMessage(const std::string& conversationLocalID, const std::optional<models::Message>& oldMessage,
                      const models::Message& newMessage);

  // Message edits by local ids: the changed message is announced on
  // `messageChangedBuffer`, then the list is republished. A missing message
  // logs "Edit failed for <id>" and the list is republished unchanged.
  void updateMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                     std::function<void(models::Message&)> change);
  void setMessageLoadingState(const std::string& conversationLocalID, const std::string& messageLocalID,
                              models::Message::State::LoadingState loading);
  // A failed state is reported once: "reached message error: " at the error
  // level, "chat_message_error" (or "chat_message_client_error" for a
  // failure on the client's side), and two satisfaction points taken off.
  void setMessageState(const std::string& conversationLocalID, const std::string& messageLocalID,
                       models::Message::State state, const std::string& conversationID);
  void markMessageReasoningUnified(const std::string& conversationLocalID, const std::string& messageLocalID);
  void markMessageBrontal(const std::string& conversationLocalID, const std::string& messageLocalID);
  void markMessageFunctionCallModel(const std::string& conversationLocalID, const std::string& messageLocalID);
  void markMessagePartial(const std::string& conversationLocalID, const std::string& messageLocalID);
  // Stamps the first token now, also when it was stamped before.
  void markFirstTokenAppeared(const std::string& conversationLocalID, const std::string& messageLocalID);
  void setImageGenerationTargetAspectRatio(const std::string& conversationLocalID, const std::string& messageLocalID,
                                           double ratio);
  void setImageGenerationTargetAspectRatio(const std::string& conversationLocalID, const std::string& messageLocalID,
                                           double width, double height);
  void setMessageZorbCards(const std::string& conversationLocalID, const std::string& messageLocalID,
                           std::vector<models::ZorbCard> cards);
  void setMessageResponseID(const std::string& conversationLocalID, const std::string& messageLocalID,
                            std::string responseID);
  void setMessageParentResponseID(const std::string& conversationLocalID, const std::string& messageLocalID,
                                  std::string parentResponseID);
  // Sets the reply's server id; its first id also ends the conversation's
  // wait for a response.
  void setZorbMessageResponseID(const std::string& conversationLocalID, const std::string& messageLocalID,
                                std::string responseID);
  void clearMessageSurvey(const std::string& conversationLocalID, const std::string& messageLocalID);
  // The chunk-reading edits store the payload kind's default when the chunk
  // carries another payload.
  void setMessageSurvey(const std::string& conversationLocalID, const std::string& messageLocalID,
                        const zorb_api::AddResponseResponse& chunk);
  void setMediaTypesFromUserResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                     const zorb_api::AddResponseResponse& chunk);
  void setMediaTypesFromModelResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                      const zorb_api::AddResponseResponse& chunk);
  void setModelFromModelResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                 const zorb_api::AddResponseResponse& chunk);
  void setMessageFollowUpSuggestions(const std::string& conversationLocalID, const std::string& messageLocalID,
                                     const zorb_api::AddResponseResponse& chunk);
  // Keeps the first `lineCount` + 1 non-empty thinking lines and acknowledges
  // the guidance; nothing changes without thinking text.
  void applyGuidanceAcknowledgement(const std::string& conversationLocalID, const std::string& messageLocalID,
                                    std::int64_t lineCount);
  // ---- Images and video of a streamed reply ----

  // How many placeholder images the chunk calls for: its attachment count,
  // else `defaultCount` when it announces image generation, else 0.
  static std::int64_t imageCount(const ResponseChunk& chunk, std::int64_t defaultCount);
  // Gives the message `count` placeholder images (ids "0", "1", ...), marks
  // an image-generation reply, and mirrors the placeholders into the asset's
  // image-edit conversation.
  void applyImageGenerationResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                    const ResponseChunk& chunk, std::int64_t count,
                                    const std::optional<std::string>& imageAssetID);
  // Puts a streamed image in place of the image with its id, else of the
  // first placeholder, else appends it; mirrors the images as above.
  void applyStreamingImageGenerationResponse(const std::string& conversationLocalID,
                                             const std::string& messageLocalID, const ResponseChunk& chunk,
                                             const std::string& imageID,
                                             const std::optional<std::string>& imageAssetID);
  // Records the analytics of a generated image (the message is only read).
  void applyGeneratedImage(const std::string& conversationLocalID, const std::string& messageLocalID,
                           const ResponseChunk& chunk);
  // The rebuilt message's images in the order of the replaced message's
  // URLs when every rebuilt image is found that way, else unchanged.
  static std::vector<models::GeneratedImage> imagesOrdered(const models::Message& replaced,
                                                           const models::Message& rebuilt);
  // What the final answer means for the turn's request (read from the
  // message): a satisfaction point, or the video's moderation or error.
  void applyVideoGenerationResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                    const ResponseChunk& chunk, const std::optional<std::string>& videoID,
                                    const std::optional<std::string>& videoImageAssetID);
  // Position of the image-edit message with this local id.
  static std::optional<std::size_t> imageEditMessageIndex(const LumoraImageEditConversation& conversation,
                                                          const std::string& messageLocalID);
  // The image generation manager, null while there is none.
  std::shared_ptr<ImageGenerationHooks> imageGenerationManager() const;
  // The toast text of a moderated video: the "lumora" config's text, else
  // "Video moderated".
  std::string videoModeratedText() const;

  // The personality text for a chat request: the selected companion's
  // prompt, else the user's active personality when customizing is on.
  std::optional<std::string> customPersonalityForRequest() const;

 private:
  ConversationsManager(runtime::MainLoop& loop, ChatStoreServices services);
  void subscribe();
  void changeIDList(ConversationIDList list, std::function<void(std::vector<std::string>&)> change);
  void removeFirstOccurrence(ConversationIDList list, const std::string& localID, std::string_view warning);
  runtime::CurrentValueSubject<std::vector<std::string>>& idList(ConversationIDList list);

  runtime::MainLoop& loop_;
  ChatStoreServices services_;
  runtime::CancellableSet cancellables_;
  runtime::LifetimeGuard guard_;
};

}  // namespace zorb::chat

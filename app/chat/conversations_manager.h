// ConversationsManager: the app-wide conversation store. It owns the parts
// the screens work with and runs the operations that span them: starting a
// new conversation, loading and opening conversations, consuming every
// streamed reply into its conversation and finishing the turn.
//
// The parts, each with its own header:
//  - list(): the conversations (an immutable snapshot, republished on every
//    change), the selection, and the edit primitives with the throttled
//    `messageChanged` and `selectedConversationChanged` channels;
//  - tasks(): the running response task of each conversation and the
//    "generating" and "waiting for a response" marks;
//  - edits(): the named edits of a conversation or a message by local id;
//  - history(): paging the history list from the server, and its edits by
//    server id;
//  - channels(): the requests and announcements the screens exchange.
// State is read through read-only publishers; every change goes through a
// named method.
//
// Threading: lives on the main loop; its methods are called there (checked
// in builds with checks on) except where a comment says otherwise. Reads and
// subscriptions work from any thread.
// Ownership: made with `create` and shared by reference; tasks and queued
// jobs hold it (or the part they belong to) weakly and do nothing once it is
// gone. Releasing it ends its subscriptions.
//
//   auto store = ConversationsManager::create(loop, [api] { return api; }, services);
//   auto sub = store->list().messageChanged().sink([&](const models::Message& m) { redraw(m); });
//   store->startNewConversation();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/chat/chat_store_services.h"
#include "app/chat/conversation_edits.h"
#include "app/chat/conversation_history.h"
#include "app/chat/conversation_list.h"
#include "app/chat/response_chunk_stream.h"
#include "app/chat/response_tasks.h"
#include "app/chat/store_channels.h"
#include "app/chat/store_context.h"
#include "app/models/conversation.h"
#include "app/models/inflight_message.h"
#include "app/models/message.h"
#include "platform/runtime/async_stream.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"

namespace zorb::runtime {
class MainLoop;
}  // namespace zorb::runtime

namespace zorb::chat {

struct LumoraImageEditConversation;

class ConversationsManager : public std::enable_shared_from_this<ConversationsManager> {
 public:
  // `backend` gives the session's backend (null while there is none); it is
  // required.
  static std::shared_ptr<ConversationsManager> create(runtime::MainLoop& loop, BackendProvider backend,
                                                      ChatStoreServices services = {});
  ~ConversationsManager();

  ConversationsManager(const ConversationsManager&) = delete;
  ConversationsManager& operator=(const ConversationsManager&) = delete;

  // Identity of this store; never changes.
  const std::string id;

  // ---- Parts ----
  ConversationList& list() { return *list_; }
  const ConversationList& list() const { return *list_; }
  ResponseTasks& tasks() { return *tasks_; }
  const ResponseTasks& tasks() const { return *tasks_; }
  ConversationEdits& edits() { return *edits_; }
  ConversationHistory& history() { return *history_; }
  const ConversationHistory& history() const { return *history_; }
  StoreChannels& channels() { return *channels_; }
  const StoreChannels& channels() const { return *channels_; }
  // The loop, the backend and the services the store works with.
  const StoreContext& context() const { return *context_; }

  // ---- What its operations announce ----

  // A new empty conversation was selected.
  const runtime::Publisher<models::Conversation>& switchedToNewConversation() const {
    return switchedToNewConversation_;
  }
  // A conversation was opened from the history (its server id), and the
  // listed conversation the sidebar selected.
  const runtime::Publisher<std::string>& switchedToConversationFromHistory() const {
    return switchedToConversationFromHistory_;
  }
  const runtime::Publisher<models::Conversation>& selectedConversationFromSidebarChanged() const {
    return selectedConversationFromSidebarChanged_;
  }
  // A conversation was opened from the image gallery: the message with the image.
  const runtime::Publisher<models::Message>& selectedMessageWithImage() const { return selectedMessageWithImage_; }
  // The selected conversation, re-read after a voice session added replies.
  const runtime::Publisher<models::Conversation>& reloadedAudioConversation() const {
    return reloadedAudioConversation_;
  }

  // ---- Store ----

  // Back to one fresh empty conversation, selected, with paging restarted and
  // every response task cancelled. The marks and the companion stay.
  void reset();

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

  // ---- Loading a conversation and deciding to resume it ----

  // Loads the whole conversation from the server, keeps the on-device
  // details of known messages, puts it in the list and announces it on
  // `tasks().reconnectConversation()` when its last reply is still being
  // produced.
  runtime::Task<Result<void>> loadConversation(std::string conversationID);
  // Loads the selected conversation again; nothing for an unsaved one.
  runtime::Task<Result<void>> reloadSelectedConversation();
  // Replaces the listed conversation with this server id (keeping its local
  // id) or inserts the loaded one by creation time.
  void insertLoadedConversation(models::Conversation loaded, const std::string& conversationID);
  // Whether a loaded conversation whose last message is `last` is to be
  // resumed at `now`: an unanswered user message, or a reply still open
  // (loading or partial) created less than 12 hours ago (or undated).
  static bool shouldResume(const std::optional<models::Message>& last, models::Date now);

  // ---- Opening conversations, companion links ----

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
  // Brings the user manager's companion links in line with the server's:
  // the server's link wins for each companion it reports, stored links of
  // other companions stay after them. The request's failure is returned and
  // the stored links stay.
  runtime::Task<Result<void>> fetchCompanionConversations();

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
  // Applies the generated title of a new conversation, then puts the list in
  // its order.
  runtime::Task<Result<void>> applyGeneratedTitle(runtime::AsyncStream<backend::CallOutcome<std::string>> titles,
                                                  std::string conversationLocalID);
  // Asks the server to stop every in-flight reply of the conversation.
  runtime::Task<void> stopInflightResponses(std::string conversationID);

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
  // The toast text of a moderated video: the "lumora" config's text, else
  // "Video moderated".
  std::string videoModeratedText() const;

  // ---- Request and reply text ----

  // A companion's reply without its bracketed stage directions, runs of
  // spaces and tabs made one space.
  static std::string cleanCompanionReplyText(std::string_view text);
  // The personality text for a chat request: the selected companion's
  // prompt, else the user's active personality when customizing is on.
  std::optional<std::string> customPersonalityForRequest() const;

 private:
  ConversationsManager(runtime::MainLoop& loop, BackendProvider backend, ChatStoreServices services);
  static runtime::Task<void> openFromList(std::weak_ptr<ConversationsManager> weak, std::string conversationID);
  static runtime::Task<void> openFromImages(std::weak_ptr<ConversationsManager> weak, std::string conversationID,
                                            std::optional<std::string> imageURL);
  static runtime::Task<void> reloadAfterVoice(std::weak_ptr<ConversationsManager> weak);
  static runtime::Task<void> refreshAfterVoice(std::weak_ptr<ConversationsManager> weak);
  // Selects the conversation and tells the screens at once.
  void select(const models::Conversation& conversation);

  std::shared_ptr<const StoreContext> context_;
  std::shared_ptr<ConversationList> list_;
  std::shared_ptr<ResponseTasks> tasks_;
  std::shared_ptr<ConversationEdits> edits_;
  std::shared_ptr<ConversationHistory> history_;
  std::shared_ptr<StoreChannels> channels_;
  runtime::PassthroughSubject<models::Conversation> switchedToNewConversation_;
  runtime::PassthroughSubject<std::string> switchedToConversationFromHistory_;
  runtime::PassthroughSubject<models::Conversation> selectedConversationFromSidebarChanged_;
  runtime::PassthroughSubject<models::Message> selectedMessageWithImage_;
  runtime::PassthroughSubject<models::Conversation> reloadedAudioConversation_;
};

}  // namespace zorb::chat

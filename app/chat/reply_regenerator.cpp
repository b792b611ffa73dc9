/*
 * Replaces or supplements a reply by sending its user message's turn again. The public entry
 * queues the scroll changes, spawns the cancel step and records analytics; the cancel step then
 * registers the real work as the selected conversation's task. That work puts a loading reply into
 * the store first, so the list shows it while credentials, a conversation id or file uploads are
 * still awaited. Only then does it choose the model and hand the collected inputs to the stream
 * starter, whose result becomes its own.
 */
#include "app/chat/reply_regenerator.h"

#include "app/chat/chat_analytics.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_request_inputs.h"
#include "app/chat/chat_view_model_host.h"
#include "app/chat/chat_composition_manager.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/hub/chat_conversation_manager.h"
#include "app/chat/image_generation_settings.h"
#include "app/chat/message_analytics.h"
#include "app/chat/reply_stream_starter.h"
#include "app/chat/request_text.h"
#include "app/chat/turn_tasks.h"
#include "app/chat/user_state_source.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using models::Message;
using telemetry::LogLevel;

ReplyRegenerator::ReplyRegenerator(TurnServices services, std::shared_ptr<TurnTasks> tasks,
                                   std::shared_ptr<ReplyStreamStarter> starter,
                                   std::shared_ptr<appui::ZorbScrollViewModel> scroll)
    : services_(std::move(services)),
      tasks_(std::move(tasks)),
      starter_(std::move(starter)),
      scroll_(std::move(scroll)) {}

runtime::Task<Result<void>> ReplyRegenerator::taskBody(std::weak_ptr<ReplyRegenerator> weak, std::string replyLocalID,
                                                       std::optional<models::ToolOverrides> overrides,
                                                       RegenerateOptions options) {
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  auto done = co_await self->regenerate(std::move(replyLocalID), std::move(overrides), std::move(options));
  // The error is logged here as well as returned, since regenerateResponse has already gone back
  // to its caller and cannot report it.
  if (!done) self->services_.host.log("Regenerate error: " + done.error().describe(), LogLevel::error);
  co_return done;
}

runtime::Task<void> ReplyRegenerator::start(std::weak_ptr<ReplyRegenerator> weak, std::string id,
                                            std::optional<models::ToolOverrides> overrides,
                                            RegenerateOptions options) {
  auto self = weak.lock();
  if (!self) co_return;
  // The old task must be cancelled before a new one is registered for the conversation. The
  // selection is read after this wait, and regenerate reads it once more when the task runs.
  co_await self->tasks_->cancelSelectedConversationTask();
  auto& store = *self->services_.store;
  store.tasks().startGeneratingTask(
      store.list().selectedConversationLocalID().value(),
      [weak, id, overrides, options]() { return taskBody(weak, id, overrides, options); });
}

void ReplyRegenerator::regenerateResponse(std::string zorbMessageLocalID,
                                          std::optional<models::ToolOverrides> overrides, RegenerateOptions options) {
  auto& loop = services_.loop;
  loop.assertCurrent();
  std::weak_ptr<ReplyRegenerator> weak = weak_from_this();
  loop.async([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->scroll_->allowContentSizeChanges.send(true);
    self->scroll_->allowContentUpdates.send(true);
    // Every regeneration costs two points, the automatic retry included.
    self->services_.user->addUserSatisfactionPoints(-2);
  });

  // The task part: the cancel step, then the regeneration as the
  // conversation's task.
  runtime::spawnDetached(loop, start(weak, zorbMessageLocalID, overrides, options));

  foundation::Json properties = foundation::Json::object();
  // The whole tree is searched, not just the messages on show, and from the end, so the last match
  // wins. If the id is not found, the event is still sent, without the reply's properties.
  const auto all = services_.store->list().selectedConversation().messageTree.allMessages();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->localID == zorbMessageLocalID) {
      properties = responseAnalyticsProperties(*it);
      break;
    }
  }
  switch (options.which) {
    case RegenerateOptions::Case::isFailedMessage:
      properties["type"] = "failed_message";
      break;
    case RegenerateOptions::Case::isAutoRegenerate:
      properties["type"] = "auto_regenerate";
      break;
    case RegenerateOptions::Case::modelSteering:
      properties["type"] = "model_steering";
      properties["steering_model_id"] = options.steeringModelID;
      properties["options"] = options.steering == ModelSteeringOption::thinkHarder ? "thinkHarder" : "quickAnswer";
      break;
    // A plain regeneration is the one case that sends no "type".
    case RegenerateOptions::Case::none:
      break;
  }
  services_.analytics->event("chat_regenerate_response", properties);
}

runtime::Task<Result<void>> ReplyRegenerator::regenerate(std::string replyLocalID,
                                                         std::optional<models::ToolOverrides> givenOverrides,
                                                         RegenerateOptions options) {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  auto& host = services_.host;
  auto& store = *services_.store;
  auto& hub = *services_.hub;
  const std::string conversationLocalID = store.list().selectedConversationLocalID().value();
  store.tasks().removeWaitingConversationLocalID(conversationLocalID);
  host.log("Regenerating " + replyLocalID + ", regenerateOptions: " + options.description(), LogLevel::info);

  auto conversation = store.list().selectedConversation();
  const auto& messages = conversation.messages;
  std::size_t index = messages.size();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].localID == replyLocalID) index = i;
  }
  // The size stands for "not found", and a reply at index 0 has no user message before it; both
  // end quietly as a success. Otherwise the user message is taken to be the one just before: a
  // reply at index 3 answers the message at index 2.
  if (index == messages.size() || index == 0) co_return Result<void>();
  const Message oldReply = messages[index];
  const Message user = messages[index - 1];

  models::ToolOverrides overrides;
  // The caller's overrides replace the stored ones as a whole, with no merging. Without them the
  // user message's own apply, and failing that the defaults.
  if (givenOverrides) {
    overrides = *givenOverrides;
  } else if (user.properties) {
    overrides = user.properties->toolOverrides;
  }

  // A user message with a response id becomes the parent, and the text stays empty. Without one,
  // the text is sent again under the reply before it. Take u1, a1 with id "r2", u2 without an id,
  // and a2: regenerating a2 sends u2's text with parent "r2". Had u2 the id "r3", the parent would
  // be "r3". If neither has an id, the parent stays empty.
  std::string parentResponseID;
  std::string text;
  if (user.responseID) {
    parentResponseID = *user.responseID;
  } else {
    host.log("No response id yet for " + user.localID + ". Using previous instead", LogLevel::info);
    text = user.message;
    if (index >= 2 && messages[index - 2].responseID) parentResponseID = *messages[index - 2].responseID;
  }

  Message reply;
  // The automatic retry keeps the old reply's local id and content and only goes back to loading.
  // The other cases start an empty reply with a new id, tied to the user message through
  // parentLocalID, and carry over just the preset and the aspect ratio.
  if (options.which == RegenerateOptions::Case::isAutoRegenerate) {
    reply = oldReply;
    reply.state = Message::State::loading();
  } else {
    reply.localID = models::newUUIDString();
    reply.parentLocalID = user.localID;
    reply.sender = models::Sender::zorb;
    reply.createTime = models::Date::now(services_.loop.clock());
    reply.state = Message::State::loading();
    reply.plumbexPreset = oldReply.plumbexPreset;
    reply.imageGenerationTargetAspectRatio = oldReply.imageGenerationTargetAspectRatio;
    reply.isHydrated = true;
  }
  const bool removesOld = options.which == RegenerateOptions::Case::isFailedMessage ||
                          options.which == RegenerateOptions::Case::isAutoRegenerate;
  // With nullopt nothing is taken out, so the old reply stays as a sibling. In the automatic retry
  // the removed and the added message share one local id.
  store.edits().replaceMessage(conversationLocalID, removesOld ? std::optional<Message>(oldReply) : std::nullopt,
                               reply);
  // Read again because the copy taken above predates the new reply.
  auto selected = store.list().selectedConversation();
  store.list().announceSelectedConversation(selected);
  store.channels().trackLingerTime(reply);
  hub.startedRegeneratingForUserMessage.send(user);

  if (!tasks_->hasCredentials()) {
    auto waited = co_await tasks_->waitForHasCredentials();
    if (!waited) co_return waited.error();
  }

  std::optional<std::string> conversationID = selected.conversationID;
  if (!conversationID) {
    host.log("Creating conversation in regenerate. Probably because the sampling was cancelled before, or debug "
             "streaming is on?",
             LogLevel::warning);
    // Read once before the wait, so the server's conversation and the local record agree even if
    // the switch changes meanwhile.
    const bool temporary = hub.isTemporaryChat.value();
    auto created = co_await services_.session->calls().createConversation("normal", temporary);
    if (const auto* failure = session::failureOf(created)) co_return chatError(*failure);
    conversationID = created.value();
    store.setEmptyConversationID(conversationLocalID, *conversationID, temporary);
  }

  std::vector<std::string> fileIDs;
  // Attachments are needed only when the user message itself is sent again, the same condition
  // that fills the text above. Otherwise fileIDs stays empty.
  if (!user.responseID && !user.messageAttachments.empty()) {
    host.log("Getting file attachment IDs in regenerate", LogLevel::info);
    store.edits().setMessageLoadingState(conversationLocalID, reply.localID,
                                         Message::State::LoadingState::uploadingFiles);
    auto ids = co_await host.fileAttachmentIDs(user.messageAttachments);
    if (!ids) co_return ids.error();
    // A cancel during the upload ends the work here, before any request goes out.
    if (co_await runtime::isCancelled()) co_return Result<void>();
    fileIDs = std::move(*ids);
    store.edits().setMessageLoadingState(conversationLocalID, reply.localID, Message::State::LoadingState::normal);
  }

  // Capability and model are read after the waits, so a change made meanwhile counts. The first
  // match wins: steering, then reasoning, then vision, then normal. With a capability set but no
  // reasoning identifier on the model, the choice falls through to the vision identifier if
  // useVision is on.
  const auto capability = services_.composer->composition().properties.capability;
  const auto& selectedModel = services_.user->selectedModel;
  ChatRequestInputs in;
  if (options.which == RegenerateOptions::Case::modelSteering) {
    in.modelName = options.steeringModelID;
    in.sendsText = false;
  } else if (capability && selectedModel.reasoningModelIdentifier) {
    in.modelName = *selectedModel.reasoningModelIdentifier;
  } else if (hub.useVision) {
    in.modelName = selectedModel.visionModelIdentifier;
  } else {
    in.modelName = selectedModel.normalModelIdentifier;
  }
  // The mode comes from the selected model even when steering names another one.
  in.modelMode = selectedModel.modelMode;
  in.conversationLocalID = conversationLocalID;
  in.conversationID = *conversationID;
  in.userMessageLocalID = user.localID;
  in.replyLocalID = reply.localID;
  in.text = text;
  in.fileIDs = fileIDs;
  in.parentResponseID = parentResponseID;
  in.toolOverrides = overrides;
  in.capability = capability;
  in.companionID = store.list().selectedCompanionID().value();
  in.imageLimit = imageGenerationLimit(host, user);
  // Falls back to an empty object so that the steering flag below can join any override metadata
  // already there.
  in.metadata = lumoraModelOverrideMetadata(host).value_or(foundation::Json::object());
  if (options.which == RegenerateOptions::Case::modelSteering) {
    in.metadata[options.steering == ModelSteeringOption::thinkHarder ? "is_think_harder" : "is_quick_answer"] = true;
  }
  host.log("Sending using " + in.modelName + ": a message of " + std::to_string(models::graphemeCount(text)) +
               " characters, file attachments: " + std::to_string(fileIDs.size()) +
               ", webpageURLs: " + std::to_string(extractURLs(text).size()) +
               ", max image gen: " + std::to_string(in.imageLimit) + ", parent response ID: " + parentResponseID,
           LogLevel::info);
  host.turnSent();
  co_return co_await starter_->start(std::move(in));
}

}  // namespace zorb::chat

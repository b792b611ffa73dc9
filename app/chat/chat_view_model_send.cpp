// ChatViewModel: sending a turn, its failures, the not-found retry and the
// title of a new conversation.
#include <limits>

#include "api/backend/streams/chat_request_conversion.h"
#include "api/backend/streams/reply_chunks.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_request_inputs.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/credentials_wait.h"
#include "app/chat/image_generation_settings.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using models::Composition;
using models::Message;
using telemetry::LogLevel;

namespace {

// The placeholder text of a message that only carries files.
constexpr const char* kFilesOnlyPlaceholder = "What's this?";
// How long a reply the server lost waits before it is asked for again.
constexpr auto kNotFoundRetryDelay = std::chrono::seconds(2);

std::optional<std::string> researchPreset(const std::optional<Composition::Properties::Capability>& capability) {
  if (capability == Composition::Properties::Capability::plumbex) return "deep";
  if (capability == Composition::Properties::Capability::plumbexer) return "deeper";
  return std::nullopt;
}

std::string messageTextWithFiles(const std::string& text, const std::vector<std::string>& fileIDs) {
  if (models::isBlank(text) && !fileIDs.empty()) return kFilesOnlyPlaceholder;
  return text;
}

// The image-generation limit as the wire's 32-bit count, clamped.
std::int32_t imageCount(std::int64_t limit) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(limit, 0, std::numeric_limits<std::int32_t>::max()));
}

int currentYear(const runtime::Clock& clock) {
  const auto days = std::chrono::floor<std::chrono::days>(clock.wallNow());
  return static_cast<int>(std::chrono::year_month_day(days).year());
}

}  // namespace

// ---- The request -------------------------------------------------------------

models::ChatRequest ChatViewModel::buildChatRequest(const ChatRequestInputs& in) const {
  models::ChatRequest request;
  request.conversationID = in.conversationID;
  if (in.sendsText) request.message = messageTextWithFiles(in.text, in.fileIDs);
  request.modelName = in.modelName;
  request.parentResponseID = in.parentResponseID;
  request.fileAttachments = in.fileIDs;
  request.webpageURLs = extractURLs(in.text);
  request.imageEditURI = in.imageEditURI;
  request.modelMode = in.modelMode;
  // A companion's turn never generates images.
  request.toolOverrides = in.companionID ? models::withImageGeneration(in.toolOverrides, false) : in.toolOverrides;
  request.disableMemory = host_.mainStoreHasSelectedCompanion();
  request.forceConcise = parameterBool(host_, "conversation", "force_concise", true);
  request.customPersonality = host_.customPersonalityForRequest();
  request.enableImageGeneration = !in.companionID;
  request.imageGenerationCount = imageCount(in.imageLimit);
  // An unknown birth year never meets the adult age.
  const bool adultAllowed =
      userManager->birthYear && birthYearMeetsMinimumAge(18, *userManager->birthYear, currentYear(loop_.clock()));
  request.enableNSFW = userManager->enableNSFWVoice && adultAllowed;
  request.isKidsMode = userManager->enableKidsMode;
  request.plumbexPreset = researchPreset(in.capability);
  request.isReasoning = in.capability == Composition::Properties::Capability::think;
  if (in.metadata.is_object() && !in.metadata.empty()) request.metadataJSON = in.metadata.dump();
  request.companionID = in.companionID;
  return request;
}

namespace {

// Touches the conversation, records the request on the user message and the
// reply, and puts the list back in its order.
void recordSentRequest(ConversationsManager& store, const std::string& conversationLocalID,
                       const std::string& userMessageLocalID, const std::string& replyLocalID,
                       const models::ChatRequest& request) {
  auto& edits = store.edits();
  edits.touchConversation(conversationLocalID);
  const models::AnyAddResponseRequest sent{request.toolOverrides, request.message.value_or("")};
  if (!userMessageLocalID.empty()) edits.setSentAddResponseRequest(conversationLocalID, userMessageLocalID, sent);
  edits.setSentAddResponseRequest(conversationLocalID, replyLocalID, sent);
  store.list().sortByRecency();
}

}  // namespace

runtime::Task<Result<void>> ChatViewModel::openAndConsume(ChatRequestInputs in) {
  host_.logEvent("grpc_add_response_start", nullptr, telemetry::trackersWithoutProductAnalytics());
  log("grpc_add_response_start", LogLevel::info);
  const auto request = buildChatRequest(in);
  log("AddResponseRequest: " + backend::addResponseSummary(request), LogLevel::important);
  auto opened = backend()->replies().addResponse(request, in.conversationID, in.replyLocalID);
  if (!opened.ok()) co_return chatError(opened.error());

  recordSentRequest(*conversationsManager, in.conversationLocalID, in.userMessageLocalID, in.replyLocalID, request);
  ConversationsManager::StreamTurn turn;
  turn.conversationLocalID = in.conversationLocalID;
  turn.conversationID = in.conversationID;
  turn.userMessageLocalID = in.userMessageLocalID;
  turn.zorbMessageLocalID = in.replyLocalID;
  turn.imageLimit = in.imageLimit;
  turn.isCompanionSelected = host_.mainStoreHasSelectedCompanion();
  auto chunks = chatChunkStream(std::move(opened).value());
  co_return co_await conversationsManager->consumeResponseStream(std::move(turn), std::move(chunks));
}

// ---- Sending -----------------------------------------------------------------

runtime::Task<void> ChatViewModel::cancelSelectedConversationTask() {
  loop_.assertCurrent();
  event("cancel_task_for_current_conversation");
  auto& store = *conversationsManager;
  co_await store.tasks().cancelGeneratingTask(store.list().selectedConversationLocalID().value());
}

namespace {

runtime::Task<Result<void>> sendTaskBody(std::weak_ptr<ChatViewModel> weak, Composition composition,
                                         std::optional<bool> showingTypeaheads) {
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  auto& store = *self->conversationsManager;
  const auto conversation = store.list().selectedConversation();
  ChatViewModel::TurnContext turn;
  for (auto it = conversation.messages.rbegin(); it != conversation.messages.rend(); ++it) {
    if (it->responseID && it->sender == models::Sender::zorb) {
      turn.parentLocalID = it->localID;
      turn.parentResponseID = *it->responseID;
      break;
    }
  }
  turn.conversationLocalID = conversation.localID;
  turn.composition = std::move(composition);
  turn.showingTypeaheads = showingTypeaheads;
  turn.companionID = store.list().selectedCompanionID().value();
  turn.event = "chat_message_sent";
  auto sent = co_await self->sendMessage(turn);
  if (sent) co_return sent;
  co_return co_await self->handleSendError(turn.conversationLocalID, sent.error());
}

}  // namespace

runtime::Task<void> ChatViewModel::sendComposition(Composition composition, std::optional<bool> showingTypeaheads) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  co_await cancelSelectedConversationTask();
  std::weak_ptr<ChatViewModel> weak = self;
  // The task is kept under the conversation the turn goes into: the
  // selected one, or the fresh one that stands in for a selection that is
  // gone (a history page replaced the list), which the send then reads too.
  conversationsManager->tasks().startGeneratingTask(
      conversationsManager->list().selectedConversation().localID,
      [weak, composition = std::move(composition), showingTypeaheads]() {
        return sendTaskBody(weak, composition, showingTypeaheads);
      });
}

runtime::Task<Result<void>> ChatViewModel::waitForHasCredentials() {
  loop_.assertCurrent();
  co_return co_await waitForCredentials(session()->credentials, loop_, kCredentialsWaitLimit);
}

runtime::Task<Result<void>> ChatViewModel::sendMessage(TurnContext turn) {
  auto self = shared_from_this();
  loop_.assertCurrent();
  auto& store = *conversationsManager;
  const Composition& composition = turn.composition;
  host_.logInputTime(turn.showingTypeaheads);
  if (!composition.attachments.empty()) chatConversationManager.useVision = true;

  const auto& selected = userManager->selectedModel;
  std::string modelName = selected.normalModelIdentifier;
  if (composition.properties.capability && selected.reasoningModelIdentifier) {
    modelName = *selected.reasoningModelIdentifier;
  } else if (chatConversationManager.useVision) {
    modelName = selected.visionModelIdentifier;
  }
  auto mode = selected.modelMode;
  if (store.list().selectedCompanionID().value()) {
    mode = models::modeFromText(parameterString(host_, "general", "companionship_model_mode", "fast"))
               .value_or(models::ZorbLanguageModelMode::unknown);
    modelName = parameterString(host_, "general", "companionship_model_identifier", modelName);
  }

  const auto now = models::Date::now(loop_.clock());
  Message user;
  user.localID = models::newUUIDString();
  user.parentLocalID = turn.parentLocalID;
  user.parentResponseID = turn.parentResponseID;
  user.sender = models::Sender::user;
  user.message = composition.text;
  user.properties = composition.properties;
  user.selectedModel = selected;
  user.messageAttachments = composition.attachments;
  user.state = Message::State::finished();
  user.shouldAnimateAppearance = true;
  user.isHydrated = true;
  Message reply;
  reply.localID = models::newUUIDString();
  reply.parentLocalID = user.localID;
  reply.sender = models::Sender::zorb;
  reply.plumbexPreset = researchPreset(composition.properties.capability);
  reply.createTime = now;
  reply.state = Message::State::loading();
  reply.shouldAnimateAppearance = true;
  reply.isHydrated = true;

  store.edits().addTurn(turn.conversationLocalID, user, reply);
  chatConversationManager.sentUserMessage.send(user);

  const auto& model = session();
  if (!model->credentials.value()) {
    auto waited = co_await waitForHasCredentials();
    if (!waited) co_return waited.error();
  }

  std::optional<std::string> conversationID;
  std::size_t treeCount = 0;
  store.edits().updateConversation(turn.conversationLocalID, [&](const models::Conversation& c) {
    conversationID = c.conversationID;
    treeCount = c.messageTree.allMessages().size();
  });

  std::vector<std::string> fileIDs;
  std::optional<std::string> imageEditURI;
  if (!composition.attachments.empty()) {
    store.edits().setMessageLoadingState(turn.conversationLocalID, reply.localID,
                                         Message::State::LoadingState::uploadingFiles);
    auto ids = co_await host_.fileAttachmentIDs(composition.attachments);
    if (!ids) co_return ids.error();
    if (co_await runtime::isCancelled()) co_return Result<void>();
    fileIDs = std::move(*ids);
    store.edits().setMessageLoadingState(turn.conversationLocalID, reply.localID,
                                         Message::State::LoadingState::normal);
    if (composition.attachments.size() == 1 && composition.properties.isEditingImage && !fileIDs.empty()) {
      if (auto asset = host_.assetWithRemoteID(fileIDs.front())) {
        if (asset->dimensions) {
          store.edits().setImageGenerationTargetAspectRatio(turn.conversationLocalID, reply.localID,
                                                            asset->dimensions->first, asset->dimensions->second);
        }
        imageEditURI = asset->remoteKey;
      }
    }
  }
  compositionManager->resetComposition();

  ChatRequestInputs in;
  in.conversationLocalID = turn.conversationLocalID;
  in.userMessageLocalID = user.localID;
  in.replyLocalID = reply.localID;
  in.text = composition.text;
  in.fileIDs = fileIDs;
  in.imageEditURI = imageEditURI;
  in.modelName = modelName;
  in.modelMode = mode;
  in.parentResponseID = turn.parentResponseID;
  in.toolOverrides = composition.properties.toolOverrides;
  in.capability = composition.properties.capability;
  in.imageLimit = imageGenerationLimit(host_, user);
  in.metadata = lumoraModelOverrideMetadata(host_).value_or(foundation::Json::object());
  in.composition = composition;
  in.event = turn.event;
  store.channels().trackLingerTime(reply);

  if (!conversationID) {
    if (turn.companionID && host_.checkGate("ios_chat_companion_combined_api_enabled")) {
      in.companionID = store.list().selectedCompanionID().value();
      co_return co_await sendCompanionCombined(std::move(in));
    }
    log("Creating conversation for a query of " + std::to_string(models::graphemeCount(composition.text)) +
            " characters",
        LogLevel::info);
    const bool temporary = chatConversationManager.isTemporaryChat.value();
    auto created = co_await model->createConversation("normal", temporary);
    if (const auto* failure = session::failureOf(created)) co_return chatError(*failure);
    conversationID = created.value();
    store.setEmptyConversationID(turn.conversationLocalID, *conversationID, temporary);
    userManager->lastConversationId = *conversationID;
  }
  in.conversationID = *conversationID;

  logMessageSentEvent(turn.event, composition, in.conversationID, std::string(models::modeKey(mode)), modelName);
  if (store.list().selectedCompanionID().value()) {
    foundation::Json properties = foundation::Json::object();
    properties["avatar_id"] = host_.selectedCompanionCharacterID().value_or("unknown");
    event("companions_text_sent", properties);
  }
  if (treeCount == 2) {
    runtime::spawnDetached(loop_, renameConversationAfterCreation(composition, in.conversationID));
  }
  in.companionID = store.list().selectedCompanionID().value();
  log("Sending using " + modelName + ": a message of " + std::to_string(models::graphemeCount(composition.text)) +
          " characters, file attachments: " + std::to_string(fileIDs.size()) +
          ", webpageURLs: " + std::to_string(extractURLs(composition.text).size()) +
          ", max image gen: " + std::to_string(in.imageLimit) + ", parent response ID: " + turn.parentResponseID,
      LogLevel::info);
  host_.turnSent();
  co_return co_await openAndConsume(std::move(in));
}

// ---- Failures, the not-found retry and the title -------------------------------

runtime::Task<Result<void>> ChatViewModel::handleSendError(std::string conversationLocalID, Error error) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  std::weak_ptr<ChatViewModel> weak = self;
  loop_.async([weak] {
    if (auto model = weak.lock()) model->compositionManager->resetComposition();
  });
  if (!isResponseNotFound(error)) {
    const bool cancelled = co_await runtime::isCancelled();
    log(std::string("Send error (task-is-cancelled: ") + (cancelled ? "true" : "false") + "): " + error.describe(),
        LogLevel::error);
    co_return error;
  }
  log("Received not found error!", LogLevel::error);
  auto conversation = conversationsManager->list().conversation(conversationLocalID);
  if (!conversation || conversation->messages.empty()) co_return Result<void>();
  const Message last = conversation->messages.back();
  if (last.sender != models::Sender::zorb || !last.state.is(Message::State::Case::loading)) {
    co_return Result<void>();
  }
  if (auto slept = co_await runtime::sleep(kNotFoundRetryDelay); !slept) co_return slept.error();
  bool retry = false;
  conversationsManager->edits().updateMessage(conversationLocalID, last.localID, [&](Message& m) {
    if (m.isAutoRegenerated) return;
    m.isAutoRegenerated = true;
    retry = true;
  });
  if (retry) {
    log("Retrying with delay because of not found error. Only retrying once.", LogLevel::warning);
    event("retry_when_not_found");
    regenerateResponse(last.localID, std::nullopt, RegenerateOptions::isAutoRegenerate());
  }
  co_return Result<void>();
}

runtime::Task<void> ChatViewModel::renameConversationAfterCreation(Composition composition,
                                                                   std::string conversationID) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  std::string title = composition.text;
  if (models::graphemeCount(title) > 50) title = models::graphemePrefix(title, 50) + "...";
  conversationsManager->applyStreamedTitle(conversationID, title);
  auto renamed = co_await backend()->conversations().updateConversation(conversationID, title);
  if (!renamed.ok()) {
    // The title is the user's own text: the line names the conversation only.
    log("Failed to rename conversation after creation: '" + conversationID + "'", LogLevel::info);
  }
}

}  // namespace zorb::chat

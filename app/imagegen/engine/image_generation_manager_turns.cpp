// ImageGenerationManager: the turns that run over chat conversations rather
// than the feed websocket: a video made from a picture (in a temporary
// conversation, with a creation time-out, stop, retry and resumption after
// the background), more sound tracks for a video, and edit instructions for
// an uploaded picture, one conversation per picture.
//
// Every turn builds one AddResponse request and hands its reply stream to
// the app's conversation store, which applies the streamed video, sound and
// pictures. The per-picture maps are changed on the main loop only.
#include <algorithm>

#include "api/backend/backend_error.h"
#include "api/schema/message_json.h"
#include "app/chat/chat_errors.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/models/text_utils.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"
#include "platform/foundation/uuid.h"
#include "platform/http/url_error.h"
#include "platform/runtime/task_group.h"
#include "platform/runtime/task_handle.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_service.zorb.decl.h"

namespace zorb::imagegen {

using telemetry::LogLevel;

namespace {

constexpr const char* kModelName = "zorb-3";
// Settings key of the persisted JSON object that maps a picture's URL to the conversation
// generating its video. Changing the string would orphan records already saved, so generations
// pending at that moment could not be resumed.
constexpr const char* kVideoConversationsKey = "imageURLToVideoGenConversationID";
// Stands in for a blank message when a turn carries attachments; a blank message without
// attachments goes out as it is.
constexpr const char* kFilesOnlyPlaceholder = "What's this?";
constexpr int kResourceExhausted = 8;

std::string uuid() { return foundation::Uuid::random().uuidString(); }

std::string orNil(const std::optional<std::string>& value) { return value.value_or("nil"); }

std::string boolText(bool value) { return value ? "true" : "false"; }

// Both the domain and the code must match, because another error domain may use 8 for something
// unrelated. The video and sound turns use this to pick their limit messages.
bool isResourceExhausted(const Error& error) {
  return error.domain() == chat::kRpcErrorDomain && error.code() == kResourceExhausted;
}

// Builds a conversation without messages under a fresh local ID. The conversation ID may be
// absent, since the local ID alone is enough to find and edit the conversation in the store until
// the backend has assigned one.
models::Conversation emptyConversation(std::optional<std::string> conversationID, bool isTemporary,
                                       foundation::Date now) {
  models::Conversation::Fields fields;
  fields.localID = uuid();
  fields.conversationID = std::move(conversationID);
  fields.createTime = now;
  fields.isTemporary = isTemporary;
  return models::Conversation(std::move(fields), {}, now);
}

// The user's message of a generation turn and the reply placeholder under it.
std::pair<models::Message, models::Message> turnMessages(const std::string& text, foundation::Date now) {
  models::Message user;
  user.localID = uuid();
  user.message = text;
  user.sender = models::Sender::user;
  user.state = models::Message::State::finished();
  user.isHydrated = true;
  models::Message reply;
  // Links the placeholder to the user's message through the local ID made above, so the user's
  // message has to be built first.
  reply.parentLocalID = user.localID;
  reply.localID = uuid();
  reply.sender = models::Sender::zorb;
  // The reply starts out as loading and has no response ID yet. findOrCreateEditConversation
  // relies on that ID to tell an answered conversation from one that cannot be continued.
  reply.state = models::Message::State::loading(models::Message::State::LoadingState::normal);
  reply.createTime = now;
  reply.isHydrated = true;
  return {std::move(user), std::move(reply)};
}

// The store's list is replaced as a whole: the new conversation goes first, followed by a copy of
// the current entries. A list that has not been set yet counts as empty, so the result then holds
// just the new conversation.
void insertAtFront(chat::ConversationsManager& store, models::Conversation conversation) {
  auto snapshot = store.list().conversations().value();
  std::vector<models::Conversation> list;
  list.push_back(std::move(conversation));
  if (snapshot) list.insert(list.end(), snapshot->begin(), snapshot->end());
  store.list().replaceConversations(std::move(list));
}

}  // namespace

// What differs between the three generation turns.
struct ImageGenerationManager::TurnRequest {
  // The kind selects the one tool that sendGenerationTurn enables and decides which of the
  // optional IDs below are passed on to the store.
  enum class Kind { video, audio, imageEdit };
  Kind kind = Kind::video;
  // The local ID addresses the conversation in the app's store, while conversationID is the one
  // sent to the backend. Both are needed, because store edits go by the first and the request by
  // the second.
  std::string conversationLocalID;
  std::string conversationID;
  // Stays empty unless an edit turn continues an earlier reply; it then holds that reply's
  // response ID.
  std::string parentResponseID;
  std::vector<std::string> fileAttachments;
  std::string text;
  std::optional<foundation::Json> metadata;
  // These two must be the local IDs of the messages already added with addTurn, because the sent
  // request is recorded on both and the reply stream is tied to the second.
  std::string userMessageLocalID;
  std::string replyLocalID;
  // Video turns: the picture and its post; edit turns: the asset.
  std::optional<std::string> imageURL;
  std::optional<std::string> mediaPostID;
  std::optional<std::string> imageAssetID;
};

// ---- Pure pieces --------------------------------------------------------------

std::string ImageGenerationManager::videoGenerationErrorText(const std::string& description) {
  // Rules are tried from top to bottom and the first needle found wins, with case taken into
  // account. "The request timed out." passes the first five and matches the sixth, giving "Network
  // connection error (timed out)". The apostrophe in the fourth needle is the typographic one, so
  // text with a straight apostrophe does not match it.
  static const std::pair<const char*, const char*> kRules[] = {
      {"RPC response missing status", "Network connection error"},
      {"Failed to respond.", "Network connection error"},
      {"unexpected content-type:", "Network connection error (incorrect data format)"},
      {"The operation couldn\u2019t be completed", "Network connection error"},
      {"Failed to read response.", "Network connection error"},
      {"timed out", "Network connection error (timed out)"},
  };
  for (const auto& [needle, text] : kRules) {
    if (description.find(needle) != std::string::npos) return text;
  }
  // Text that matches no rule is shown to the user unchanged.
  return description;
}

// Nests the overrides the way the request's metadata expects them. A source of "feed" without
// speech gives {"modelConfigOverride":{"modelMap":{"videoGenSource":"feed"}}}; speech text adds a
// videoGenModelConfig object beside it. With neither value there is no metadata at all, rather
// than an empty wrapper.
std::optional<foundation::Json> ImageGenerationManager::makeVideoGenerationMetadata(
    const std::optional<std::string>& source, const std::optional<std::string>& speechText) {
  foundation::Json modelMap = foundation::Json::object();
  if (source) modelMap["videoGenSource"] = *source;
  if (speechText) modelMap["videoGenModelConfig"] = foundation::Json{{"speechText", *speechText}};
  if (modelMap.empty()) return std::nullopt;
  return foundation::Json{{"modelConfigOverride", foundation::Json{{"modelMap", modelMap}}}};
}

// Joins picture URL, prompt and mode with single spaces. URL "u", prompt "waves" and no mode give
// "u waves --mode=normal". For an uploaded asset the URL is absent and the text starts with a
// space: " waves --mode=normal". Because the mode is always appended, the text of a video turn is
// never blank.
std::string ImageGenerationManager::videoTurnText(const VideoTurnArguments& arguments) {
  return arguments.attachmentImageURL.value_or("") + " " + arguments.prompt + " --mode=" +
         arguments.mode.value_or("normal");
}

// ---- The persisted record of running video generations ----------------------

std::map<std::string, std::string> ImageGenerationManager::imageURLToVideoGenConversationID() const {
  // Read and parsed from the settings on each call, with no copy kept in memory, so callers get a
  // snapshot that later changes to the record do not touch. Without settings, or before anything
  // was saved, it is empty.
  std::map<std::string, std::string> out;
  if (!deps_.settings) return out;
  auto data = deps_.settings->data(kVideoConversationsKey);
  if (!data) return out;
  auto parsed = foundation::parseJson(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  // An undecodable record reads as empty.
  if (!parsed || !parsed->value.is_object()) return out;
  for (const auto& [key, value] : parsed->value.items()) {
    // Entries whose value is not a string are skipped, and the next write leaves them out of the
    // saved record for good.
    if (value.is_string()) out[key] = value.get<std::string>();
  }
  return out;
}

// Adds, replaces or, when given no ID, removes the entry of one picture. The whole record is read,
// changed and written back without suspending in between, so on the main loop two updates cannot
// overwrite each other. Removing an absent entry is harmless.
void ImageGenerationManager::setVideoGenConversationID(const std::string& imageURL,
                                                       std::optional<std::string> conversationID) {
  if (!deps_.settings) return;
  auto record = imageURLToVideoGenConversationID();
  if (conversationID) {
    record[imageURL] = *conversationID;
  } else {
    record.erase(imageURL);
  }
  const std::string text = foundation::printedJson(foundation::Json(record));
  deps_.settings->set(kVideoConversationsKey, foundation::Data(text.begin(), text.end()));
}

void ImageGenerationManager::announceVideoProgress(const std::string& imageURL,
                                                   const std::optional<std::string>& postID, double progress) {
  // Progress reaches the screens through the store's channel; without a store the announcement is
  // dropped. The turns here send 0.5 when a generation begins and 0 when it fails.
  auto store = deps_.conversations ? deps_.conversations() : nullptr;
  if (!store) return;
  store->channels().announceVideoProgress(chat::VideoProgress{imageURL, postID, progress});
}

// ---- Video --------------------------------------------------------------------

void ImageGenerationManager::makeVideo(const LumoraImage& image, const std::string& prompt,
                                       std::optional<std::string> mode, std::string source,
                                       std::optional<std::string> speechText) {
  // Runs synchronously up to the last line: stop an earlier run, reset the picture, forget its old
  // video, check the URL, then start sendVideoMessage as a detached task. The caller gets no
  // result; failures arrive as toasts and progress announcements.
  auto& log = deps_.log;
  record("lumora_video_gen_checkpoint_makevideo");
  // Used for log lines only. A picture without a URL gets a random ID here, but generation still
  // ends at the URL check further down.
  const std::string itemID = image.imageURL.value_or(uuid());
  log.log("makeVideo called - image: " + itemID + ", imageURL: " + orNil(image.imageURL) +
              ", assetId: " + orNil(image.assetId) + ", mode: " + mode.value_or("default") + ", source: " + source,
          LogLevel::info);

  // A generation of the same picture still running is stopped first.
  if (image.imageURL && image.videoProgress > 0 && image.videoProgress < 100) {
    std::string shown = std::to_string(image.videoProgress);
    // std::to_string prints six decimals, so trailing zeros are cut: 42.500000 becomes "42.5". For
    // 40.000000 the cut leaves "40.", and the next line restores one digit to give "40.0".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.ends_with('.')) shown += '0';
    const std::string line = "Video currently generating (progress: " + shown + "%) - stopping inflight request";
    log.log(line, LogLevel::info);
    log.print(line);
    // The handles in this map are the ones reconnectPendingVideoRequests stores, so this cancels a
    // resumed wait on the client's side. The request running on the backend is stopped separately
    // below, by the conversation ID from the saved record.
    if (auto task = imageURLToVideoTaskID_.find(*image.imageURL); task != imageURLToVideoTaskID_.end()) {
      task->second->cancel();
    }
    const auto record = imageURLToVideoGenConversationID();
    if (auto it = record.find(*image.imageURL); it != record.end()) {
      std::weak_ptr<ImageGenerationManager*> weak = self_;
      // The weak pointer and the ID are passed as parameters instead of being captured: a
      // coroutine's parameters are copied into its frame, whereas captures would die with this
      // temporary lambda at its first suspension.
      runtime::spawnDetached(loop_, [](std::weak_ptr<ImageGenerationManager*> weak, std::string id) -> runtime::Task<void> {
        auto self = weak.lock();
        if (!self) co_return;
        ImageGenerationManager& m = **self;
        const std::string line = "Stopping inflight video request for conversationID: " + id;
        m.deps_.log.log(line, LogLevel::info);
        m.deps_.log.print(line);
        auto backend = m.deps_.backend ? m.deps_.backend() : nullptr;
        if (!backend) co_return;
        auto stopped = co_await backend->stopConversationInflightResponses(id);
        if (!stopped.ok()) {
          auto again = weak.lock();
          if (!again) co_return;
          const std::string failed =
              "Failed to stop inflight video request: " + backend::diagnosticDescription(stopped.error());
          (**again).deps_.log.log(failed, LogLevel::error);
          (**again).deps_.log.print(failed);
        }
      }(weak, it->second));
    }
  }

  // The caller's picture stays untouched; the changed copy is sent to the placement. Progress goes
  // back to 0 so that the earlier run's value is not carried into the new one.
  LumoraImage copy = image;
  copy.videoProgress = 0;
  copy.videoGenerationMode = mode;
  // Speech text takes precedence over the prompt, even when it is empty. If there is no speech
  // text and the prompt is empty, the picture keeps its previous originalPrompt and the saved post
  // is not updated.
  if (speechText) {
    copy.originalPrompt = speechText;
    posts_->updateSavedPostImage(image, *speechText);
  } else if (!prompt.empty()) {
    copy.originalPrompt = prompt;
    posts_->updateSavedPostImage(image, prompt);
  }
  placement_->updateImages.send(copy);

  // Drops the earlier video's entries, local and remote, which are both keyed by the job ID. Left
  // in place, they would still lead from this job ID to the old video.
  if (image.videoJobId) {
    log.log("Removing audio cache for videoJobId: " + *image.videoJobId, LogLevel::info);
    log.print("Removing audio cache for videoJobId");
    downloads_->videoReferenceToLocalVideo().erase(*image.videoJobId);
    hooks_->imageReferenceToRemoteVideo.erase(*image.videoJobId);
  }

  log.log("Starting video generation process for image: " + orNil(image.imageURL), LogLevel::info);
  log.print("Pressing video... " + itemID + "\n");
  const std::optional<std::string> postID = image.associatedPostID();
  // The URL is the key for progress, durations, errors and the saved record, so no turn can run
  // without it. No progress has been announced at this point, which is why there is none to take
  // back.
  if (!image.imageURL) {
    log.log("makeVideo failed: No image URL available", LogLevel::error);
    showErrorMessage.send(LumoraToastMessage{.message = "Could not generate video: no image url"});
    record("image_feed_video_generation_error",
           {{"readableDescription", "Image URL is missing."}, {"source", source}, {"isClientError", "true"}});
    return;
  }
  std::weak_ptr<ImageGenerationManager*> weak = self_;
  // Posted to the loop rather than called directly, so the 0.5 arrives after the copy with
  // progress 0 sent above. The URL and post ID are copied in, because the image reference may be
  // gone by then.
  loop_.async([weak, url = *image.imageURL, postID] {
    if (auto self = weak.lock()) (*self)->announceVideoProgress(url, postID, 0.5);
  });
  record("lumora_video_gen_checkpoint_makevideo2");

  VideoTurnArguments arguments;
  arguments.imageURL = *image.imageURL;
  arguments.prompt = prompt;
  arguments.mediaPostID = postID;
  arguments.mode = mode;
  arguments.source = source;
  arguments.speechText = speechText;
  // The picture travels in exactly one way: an uploaded asset becomes a file attachment of the
  // request, while any other picture is named by its URL at the start of the message text.
  if (image.assetId) {
    log.log("Sending video message with assetId: " + *image.assetId, LogLevel::info);
    arguments.uploadedAssetID = image.assetId;
  } else {
    log.log("Sending video message with imageURL: " + *image.imageURL, LogLevel::info);
    arguments.attachmentImageURL = image.imageURL;
  }
  log.log("sendVideoMessage called - imageURL: " + arguments.imageURL + ", mode: " + mode.value_or("default") +
              ", source: " + source,
          LogLevel::info);
  runtime::spawnDetached(loop_, sendVideoMessage(weak, std::move(arguments)));
}

// Called by the toast's retry handler. It clears the toast and repeats only the sending with the
// same arguments, so the picture and its saved post are not changed again. The retry flag ends up
// in the telemetry of the new attempt.
void ImageGenerationManager::retryVideoMessage(VideoTurnArguments arguments) {
  showErrorMessage.send(std::nullopt);
  deps_.log.log("sendVideoMessage called - imageURL: " + arguments.imageURL + ", mode: " +
                    arguments.mode.value_or("default") + ", source: " + arguments.source,
                LogLevel::info);
  arguments.isRetry = true;
  runtime::spawnDetached(loop_, sendVideoMessage(self_, std::move(arguments)));
}

// Races the backend call against a timer and returns whichever finishes first. The result is the
// new conversation's ID, the backend's error converted for chat, or a timed-out URL error.
runtime::Task<Result<std::string>> ImageGenerationManager::createConversationWithTimeout(
    std::weak_ptr<ImageGenerationManager*> weak) {
  auto self = weak.lock();
  if (!self) co_return Error::cancelled();
  auto backend = (**self).deps_.backend ? (**self).deps_.backend() : nullptr;
  if (!backend) co_return Error("imagegen", "No backend.");
  // Copied out before the pointer is released, since the manager's dependencies must not be
  // touched after that.
  const auto timeout = (**self).deps_.conversationCreationTimeout;
  self.reset();
  std::vector<runtime::Task<Result<std::string>>> racers;
  // The racer holds its own shared reference to the backend, so the call does not depend on the
  // manager staying alive.
  racers.push_back([](std::shared_ptr<backend::ZorbBackendProtocol> backend) -> runtime::Task<Result<std::string>> {
    auto created = co_await backend->createConversation("", true);
    if (!created.ok()) co_return chat::chatError(created.error());
    co_return created.value();
  }(backend));
  racers.push_back([](std::chrono::milliseconds timeout) -> runtime::Task<Result<std::string>> {
    auto slept = co_await runtime::sleep(timeout);
    // A sleep that ends early reports its own error, so a cancelled race is not mistaken for a
    // time-out.
    if (!slept) co_return slept.error();
    // sendVideoMessage tests for exactly this error code to choose the "Connection timed out."
    // toast.
    co_return http::urlError(http::UrlErrorCode::timedOut, "The request timed out.");
  }(timeout));
  co_return co_await runtime::whenAny(std::move(racers));
}

runtime::Task<void> ImageGenerationManager::sendVideoMessage(std::weak_ptr<ImageGenerationManager*> weak,
                                                             VideoTurnArguments arguments) {
  // What gets locked is a small shared box holding a raw pointer to the manager, not the manager
  // itself. Locking therefore does not keep the manager alive; it only proves that it still exists
  // at this moment.
  auto self = weak.lock();
  if (!self) co_return;
  ImageGenerationManager* m = *self;
  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  if (!store) {
    m->deps_.log.log("sendVideoMessage failed: MainViewModel.shared is nil", LogLevel::error);
    m->record("image_feed_video_generation_error", {{"readableDescription", "MainViewModel is nil."},
                                                    {"source", arguments.source},
                                                    {"isClientError", "true"},
                                                    {"isRetry", boolText(arguments.isRetry)}});
    co_return;
  }
  m->record("lumora_video_gen_checkpoint_sendVideoMessage", {{"isRetry", boolText(arguments.isRetry)}});
  // Prepared without a conversation ID, which is filled in once the backend has answered. It
  // enters the store later, in runVideoTurn, so a failed creation leaves no empty conversation in
  // the list.
  auto conversation = emptyConversation(std::nullopt, true, foundation::Date::now(m->loop_.clock()));
  m->deps_.log.log("Creating temporary conversation for video generation", LogLevel::info);
  // Must happen before the co_await. A box held across the suspension would keep weak.lock()
  // succeeding after the manager is destroyed, and the pointer inside would dangle. The raw
  // pointer m is likewise unusable until it is set again from a new lock.
  self.reset();

  auto created = co_await createConversationWithTimeout(weak);
  self = weak.lock();
  if (!self) co_return;
  m = *self;
  if (!created) {
    const Error& error = created.error();
    const bool timedOut = http::isUrlError(error, http::UrlErrorCode::timedOut);
    m->deps_.log.log("Failed to create conversation for video generation: " + error.describe(), LogLevel::error);
    m->record("image_feed_video_generation_error",
              {{"error", timedOut ? "conversation_creation_timeout" : "conversation_creation_failed"},
               {"message", error.message()},
               {"readableDescription", error.describe()},
               {"source", arguments.source},
               {"is_timeout", boolText(timedOut)},
               {"isRetry", boolText(arguments.isRetry)}});
    LumoraToastMessage toast;
    toast.message = timedOut ? "Connection timed out." : "Failed to start video generation. Please try again.";
    toast.overrideShowDuration = 10;
    // The toast can outlive the manager, so the handler holds a weak pointer and its own copy of
    // the arguments. Pressing retry after the manager is gone does nothing.
    toast.retryHandler = [weak, arguments] {
      if (auto self = weak.lock()) (*self)->retryVideoMessage(arguments);
    };
    m->showErrorMessage.send(std::move(toast));
    // Takes back the 0.5 that makeVideo announced, so the picture does not stay shown as
    // generating.
    m->announceVideoProgress(arguments.imageURL, arguments.mediaPostID, 0);
    co_return;
  }
  conversation.conversationID = created.value();
  m->deps_.log.log("Created conversation with ID: " + created.value(), LogLevel::info);
  m->record("lumora_video_gen_checkpoint_sendVideoMessage2", {{"isRetry", boolText(arguments.isRetry)}});
  // Asked for again because the provider may answer differently after the suspension.
  store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  if (!store) co_return;
  // The turn is registered under the conversation's ID with the store's tasks. The callback is an
  // ordinary lambda that copies its captures into runVideoTurn's parameters, so the coroutine does
  // not depend on the lambda's lifetime.
  store->tasks().startGeneratingTask(created.value(), [weak, arguments, conversation] {
    return runVideoTurn(weak, arguments, conversation);
  });
}

runtime::Task<Result<void>> ImageGenerationManager::runVideoTurn(std::weak_ptr<ImageGenerationManager*> weak,
                                                                 VideoTurnArguments arguments,
                                                                 models::Conversation conversation) {
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  ImageGenerationManager* m = *self;
  m->record("lumora_video_gen_checkpoint_sendVideoMessage3");
  // Measuring starts here, after the conversation exists, so the reported duration covers sending
  // and streaming but not the creation of the conversation.
  const auto started = m->loop_.clock().now();
  auto durations = m->imageURLToVideoGenDuration.value();
  // Removes the duration of an earlier video of this picture, so that none is shown while the new
  // one runs or after it fails.
  durations.erase(arguments.imageURL);
  m->imageURLToVideoGenDuration.send(durations);
  m->record("image_feed_video_generation_start",
            {{"imageURL", arguments.imageURL}, {"isRetry", boolText(arguments.isRetry)}});
  m->deps_.log.log("Calling _sendVideoMessage", LogLevel::info);

  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  Result<void> sent;
  if (store && conversation.conversationID) {
    // Saved before anything is sent. If the app stops waiting in mid-generation,
    // reconnectPendingVideoRequests finds the entry and resumes it; once the turn ends, with
    // success or failure, the entry is removed again.
    m->setVideoGenConversationID(arguments.imageURL, *conversation.conversationID);
    // The conversation has to be in the store's list before addTurn, which looks it up by its
    // local ID.
    insertAtFront(*store, conversation);
    auto [user, reply] = turnMessages(videoTurnText(arguments), foundation::Date::now(m->loop_.clock()));
    store->edits().addTurn(conversation.localID, user, reply);
    TurnRequest request;
    request.kind = TurnRequest::Kind::video;
    request.conversationLocalID = conversation.localID;
    request.conversationID = *conversation.conversationID;
    if (arguments.uploadedAssetID) request.fileAttachments.push_back(*arguments.uploadedAssetID);
    request.text = videoTurnText(arguments);
    request.metadata = makeVideoGenerationMetadata(arguments.source, arguments.speechText);
    request.userMessageLocalID = user.localID;
    request.replyLocalID = reply.localID;
    request.imageURL = arguments.imageURL;
    request.mediaPostID = arguments.mediaPostID;
    self.reset();
    sent = co_await sendGenerationTurn(weak, std::move(request));
    self = weak.lock();
    // With the manager gone there is nobody to notify, and the saved entry stays in the settings.
    if (!self) co_return sent;
    m = *self;
  }

  if (sent) {
    const double seconds = std::chrono::duration<double>(m->loop_.clock().now() - started).count();
    m->deps_.log.log("Video generation completed successfully in " + std::to_string(seconds) + " seconds",
                     LogLevel::info);
    durations = m->imageURLToVideoGenDuration.value();
    durations[arguments.imageURL] = seconds;
    m->imageURLToVideoGenDuration.send(durations);
    m->deps_.log.log("send done - setting to nil for " + arguments.imageURL, LogLevel::important);
    m->setVideoGenConversationID(arguments.imageURL, std::nullopt);
    co_return sent;
  }

  const Error& error = sent.error();
  m->deps_.log.log("Video generation error: " + error.describe(), LogLevel::important);
  // A failed generation must not be picked up again by the next reconnect.
  m->setVideoGenConversationID(arguments.imageURL, std::nullopt);
  m->videoGenerationError.send({arguments.imageURL, error.message()});
  m->setLightboxLiked.send({arguments.imageURL, false});
  m->announceVideoProgress(arguments.imageURL, arguments.mediaPostID, 0);
  std::string message;
  // A reached limit gets its own toast kind and a fixed message, and bypasses the rewriting of
  // connection errors.
  if (isResourceExhausted(error)) {
    message = "Video limit reached.";
    m->showErrorMessage.send(LumoraToastMessage{.kind = LumoraToastMessage::Kind::rateLimitVideo, .message = message});
  } else {
    // Falls back to the full description when the error has no message. Only the toast gets the
    // friendlier wording: "Failed to read response." is shown as "Network connection error", while
    // the telemetry below keeps the original text.
    message = error.message().empty() ? error.describe() : error.message();
    m->showErrorMessage.send(LumoraToastMessage{.message = videoGenerationErrorText(message)});
  }
  m->record("image_feed_video_generation_error", {{"imageURL", arguments.imageURL},
                                                  {"message", message},
                                                  {"readableDescription", error.describe()},
                                                  {"source", arguments.source}});
  m->deps_.log.log("send done - setting to nil for " + arguments.imageURL, LogLevel::important);
  m->setVideoGenConversationID(arguments.imageURL, std::nullopt);
  co_return sent;
}

// ---- Sending a generation turn ---------------------------------------------------

runtime::Task<Result<void>> ImageGenerationManager::sendGenerationTurn(std::weak_ptr<ImageGenerationManager*> weak,
                                                                       TurnRequest in) {
  // Shared last step of the video, sound and edit turns. It expects the conversation and both
  // messages to be in the store already, builds the request, sends it and then waits until the
  // store has consumed the whole reply stream.
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  ImageGenerationManager* m = *self;
  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  auto backend = m->deps_.backend ? m->deps_.backend() : nullptr;
  if (!store || !backend) co_return Result<void>();

  // The length of the turn's text, never the text: it holds the user's prompt.
  m->deps_.log.log("Sending using " + std::string(kModelName) + ": a message of " +
                       std::to_string(models::graphemeCount(in.text)) + " characters, file attachments: " +
                       std::to_string(in.fileAttachments.size()) +
                       ", webpageURLs: [], max image gen: 0, parent response ID: " + in.parentResponseID,
                   LogLevel::info);
  // Read once, so that the request's memory setting and the stream turn handed to the store agree
  // even if the selection changes meanwhile.
  const bool companionSelected = store->list().selectedCompanionID().value().has_value();
  m->record("grpc_add_response_start");
  m->deps_.log.log("grpc_add_response_start", LogLevel::info);

  zorb_api::AddResponseRequest request;
  request.set_conversation_id(in.conversationID);
  request.set_parent_response_id(in.parentResponseID);
  for (const auto& id : in.fileAttachments) request.add_file_attachments(id);
  request.set_model_name(kModelName);
  request.set_model_mode(model_config::MODEL_MODE_UNKNOWN);
  if (companionSelected) request.set_disable_memory(true);
  auto* tools = request.mutable_tool_overrides();
  // Exactly one tool override is switched on per turn. A new kind needs its own case here, or its
  // request would go out without any.
  switch (in.kind) {
    case TurnRequest::Kind::video:
      tools->set_video_gen(true);
      break;
    case TurnRequest::Kind::audio:
      tools->set_audio_gen(true);
      break;
    case TurnRequest::Kind::imageEdit:
      tools->set_image_gen(true);
      break;
  }
  request.set_force_concise(false);
  request.set_custom_instructions("");
  if (auto personality = store->customPersonalityForRequest()) request.set_custom_personality(*personality);
  request.set_enable_image_generation(true);
  request.set_image_generation_count(0);
  request.set_enable_image_streaming(true);
  const FeedUserSettings user = m->deps_.userSettings ? m->deps_.userSettings() : FeedUserSettings{};
  // An unknown birth year never meets the adult age.
  request.set_enable_nsfw(LumoraFeedFrames::enableNsfw(user));
  // Kids mode counts only when the user settings are available; without a settings provider the
  // defaults apply.
  request.set_is_kids_mode(user.available && user.enableKidsMode);
  // A first edit instruction of only spaces has the asset attached and is sent as "What's this?".
  // The same text in a later instruction has no attachment and stays blank.
  const bool blank = models::isBlank(in.text);
  request.set_message(blank && !in.fileAttachments.empty() ? kFilesOnlyPlaceholder : in.text);
  if (in.metadata && !in.metadata->empty()) {
    if (auto parsed = api::messageFromJson(in.metadata->dump(), *request.mutable_metadata()); !parsed) {
      m->deps_.log.log("Metadata to JSON error! " + parsed.error().describe(), LogLevel::error);
      // A failed conversion may have filled part of the message, so the metadata is cleared and
      // the request goes out without it. The turn itself still proceeds.
      request.clear_metadata();
    }
  }
  // The request's shape only: the prompt and speech text stay out of the log.
  m->deps_.log.log("AddResponseRequest: {conversation_id: " + request.conversation_id() + ", model_name: " +
                       request.model_name() + ", file_attachments: " +
                       std::to_string(request.file_attachments_size()) + ", message: " +
                       std::to_string(models::graphemeCount(request.message())) + " characters}",
                   LogLevel::important);

  auto sequence = backend->appChatClient().addResponse(backend->headersWithRequestID());
  // Leaves before the store is changed, so a request that could not be sent is neither recorded on
  // the messages nor moves its conversation in the list.
  if (auto failed = sequence->send(request)) co_return chat::chatError(backend::BackendError(*failed));
  auto stream = backend->consumeAddResponseStream(sequence, in.conversationID, in.replyLocalID);
  auto& edits = store->edits();
  edits.touchConversation(in.conversationLocalID);
  // The same request is recorded on the user's message and on the reply, so it can be found from
  // either one.
  edits.setSentAddResponseRequest(in.conversationLocalID, in.userMessageLocalID, request);
  edits.setSentAddResponseRequest(in.conversationLocalID, in.replyLocalID, request);
  // Has to follow touchConversation above, which gives the conversation the recency this sort goes
  // by.
  store->list().sortByRecency();

  chat::ConversationsManager::StreamTurn turn;
  turn.conversationLocalID = in.conversationLocalID;
  turn.conversationID = in.conversationID;
  turn.userMessageLocalID = in.userMessageLocalID;
  turn.zorbMessageLocalID = in.replyLocalID;
  turn.isCompanionSelected = companionSelected;
  if (in.kind == TurnRequest::Kind::video) {
    // Despite the field names, videoID carries the picture's URL and videoImageAssetID the media
    // post's ID. They are the same two values that announceVideoProgress uses, so streamed
    // progress refers to the same picture.
    turn.videoID = in.imageURL;
    turn.videoImageAssetID = in.mediaPostID;
  }
  if (in.kind == TurnRequest::Kind::imageEdit) turn.imageAssetID = in.imageAssetID;
  // Everything still needed is held in locals by now. The stream may run for a long time, and the
  // manager may be destroyed meanwhile.
  self.reset();
  co_return co_await store->consumeResponseStream(std::move(turn), chat::chatChunkStream(std::move(stream)));
}

// ---- Resuming after the background -------------------------------------------

void ImageGenerationManager::reconnectPendingVideoRequests() {
  // A snapshot, so resumed tasks that remove their entries do not disturb the loop below.
  const auto pending = imageURLToVideoGenConversationID();
  std::string description;
  for (const auto& [url, id] : pending) description += (description.empty() ? "" : ", ") + url + ": " + id;
  deps_.log.log("Pending video gen requests: [" + description + "]", LogLevel::important);
  auto store = deps_.conversations ? deps_.conversations() : nullptr;
  // The saved record is left alone here, so a later call can still resume these generations.
  if (!deps_.reconnectConversation || !store) return;
  for (const auto& [imageURL, conversationID] : pending) {
    auto existing = imageURLToVideoTaskID_.find(imageURL);
    const bool cancelExisting = existing != imageURLToVideoTaskID_.end();
    deps_.log.print("imageURL: " + imageURL + " - cancel existing: " + boolText(cancelExisting));
    // At most one resumed wait per picture: the older one is cancelled and its handle is replaced
    // below. A cancelled wait leaves the saved entry alone, because the newer one still needs it.
    if (cancelExisting) existing->second->cancel();
    if (!store->list().conversation(conversationID)) {
      models::Conversation::Fields fields;
      // The record holds only the backend's ID, so that ID also serves as the local one.
      // reconnectVideo passes the same value for both, which lets the resumed reply find this
      // conversation.
      fields.localID = conversationID;
      fields.conversationID = conversationID;
      fields.forceKeepConversation = true;
      fields.isTemporary = true;
      const auto now = foundation::Date::now(loop_.clock());
      fields.createTime = now;
      auto snapshot = store->list().conversations().value();
      std::vector<models::Conversation> list;
      if (snapshot) list = *snapshot;
      // Appended at the end of the list, unlike new turns, which insertAtFront puts first.
      list.emplace_back(std::move(fields), std::vector<models::Message>{}, now);
      store->list().replaceConversations(std::move(list));
    }
    imageURLToVideoTaskID_[imageURL] = std::make_shared<runtime::TaskHandle<void>>(
        runtime::spawn(loop_, reconnectVideo(self_, imageURL, conversationID)));
  }
}

runtime::Task<void> ImageGenerationManager::reconnectVideo(std::weak_ptr<ImageGenerationManager*> weak,
                                                           std::string imageURL, std::string conversationID) {
  auto self = weak.lock();
  if (!self) co_return;
  // Copied out so that the call does not reach into the manager while it is suspended.
  auto reconnect = (**self).deps_.reconnectConversation;
  self.reset();
  Result<void> done;
  if (reconnect) done = co_await reconnect(conversationID, conversationID);
  // Asked before the manager is locked again, because this is itself a suspension point.
  const bool cancelled = co_await runtime::isCancelled();
  self = weak.lock();
  if (!self) co_return;
  ImageGenerationManager* m = *self;
  if (!done) m->deps_.log.log("reconnect - error " + imageURL + ": " + done.error().describe(), LogLevel::important);
  m->deps_.log.print(std::string("Task is cancelled? ") + boolText(cancelled));
  // The entry is removed after a failed reconnect as well as a successful one. Only a cancelled
  // wait keeps it, for the wait that replaced it or for a later resumption.
  if (!cancelled) {
    m->deps_.log.log("reconnect - finished " + imageURL, LogLevel::important);
    m->setVideoGenConversationID(imageURL, std::nullopt);
  }
  // The handle is kept until the loop's next turn: this task is still running.
  m->loop_.async([weak, imageURL] {
    if (auto self = weak.lock()) (*self)->imageURLToVideoTaskID_.erase(imageURL);
  });
}

// ---- Sound for a video ---------------------------------------------------------------

void ImageGenerationManager::generateAudio(const LumoraImage& image) {
  deps_.log.print("Generating audio for image: " + image.listID() + " with videoURL: " + orNil(image.videoURL));
  auto videoID = image.videoID();
  if (!videoID) return;
  // The insert doubles as the check: it fails when a sound turn for this video is already running,
  // and the repeated request is ignored. audioTurn removes the ID at its end, after success and
  // failure alike.
  if (!currentAudioLoadingVideoIDs_.insert(*videoID).second) return;
  runtime::spawnDetached(loop_, audioTurn(self_, *videoID));
}

runtime::Task<void> ImageGenerationManager::audioTurn(std::weak_ptr<ImageGenerationManager*> weak,
                                                      std::string videoID) {
  auto self = weak.lock();
  if (!self) co_return;
  ImageGenerationManager* m = *self;
  m->record("image_feed_audio_generation_start", {{"videoID", videoID}});
  Result<void> sent;
  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  auto backend = m->deps_.backend ? m->deps_.backend() : nullptr;
  if (store && backend) {
    // Released before the creation call, for the same reason as in sendVideoMessage. No timer runs
    // against this call, unlike the one for videos.
    self.reset();
    auto created = co_await backend->createConversation("", true);
    self = weak.lock();
    if (!self) co_return;
    m = *self;
    store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
    if (!created.ok()) {
      sent = chat::chatError(created.error());
    } else if (store) {
      auto conversation = emptyConversation(created.value(), false, foundation::Date::now(m->loop_.clock()));
      insertAtFront(*store, conversation);
      const std::string text = "Generate Audio";
      auto [user, reply] = turnMessages(text, foundation::Date::now(m->loop_.clock()));
      store->edits().addTurn(conversation.localID, user, reply);
      TurnRequest request;
      request.kind = TurnRequest::Kind::audio;
      request.conversationLocalID = conversation.localID;
      request.conversationID = created.value();
      // The video itself is the attachment; the message text is the same for every sound turn.
      request.fileAttachments = {videoID};
      request.text = text;
      request.userMessageLocalID = user.localID;
      request.replyLocalID = reply.localID;
      self.reset();
      sent = co_await sendGenerationTurn(weak, std::move(request));
      self = weak.lock();
      if (!self) co_return;
      m = *self;
    }
  }
  if (!sent) {
    const Error& error = sent.error();
    m->record("image_feed_audio_generation_error", {{"readableDescription", error.describe()}, {"videoID", videoID}});
    m->showErrorMessage.send(LumoraToastMessage{
        .message = isResourceExhausted(error) ? "Audio generation limit reached. Please try again later."
                                              : (error.message().empty() ? error.describe() : error.message())});
  }
  // Allows sound to be requested for this video again. The earlier returns skip this only when the
  // manager, and the set with it, no longer exists.
  m->currentAudioLoadingVideoIDs_.erase(videoID);
}

// ---- Editing an uploaded picture ---------------------------------------------------

void ImageGenerationManager::editUploadedImage(std::string assetID, std::string prompt) {
  runtime::spawnDetached(loop_, editTurn(self_, std::move(assetID), std::move(prompt)));
}

// Returns the conversation's local ID and the response ID the next instruction should answer,
// which is empty for a new conversation. The map entry is a different pair: local ID and backend
// conversation ID. The caller must have checked that a store is available, because it is used here
// without a test.
std::pair<std::string, std::string> ImageGenerationManager::findOrCreateEditConversation(const std::string& assetID) {
  auto store = deps_.conversations();
  if (auto entry = imageAssetIDToEditImageConversationID_.find(assetID);
      entry != imageAssetIDToEditImageConversationID_.end()) {
    const std::string localID = entry->second.first;
    if (auto conversation = store->list().conversation(localID); conversation && !conversation->messages.empty()) {
      const auto& last = conversation->messages.back();
      // A conversation is continued only if its last message is a reply with a response ID. If
      // that reply is still loading, or ended without an ID, there is nothing to answer, so the
      // entry is replaced by a new conversation below.
      if (last.sender == models::Sender::zorb && last.responseID) return {localID, *last.responseID};
    }
    deps_.log.print("Could not find exiting conversation.");
    record("image_feed_image_edit_generation_error", {{"message", "Could not find exiting conversation."}});
  }
  auto conversation = emptyConversation(std::nullopt, true, foundation::Date::now(loop_.clock()));
  // The empty second value means that the backend has no conversation yet; editTurn creates one
  // when it sees that.
  imageAssetIDToEditImageConversationID_[assetID] = {conversation.localID, ""};
  const std::string localID = conversation.localID;
  insertAtFront(*store, std::move(conversation));
  return {localID, ""};
}

runtime::Task<void> ImageGenerationManager::editTurn(std::weak_ptr<ImageGenerationManager*> weak, std::string assetID,
                                                     std::string prompt) {
  auto self = weak.lock();
  if (!self) co_return;
  ImageGenerationManager* m = *self;
  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  auto backend = m->deps_.backend ? m->deps_.backend() : nullptr;
  if (!store || !backend) co_return;
  // Must come before addTurn below. Afterwards the last message would be the new placeholder,
  // which has no response ID, and the conversation would look impossible to continue.
  const auto [localID, parentResponseID] = m->findOrCreateEditConversation(assetID);

  auto [user, reply] = turnMessages(prompt, foundation::Date::now(m->loop_.clock()));
  auto& turns = m->hooks_->imageAssetIDToImageEditConversation;
  // The asset goes with the first instruction; later ones answer the last reply.
  const bool first = !turns.contains(assetID);
  // The subscript creates the entry if it is missing, so the contains check above has to run
  // first.
  auto& edit = turns[assetID];
  edit.messages.push_back({.messageLocalID = user.localID, .isUser = true, .text = prompt, .message = user});
  edit.messages.push_back({.messageLocalID = reply.localID, .isUser = false, .message = reply});
  // Sent once both messages are in the entry, so that listeners reading it find the complete turn.
  m->hooks_->imageAssetIDToImageEditConversationChangedFor.send(assetID);
  m->imageAssetIDToImageEditConversationShouldScrollToBottom.send(assetID);
  store->edits().addTurn(localID, user, reply);

  Result<void> sent;
  // An ID kept from an earlier instruction is used again; only an empty one leads to a creation
  // call.
  std::string conversationID = m->imageAssetIDToEditImageConversationID_[assetID].second;
  if (conversationID.empty()) {
    self.reset();
    auto created = co_await backend->createConversation("", true);
    self = weak.lock();
    if (!self) co_return;
    m = *self;
    if (created.ok()) {
      conversationID = created.value();
      // Kept for the following instructions, which then skip the creation. The store's
      // conversation gets the same ID on the next line, replacing the missing one it was inserted
      // with.
      m->imageAssetIDToEditImageConversationID_[assetID] = {localID, conversationID};
      store->edits().updateConversationID(localID, conversationID);
    } else {
      sent = chat::chatError(created.error());
    }
  }
  // A default Result counts as success, so this is also reached when no conversation had to be
  // created.
  if (sent) {
    TurnRequest request;
    request.kind = TurnRequest::Kind::imageEdit;
    request.conversationLocalID = localID;
    request.conversationID = conversationID;
    request.parentResponseID = parentResponseID;
    if (first) request.fileAttachments = {assetID};
    request.text = prompt;
    request.metadata = foundation::Json{
        {"modelConfigOverride", foundation::Json{{"modelMap", foundation::Json{{"imageEditModel", "lumora"}}}}}};
    request.userMessageLocalID = user.localID;
    request.replyLocalID = reply.localID;
    request.imageAssetID = assetID;
    self.reset();
    sent = co_await sendGenerationTurn(weak, std::move(request));
    self = weak.lock();
    if (!self) co_return;
    m = *self;
  }
  if (sent) co_return;
  const Error& error = sent.error();
  // A moderated edit is shown by the store; no toast here.
  if (error.describe().find("moderate") != std::string::npos) co_return;
  m->deps_.log.log("Image edit error: " + error.describe(), LogLevel::important);
  m->record("image_feed_image_edit_generation_error",
            {{"message", error.message()}, {"readableDescription", error.describe()}});
  m->showErrorMessage.send(LumoraToastMessage{.message = "Failed to edit image: " + error.describe()});
}

}  // namespace zorb::imagegen

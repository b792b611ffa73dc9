// LumoraGenerationTurns: a video made from a picture, as a turn over a
// temporary chat conversation (lumora_generation_turns.cpp sends its
// request): stopping a generation of the same picture still running, the
// conversation's creation time-out, retry, and the outcome of the turn.
// The record of running generations and their resumption after the
// background are in lumora_generation_turns_video_record.cpp.
#include "api/backend/backend_error.h"
#include "app/chat/chat_errors.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/lumora_generation_turns.h"
#include "app/imagegen/engine/image_generation_turn_request.h"
#include "platform/http/url_error.h"
#include "platform/runtime/task_group.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {

using telemetry::LogLevel;

// ---- Pure pieces --------------------------------------------------------------

std::string LumoraGenerationTurns::videoGenerationErrorText(const std::string& description) {
  // The rules are tried from top to bottom and the first substring found decides, so a description
  // containing both "Failed to respond." and "timed out" reads "Network connection error" without
  // the time-out note. Matching is case-sensitive, and the fourth entry contains a typographic
  // apostrophe that a straight one does not match.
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
  // A description that fits no rule is shown unchanged.
  return description;
}

// Builds the nested override from the parts that are present. Source "feed" and speech text "Hi"
// give a modelMap with videoGenSource "feed" and a videoGenModelConfig holding speechText "Hi";
// with neither part there is no metadata at all, not an empty object.
std::optional<foundation::Json> LumoraGenerationTurns::makeVideoGenerationMetadata(
    const std::optional<std::string>& source, const std::optional<std::string>& speechText) {
  foundation::Json modelMap = foundation::Json::object();
  if (source) modelMap["videoGenSource"] = *source;
  if (speechText) modelMap["videoGenModelConfig"] = foundation::Json{{"speechText", *speechText}};
  if (modelMap.empty()) return std::nullopt;
  return foundation::Json{{"modelConfigOverride", foundation::Json{{"modelMap", modelMap}}}};
}

// Joins picture URL, prompt and mode into the text of the turn. Prompt "waves" without URL or mode
// gives " waves --mode=normal", leading space included. runVideoTurn uses this both for the
// visible user message and for the request, so the two stay the same.
std::string LumoraGenerationTurns::videoTurnText(const VideoTurnArguments& arguments) {
  return arguments.attachmentImageURL.value_or("") + " " + arguments.prompt + " --mode=" +
         arguments.mode.value_or("normal");
}

// ---- Video --------------------------------------------------------------------

void LumoraGenerationTurns::makeVideo(const LumoraImage& image, const std::string& prompt,
                                       std::optional<std::string> mode, std::string source,
                                       std::optional<std::string> speechText) {
  loop_.assertCurrent();
  auto& log = deps_.log;
  record("lumora_video_gen_checkpoint_makevideo");
  // Used only in log lines; a picture without a URL gets a fresh ID there so that its entries can
  // still be told apart.
  const std::string itemID = image.imageURL.value_or(uuid());
  log.log("makeVideo called - image: " + itemID + ", imageURL: " + orNil(image.imageURL) +
              ", assetId: " + orNil(image.assetId) + ", mode: " + mode.value_or("default") + ", source: " + source,
          LogLevel::info);

  // A generation of the same picture still running is stopped first.
  if (image.imageURL && image.videoProgress > 0 && image.videoProgress < 100) {
    std::string shown = std::to_string(image.videoProgress);
    // std::to_string prints six decimals, so trailing zeros are cut: 42.500000 becomes 42.5, while
    // 50.000000 becomes "50." and gets one zero back as 50.0.
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.ends_with('.')) shown += '0';
    const std::string line = "Video currently generating (progress: " + shown + "%) - stopping inflight request";
    log.log(line, LogLevel::info);
    log.print(line);
    // The map holds the tasks that reconnectPendingVideoRequests started. Cancelling one ends the
    // local wait; the request to stop the responses on the backend is made separately below.
    if (auto task = imageURLToVideoTaskID_.find(*image.imageURL); task != imageURLToVideoTaskID_.end()) {
      task->second->cancel();
    }
    const auto record = imageURLToVideoGenConversationID();
    if (auto it = record.find(*image.imageURL); it != record.end()) {
      std::weak_ptr<LumoraGenerationTurns*> weak = self_;
      // The lambda captures nothing and takes its values as parameters, because those are copied
      // into the coroutine frame. Captures would live in the temporary closure, which is gone by
      // the time the coroutine resumes.
      runtime::spawnDetached(loop_, [](std::weak_ptr<LumoraGenerationTurns*> weak, std::string id) -> runtime::Task<void> {
        auto self = weak.lock();
        if (!self) co_return;
        LumoraGenerationTurns& m = **self;
        const std::string line = "Stopping inflight video request for conversationID: " + id;
        m.deps_.log.log(line, LogLevel::info);
        m.deps_.log.print(line);
        auto backend = m.deps_.backend ? m.deps_.backend() : nullptr;
        if (!backend) co_return;
        auto stopped = co_await backend->conversations().stopConversationInflightResponses(id);
        // A failed stop is only logged. makeVideo does not wait for this coroutine, so the new
        // generation starts either way.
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

  LumoraImage copy = image;
  copy.videoProgress = 0;
  copy.videoGenerationMode = mode;
  // Speech text wins over the prompt as the stored prompt. If there is no speech text and the
  // prompt is empty, the picture keeps the one it had.
  if (speechText) {
    copy.originalPrompt = speechText;
    posts_->updateSavedPostImage(image, *speechText);
  } else if (!prompt.empty()) {
    copy.originalPrompt = prompt;
    posts_->updateSavedPostImage(image, prompt);
  }
  placement_->updateImages.send(copy);

  // Drops what is kept under the previous video's job ID, in both the local and the remote map, so
  // a lookup by that ID no longer finds the old video.
  if (image.videoJobId) {
    log.log("Removing audio cache for videoJobId: " + *image.videoJobId, LogLevel::info);
    log.print("Removing audio cache for videoJobId");
    downloads_->videoReferenceToLocalVideo().erase(*image.videoJobId);
    hooks_->imageReferenceToRemoteVideo.erase(*image.videoJobId);
  }

  log.log("Starting video generation process for image: " + orNil(image.imageURL), LogLevel::info);
  log.print("Pressing video... " + itemID + "\n");
  const std::optional<std::string> postID = image.associatedPostID();
  // The URL is the key of the running-generation record, the durations and the progress messages,
  // so nothing can be started without it.
  if (!image.imageURL) {
    log.log("makeVideo failed: No image URL available", LogLevel::error);
    signals_->showErrorMessage().send(LumoraToastMessage{.message = "Could not generate video: no image url"});
    record("image_feed_video_generation_error",
           {{"readableDescription", "Image URL is missing."}, {"source", source}, {"isClientError", "true"}});
    return;
  }
  std::weak_ptr<LumoraGenerationTurns*> weak = self_;
  // Posted to the loop, so listeners hear of the progress after this call has returned. The value
  // 0.5 lies within the range above 0 and below 100 that makeVideo treats as running; a failure
  // announces 0 instead.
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
  // The picture travels in one of two ways: an asset ID becomes a file attachment, otherwise the
  // URL goes to the front of the turn's text. The plain imageURL argument is set in both cases, as
  // it identifies the generation.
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

// Called by the retry button of the toast with the arguments of the failed attempt. It goes
// straight to sendVideoMessage, so the prompt update and cache removal of makeVideo are not
// repeated.
void LumoraGenerationTurns::retryVideoMessage(VideoTurnArguments arguments) {
  loop_.assertCurrent();
  // An empty value takes the place of the toast that offered the retry.
  signals_->showErrorMessage().send(std::nullopt);
  deps_.log.log("sendVideoMessage called - imageURL: " + arguments.imageURL + ", mode: " +
                    arguments.mode.value_or("default") + ", source: " + arguments.source,
                LogLevel::info);
  // Changes only what is recorded in telemetry; the turn itself is built the same way as the first
  // time.
  arguments.isRetry = true;
  runtime::spawnDetached(loop_, sendVideoMessage(self_, std::move(arguments)));
}

// Races the creation against a sleep and takes the result of whichever finishes first. With a
// limit of 5 seconds, an answer after 2 gives the conversation ID, and no answer by then gives a
// timed-out URL error.
runtime::Task<Result<std::string>> LumoraGenerationTurns::createConversationWithTimeout(
    std::weak_ptr<LumoraGenerationTurns*> weak) {
  auto self = weak.lock();
  if (!self) co_return Error::cancelled();
  auto backend = (**self).deps_.backend ? (**self).deps_.backend() : nullptr;
  if (!backend) co_return Error("imagegen", "No backend.");
  const auto timeout = (**self).deps_.conversationCreationTimeout;
  self.reset();
  std::vector<runtime::Task<Result<std::string>>> racers;
  // The backend is passed as a parameter, not captured, so that the coroutine frame holds its own
  // shared pointer while it waits.
  racers.push_back([](std::shared_ptr<backend::ZorbBackendProtocol> backend) -> runtime::Task<Result<std::string>> {
    auto created = co_await backend->conversations().createConversation("", true);
    if (!created.ok()) co_return chat::chatError(created.error());
    co_return created.value();
  }(backend));
  racers.push_back([](std::chrono::milliseconds timeout) -> runtime::Task<Result<std::string>> {
    auto slept = co_await runtime::sleep(timeout);
    // A sleep that was interrupted passes on its own error, so it is not mistaken for a real
    // time-out.
    if (!slept) co_return slept.error();
    // sendVideoMessage recognises this code and uses it to choose the toast text and the telemetry
    // fields.
    co_return http::urlError(http::UrlErrorCode::timedOut, "The request timed out.");
  }(timeout));
  co_return co_await runtime::whenAny(std::move(racers));
}

// First half of a video turn: it obtains a conversation ID and then hands the rest to runVideoTurn
// through the store's tasks.
runtime::Task<void> LumoraGenerationTurns::sendVideoMessage(std::weak_ptr<LumoraGenerationTurns*> weak,
                                                             VideoTurnArguments arguments) {
  auto self = weak.lock();
  if (!self) co_return;
  LumoraGenerationTurns* m = *self;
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
  // Held locally for now. It enters the store's list only in runVideoTurn, so a failed creation
  // leaves no empty conversation behind.
  auto conversation = emptyConversation(std::nullopt, true, foundation::Date::now(m->loop_.clock()));
  m->deps_.log.log("Creating temporary conversation for video generation", LogLevel::info);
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
    // The handler can be pressed long after this coroutine has ended, so it owns a copy of the
    // arguments and checks the weak token first.
    toast.retryHandler = [weak, arguments] {
      if (auto self = weak.lock()) (*self)->retryVideoMessage(arguments);
    };
    m->signals_->showErrorMessage().send(std::move(toast));
    // Takes back the 0.5 that makeVideo announced, for the picture and its post.
    m->announceVideoProgress(arguments.imageURL, arguments.mediaPostID, 0);
    co_return;
  }
  // Must be set before the lambda below copies the conversation, since runVideoTurn sends nothing
  // without an ID.
  conversation.conversationID = created.value();
  m->deps_.log.log("Created conversation with ID: " + created.value(), LogLevel::info);
  m->record("lumora_video_gen_checkpoint_sendVideoMessage2", {{"isRetry", boolText(arguments.isRetry)}});
  store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  if (!store) co_return;
  // The task is registered under the conversation ID. Its lambda is no coroutine itself: it calls
  // runVideoTurn, whose by-value parameters give the coroutine its own copies.
  store->tasks().startGeneratingTask(created.value(), [weak, arguments, conversation] {
    return runVideoTurn(weak, arguments, conversation);
  });
}

// Second half of a video turn: records the generation as running, sends the request, then
// publishes either the duration or the error. The result is also returned to the store's task.
runtime::Task<Result<void>> LumoraGenerationTurns::runVideoTurn(std::weak_ptr<LumoraGenerationTurns*> weak,
                                                                 VideoTurnArguments arguments,
                                                                 models::Conversation conversation) {
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  LumoraGenerationTurns* m = *self;
  m->record("lumora_video_gen_checkpoint_sendVideoMessage3");
  const auto started = m->loop_.clock().now();
  // The published map is copied, changed and sent as a whole, so subscribers are told. The
  // picture's earlier duration goes first, and a failed run therefore leaves none.
  auto durations = m->imageURLToVideoGenDuration_.value();
  durations.erase(arguments.imageURL);
  m->imageURLToVideoGenDuration_.send(durations);
  m->record("image_feed_video_generation_start",
            {{"imageURL", arguments.imageURL}, {"isRetry", boolText(arguments.isRetry)}});
  m->deps_.log.log("Calling _sendVideoMessage", LogLevel::info);

  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  Result<void> sent;
  if (store && conversation.conversationID) {
    // Written before the request is sent, so that reconnectPendingVideoRequests can find the
    // generation while it runs. If this object is gone when the wait ends, the entry stays in the
    // settings and can be resumed later.
    m->setVideoGenConversationID(arguments.imageURL, *conversation.conversationID);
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
    if (!self) co_return sent;
    m = *self;
  }

  if (sent) {
    const double seconds = std::chrono::duration<double>(m->loop_.clock().now() - started).count();
    m->deps_.log.log("Video generation completed successfully in " + std::to_string(seconds) + " seconds",
                     LogLevel::info);
    // Read again instead of reusing the earlier copy: generations of other pictures may have
    // changed the map during the wait, and sending the old copy would undo that.
    durations = m->imageURLToVideoGenDuration_.value();
    durations[arguments.imageURL] = seconds;
    m->imageURLToVideoGenDuration_.send(durations);
    m->deps_.log.log("send done - setting to nil for " + arguments.imageURL, LogLevel::important);
    m->setVideoGenConversationID(arguments.imageURL, std::nullopt);
    co_return sent;
  }

  const Error& error = sent.error();
  m->deps_.log.log("Video generation error: " + error.describe(), LogLevel::important);
  // From here on the generation no longer counts as running, so a later reconnect does not pick it
  // up.
  m->setVideoGenConversationID(arguments.imageURL, std::nullopt);
  m->videoGenerationError_.send({arguments.imageURL, error.message()});
  m->signals_->setLightboxLiked().send({arguments.imageURL, false});
  m->announceVideoProgress(arguments.imageURL, arguments.mediaPostID, 0);
  std::string message;
  if (isResourceExhausted(error)) {
    message = "Video limit reached.";
    m->signals_->showErrorMessage().send(LumoraToastMessage{.kind = LumoraToastMessage::Kind::rateLimitVideo, .message = message});
  } else {
    // Telemetry gets this text as it is, while the toast gets the mapped one: "request timed out"
    // is shown as "Network connection error (timed out)".
    message = error.message().empty() ? error.describe() : error.message();
    m->signals_->showErrorMessage().send(LumoraToastMessage{.message = videoGenerationErrorText(message)});
  }
  m->record("image_feed_video_generation_error", {{"imageURL", arguments.imageURL},
                                                  {"message", message},
                                                  {"readableDescription", error.describe()},
                                                  {"source", arguments.source}});
  m->deps_.log.log("send done - setting to nil for " + arguments.imageURL, LogLevel::important);
  m->setVideoGenConversationID(arguments.imageURL, std::nullopt);
  co_return sent;
}

}  // namespace zorb::imagegen

// The response stream loop: one call consumes the chunks of one reply and
// turns each into edits of the conversation, then finishes the reply.
//
// The reply text is accumulated here, trimmed as it grows, and written to the
// message at most once per `textCommitInterval` of the loop's clock (and
// before any other edit of the reply, and at the end). Writing the text
// copies it (into the list, the tree and the channels), so writing it on
// every token would make a long reply quadratic; the interval grows with the
// text (50 ms up to 4 KB, then in proportion), which keeps the copying per
// second, and so the cost of a token, independent of the reply's length.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <string_view>
#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/models/imagegen/upload_asset_hosts.h"
#include "app/models/message_changes.h"
#include "app/models/text_utils.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using telemetry::LogLevel;
namespace changes = models::MessageChanges;

namespace {

constexpr auto kTextCommitInterval = std::chrono::milliseconds(50);
// The most pulls read on one turn of the main loop (see the loop below).
constexpr std::size_t kPullsPerTurn = 16;
constexpr std::size_t kTextCommitBytes = 4 * 1024;

runtime::Clock::Duration textCommitInterval(std::size_t textSize) {
  // Whole steps of 4096 bytes: 3000 bytes give 0, raised to 1, so 50 ms; 40960 bytes give 10, so
  // 500 ms. Without the lower bound a short text would get an interval of zero and be written on
  // each token.
  const std::size_t steps = std::max<std::size_t>(1, textSize / kTextCommitBytes);
  return kTextCommitInterval * static_cast<long>(steps);
}

// The first two are the ends of an inclusive range: attachmentProgress takes categories 1 to 4,
// while brontalProgress takes exactly 6.
constexpr int kCategoryAttachments = 1;
constexpr int kCategoryHistoryWebpageAttachments = 4;
constexpr int kCategoryBrontalRollout = 6;
constexpr int kStatePending = 1;
constexpr int kLayoutUnified = 1;
constexpr int kLayoutBrontal = 3;
constexpr int kLayoutFunctionCall = 4;

// A decimal integer with an optional sign and nothing else, without overflow.
std::optional<std::int64_t> readInteger(std::string_view text) {
  // std::from_chars reads a minus sign but not a plus, so the plus is dropped by hand; a lone "+"
  // then fails the empty check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the text: "12a" stops before the "a" and gives nothing, and so does a
  // value that does not fit 64 bits.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The state one call of the loop carries from chunk to chunk.
struct StreamLoopState {
  // The raw text with its white space. Companion replies are cleaned from it at each write, and
  // its being empty is what marks the next reply token as the first.
  std::string accumulated;
  // The accumulated text trimmed of white space at both ends, and the white
  // space seen after it that a later token may bring back in.
  std::string display;
  std::string trailingSpace;
  // True while the accumulated text is newer than the text in the message.
  bool textPending = false;
  runtime::Clock::TimePoint lastTextCommit{};
  // The IDs already applied. Later chunks may repeat them, and responseIDs compares against both
  // before it touches the reply.
  std::optional<std::string> userResponseID;
  std::optional<std::string> zorbResponseID;
  // Exact JSON of the cards taken so far, including those kept out of `cards`, so a repeat is
  // recognised in either case.
  std::vector<std::string> seenCardTexts;
  std::vector<models::ZorbCard> cards;
  bool softStopped = false;
  bool unifiedLayout = false;
  bool brontalLayout = false;
  // Media flags.
  bool awaitingImageCount = true;
  // Cleared when the first streamed image is counted; an image count that comes after it creates
  // no placeholders.
  bool placeholdersAllowed = true;
  bool firstImagePending = true;
  bool streamedImageSeen = false;
};

namespace {

// Applies chunks to one turn's messages, one `handle` call per chunk in stream order. Text may
// still be held back after `handle` returns, so the caller has to call `commitText` after the last
// chunk and before finishing the reply. The store and the turn are held by reference and must
// outlive the loop.
class StreamLoop {
 public:
  StreamLoop(ConversationsManager& store, const ConversationsManager::StreamTurn& turn)
      : store_(store), turn_(turn) {
    // A reply that starts with text goes on from it: the next token is appended, and the
    // first-token steps are skipped because the accumulated text is not empty. The starting text
    // is not marked pending, so it is written only along with a later token.
    state_.accumulated = turn.initialText.value_or("");
    extendDisplay(state_.accumulated);
  }

  void handle(const ResponseChunk& chunk) {
    const bool plainText =
        chunk.token && !chunk.token->empty() && !chunk.messageTag && !chunk.isThinking && !chunk.isSoftStop;
    // Held-back text goes out before a chunk that has no token or that carries a tag, thinking or
    // a soft stop, so that finishing or rebuilding the reply below finds the text received so far.
    if (!plainText) commitText();
    attachmentProgress(chunk);
    // The reply is finished here while the stream goes on, and later chunks are still applied.
    // consumeResponseStream finishes it again at a normal end, so finishMessage runs more than
    // once for such a turn.
    if (turn_.finishOnSoftStop && chunk.isSoftStop) {
      store_.finishMessage(turn_.conversationLocalID, turn_.zorbMessageLocalID, turn_.imageAssetID);
      state_.softStopped = true;
    }
    // An empty list means the chunk has nothing to say about media types; it does not clear those
    // set earlier.
    if (chunk.userResponse && !chunk.userResponse->mediaTypes.empty()) {
      store_.list().applyMessageChange(turn_.conversationLocalID, turn_.userMessageLocalID,
                                       changes::setMediaTypes(chunk.userResponse->mediaTypes));
    }
    if (chunk.modelResponse && !chunk.modelResponse->mediaTypes.empty()) {
      editReply(changes::setMediaTypes(chunk.modelResponse->mediaTypes));
    }
    if (chunk.modelResponse && !chunk.modelResponse->model.empty()) {
      editReply(changes::setModel(chunk.modelResponse->model));
    }
    if (chunk.survey && !models::trimmedWhitespaceAndNewlines(chunk.survey->title).empty()) {
      editReply(changes::setSurvey(chunk.survey->survey));
    }
    // Comes after the soft-stop check, so one chunk can both stop the reply and bring its final
    // message, and before the steps below, so that their edits land on the rebuilt message and are
    // not overwritten by it.
    finalAnswerAfterSoftStop(chunk);
    brontalProgress(chunk);
    responseIDs(chunk);
    results(chunk);
    media(chunk);
    // Layout goes before the token: applyDecision reads the layout flags, and a chunk may carry
    // both its layout and its first step token.
    layout(chunk);
    token(chunk);
    cards(chunk);
  }

  // Writes the accumulated text to the reply when it changed since the last write.
  void commitText() {
    if (!state_.textPending) return;
    state_.textPending = false;
    state_.lastTextCommit = store_.context().loop().clock().now();
    // Companion text is cleaned as a whole each time, since a cleaning rule may span tokens; other
    // replies use the trimmed text already kept up to date.
    std::string text = turn_.isCompanionSelected ? models::trimmedWhitespaceAndNewlines(
                                                       ConversationsManager::cleanCompanionReplyText(state_.accumulated))
                                                 : state_.display;
    editReply(changes::setText(std::move(text), store_.context().now()));
  }

  // Appends a token to the trimmed text, looking only at the token and the
  // white space held back before it.
  void extendDisplay(std::string_view token) {
    // With "Hi" shown, a token " " is all white space and is held back. The next token "there\n"
    // makes the piece " there\n": its core "there" starts at 1, so the space and the core are
    // appended, giving "Hi there", and "\n" is held back in turn.
    std::string piece = state_.trailingSpace;
    piece.append(token);
    const std::string core = models::trimmedWhitespaceAndNewlines(piece);
    if (core.empty()) {
      // White space before the first visible character is dropped for good; after it, the space is
      // kept in case more text follows.
      state_.trailingSpace = state_.display.empty() ? std::string() : std::move(piece);
      return;
    }
    const std::size_t at = piece.find(core);
    if (!state_.display.empty()) state_.display.append(piece, 0, at);
    state_.display.append(core);
    state_.trailingSpace = piece.substr(at + core.size());
  }

 private:
  void editReply(const models::MessageChange& change) {
    store_.list().applyMessageChange(turn_.conversationLocalID, turn_.zorbMessageLocalID, change);
  }

  void attachmentProgress(const ResponseChunk& chunk) {
    if (!chunk.progressReport) return;
    const int category = chunk.progressReport->category;
    if (category < kCategoryAttachments || category > kCategoryHistoryWebpageAttachments) return;
    const bool pending = chunk.progressReport->state == kStatePending;
    // Any state other than pending puts the reply back to normal loading, whichever of the four
    // categories reported it.
    editReply(changes::setLoadingState(pending ? Message::State::LoadingState::readingAttachments
                                               : Message::State::LoadingState::normal));
  }

  void finalAnswerAfterSoftStop(const ResponseChunk& chunk) {
    if (!state_.softStopped || !chunk.modelResponse || !chunk.modelResponse->asMessage) return;
    // A copy, since the chunk is read-only and several fields are overwritten below.
    std::optional<Message> rebuilt = chunk.modelResponse->asMessage;
    store_.applyVideoGenerationResponse(turn_.conversationLocalID, turn_.userMessageLocalID, chunk, turn_.videoID,
                                        turn_.videoImageAssetID);
    // The message to replace is looked up in the tree as the newest leaf by creation time. An
    // undated leaf counts as older than a dated one, and on a tie the leaf met first stays.
    store_.list().applyConversationChange(turn_.conversationLocalID, [&](Conversation& conversation) {
      const Message* current = nullptr;
      for (const auto& leaf : conversation.messageTree.leaves()) {
        const Message* m = conversation.messageTree.find(leaf);
        if (!m) continue;
        if (!current || current->createTime.value_or(models::Date::fromReferenceSeconds(-1e18)) <
                            m->createTime.value_or(models::Date::fromReferenceSeconds(-1e18))) {
          current = m;
        }
      }
      if (!current) return;
      // The server's message knows nothing of the app's own side of the reply. Keeping the parent
      // and local ID leaves it at the same place in the tree, and the times, survey and
      // suggestions gathered while streaming are carried over rather than lost.
      rebuilt->parentLocalID = current->parentLocalID;
      rebuilt->localID = current->localID;
      rebuilt->followUpSuggestions = current->followUpSuggestions;
      rebuilt->thinkingFirstTokenAppearDate = current->thinkingFirstTokenAppearDate;
      rebuilt->plumbexItemsFirstTokenAppearDate = current->plumbexItemsFirstTokenAppearDate;
      rebuilt->firstTokenAppearDate = current->firstTokenAppearDate;
      rebuilt->createTime = current->createTime;
      rebuilt->thinkingStartTime = current->thinkingStartTime;
      rebuilt->thinkingEndTime = current->thinkingEndTime;
      rebuilt->survey = current->survey;
      rebuilt->toolUseCards.clear();
      // Needs both messages, so it has to run while the old one is still in the tree.
      rebuilt->generatedImages = ConversationsManager::imagesOrdered(*current, *rebuilt);
      // `current` points into the tree and must not be used after the removal, hence the copied
      // ID.
      const std::string oldID = current->localID;
      conversation.messageTree.remove(oldID);
      conversation.messageTree.add(*rebuilt);
      // The flat message list is derived from the tree, so it would still show the old message if
      // it were not rebuilt here.
      conversation.messages = conversation.messageTree.currentTrail();
    });
  }

  void brontalProgress(const ResponseChunk& chunk) {
    if (!chunk.progressReport) return;
    const auto& report = *chunk.progressReport;
    if (report.state != kStatePending || report.category != kCategoryBrontalRollout || !report.percentage) return;
    // The report's message holds the index as text: "3" with a percentage of 40 sets entry 3 to
    // 40. A message that is not a plain integer is ignored.
    auto index = readInteger(report.message);
    if (!index) return;
    editReply(changes::setBrontalProgress(*index, *report.percentage));
  }

  void responseIDs(const ResponseChunk& chunk) {
    // The user's ID is handled first because the check below depends on it. It goes on the user's
    // message and also on the reply as its parent.
    if (chunk.userResponse && !chunk.userResponse->responseID.empty()) {
      const std::string& id = chunk.userResponse->responseID;
      store_.tasks().removeWaitingConversationLocalID(turn_.conversationLocalID);
      store_.context().log("Received user response ID: " + chunk.responseID, LogLevel::success);
      store_.list().applyMessageChange(turn_.conversationLocalID, turn_.userMessageLocalID, changes::setResponseID(id));
      editReply(changes::setParentResponseID(id));
      state_.userResponseID = id;
    }
    const std::string& id = chunk.responseID;
    // A chunk's response ID may be that of the user's message. With user ID "u1" recorded, a chunk
    // bearing "u1" is skipped, the first with "r1" sets the reply's ID, and further ones with "r1"
    // do nothing.
    if (!id.empty() && state_.userResponseID != id && state_.zorbResponseID != id) {
      store_.context().log("Received zorb response ID: " + id, LogLevel::success);
      // The callback gets its own copy of the ID and a plain store pointer, so it does not refer
      // to this loop or its turn.
      const std::string conversationLocalID = turn_.conversationLocalID;
      ConversationsManager* store = &store_;
      editReply(changes::setResponseIDFromRecord(
          id, [store, conversationLocalID] { store->tasks().removeWaitingConversationLocalID(conversationLocalID); }));
      state_.zorbResponseID = id;
    }
  }

  void results(const ResponseChunk& chunk) {
    if (chunk.posts && !chunk.posts->empty()) {
      editReply(changes::filePostsResult(changes::routingOf(chunk), *chunk.posts));
    }
    // Plain and cited results are joined, plain ones first, and filed in a single edit.
    std::vector<models::WebSearchResult> web;
    if (chunk.webResults) web = *chunk.webResults;
    if (chunk.citedWebResults) web.insert(web.end(), chunk.citedWebResults->begin(), chunk.citedWebResults->end());
    if (!web.empty()) editReply(changes::fileWebResults(changes::routingOf(chunk), std::move(web)));
    if (chunk.memoryReferences && !chunk.memoryReferences->empty()) {
      editReply(changes::setMemoryReferences(chunk.memoryReferences));
    }
    if (chunk.followUpSuggestions && !chunk.followUpSuggestions->empty()) {
      editReply(changes::setFollowUpSuggestions(chunk.followUpSuggestions));
    }
  }

  // The image, video and audio payloads of a chunk.
  void media(const ResponseChunk& chunk) {
    // Runs first because it may create the placeholders, and because streamedImage needs its
    // answer.
    const bool firstImageDue = imageCount(chunk);
    aspectRatio(chunk);
    streamedImage(chunk, firstImageDue);
    video(chunk);
    audio(chunk);
  }

  // Creates the placeholder images once; returns whether the first-image
  // analytics are due with this chunk.
  bool imageCount(const ResponseChunk& chunk) {
    // Placeholders exist already; the first image stays due until one has been streamed.
    if (!state_.awaitingImageCount) return state_.firstImagePending;
    const std::int64_t count = ConversationsManager::imageCount(chunk, turn_.imageLimit);
    if (count >= 1 && state_.placeholdersAllowed) {
      store_.applyImageGenerationResponse(turn_.conversationLocalID, turn_.zorbMessageLocalID, chunk, count,
                                          turn_.imageAssetID);
      state_.awaitingImageCount = false;
      return true;
    }
    // Reached with no count yet, or with a count that came after the first image. In the second
    // case the result is false: placeholders are no longer allowed and the first image has been
    // logged.
    return count < 1 && state_.firstImagePending;
  }

  void aspectRatio(const ResponseChunk& chunk) {
    if (!chunk.imageDimensions) return;
    const auto& dimensions = *chunk.imageDimensions;
    // A zero side would give a ratio of zero or a division by zero. Otherwise 1280 by 720 gives
    // about 1.78, the casts keeping the fraction.
    if (dimensions.width == 0 || dimensions.height == 0) return;
    const double ratio = static_cast<double>(dimensions.width) / static_cast<double>(dimensions.height);
    console("aspectRatio: " + std::to_string(ratio) + " from " + std::to_string(dimensions.width) + "x" +
            std::to_string(dimensions.height));
    store_.edits().setImageGenerationTargetAspectRatio(turn_.conversationLocalID, turn_.zorbMessageLocalID, ratio);
    // When the turn edits an existing image, the ratio is also copied to that image's edit
    // conversation; a missing manager, conversation or message just ends the step.
    if (!turn_.imageAssetID) return;
    const auto manager = store_.context().imageGenerationManager();
    if (!manager) return;
    auto it = manager->imageAssetIDToImageEditConversation.find(*turn_.imageAssetID);
    if (it == manager->imageAssetIDToImageEditConversation.end()) return;
    auto index = ConversationsManager::imageEditMessageIndex(it->second, turn_.zorbMessageLocalID);
    if (!index) return;
    it->second.messages[*index].aspectRatio = ratio;
    // The message was changed in place inside the map, so listeners have to be told by hand.
    manager->imageAssetIDToImageEditConversationChangedFor.send(*turn_.imageAssetID);
  }

  void streamedImage(const ResponseChunk& chunk, bool firstImageDue) {
    if (!chunk.streamedImage || chunk.streamedImage->imageID.empty()) {
      // No image in this chunk: the pending first-image analytics are carried to the next one.
      state_.firstImagePending = firstImageDue;
      return;
    }
    const auto& streamed = *chunk.streamedImage;
    const std::string& imageID = streamed.imageID;
    if (!state_.streamedImageSeen) {
      store_.context().logEvent("generated_image_normal_load", std::nullopt, std::nullopt,
                      telemetry::trackersWithoutProductAnalytics());
    }
    // A finished image under this gate is applied as a generated image first; the streaming update
    // below still follows.
    if (streamed.progress == 100 && store_.context().checkGate("ios_use_lumora_model_override")) {
      store_.applyGeneratedImage(turn_.conversationLocalID, turn_.zorbMessageLocalID, chunk);
    }
    store_.applyStreamingImageGenerationResponse(turn_.conversationLocalID, turn_.zorbMessageLocalID, chunk, imageID,
                                                 turn_.imageAssetID);
    if (firstImageDue) {
      store_.context().logEvent("chat_image_generated", std::nullopt, std::nullopt,
                      telemetry::trackersWithoutProductAnalytics());
      if (store_.context().services().logFirstTokenTime) {
        store_.context().services().logFirstTokenTime(telemetry::QueryType::image, chunk.responseID);
      }
      // From here a late image count must not put placeholders over an image already streamed.
      state_.placeholdersAllowed = false;
    }
    state_.streamedImageSeen = true;
    state_.firstImagePending = false;
  }

  void video(const ResponseChunk& chunk) {
    if (!chunk.video) return;
    const auto& video = *chunk.video;
    // Progress is announced before the moderation and address checks, so a chunk that ends the
    // video still reports it.
    if (video.progress) {
      VideoProgress progress{video.imageReference, turn_.videoImageAssetID, static_cast<double>(*video.progress)};
      console("===== updating video progress: (" + progress.key + ", " + progress.imageAssetID.value_or("nil") + ", " +
              std::to_string(progress.progress) + ")");
      store_.channels().announceVideoProgress(progress);
    }
    const auto manager = store_.context().imageGenerationManager();
    // A moderated video stops here, before its address could be stored, counted or announced. The
    // toast and the streaming error need a manager, and the error also needs the turn's video ID;
    // the analytics event is sent regardless.
    if (video.moderated.value_or(false)) {
      const std::string text = store_.videoModeratedText();
      if (manager) {
        LumoraToastMessage toast;
        toast.message = text;
        manager->showErrorMessage.send(toast);
      }
      store_.context().logEvent("image_feed_video_generation_moderated", std::nullopt,
                      telemetry::AnalyticsProperties{{"message", text}}, telemetry::allTrackers());
      if (turn_.videoID && manager) manager->videoGenerationStreamingError.send(*turn_.videoID);
      return;
    }
    // A chunk without an address carries progress at most.
    if (!video.videoURL) return;
    const std::string& reference = video.imageReference;
    const std::string& videoURL = *video.videoURL;
    if (manager) {
      if (manager->incrementVideosGenerated) manager->incrementVideosGenerated();
      manager->imageReferenceToRemoteVideo[reference] = videoURL;
    }
    // An image reference on a server of the user's uploads is the user's own.
    const bool userUploaded = std::any_of(imagegen::kUploadAssetHosts.begin(), imagegen::kUploadAssetHosts.end(),
                                          [&](std::string_view host) { return reference.find(host) != std::string::npos; });
    store_.context().logEvent("image_feed_video_generated", std::nullopt,
                    telemetry::AnalyticsProperties{{"image_url", reference},
                                                   {"video_url", videoURL},
                                                   {"mode", video.mode},
                                                   {"model_name", video.modelName},
                                                   {"is_user_uploaded", userUploaded}},
                    telemetry::allTrackers());
    console("----- video streamed: " + videoURL);
    store_.channels().announceVideoStreamed(
        VideoStreamed{reference, turn_.videoImageAssetID, videoURL, video.audioURLs, video.mode, video.modelName});
  }

  void audio(const ResponseChunk& chunk) {
    if (!chunk.audio || chunk.audio->audioURLs.empty()) return;
    const auto& audio = *chunk.audio;
    const auto count = static_cast<std::int64_t>(audio.audioURLs.size());
    console("===== received audio generation response: " + audio.videoID + " with " + std::to_string(count) +
            " audio URLs");
    store_.context().logEvent("image_feed_audio_generated", std::nullopt,
                    telemetry::AnalyticsProperties{{"video_id", audio.videoID}, {"audio_count", count}},
                    telemetry::allTrackers());
    store_.channels().announceAudioStreamed(AudioStreamed{audio.videoID, audio.audioURLs});
  }

  // A debug line of the app log, for following media generation by hand;
  // never on the standard output, which carries what the user asked for.
  void console(const std::string& line) const { store_.context().log(line, telemetry::LogLevel::info); }

  void layout(const ResponseChunk& chunk) {
    if (!chunk.layout) return;
    const int reasoning = chunk.layout->reasoningLayout;
    // The unified and brontal flags stay set for the rest of the stream and make applyDecision
    // copy step text into the thinking message. The function-call layout sets no flag and counts
    // only when its gate is on.
    if (reasoning == kLayoutUnified) {
      editReply(changes::markReasoningUnified());
      state_.unifiedLayout = true;
    } else if (reasoning == kLayoutBrontal) {
      editReply(changes::markBrontal());
      state_.brontalLayout = true;
    } else if (reasoning == kLayoutFunctionCall && store_.context().checkGate("ios_function_call_display_thinking_inline")) {
      editReply(changes::markFunctionCallModel());
    }
    if (chunk.layout->effort) editReply(changes::setEffort(chunk));
  }

  void token(const ResponseChunk& chunk) {
    if (!chunk.token || chunk.token->empty()) return;
    const std::string& token = *chunk.token;
    // Does not end the routing: the same token also goes to the research step when the chunk has a
    // step ID.
    if (chunk.messageTag == "tool_usage_card") editReply(changes::appendToolUseCard(chunk.token));
    // A tagged token belongs to a research step only if it has a step ID and the tag is not
    // "final". Other tagged tokens go on to the thinking or the reply text below.
    if (chunk.messageTag && *chunk.messageTag != "final" && chunk.messageStepID) {
      applyDecision(chunk);
      return;
    }
    if (chunk.isThinking) {
      editReply(changes::appendThinking(chunk.token, store_.context().now()));
      return;
    }
    // The first token is written at once, whatever the interval, so the reply appears without
    // delay, and its stamps and events follow the written text. A first token of white space alone
    // counts too, though nothing visible is shown yet.
    if (state_.accumulated.empty()) {
      state_.accumulated += token;
      extendDisplay(token);
      state_.textPending = true;
      commitText();
      firstToken(chunk);
      return;
    }
    state_.accumulated += token;
    extendDisplay(token);
    state_.textPending = true;
    // No timer runs: text held back here waits for a later token, a chunk that forces a write, or
    // the end of the stream.
    if (store_.context().loop().clock().now() - state_.lastTextCommit >= textCommitInterval(state_.display.size())) {
      commitText();
    }
  }

  // Reads the tag and the token without checking them; `token` calls it only when both are
  // present.
  void applyDecision(const ResponseChunk& chunk) {
    editReply(changes::mergeResearchStep(changes::researchChunkOf(chunk), store_.context().now(),
                                         [this](int level, std::string_view line) {
                                           store_.context().log(line, static_cast<LogLevel>(level));
                                         }));
    if (!state_.unifiedLayout && !state_.brontalLayout) return;
    const auto tag = models::PlumbexItem::parseMessageTag(*chunk.messageTag);
    // Known tags other than assistant stay in the research step alone; a tag that cannot be parsed
    // is still added to the thinking text.
    if (tag && *tag != models::PlumbexItem::MessageTag::assistant) return;
    const std::string token = *chunk.token;
    editReply(changes::custom([token](Message& m) {
      if (m.thinkingMessage) {
        *m.thinkingMessage += token;
      } else {
        m.thinkingMessage = token;
      }
    }));
  }

  void firstToken(const ResponseChunk& chunk) {
    store_.context().log("First token appear!!! " + *chunk.token, LogLevel::important);
    editReply(changes::stampFirstToken(store_.context().now()));
    store_.context().logEvent("chat_message_text_loaded", std::nullopt, std::nullopt,
                    telemetry::trackersWithoutProductAnalytics());
    // Without a scene callback the scene counts as active.
    const bool sceneActive = !store_.context().services().isSceneActive || store_.context().services().isSceneActive();
    const bool selected = store_.list().selectedConversationLocalID().value() == turn_.conversationLocalID;
    store_.context().logEvent("chat_message_token_loaded", std::nullopt,
                    telemetry::AnalyticsProperties{{"type", std::string("first_message_token_appear")},
                                                   {"is_active", sceneActive && selected},
                                                   {"sceneIsActive", sceneActive},
                                                   {"isSelectedConversation", selected}},
                    telemetry::allTrackers());
    // Logged only when the user could see the token arrive: the scene active and this conversation
    // selected.
    if (sceneActive && selected) {
      store_.context().logEvent("chat_message_token_first", std::nullopt, std::nullopt, telemetry::allTrackers());
    }
    if (store_.context().services().logFirstTokenTime) {
      store_.context().services().logFirstTokenTime(telemetry::QueryType::text, chunk.responseID);
    }
  }

  void cards(const ResponseChunk& chunk) {
    if (!chunk.cardJSON || chunk.cardJSON->empty()) return;
    if (!store_.context().checkGate("ios_cards_enabled") || !store_.context().services().parseCard) return;
    const std::string& json = *chunk.cardJSON;
    // Parsed before the repeat check so that the skip message can name the card's ID. A card that
    // fails to parse is not remembered, so a repeat of it is tried and logged again.
    auto card = store_.context().services().parseCard(json);
    if (!card) {
      store_.context().log("Failed to create card from " + json + ": " + card.error().describe(), LogLevel::error);
      return;
    }
    if (std::find(state_.seenCardTexts.begin(), state_.seenCardTexts.end(), json) != state_.seenCardTexts.end()) {
      store_.context().log("Skip adding ZorbCard " + card->id + " because it already exists", LogLevel::error);
      return;
    }
    state_.seenCardTexts.push_back(json);
    // An images card is left out only when both gates are off. Its text has been remembered by
    // then, and the list is written all the same, without it.
    const bool hiddenImages = card->cardType == "images_card" && !store_.context().checkGate("ios_enable_image_cards") &&
                              !store_.context().checkGate("ios_show_inline_cards");
    if (!hiddenImages) state_.cards.push_back(*card);
    editReply(changes::setCards(state_.cards));
  }

  ConversationsManager& store_;
  const ConversationsManager::StreamTurn& turn_;
  StreamLoopState state_;
};

}  // namespace

// Pulls until the end or a failure, feeding each chunk to the loop, then closes the reply. A
// failure returns the stream's error and leaves the reply unfinished, with no title step; a
// cancelled task still returns success.
runtime::Task<Result<void>> ConversationsManager::consumeResponseStream(StreamTurn turn,
                                                                        std::shared_ptr<ResponseChunkStream> stream) {
  context_->assertOnLoop();
  // Keeps the store alive across the waits below, since the loop holds it by reference; the turn
  // is a parameter held by value for as long as this task runs.
  auto self = shared_from_this();
  StreamLoop loop(*this, turn);
  // Counting from 1 lets fifteen pulls pass before the first wait, at the sixteenth.
  for (std::size_t pulls = 1;; ++pulls) {
    // A pull whose chunk is ready completes without leaving the stack, and
    // resuming this loop from it keeps the frames of the pull below, so
    // chunks that arrived together would each go deeper. Every few pulls
    // the loop waits for a later turn of the main loop, which resumes it on
    // a fresh stack.
    if (pulls % kPullsPerTurn == 0) (void)co_await runtime::sleep(std::chrono::nanoseconds(0));
    auto pulled = co_await stream->next();
    if (pulled && !*pulled) {
      // What arrived before the failure is kept in the message.
      loop.commitText();
      co_return pulled->error();
    }
    if (!pulled) break;
    loop.handle(**pulled);
  }
  // Must come before the reply is finished or marked partial, or the last held-back tokens would
  // be missing from it.
  loop.commitText();
  context_->log("Stream end! " + turn.conversationID + ", " + turn.zorbMessageLocalID, LogLevel::important);
  const auto& services = context_->services();
  if (services.logLastTokenTime) services.logLastTokenTime();
  // A cancelled turn reaches this point once its stream ends, so the end alone does not mean a
  // whole reply. It is marked partial, and neither finishing nor the title step runs.
  if (co_await runtime::isCancelled()) {
    list_->applyMessageChange(turn.conversationLocalID, turn.zorbMessageLocalID, changes::markPartial());
    if (services.addUserSatisfactionPoints) services.addUserSatisfactionPoints(-1);
  } else {
    finishMessage(turn.conversationLocalID, turn.zorbMessageLocalID, turn.imageAssetID);
    generateTitleIfFirstExchange(turn.conversationLocalID, turn.conversationID);
  }
  co_return Result<void>();
}

}  // namespace zorb::chat

/*
 * Turns a reply's inputs into flags by matching its error against text fragments, error domains
 * and error kinds, then combining the results. The order within compute matters: the error and
 * conversation flags come first, because the big retry button depends on them, and the action bar
 * depends on that button in turn. errorTexts reads the finished flags, so call it on a result of
 * compute for the same error.
 */
#include "app/conversation/response/reply_flags.h"

#include "api/backend/backend_error_kind.h"
#include "app/chat/assets_manager_error.h"
#include "app/chat/chat_errors.h"
#include "app/chat/response_chunk_stream.h"
#include "app/conversation/cells/reply/message_error_texts.h"

namespace zorb::conversation::reply {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool isRemote(const Error& error) {
  return error.domain() == chat::kRpcErrorDomain || error.domain() == chat::kConnectionErrorDomain;
}

// Cancelled does not count here, while the ended test inside compute accepts cancelled and leaves
// out failed.
bool endedState(const std::optional<models::Message::State>& state) {
  using Case = models::Message::State::Case;
  return state && (state->is(Case::failed) || state->is(Case::finished));
}

}  // namespace

std::string replyErrorDisplayMessage(const Error& error) { return errorDisplayMessage(error); }
std::string replyErrorReadableDescription(const Error& error) { return errorReadableDescription(error); }

bool replyHasSiblings(const models::Conversation& conversation, const std::string& messageID) {
  const auto& parents = conversation.messageTree.idToParent();
  auto parent = parents.find(messageID);
  if (parent == parents.end()) return false;
  const auto& children = conversation.messageTree.idToChildren();
  // The child list includes the reply itself, so a size of 1 means no siblings.
  auto list = children.find(parent->second);
  return list != children.end() && list->second.size() > 1;
}

bool replyIsLastMessage(const models::Conversation& conversation, const std::string& messageID) {
  // Searches from the end, so with duplicate IDs the latest message decides; an unknown ID gives
  // false.
  for (auto it = conversation.messages.rbegin(); it != conversation.messages.rend(); ++it) {
    if (it->localID == messageID) return it == conversation.messages.rbegin();
  }
  return false;
}

ReplyFlags ReplyFlags::compute(const ReplyFlagInputs& in) {
  using Case = models::Message::State::Case;
  ReplyFlags f;
  if (const Error* e = in.messageError) {
    const std::string d = replyErrorDisplayMessage(*e);
    f.isRateLimited = contains(d, "resourceExhausted");
    if (isRemote(*e)) {
      auto kind = backend::detectBackendErrorKind(e->message());
      f.isUnconfirmedEmail = kind && backend::errorKindKey(*kind) == "unconfirmedEmail";
    }
    f.isOffline = isUnavailableConnectError(*e);
    f.isFileTooLarge = chat::AssetsManagerError::caseOf(*e) == chat::AssetsManagerError::Case::fileSizeTooLarge;
    f.isContentModerated = contains(d, "Content Moderated");
    f.isTimeout = contains(d, "deadlineExceeded") || contains(d, "StreamClosed");
    // A storage quota error also contains "resourceExhausted", so it sets isRateLimited as well as
    // this flag.
    f.isUploadFailure =
        contains(d, "invalidArgument: Cannot be uploaded") || contains(d, "resourceExhausted: User exceeds their storage");
  }
  if (in.finishedDueToSwitchToVoice && in.generatedImages && endedState(in.messageState)) {
    for (const auto& image : *in.generatedImages) {
      // An image without a progress value counts as complete; one at 0.4 was cut off.
      if (image.progress && *image.progress < 1) f.isImageGenerationCutByVoice = true;
    }
  }
  if (in.conversation) {
    f.hasSiblings = replyHasSiblings(*in.conversation, in.messageID);
    f.isLastMessage = replyIsLastMessage(*in.conversation, in.messageID);
  }
  // A reply with siblings gets no big button, so its error can bring up the action bar instead,
  // unless it was moderated or cut off by voice.
  f.showsBigRetryButton = in.showExplicitRetryButton && !f.hasSiblings && !f.isContentModerated;
  const bool ended = in.messageState && (in.messageState->is(Case::finished) || in.messageState->is(Case::cancelled));
  f.showsActions = !f.showsBigRetryButton && (ended || in.messageError != nullptr) &&
                   !f.isImageGenerationCutByVoice && !f.isContentModerated;
  f.hasNoContent = !in.hasDisplayedText && !in.hasThinkingMessage && !in.hasPlumbexItems;
  return f;
}

std::vector<ErrorText> ReplyFlags::errorTexts(const Error* messageError) const {
  std::vector<ErrorText> out;
  if (isOffline) out.push_back({kOfflineText, false});
  // The generic description is the fallback for an error that set none of these flags. A rate
  // limit, a file too large or an unconfirmed e-mail adds no text of its own here.
  if (messageError && !isRateLimited && !isContentModerated && !isTimeout && !isFileTooLarge && !isUploadFailure &&
      !isUnconfirmedEmail && !isOffline) {
    out.push_back({replyErrorReadableDescription(*messageError), false});
  }
  if (isUploadFailure) out.push_back({kUploadFailureText, true});
  if (isContentModerated) out.push_back({kContentModeratedText, true});
  if (isTimeout) out.push_back({kTimeoutText, false});
  return out;
}

}  // namespace zorb::conversation::reply

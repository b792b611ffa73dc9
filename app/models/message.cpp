/*
 * Builds the two messages that start a turn, answers questions about a reply's content and timing,
 * and defines what makes two messages or two states the same. A user message is created finished,
 * and the reply placeholder is then created from it, hanging under its local id in the loading
 * state. Equality looks at each field, while hashing takes a part of them; both lean on the
 * state's own comparison and hash, which have to agree with each other.
 */
#include "app/models/message.h"

#include <type_traits>

#include "app/models/text_utils.h"

namespace zorb::models {

// Containers move their elements on growth only when the move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<Message>);
// Inserting into or erasing from the middle of a vector shifts messages by move assignment, where
// a throw would leave the sequence half shifted.
static_assert(std::is_nothrow_move_assignable_v<Message>);

Message::Message() = default;
Message::Message(const Message& other) = default;
Message::Message(Message&& other) noexcept = default;
Message& Message::operator=(const Message& other) = default;
Message& Message::operator=(Message&& other) noexcept = default;
Message::~Message() = default;

// Loading and failed are recognised by the payload type held, the other three by the stored Case.
// The constructors are private and the factories store only cancelled, inProgress or finished as a
// Case, so the last line can rely on the Case being there.
Message::State::Case Message::State::which() const {
  if (std::holds_alternative<LoadingState>(value_)) return Case::loading;
  if (std::holds_alternative<Error>(value_)) return Case::failed;
  return std::get<Case>(value_);
}

std::optional<Message::State::LoadingState> Message::State::loadingState() const {
  if (const auto* s = std::get_if<LoadingState>(&value_)) return *s;
  return std::nullopt;
}

// The index check comes first, so when a holds an error, b holds one too and b.error() is not
// null. Errors count as equal when their messages match, whatever else they carry. Loading states
// compare by step: normal and uploadingFiles differ.
bool operator==(const Message::State& a, const Message::State& b) {
  if (a.value_.index() != b.value_.index()) return false;
  if (const auto* error = a.error()) return error->message() == b.error()->message();
  return a.value_ == b.value_;
}

// The names are indexed by the numeric value of Case, so their order has to follow the enum:
// cancelled is 2 and picks "cancelled". An error adds only its message, matching equality; hashing
// more of it could give two equal states different hashes.
void Message::State::hashInto(Hasher& h) const {
  static constexpr const char* kNames[] = {"loading", "failed", "cancelled", "inProgress",
                                           "finished"};
  const Case c = which();
  h.combine(kNames[static_cast<int>(c)]);
  if (c == Case::loading) h.combine(static_cast<unsigned>(*loadingState()));
  if (c == Case::failed) h.combine(error()->message());
}

// Properties and attachments are copied from the composition, but the text comes from its own
// parameter. The creation time and response id stay none here.
Message Message::sentUserMessage(std::string parentLocalID,
                                 std::optional<std::string> parentResponseID,
                                 const Composition& composition,
                                 std::optional<ZorbLanguageModel> selectedModel,
                                 std::string text) {
  Message m;
  m.localID = newUUIDString();
  m.parentLocalID = std::move(parentLocalID);
  m.parentResponseID = std::move(parentResponseID);
  m.properties = composition.properties;
  m.selectedModel = std::move(selectedModel);
  m.message = std::move(text);
  m.messageAttachments = composition.attachments;
  m.sender = Sender::user;
  m.state = State::finished();
  m.shouldAnimateAppearance = true;
  m.isHydrated = true;
  return m;
}

// Takes the user message by its local id alone, so the placeholder can be linked before any
// response id is known; parentResponseID and responseID stay none. The caller supplies the clock,
// and the sender has to be set because the default is user.
Message Message::assistantPlaceholder(const Message& userMessage,
                                      std::optional<ZorbLanguageModel> selectedModel,
                                      std::optional<std::string> plumbexPreset, Date now) {
  Message m;
  m.localID = newUUIDString();
  m.parentLocalID = userMessage.localID;
  m.selectedModel = std::move(selectedModel);
  m.sender = Sender::zorb;
  m.createTime = now;
  m.state = State::loading(State::LoadingState::normal);
  m.shouldAnimateAppearance = true;
  m.isHydrated = true;
  m.plumbexPreset = std::move(plumbexPreset);
  return m;
}

// A reply still loading or streaming is never reported, however empty it is. A thinking message
// counts as content as soon as it is present, even if its text is empty.
bool Message::isFailedWithoutContent() const {
  if (!state.is(State::Case::failed) && !state.is(State::Case::cancelled)) return false;
  // The emptiness test has to come first, since front() on an empty vector is undefined. Only the
  // first image is looked at.
  const bool firstImageHasURL = !generatedImages.empty() && generatedImages.front().url;
  return message.empty() && !firstImageHasURL && !thinkingMessage && plumbexItems.empty();
}

// Goes by fixed precedence without comparing the times: with thinking at 10:00:05 and an answer at
// 10:00:03, the result is 10:00:05. None when no token time is set.
std::optional<Date> Message::firstTokenDate() const {
  if (thinkingFirstTokenAppearDate) return thinkingFirstTokenAppearDate;
  if (plumbexItemsFirstTokenAppearDate) return plumbexItemsFirstTokenAppearDate;
  return firstTokenAppearDate;
}

// The list is kept by hand. A field added to Message has to be added here as well, or a change to
// that field alone leaves the two values equal and is not drawn.
bool operator==(const Message& a, const Message& b) {
  // Declaration order; cheap identity fields first is what that order gives.
  return a.parentLocalID == b.parentLocalID && a.localID == b.localID &&
         a.parentResponseID == b.parentResponseID && a.responseID == b.responseID &&
         a.properties == b.properties && a.selectedModel == b.selectedModel &&
         a.effort == b.effort && a.modelSteeringId == b.modelSteeringId &&
         a.isReasoningUnified == b.isReasoningUnified && a.isBrontal == b.isBrontal &&
         a.isFunctionCallModel == b.isFunctionCallModel &&
         a.brontalProgress == b.brontalProgress && a.thinkingStartTime == b.thinkingStartTime &&
         a.thinkingEndTime == b.thinkingEndTime && a.thinkingMessage == b.thinkingMessage &&
         a.thinkingFirstTokenAppearDate == b.thinkingFirstTokenAppearDate &&
         a.thinkingInterjections == b.thinkingInterjections &&
         a.firstTokenAppearDate == b.firstTokenAppearDate && a.message == b.message &&
         a.plumbexItemsFirstTokenAppearDate == b.plumbexItemsFirstTokenAppearDate &&
         a.plumbexAssistantString == b.plumbexAssistantString &&
         a.plumbexItems == b.plumbexItems && a.toolUseCards == b.toolUseCards &&
         a.toolUsageResults == b.toolUsageResults && a.plumbexPreset == b.plumbexPreset &&
         a.sender == b.sender && a.createTime == b.createTime && a.query == b.query &&
         a.queryType == b.queryType && a.vanePosts == b.vanePosts &&
         a.webResults == b.webResults && a.generatedImages == b.generatedImages &&
         a.followUpSuggestions == b.followUpSuggestions &&
         a.memoryReferences == b.memoryReferences &&
         a.messageAttachments == b.messageAttachments && a.zorbCards == b.zorbCards &&
         a.state == b.state && a.isPartial == b.isPartial &&
         a.shouldAnimateAppearance == b.shouldAnimateAppearance &&
         a.isAutoRegenerated == b.isAutoRegenerated && a.isHydrated == b.isHydrated &&
         a.imageGenerationTargetAspectRatio == b.imageGenerationTargetAspectRatio &&
         a.isVoice == b.isVoice && a.fullTranscript == b.fullTranscript &&
         a.finishedDueToSwitchToVoice == b.finishedDueToSwitchToVoice &&
         a.sentAddResponseRequest == b.sentAddResponseRequest && a.mediaTypes == b.mediaTypes &&
         a.survey == b.survey && a.isSkerrin == b.isSkerrin && a.model == b.model;
}

// Fields such as effort, toolUseCards and survey are left out, so messages differing only there
// share a hash and are told apart by equality. A field may be hashed only if equality compares it
// too; otherwise equal messages could land in different buckets.
void Message::hashInto(Hasher& h) const {
  h.combine(parentLocalID);
  h.combine(localID);
  h.combine(parentResponseID);
  h.combine(responseID);
  h.combine(properties);
  h.combine(selectedModel);
  h.combine(thinkingMessage);
  h.combine(thinkingFirstTokenAppearDate);
  h.combine(thinkingInterjections);
  h.combine(firstTokenAppearDate);
  h.combine(message);
  h.combine(plumbexItemsFirstTokenAppearDate);
  h.combine(plumbexAssistantString);
  h.combine(plumbexItems);
  h.combine(plumbexPreset);
  hashSender(h, sender);
  h.combine(createTime);
  h.combine(query);
  h.combine(queryType);
  h.combine(vanePosts);
  h.combine(webResults);
  h.combine(generatedImages);
  h.combine(followUpSuggestions);
  h.combine(memoryReferences);
  h.combine(messageAttachments);
  h.combine(zorbCards);
  h.combine(state);
  h.combine(isPartial);
  h.combine(shouldAnimateAppearance);
  h.combine(isAutoRegenerated);
  h.combine(isHydrated);
  h.combine(imageGenerationTargetAspectRatio);
  h.combine(isVoice);
  h.combine(fullTranscript);
  h.combine(finishedDueToSwitchToVoice);
  h.combine(mediaTypes);
  h.combine(model);
}

}  // namespace zorb::models

// Message: one turn of a chat, a user message or an assistant reply, with
// everything the reply carries (thinking and research traces, cards, images,
// sources, survey, follow-up suggestions) and its generation state.
//
// A plain value: every holder has its own copy; a change is made by copying,
// editing and publishing the new value. The per-message view drops a value
// equal to the one before it, so equality decides when a change is drawn.
// Equality compares all fields (the selected model by id, a failed state by
// its error's description, NaN aspect ratios never equal); hashing covers a
// subset, so equal messages always hash alike.
//
// Copies may be read on any thread; the conversation store mutates its own.
//
//   Message reply = Message::assistantPlaceholder(userMessage, model, now);
//   reply.state = Message::State::inProgress();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/models/any_add_response_request.h"
#include "app/models/brontal_progress.h"
#include "app/models/composition.h"
#include "app/models/date.h"
#include "app/models/follow_up_suggestion.h"
#include "app/models/generated_image.h"
#include "app/models/hasher.h"
#include "app/models/memory_reference_raw.h"
#include "app/models/message_attachment.h"
#include "app/models/plumbex_item.h"
#include "app/models/post.h"
#include "app/models/sender.h"
#include "app/models/survey.h"
#include "app/models/thinking_interjection.h"
#include "app/models/tool_usage_result.h"
#include "app/models/web_search_result.h"
#include "app/models/zorb_card.h"
#include "app/models/zorb_language_model.h"
#include "platform/runtime/result.h"

namespace zorb::models {

struct Message {
  class State {
   public:
    enum class LoadingState { normal, uploadingFiles, readingAttachments };
    enum class Case { loading, failed, cancelled, inProgress, finished };

    static State loading(LoadingState s = LoadingState::normal) { return State(s); }
    static State failed(Error error) { return State(std::move(error)); }
    static State cancelled() { return State(Case::cancelled); }
    static State inProgress() { return State(Case::inProgress); }
    static State finished() { return State(Case::finished); }

    Case which() const;
    bool is(Case c) const { return which() == c; }
    std::optional<LoadingState> loadingState() const;
    const Error* error() const { return std::get_if<Error>(&value_); }

    friend bool operator==(const State& a, const State& b);
    void hashInto(Hasher& h) const;

   private:
    explicit State(LoadingState s) : value_(s) {}
    explicit State(Error e) : value_(std::move(e)) {}
    explicit State(Case c) : value_(c) {}
    // A Case value here is one of the three payload-less cases.
    std::variant<LoadingState, Error, Case> value_;
  };

  std::string parentLocalID;
  std::string localID;
  std::optional<std::string> parentResponseID;
  std::optional<std::string> responseID;
  std::optional<Composition::Properties> properties;
  std::optional<ZorbLanguageModel> selectedModel;
  std::int64_t effort = 0;
  std::optional<std::string> modelSteeringId;
  bool isReasoningUnified = false;
  bool isBrontal = false;
  bool isFunctionCallModel = false;
  std::vector<BrontalProgress> brontalProgress;
  std::optional<Date> thinkingStartTime;
  std::optional<Date> thinkingEndTime;
  std::optional<std::string> thinkingMessage;
  std::optional<Date> thinkingFirstTokenAppearDate;
  std::vector<ThinkingInterjection> thinkingInterjections;
  std::optional<Date> firstTokenAppearDate;
  std::string message;
  std::optional<Date> plumbexItemsFirstTokenAppearDate;
  std::string plumbexAssistantString;
  std::vector<PlumbexItem> plumbexItems;
  std::vector<std::string> toolUseCards;
  std::vector<ToolUsageResult> toolUsageResults;
  std::optional<std::string> plumbexPreset;
  Sender sender = Sender::user;
  std::optional<Date> createTime;
  std::optional<std::string> query;
  std::optional<std::string> queryType;
  std::vector<Post> vanePosts;
  std::vector<WebSearchResult> webResults;
  std::vector<GeneratedImage> generatedImages;
  std::vector<FollowUpSuggestion> followUpSuggestions;
  std::vector<MemoryReferenceRaw> memoryReferences;
  std::vector<MessageAttachment> messageAttachments;
  std::vector<ZorbCard> zorbCards;
  State state = State::finished();
  bool isPartial = false;
  bool shouldAnimateAppearance = false;
  bool isAutoRegenerated = false;
  bool isHydrated = false;
  std::optional<double> imageGenerationTargetAspectRatio;
  bool isVoice = false;
  std::string fullTranscript;
  bool finishedDueToSwitchToVoice = false;
  std::optional<AnyAddResponseRequest> sentAddResponseRequest;
  std::vector<std::string> mediaTypes;
  std::optional<Survey> survey;
  bool isSkerrin = false;
  std::optional<std::string> model;

  // Declared here and defaulted in message.cpp, so the members of this large
  // record are compiled once rather than in every unit that copies or
  // destroys a message. Every scalar field has its own initialiser, so a
  // default-constructed message is fully set.
  Message();
  Message(const Message& other);
  Message(Message&& other) noexcept;
  Message& operator=(const Message& other);
  Message& operator=(Message&& other) noexcept;
  ~Message();

  const std::string& id() const { return localID; }

  // The message the user sends: a new local id under `parentLocalID`,
  // finished from the start, animated in.
  static Message sentUserMessage(std::string parentLocalID,
                                 std::optional<std::string> parentResponseID,
                                 const Composition& composition,
                                 std::optional<ZorbLanguageModel> selectedModel,
                                 std::string text);
  // The reply placeholder under a user message, loading until it streams.
  static Message assistantPlaceholder(const Message& userMessage,
                                      std::optional<ZorbLanguageModel> selectedModel,
                                      std::optional<std::string> plumbexPreset, Date now);

  // Failed or cancelled with nothing to show: no text, no image URL, no
  // thinking and no research items.
  bool isFailedWithoutContent() const;
  // The first of the thinking, research and answer first-token times.
  std::optional<Date> firstTokenDate() const;

  friend bool operator==(const Message& a, const Message& b);
  void hashInto(Hasher& h) const;
};

}  // namespace zorb::models

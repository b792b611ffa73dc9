/*
 * Runs the changes built by MessageChanges on small messages and checks the fields they leave
 * behind. A factory captures the new data, and the message is touched only when apply runs the
 * change, with a callback through which the change can announce itself. The first group of tests
 * passes mostly plain values or nullopt; the second passes whole ResponseChunk values, from which
 * the factories pick their payload. Where a test assigns each result back to the same message, the
 * next change builds on it, so the order of the steps matters.
 */
#include "app/models/message_changes.h"

#include <gtest/gtest.h>


namespace zorb::models {
namespace {

// Takes the message by value and returns the changed copy, so one base can serve several changes
// and a result must be assigned to be kept. The optional pointer receives how often the change
// announced itself.
Message apply(Message m, const MessageChange& change, int* announcements = nullptr) {
  int count = 0;
  change.apply(m, [&](const Message&) { ++count; });
  if (announcements) *announcements = count;
  return m;
}

// Entries are found by their first value, not by position: 1 exists and is overwritten, while 5
// does not and is appended with no filler between.
TEST(MessageChangesTest, BrontalProgressUpdatesInPlaceOrAppends) {
  Message m;
  m.brontalProgress = {{0, 0.1}, {1, 0.2}};
  m = apply(m, MessageChanges::setBrontalProgress(1, 0.9));
  EXPECT_EQ(m.brontalProgress, (std::vector<BrontalProgress>{{0, 0.1}, {1, 0.9}}));
  m = apply(m, MessageChanges::setBrontalProgress(5, 0.3));
  EXPECT_EQ(m.brontalProgress.back(), (BrontalProgress{5, 0.3}));
}

// The four fields set here start with content, so the checks see a real reset. Passing nullopt
// means clear the field, not leave it alone.
TEST(MessageChangesTest, ChunkPayloadChangesResetWhenThePayloadIsAnotherCase) {
  Message m;
  m.survey = Survey{.title = "old"};
  m.followUpSuggestions = {FollowUpSuggestion()};
  m.memoryReferences = {MemoryReferenceRaw{"c", "s"}};
  m.effort = 4;
  m = apply(m, MessageChanges::setSurvey(std::nullopt));
  m = apply(m, MessageChanges::setFollowUpSuggestions(std::nullopt));
  m = apply(m, MessageChanges::setMemoryReferences(std::nullopt));
  m = apply(m, MessageChanges::setEffort(std::nullopt));
  EXPECT_FALSE(m.survey);
  EXPECT_TRUE(m.followUpSuggestions.empty());
  EXPECT_TRUE(m.memoryReferences.empty());
  EXPECT_EQ(m.effort, 0);
  EXPECT_EQ(m.modelSteeringId, "");

  m = apply(m, MessageChanges::setEffort(UILayout{.effort = 2}));
  EXPECT_EQ(m.effort, 2);
  EXPECT_EQ(m.modelSteeringId, "");
}

// The callback runs when the message first receives a response id; a later id replaces the value
// without running it again. The two changes are separate objects, so what stops the second run is
// the state of the message, which must be carried from one to the next.
TEST(MessageChangesTest, ResponseIDFromRecordEmptiesWaitingListOnlyOnce) {
  int removals = 0;
  Message m = apply(Message{}, MessageChanges::setResponseIDFromRecord("r1", [&] { ++removals; }));
  EXPECT_EQ(m.responseID, "r1");
  m = apply(m, MessageChanges::setResponseIDFromRecord("r2", [&] { ++removals; }));
  EXPECT_EQ(m.responseID, "r2");
  EXPECT_EQ(removals, 1);
}

// The first token sets both the start time and the first-token date to 3. The nullopt at 4 adds no
// text, and the token at 5 extends the text without moving either time.
TEST(MessageChangesTest, ThinkingFirstTokenStampsTimesAndLaterTokensAppend) {
  Message m = apply(Message{}, MessageChanges::appendThinking("Let me ", Date::fromReferenceSeconds(3)));
  m = apply(m, MessageChanges::appendThinking(std::nullopt, Date::fromReferenceSeconds(4)));
  m = apply(m, MessageChanges::appendThinking("think", Date::fromReferenceSeconds(5)));
  EXPECT_EQ(m.thinkingMessage, "Let me think");
  EXPECT_EQ(m.thinkingStartTime, Date::fromReferenceSeconds(3));
  EXPECT_EQ(m.thinkingFirstTokenAppearDate, Date::fromReferenceSeconds(3));

  // Answer text ends the thinking period. The end time is stamped once, at 8, and stays when the
  // text is set again at 9.
  m = apply(m, MessageChanges::setText("Answer", Date::fromReferenceSeconds(8)));
  EXPECT_EQ(m.thinkingEndTime, Date::fromReferenceSeconds(8));
  m = apply(m, MessageChanges::setText("Answer 2", Date::fromReferenceSeconds(9)));
  EXPECT_EQ(m.thinkingEndTime, Date::fromReferenceSeconds(8));
}

TEST(MessageChangesTest, AcknowledgeGuidanceKeepsFirstLines) {
  Message m;
  // Lines are trimmed and the blank one is dropped, leaving one, two, three, four. The argument
  // acts as the index of the last line kept, so 1 keeps one and two.
  m.thinkingMessage.emplace("  one \n\n two\n three \nfour");
  EXPECT_EQ(apply(m, MessageChanges::acknowledgeGuidance(1)).thinkingMessage,
            "one\ntwo\nOk, I've implemented your guidance.\n");
  // A negative index keeps no line, but the newline placed before the acknowledgement remains, so
  // the text starts with it.
  EXPECT_EQ(apply(m, MessageChanges::acknowledgeGuidance(-3)).thinkingMessage,
            "\nOk, I've implemented your guidance.\n");
  // Absent thinking stays absent: the acknowledgement is not written to a message that had none.
  Message withoutThinking;
  withoutThinking.message = "answer";
  withoutThinking = apply(withoutThinking, MessageChanges::acknowledgeGuidance(1));
  EXPECT_FALSE(withoutThinking.thinkingMessage.has_value());
}

// The error description decides the marking: Content Moderated marks both images, Timeout does
// not. The handler runs for both failed states but not for the finished one, hence a count of 2.
TEST(MessageChangesTest, FailedStateMarksImagesModeratedAndRunsFailureHandling) {
  Message m;
  m.generatedImages = {GeneratedImage{.id = "a"}, GeneratedImage{.id = "b"}};
  int failures = 0;
  auto count = [&](Message&) { ++failures; };
  Message moderated =
      apply(m, MessageChanges::setState(Message::State::failed(Error("x", "Content Moderated")), count));
  EXPECT_TRUE(moderated.generatedImages[0].moderated && moderated.generatedImages[1].moderated);
  Message other = apply(m, MessageChanges::setState(Message::State::failed(Error("x", "Timeout")), count));
  EXPECT_FALSE(other.generatedImages[0].moderated);
  apply(m, MessageChanges::setState(Message::State::finished(), count));
  EXPECT_EQ(failures, 2);
}

TEST(MessageChangesTest, RecordSentRequestDefaultsOverrides) {
  Message m = apply(Message{}, MessageChanges::recordSentRequest(std::nullopt, "hi"));
  // Absent overrides are recorded as default ToolOverrides, so the stored request still holds a
  // value for them.
  EXPECT_EQ(m.sentAddResponseRequest, (AnyAddResponseRequest{ToolOverrides{}, "hi"}));
}

TEST(MessageChangesTest, SelfAnnouncingChangesAnnounceThemselves) {
  int announcements = 0;
  Message m = apply(Message{}, MessageChanges::setMediaTypes(std::vector<std::string>{"image"}),
                    &announcements);
  EXPECT_EQ(announcements, 1);
  // The flag belongs to the change and can be read without applying it; it is set for nullopt as
  // well.
  EXPECT_TRUE(MessageChanges::setMediaTypes(std::nullopt).announcesItself);
  EXPECT_FALSE(MessageChanges::markPartial().announcesItself);
  EXPECT_EQ(apply(m, MessageChanges::setModel(std::nullopt)).model, "");
}

// Two independent choices are made. A card id files the posts under the tool results. Separately,
// a step id with the tag summary or raw_function_result sends them to that research step, and
// otherwise they go to the message itself. So a card alone gives 1, 0, 1, and a card with a step
// gives 1, 1, 0.
TEST(MessageChangesTest, SearchResultsAreFiledByRouting) {
  const std::vector<Post> posts{Post{.username = "u", .postId = "1"}};
  Message base;
  base.plumbexItems = {PlumbexItem::make()};
  struct Case {
    const char* name;
    ChunkRouting routing;
    std::size_t toolResults, stepPosts, messagePosts;
  } cases[] = {
      {"plain", {}, 0, 0, 1},
      {"card", {.toolUsageCardID = "card"}, 1, 0, 1},
      {"summary step", {.messageStepID = 2, .messageTag = "summary"}, 0, 1, 0},
      {"raw result step", {.messageStepID = 2, .messageTag = "raw_function_result"}, 0, 1, 0},
      {"other tag", {.messageStepID = 2, .messageTag = "final"}, 0, 0, 1},
      {"step without tag", {.messageStepID = 2}, 0, 0, 1},
      {"card and step", {.toolUsageCardID = "c", .messageStepID = 2, .messageTag = "summary"}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    Message m = apply(base, MessageChanges::filePostsResult(c.routing, posts));
    EXPECT_EQ(m.toolUsageResults.size(), c.toolResults) << c.name;
    const auto& steps = m.plumbexItems.back().steps;
    // The research item has no steps until a result is filed, so the size is checked before the
    // first is read. The step with id 2 sits at index 0, since position does not follow the id.
    EXPECT_EQ(steps.empty() ? 0 : steps[0].postResults.size(), c.stepPosts) << c.name;
    EXPECT_EQ(m.vanePosts.size(), c.messagePosts) << c.name;
  }
  // Step results are dropped while the message has no research item.
  Message none = apply(Message{}, MessageChanges::fileWebResults(
                                      {.messageStepID = 1, .messageTag = "summary"},
                                      {WebSearchResult{.url = "u"}}));
  // The routing still counts as a step result, so nothing falls back to the message's own list.
  EXPECT_TRUE(none.webResults.empty());
  Message web = apply(base, MessageChanges::fileWebResults({}, {WebSearchResult{.url = "u"}}));
  EXPECT_EQ(web.webResults.size(), 1u);
}

}  // namespace
}  // namespace zorb::models

namespace zorb::models {
namespace {

using Chunk = ResponseChunk;

TEST(MessageChunkChangesTest, PayloadOfAnotherCaseResetsTheField) {
  Chunk survey;
  survey.survey = Chunk::SurveyPayload{Survey{.title = "Rate us"}, "Rate us"};
  Chunk token;
  token.token = "Hello";

  Message m = apply(Message{}, MessageChanges::setSurvey(survey));
  ASSERT_TRUE(m.survey);
  EXPECT_EQ(m.survey->title, "Rate us");
  // The token chunk has no survey, and that clears the one just set. Applying this change for an
  // unrelated chunk therefore loses the field.
  m = apply(m, MessageChanges::setSurvey(token));
  EXPECT_FALSE(m.survey);

  FollowUpSuggestion more;
  more.label = "More";
  Chunk suggestions;
  suggestions.followUpSuggestions = std::vector<FollowUpSuggestion>{more};
  m = apply(m, MessageChanges::setFollowUpSuggestions(suggestions));
  ASSERT_EQ(m.followUpSuggestions.size(), 1u);
  EXPECT_EQ(m.followUpSuggestions[0].label, "More");
  m = apply(m, MessageChanges::setFollowUpSuggestions(token));
  EXPECT_TRUE(m.followUpSuggestions.empty());

  // Unlike the resets above, this change adds an entry even when the chunk has no token: the
  // survey chunk appends an empty string.
  m = apply(m, MessageChanges::appendToolUseCard(token));
  m = apply(m, MessageChanges::appendToolUseCard(survey));
  EXPECT_EQ(m.toolUseCards, (std::vector<std::string>{"Hello", ""}));
}

TEST(MessageChunkChangesTest, ResponsesLayoutAndReferences) {
  Chunk model;
  model.modelResponse = Chunk::Reply{.mediaTypes = {"image"}, .model = "zorb-4"};
  Chunk user;
  user.userResponse = Chunk::Reply{.mediaTypes = {"file"}};

  Message m = apply(Message{}, MessageChanges::setModel(model));
  EXPECT_EQ(m.model, "zorb-4");
  // Only the model response is read, so a chunk with a user response clears the model set before.
  EXPECT_EQ(apply(m, MessageChanges::setModel(user)).model, "");
  EXPECT_EQ(apply(m, MessageChanges::setMediaTypesFromModelResponse(model)).mediaTypes,
            std::vector<std::string>{"image"});
  EXPECT_TRUE(apply(m, MessageChanges::setMediaTypesFromModelResponse(user)).mediaTypes.empty());
  EXPECT_EQ(apply(m, MessageChanges::setMediaTypesFromUserResponse(user)).mediaTypes,
            std::vector<std::string>{"file"});

  Chunk layout;
  layout.layout = Chunk::Layout{.effort = 2};
  m = apply(m, MessageChanges::setEffort(layout));
  EXPECT_EQ(m.effort, 2);
  EXPECT_EQ(m.modelSteeringId, "");
  layout.layout = Chunk::Layout{.steeringModelID = "steer"};
  // Effort and steering id are written together. This layout has no effort, so the 2 from the step
  // before goes back to 0.
  m = apply(m, MessageChanges::setEffort(layout));
  EXPECT_EQ(m.effort, 0);
  EXPECT_EQ(m.modelSteeringId, "steer");

  Chunk refs;
  refs.memoryReferences = std::vector<MemoryReferenceRaw>{{"c1", "Trip"}};
  EXPECT_EQ(apply(m, MessageChanges::setMemoryReferences(refs)).memoryReferences,
            (std::vector<MemoryReferenceRaw>{{"c1", "Trip"}}));
}

TEST(MessageChunkChangesTest, RoutingAndResearchFieldsComeFromTheChunk) {
  Chunk chunk;
  chunk.token = "- line";
  chunk.messageTag = "summary";
  chunk.messageStepID = 4;
  ChunkRouting routing = MessageChanges::routingOf(chunk);
  EXPECT_EQ(routing.messageStepID, 4);
  // A card id absent from the chunk stays absent in the routing, so such a result is not filed
  // under a card.
  EXPECT_FALSE(routing.toolUsageCardID);
  ResearchChunk research = MessageChanges::researchChunkOf(chunk);
  EXPECT_EQ(research.token, "- line");
  EXPECT_EQ(research.messageTag, "summary");
}

}  // namespace
}  // namespace zorb::models

/*
 * Pins down when two messages are equal, and checks values that a message derives or starts with.
 * The comparisons use the reply helper, whose fixed ids make two separate calls equal until a test
 * changes something. Hashing is checked beside equality because it covers fewer fields: equal
 * messages must hash alike, but unequal ones may too. The remaining tests cover failure without
 * content, the choice of first-token date, and the makers for a sent question and its pending
 * answer.
 */
#include "app/models/message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace zorb::models {
namespace {

Message reply() {
  Message m;
  m.localID = "R";
  m.parentLocalID = "Q";
  m.sender = Sender::zorb;
  m.message = "Hello";
  return m;
}

TEST(MessageTest, UnhashedFieldsMakeMessagesUnequalButHashAlike) {
  Message a = reply();
  Message b = a;
  b.thinkingStartTime = Date::fromReferenceSeconds(10);
  b.toolUseCards = {"card"};
  b.effort = 3;
  EXPECT_NE(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));
  // Equal hashes put both messages in one bucket, so the set has to fall back on equality to keep
  // them apart.
  std::unordered_set<Message, HashInto<Message>> set{a, b};
  EXPECT_EQ(set.size(), 2u);
}

// The title does not count: One and Two under the id m are the same model. A missing model still
// differs from a present one.
TEST(MessageTest, SelectedModelComparesById) {
  Message a = reply();
  Message b = reply();
  a.selectedModel = ZorbLanguageModel{.id = "m", .title = "One"};
  b.selectedModel = ZorbLanguageModel{.id = "m", .title = "Two"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));
  b.selectedModel.reset();
  EXPECT_NE(a, b);
}

// Two failed states are equal when their descriptions match; the other arguments, rpc with 14 and
// io with 2, are ignored by both equality and hash.
TEST(MessageTest, FailedStatesCompareByErrorDescription) {
  Message a = reply();
  Message b = reply();
  a.state = Message::State::failed(Error("rpc", "Network lost", 14));
  b.state = Message::State::failed(Error("io", "Network lost", 2));
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));
  b.state = Message::State::failed(Error("rpc", "Other", 14));
  EXPECT_NE(a, b);
  b.state = Message::State::cancelled();
  EXPECT_NE(a, b);
  EXPECT_NE(Message::State::loading(Message::State::LoadingState::normal),
            Message::State::loading(Message::State::LoadingState::uploadingFiles));
}

TEST(MessageTest, CardsCompareByTypeAndEqualMessagesHashAlike) {
  Message a = reply();
  Message b = reply();
  a.zorbCards = {ZorbCard{.id = "1", .cardType = "weather", .variant = "weather_card"}};
  // The card ids differ on purpose: they take no part in equality or in the hash.
  b.zorbCards = {ZorbCard{.id = "2", .cardType = "weather", .variant = "weather_card"}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));
}

// NaN is unequal even to itself, and the field comparison passes that on. A set could not find
// such a message again through a copy.
TEST(MessageTest, NotANumberAspectRatioIsUnequalToItsCopy) {
  Message a = reply();
  a.imageGenerationTargetAspectRatio = std::nan("");
  Message copy = a;
  EXPECT_NE(a, copy);
}

// Needs a failed or cancelled state and no content. Thinking counts by presence, so an empty
// string is content; an image without a URL is not; a research item counts even when default.
TEST(MessageTest, IsFailedWithoutContent) {
  struct Case {
    const char* name;
    void (*setup)(Message&);
    bool expected;
  } cases[] = {
      {"failed, present empty thinking",
       [](Message& m) {
         m.state = Message::State::failed(Error("x", "boom"));
         m.thinkingMessage = "";
       },
       false},
      {"cancelled, image without url",
       [](Message& m) {
         m.state = Message::State::cancelled();
         m.generatedImages = {GeneratedImage{.id = "i"}};
       },
       true},
      {"cancelled, first image has url",
       [](Message& m) {
         m.state = Message::State::cancelled();
         m.generatedImages = {GeneratedImage{.id = "i", .url = "https://x"}};
       },
       false},
      {"failed, research item",
       [](Message& m) {
         m.state = Message::State::failed(Error("x", "boom"));
         m.plumbexItems = {PlumbexItem{}};
       },
       false},
      {"finished, empty text", [](Message& m) { m.state = Message::State::finished(); }, false},
  };
  for (const auto& c : cases) {
    Message m = reply();
    // Drops the helper's Hello, so that the setup alone decides whether there is content.
    m.message.clear();
    c.setup(m);
    EXPECT_EQ(m.isFailedWithoutContent(), c.expected) << c.name;
  }
}

// Precedence goes by kind, not by time. The dates rise from 1 to 5 to 9 as stronger kinds are
// added, so picking the earliest would fail from the second check on.
TEST(MessageTest, FirstTokenDatePrefersThinkingThenResearchThenAnswer) {
  Message m = reply();
  EXPECT_FALSE(m.firstTokenDate());
  m.firstTokenAppearDate = Date::fromReferenceSeconds(1);
  EXPECT_EQ(m.firstTokenDate(), Date::fromReferenceSeconds(1));
  m.plumbexItemsFirstTokenAppearDate = Date::fromReferenceSeconds(5);
  EXPECT_EQ(m.firstTokenDate(), Date::fromReferenceSeconds(5));
  m.thinkingFirstTokenAppearDate = Date::fromReferenceSeconds(9);
  EXPECT_EQ(m.firstTokenDate(), Date::fromReferenceSeconds(9));
}

TEST(MessageTest, MakersSetTheirStartingValues) {
  Composition composition;
  composition.attachments = {MessageAttachment{.localID = "att"}};
  Message sent = Message::sentUserMessage("P", "resp-p", composition, std::nullopt, "Hi");
  EXPECT_EQ(sent.localID.size(), 36u);
  EXPECT_EQ(sent.parentLocalID, "P");
  EXPECT_EQ(sent.parentResponseID, "resp-p");
  EXPECT_TRUE(sent.state.is(Message::State::Case::finished));
  EXPECT_EQ(sent.properties, composition.properties);
  EXPECT_EQ(sent.messageAttachments.size(), 1u);
  // The sent message has no creation time, whereas the placeholder takes the one passed in.
  EXPECT_FALSE(sent.createTime);

  Message placeholder = Message::assistantPlaceholder(sent, std::nullopt, "deep", Date::fromReferenceSeconds(42));
  // The answer is tied to its question by local id; its parent response id starts empty.
  EXPECT_EQ(placeholder.parentLocalID, sent.localID);
  EXPECT_NE(placeholder.localID, sent.localID);
  EXPECT_EQ(placeholder.sender, Sender::zorb);
  EXPECT_EQ(placeholder.createTime, Date::fromReferenceSeconds(42));
  EXPECT_EQ(placeholder.state, Message::State::loading());
  EXPECT_EQ(placeholder.plumbexPreset, "deep");
  EXPECT_FALSE(placeholder.parentResponseID);
}

}  // namespace
}  // namespace zorb::models

/*
 * Checks what is reported when a reply is rated: the query type and tools read from the prompt,
 * the written-out history, and the two events that sendFeedback records from them. The first tests
 * work on bare messages. The fixture tests need a selected conversation and a user profile in the
 * stores, which select() sets up, because the history and events look up the reply, its parent and
 * the user's name there.
 */
#include "app/conversation/cells/reply/reply_feedback_record.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/models/wire_fields.h"
#include "platform/foundation/json_document.h"

namespace zorb::conversation {
namespace {

using models::FileMimeType;
using models::Message;
using K = FileMimeType::Kind;

// An empty optional in attachments stands for an attachment without a type. Such an attachment
// does not stop a prompt from counting as image understanding.
Message prompt(std::vector<std::optional<FileMimeType>> attachments = {},
               std::optional<models::Composition::Properties> properties = std::nullopt) {
  Message m;
  m.localID = "u";
  m.sender = models::Sender::user;
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    m.messageAttachments.push_back({.localID = "a" + std::to_string(i), .mimeType = attachments[i]});
  }
  m.properties = std::move(properties);
  return m;
}

models::Composition::Properties asked(std::optional<models::Composition::Properties::Capability> capability,
                                      bool editingImage = false) {
  models::Composition::Properties p;
  p.capability = capability;
  p.isEditingImage = editingImage;
  return p;
}

TEST(ReplyFeedbackRecordTest, QueryTypeOfThePrompt) {
  using Cap = models::Composition::Properties::Capability;
  auto imageOn = asked(std::nullopt);
  models::testing::setImageGen(imageOn.toolOverrides, true);
  auto imageOff = asked(std::nullopt);
  models::testing::setImageGen(imageOff.toolOverrides, false);
  // The rows also fix which rule wins. A capability or image editing goes before the attachments,
  // and a single pdf among photos makes the whole prompt fileUnderstanding. Image generation
  // switched off explicitly gives "text", the same as no override.
  static const struct {
    const char* name;
    Message prompt;
    const char* expected;
  } cases[] = {
      {"two photos", prompt({FileMimeType(K::image_png), FileMimeType(K::image_jpg)}), "imageUnderstanding"},
      {"photo and pdf", prompt({FileMimeType(K::image_png), FileMimeType(K::pdf)}), "fileUnderstanding"},
      {"untyped counts as image", prompt({std::nullopt, FileMimeType(K::image_webp)}), "imageUnderstanding"},
      {"plumbex wins over images", prompt({FileMimeType(K::image_png)}, asked(Cap::plumbex)), "plumbex"},
      {"plumbexer", prompt({}, asked(Cap::plumbexer)), "plumbexer"},
      {"think", prompt({}, asked(Cap::think)), "think"},
      {"editing an image", prompt({FileMimeType(K::image_png)}, asked(std::nullopt, true)), "editImage"},
      {"plain", prompt(), "text"},
      {"image generation on", prompt({}, imageOn), "image"},
      {"image generation off", prompt({}, imageOff), "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(analyticsQueryType(c.prompt), c.expected) << c.name;
}

TEST(ReplyFeedbackRecordTest, ToolsUsedInTheirFixedOrder) {
  EXPECT_TRUE(toolsUsed(prompt()).empty());
  auto p = asked(std::nullopt);
  models::testing::setVanePostAnalyze(p.toolOverrides, true);
  models::testing::setWebSearch(p.toolOverrides, false);
  models::testing::setImageGen(p.toolOverrides, true);
  models::testing::setVideoGen(p.toolOverrides, true);
  // The setters run in a different order from the expected list, so the result cannot depend on
  // the order of the calls. web_search is listed with its override set to false, and the video
  // override adds no entry.
  EXPECT_EQ(toolsUsed(prompt({}, p)), (std::vector<std::string>{"image_gen", "web_search", "vane_post_analyze"}));
}

class ReplyFeedbackRecordStoreTest : public chat::testing::ChatViewModelFixture {
 protected:
  // A selected conversation of `turns` alternating user and reply messages.
  std::vector<Message> select(int turns) {
    std::vector<Message> messages;
    for (int i = 0; i < turns; ++i) {
      Message m;
      m.localID = "m" + std::to_string(i);
      // Each message names the one before it as parent and the first has none, which gives a
      // single chain. Even numbers are the user's turns and odd ones replies, so the prompt of m9
      // is m8.
      m.parentLocalID = i ? "m" + std::to_string(i - 1) : "";
      m.createTime = foundation::Date::fromReferenceSeconds(i);
      m.sender = i % 2 ? models::Sender::zorb : models::Sender::user;
      m.message = "text " + std::to_string(i);
      messages.push_back(m);
    }
    models::Conversation::Fields fields;
    // The two ids differ on purpose: the list selects by "conv", while the events must carry
    // "server-conv".
    fields.localID = "conv";
    fields.conversationID = "server-conv";
    store_->list().replaceConversations({models::Conversation(fields, messages, foundation::Date::fromReferenceSeconds(0))});
    // Selection comes after the replacement, since "conv" is not in the list before it.
    store_->list().select("conv");
    models::UserProfile profile;
    profile.givenName = "Ada";
    profile.familyName = "Lovelace";
    userManager_->userProfile.send(profile);
    // The caller gets its own copies, so a test can change a reply without changing the stored
    // conversation.
    return messages;
  }
};

TEST_F(ReplyFeedbackRecordStoreTest, HistoryIsUpToSixTurnsNewestFirstWithoutThePrompt) {
  auto messages = select(12);
  const std::string name = userManager_->currentProfile().fullName();
  EXPECT_EQ(conversationHistory(*vm_, messages[1]), "0. User [" + name + "]: text 0");
  // For reply 9 the prompt, text 8, is left out and the six turns 7 down to 2 follow, so texts 1
  // and 0 are cut off. For reply 1 the single earlier turn, text 0, is listed. The numbers are
  // positions in the conversation, not a count from the newest.
  EXPECT_EQ(conversationHistory(*vm_, messages[9]),
            "7. Zorb: text 7\n\n6. User [" + name + "]: text 6\n\n5. Zorb: text 5\n\n4. User [" + name +
                "]: text 4\n\n3. Zorb: text 3\n\n2. User [" + name + "]: text 2");
  Message stranger = messages[9];
  // The copy keeps a valid parent, so it is the unknown localID alone that leads to an empty
  // result and the log line.
  stranger.localID = "elsewhere";
  EXPECT_FALSE(conversationHistory(*vm_, stranger));
  EXPECT_TRUE(chatHost_.anyLineContains("No conversation history for"));
}

TEST_F(ReplyFeedbackRecordStoreTest, BothEventsCarryTheContextAndNullsForWhatIsMissing) {
  auto messages = select(2);
  Message reply = messages[1];
  reply.responseID = "resp";
  // The image "b" has no url and must be skipped, so three images give two media urls. Having
  // images also makes response_type "image", although the reply has text.
  reply.generatedImages = {{.id = "a", .url = "https://x/a.png"}, {.id = "b"}, {.id = "c", .url = "https://x/c.png"}};
  sendFeedback(*vm_, reply, "chat_positive_feedback_pressed", "Not factual");
  ASSERT_EQ(chatHost_.events.size(), 2u);
  // These are references into the recorded events, so they must not be used after the clear()
  // below.
  const auto& first = chatHost_.events[0].properties;
  const auto& second = chatHost_.events[1].properties;
  // The exact sizes catch a property added or dropped without a matching check. The second event
  // has one more, and conversation_history is read from it.
  EXPECT_EQ(first.size(), 10u);
  EXPECT_EQ(second.size(), 11u);
  EXPECT_EQ(first["conversation_id"], "server-conv");
  EXPECT_EQ(first["messages_count"], 2);
  EXPECT_EQ(first["user_message"], "text 0");
  EXPECT_EQ(first["zorb_response"], "text 1");
  // No tools gives an empty array here, because the prompt was found; the orphan below gives null
  // instead.
  EXPECT_EQ(first["tools_used"], foundation::Json::array());
  EXPECT_EQ(first["negative_feedback_category"], "Not factual");
  EXPECT_EQ(first["response_chat_item_id"], "resp");
  EXPECT_EQ(first["query_type"], "text");
  EXPECT_EQ(first["all_media_urls"], (foundation::Json{"https://x/a.png", "https://x/c.png"}));
  EXPECT_EQ(first["response_type"], "image");
  EXPECT_EQ(second["conversation_history"], "0. User [Ada Lovelace]: text 0");

  // A reply whose prompt is not in the tree.
  chatHost_.events.clear();
  // Only the copy's parent link is broken; its localID is still in the conversation. A missing
  // prompt gives an empty user_message but null for the values derived from it.
  reply.parentLocalID = "gone";
  sendFeedback(*vm_, reply, "chat_negative_feedback_pressed", std::nullopt);
  const auto& orphan = chatHost_.events[0].properties;
  EXPECT_EQ(orphan["user_message"], "");
  EXPECT_TRUE(orphan["tools_used"].is_null());
  EXPECT_TRUE(orphan["query_type"].is_null());
  EXPECT_TRUE(orphan["negative_feedback_category"].is_null());
}

}  // namespace
}  // namespace zorb::conversation

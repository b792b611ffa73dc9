// The AddResponse request a turn's inputs and the user's settings make.
#include "app/chat/reply_stream_starter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "app/chat/chat_test_host.h"
#include "app/chat/user_state_source.h"
#include "app/models/chat_request.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat {
namespace {

using Capability = models::Composition::Properties::Capability;

// Builds requests without starting a stream. A test changes user_ and host_ first and then calls
// build.
class ReplyStreamStarterTest : public ::testing::Test {
 protected:
  // The request of `inputs`, built in 2025 (the virtual clock's year).
  models::ChatRequest build(const ChatRequestInputs& inputs) {
    // A new starter for each call, because the table test replaces user_ between cases and an
    // older starter would still hold the previous one.
    auto starter = std::make_shared<ReplyStreamStarter>(TurnServices{.loop = loop_, .host = host_, .user = user_});
    return starter->buildChatRequest(inputs);
  }

  // Declared before loop_, which is constructed from it; members are initialised in declaration
  // order.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  testing::RecordingChatHost host_;
  std::shared_ptr<UserStateSource> user_ = std::make_shared<UserStateSource>();
};

TEST_F(ReplyStreamStarterTest, TheRequestFollowsTheTurnAndTheSettings) {
  // Each row has two halves: given changes the inputs, the user's settings or the host away from
  // their defaults, and expect checks only the fields that row is about.
  static const struct {
    const char* name;
    std::function<void(ChatRequestInputs&, UserStateSource&, testing::RecordingChatHost&)> given;
    std::function<void(const models::ChatRequest&)> expect;
  } cases[] = {
      {"a plain turn sends its text and the addresses in it",
       [](ChatRequestInputs& in, UserStateSource&, testing::RecordingChatHost&) {
         // Each address is followed by punctuation, "." and "?", which must stay in the message
         // but not become part of the extracted address.
         in.text = "see https://a.example/x. and http://b.example/y?";
       },
       [](const models::ChatRequest& r) {
         EXPECT_EQ(r.message, "see https://a.example/x. and http://b.example/y?");
         EXPECT_EQ(r.webpageURLs, (std::vector<std::string>{"https://a.example/x", "http://b.example/y"}));
         // From here on the values are the defaults when nothing is set: image generation and
         // concise answers are on, the rest is off or unset.
         EXPECT_TRUE(r.enableImageGeneration);
         EXPECT_TRUE(r.forceConcise);
         EXPECT_FALSE(r.disableMemory);
         EXPECT_FALSE(r.metadataJSON);
         EXPECT_FALSE(r.plumbexPreset);
         EXPECT_FALSE(r.isReasoning);
       }},
      {"files without words ask what they are",
       [](ChatRequestInputs& in, UserStateSource&, testing::RecordingChatHost&) {
         // Only whitespace counts as no words, so the question is put in its place. A check for an
         // empty string would send the blank text.
         in.text = " \n";
         in.fileIDs = {"f1"};
       },
       [](const models::ChatRequest& r) {
         EXPECT_EQ(r.message, "What's this?");
         EXPECT_EQ(r.fileAttachments, std::vector<std::string>{"f1"});
       }},
      {"a steered regeneration sends no text",
       [](ChatRequestInputs& in, UserStateSource&, testing::RecordingChatHost&) {
         in.text = "hello";
         // The flag wins over the text, and the message is left unset instead of being sent empty.
         in.sendsText = false;
       },
       [](const models::ChatRequest& r) { EXPECT_FALSE(r.message); }},
      {"a companion's turn never generates images",
       [](ChatRequestInputs& in, UserStateSource&, testing::RecordingChatHost& host) {
         in.companionID = "c1";
         // Image generation is asked for explicitly, so this row shows that the companion
         // overrules the request.
         in.toolOverrides = models::imageGenerationOverrides(true);
         host.companionSelected = true;
       },
       [](const models::ChatRequest& r) {
         EXPECT_EQ(r.companionID, "c1");
         EXPECT_FALSE(r.enableImageGeneration);
         // The overrides in the request are switched off too; otherwise the request would
         // contradict its own enableImageGeneration.
         EXPECT_FALSE(models::isImageGenerationOn(r.toolOverrides));
         EXPECT_TRUE(r.disableMemory);
       }},
      {"deep research", [](ChatRequestInputs& in, UserStateSource&,
                           testing::RecordingChatHost&) { in.capability = Capability::plumbex; },
       [](const models::ChatRequest& r) { EXPECT_EQ(r.plumbexPreset, "deep"); }},
      {"deeper research", [](ChatRequestInputs& in, UserStateSource&,
                             testing::RecordingChatHost&) { in.capability = Capability::plumbexer; },
       [](const models::ChatRequest& r) { EXPECT_EQ(r.plumbexPreset, "deeper"); }},
      {"thinking", [](ChatRequestInputs& in, UserStateSource&,
                      testing::RecordingChatHost&) { in.capability = Capability::think; },
       [](const models::ChatRequest& r) {
         EXPECT_TRUE(r.isReasoning);
         // Thinking is a flag of its own, whereas the two research capabilities travel as a
         // preset.
         EXPECT_FALSE(r.plumbexPreset);
       }},
      {"adult content for an adult who asked for it",
       [](ChatRequestInputs&, UserStateSource& user, testing::RecordingChatHost&) {
         user.enableNSFWVoice = true;
         // 2025 - 2007 = 18, just old enough. The next case, 2008, gives 17 and is refused
         // although the setting is on, so the pair pins the boundary.
         user.birthYear = 2007;
       },
       [](const models::ChatRequest& r) { EXPECT_TRUE(r.enableNSFW); }},
      {"no adult content under 18",
       [](ChatRequestInputs&, UserStateSource& user, testing::RecordingChatHost&) {
         user.enableNSFWVoice = true;
         user.birthYear = 2008;
       },
       [](const models::ChatRequest& r) { EXPECT_FALSE(r.enableNSFW); }},
      {"no adult content for an unknown age",
       [](ChatRequestInputs&, UserStateSource& user, testing::RecordingChatHost&) { user.enableNSFWVoice = true; },
       [](const models::ChatRequest& r) { EXPECT_FALSE(r.enableNSFW); }},
      {"kids mode and the parameters of the host",
       [](ChatRequestInputs&, UserStateSource& user, testing::RecordingChatHost& host) {
         user.enableKidsMode = true;
         // Overrides the default of true seen in the plain turn, so the false below can only come
         // from the host's parameter.
         host.parameters["conversation.force_concise"] = false;
       },
       [](const models::ChatRequest& r) {
         EXPECT_TRUE(r.isKidsMode);
         EXPECT_FALSE(r.forceConcise);
       }},
      {"metadata goes out as its JSON text",
       [](ChatRequestInputs& in, UserStateSource&, testing::RecordingChatHost&) {
         // Made an object explicitly; with no metadata at all, metadataJSON stays unset, as the
         // plain turn shows.
         in.metadata = foundation::Json::object();
         in.metadata["is_quick_answer"] = true;
       },
       [](const models::ChatRequest& r) { EXPECT_EQ(r.metadataJSON, R"({"is_quick_answer":true})"); }},
      {"an image limit past the wire's count is clamped",
       [](ChatRequestInputs& in, UserStateSource&, testing::RecordingChatHost&) { in.imageLimit = 1LL << 40; },
       [](const models::ChatRequest& r) {
         // 1LL << 40 is 1,099,511,627,776, far above the 32-bit maximum of 2,147,483,647. A plain
         // narrowing would keep the low 32 bits, which are all zero, and turn a huge limit into
         // none.
         EXPECT_EQ(r.imageGenerationCount, std::numeric_limits<std::int32_t>::max());
       }},
      {"a negative image limit is none",
       [](ChatRequestInputs& in, UserStateSource&, testing::RecordingChatHost&) { in.imageLimit = -3; },
       [](const models::ChatRequest& r) { EXPECT_EQ(r.imageGenerationCount, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what earlier rows changed, since user_ and host_ outlive a single case. A new row
    // that sets another field of the host needs a reset here as well.
    user_ = std::make_shared<UserStateSource>();
    host_.parameters.clear();
    host_.companionSelected = false;
    ChatRequestInputs inputs;
    // Must run before build, which reads the inputs, the settings and the host at the moment it is
    // called.
    c.given(inputs, *user_, host_);
    c.expect(build(inputs));
  }
}

}  // namespace
}  // namespace zorb::chat

// The "Ask Zorb" intent on a real session model against the development
// backend: the question goes out as a fast-mode turn, the spoken reply comes
// back as the next prompt, and the follow-up answers that reply.
#include "app/shell/startup/app_intents.h"

#include <gtest/gtest.h>

#include "app/session/model_fixture.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/temp_folder.h"
#include "zorb_api/chat.pb.h"

namespace zorb::shell {
namespace {

// Adds a user manager to the model fixture, so that the intent runs with the same loop and session
// model as the backend conversation. The store and the flag client are handed over as bare
// pointers and are therefore declared before the user manager.
class AskZorbIntentTest : public session::testing::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    makeModel();
    auto opened = foundation::UserDefaults::open(folder_.path() / "settings.json");
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    chat::UserManagerDependencies d;
    d.loop = &loop_;
    d.store = store_.get();
    d.flags = &flags_;
    // Asks the model for its backend at each call instead of keeping the one present during setup.
    d.backend = [this] { return model_->backend(); };
    d.log = [](std::string_view, telemetry::LogLevel) {};
    users_ = chat::UserManager::create(std::move(d));
  }

  // Decodes the raw requests the server recorded, in their order. Bytes that do not parse are left
  // out, so a malformed turn shows up as a wrong count in the test.
  std::vector<zorb_api::AddResponseRequest> sentTurns() {
    std::vector<zorb_api::AddResponseRequest> turns;
    for (const std::string& bytes : server_.receivedAddResponseRequests()) {
      zorb_api::AddResponseRequest request;
      if (request.ParseFromString(bytes)) turns.push_back(std::move(request));
    }
    return turns;
  }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  featureflags::FeatureFlagClient flags_{runtime::RealClock::shared()};
  std::shared_ptr<chat::UserManager> users_;
};

TEST_F(AskZorbIntentTest, TheSpokenReplyIsTheNextPromptAndTheFollowUpAnswersIt) {
  std::vector<std::string> prompts;
  std::vector<std::string> questions = {"tell me a joke", "another one"};
  // Plays the user: it records each prompt and answers with the next question, or with nothing
  // once the list is empty. It captures the lists by reference, so they must outlive the intent's
  // run.
  ValueRequest ask = [&](std::string prompt) -> runtime::Task<std::optional<std::string>> {
    prompts.push_back(std::move(prompt));
    if (questions.empty()) co_return std::nullopt;
    std::string next = questions.front();
    questions.erase(questions.begin());
    co_return next;
  };
  AskZorbIntent intent({.session = model_, .users = users_});
  const IntentResult result = complete(intent.perform(ask));
  // Two questions make three prompts: the opening one, the reply to the first question, and the
  // reply to the second, which gets no answer. That missing answer is what ends the intent.
  EXPECT_EQ(result.error, "no answer was given");
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0], kAskZorbFirstPrompt);
  EXPECT_FALSE(prompts[1].empty()) << "the reply's spoken text";

  const auto turns = sentTurns();
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[0].message(), "tell me a joke");
  // The first turn has no parent because it opens the conversation.
  EXPECT_EQ(turns[0].parent_response_id(), "");
  EXPECT_EQ(turns[1].conversation_id(), turns[0].conversation_id()) << "one conversation";
  EXPECT_NE(turns[1].parent_response_id(), "") << "the follow-up answers the reply";
  for (const auto& turn : turns) {
    EXPECT_TRUE(turn.has_model_mode() && turn.model_mode() == model_config::MODEL_MODE_FAST);
    EXPECT_TRUE(turn.has_tool_overrides()) << "sent, with no switch set";
    // The overrides are present but serialize to zero bytes, so presence and content are checked
    // separately.
    EXPECT_EQ(turn.tool_overrides().ByteSizeLong(), 0u);
    // The presence check tells an explicit zero from a count that was never set, which would also
    // read as zero.
    EXPECT_TRUE(turn.has_image_generation_count() && turn.image_generation_count() == 0);
    EXPECT_TRUE(turn.enable_image_generation() && turn.enable_image_streaming());
    EXPECT_FALSE(turn.force_concise() || turn.disable_memory() || turn.is_kids_mode());
  }
}

}  // namespace
}  // namespace zorb::shell

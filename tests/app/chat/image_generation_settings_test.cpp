/*
 * Checks how many images a chat reply may generate and the metadata that overrides the image
 * model. Both are worked out from the gates and parameters of a recording host, which each test
 * fills in before the call.
 */
#include "app/chat/image_generation_settings.h"

#include <gtest/gtest.h>

#include "app/chat/chat_test_host.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat {
namespace {

using testing::RecordingChatHost;

models::Message userMessage(bool withAttachment) {
  models::Message m;
  if (withAttachment) m.messageAttachments.push_back(models::MessageAttachment{.localID = "photo"});
  return m;
}

TEST(ImageGenerationLimitTest, FollowsTheGateTheAttachmentsAndTheParameters) {
  static const struct {
    bool gate;
    bool attachment;
    std::map<std::string, foundation::Json> parameters;
    // Without a usable parameter the limit is 4 when gate and attachment are both on, and 2
    // otherwise. With the gate on and no attachment the chat_lumora parameter is read, as in the
    // row giving 7; the other rows with a number read the normal one.
    std::int64_t expected;
  } cases[] = {
      {false, false, {}, 2},
      {false, true, {}, 2},
      {false, true, {{"general.normal_image_generation_limit", 5}}, 5},
      {true, true, {}, 4},
      {true, false, {}, 2},
      {true, true, {{"general.normal_image_generation_limit", 6}}, 6},
      {true, false, {{"general.chat_lumora_image_generation_limit", 7}}, 7},
      // A value of another type counts as missing.
      {true, false, {{"general.chat_lumora_image_generation_limit", "many"}}, 2},
  };
  for (const auto& c : cases) {
    // A new host for each row keeps the gates and parameters of one row out of the next.
    RecordingChatHost host;
    host.gates[kLumoraModelOverrideGate] = c.gate;
    host.parameters = c.parameters;
    EXPECT_EQ(imageGenerationLimit(host, userMessage(c.attachment)), c.expected)
        << "gate " << c.gate << ", attachment " << c.attachment;
  }
}

TEST(LumoraModelOverrideTest, IsTheFixedOverrideWhileTheGateIsOn) {
  RecordingChatHost host;
  EXPECT_FALSE(lumoraModelOverrideMetadata(host));
  host.gates[kLumoraModelOverrideGate] = true;
  auto metadata = lumoraModelOverrideMetadata(host);
  ASSERT_TRUE(metadata);
  // The comparison is on the serialized text, so key names, nesting and the absence of spaces all
  // count.
  EXPECT_EQ(metadata->dump(), R"({"modelConfigOverride":{"modelMap":{"imageGenModel":"lumora"}}})");
}

}  // namespace
}  // namespace zorb::chat

// Small value types: companion and search models, sign-in errors, friend
// conversations, text-size overrides, generated images in the gallery,
// senders, themes, in-flight replies and notification payloads.
#include <gtest/gtest.h>

#include "app/models/companion_models.h"
#include "app/models/friend_conversation.h"
#include "app/models/generated_image.h"
#include "app/models/image_generation.h"
#include "app/models/inflight_message.h"
#include "app/models/json_records.h"
#include "app/models/notification_payload.h"
#include "app/models/sender.h"
#include "app/models/theme_mode.h"
#include "app/models/thinking_interjection.h"
#include "app/models/zorb_auth_error.h"
#include "app/models/zorb_dynamic_type_size.h"

namespace zorb::models {
namespace {

using Code = BraveLanguage::BraveLanguageCode;

// Raw values are matched exactly and need not equal device codes: Japanese is "jp" here, while a
// device reports "ja", which fromRawValue refuses and code() maps.
TEST(BraveLanguageTest, RawValuesAndDeviceLanguageMapping) {
  EXPECT_EQ(BraveLanguage::fromRawValue("zh-hans"), Code::zh_hans);
  EXPECT_EQ(BraveLanguage::fromRawValue("pt-br"), Code::pt_br);
  EXPECT_FALSE(BraveLanguage::fromRawValue("zh_hans"));
  EXPECT_FALSE(BraveLanguage::fromRawValue("ja"));
  EXPECT_EQ(BraveLanguage::rawValue(Code::jp), "jp");
  EXPECT_EQ(BraveLanguage::rawValue(Code::vi), "vi");
  // Pairs of device language and resulting code. A bare "pt" becomes "pt-pt" and "zh-TW" becomes
  // "zh-hant", while languages without a match, the empty text and the upper-case "ZH" end up as
  // "en".
  struct Case {
    const char* language;
    const char* code;
  } cases[] = {{"ja", "jp"}, {"id", "en"}, {"zh-TW", "zh-hant"}, {"pt", "pt-pt"},
               {"uk-UA", "uk"}, {"uk", "en"}, {"ZH", "en"}, {"", "en"}};
  for (const auto& c : cases) EXPECT_EQ(BraveLanguage::code(c.language), c.code) << c.language;
}

TEST(CompanionFollowupTest, ReadsTextsOnly) {
  EXPECT_FALSE(CompanionFollowup::fromDictionary(Json::object()));
  // companionId is required, and a number in its place counts as missing, so nothing is returned.
  EXPECT_FALSE(CompanionFollowup::fromDictionary(Json{{"companionId", 5}}));
  EXPECT_FALSE(CompanionFollowup::fromDictionary(Json{{"followupId", "f"}}));
  auto followup = CompanionFollowup::fromDictionary(
      Json{{"companionId", "c"}, {"followupId", 3}, {"startMessage", "Hi"}});
  ASSERT_TRUE(followup);
  EXPECT_EQ(followup->companionId, "c");
  // A wrong type in an optional field drops that field alone; the rest of the followup is still
  // read.
  EXPECT_FALSE(followup->followupId);
  EXPECT_EQ(followup->startMessage, "Hi");
  EXPECT_FALSE(followup->backgroundStory);

  EXPECT_EQ(rawValue(CompanionPresentationSource::avatarBannerDomric), "avatarBannerDomric");
  EXPECT_EQ(companionPresentationSourceFromRawValue("companionsTab"),
            CompanionPresentationSource::companionsTab);
  EXPECT_FALSE(companionPresentationSourceFromRawValue("CompanionsTab"));
}

TEST(SmallAppModelsTest, AuthErrorsCarryTheirTexts) {
  EXPECT_EQ(errorDescription(ZorbAuthError::invalidResponse),
            "Received an invalid response. Please try again.");
  Error error = toError(ZorbAuthError::couldNotGetGoogleIdentityToken);
  EXPECT_EQ(error.message(), "Could not get Google Identity Token.");
  EXPECT_EQ(error.code(), 1);
}

TEST(SmallAppModelsTest, FriendConversationListTextForm) {
  std::vector<FriendConversation> list{{"a1", "c1"}, {"a2", "c2"}};
  const std::string text = listRawValueOf(list);
  // The comparison is on exact text, so key order and the lack of spaces are part of the stored
  // form.
  EXPECT_EQ(text, R"([{"avatarID":"a1","conversationID":"c1"},{"avatarID":"a2","conversationID":"c2"}])");
  EXPECT_EQ(recordFromRawValue<std::vector<FriendConversation>>(text), list);
  // One element without its conversationID makes the whole list fail to read, rather than being
  // skipped.
  EXPECT_FALSE(recordFromRawValue<std::vector<FriendConversation>>(R"([{"avatarID":"a"}])"));
}

TEST(SmallAppModelsTest, DynamicTypeOverridePinsOneStep) {
  EXPECT_EQ(dynamicTypeSizeFromRawValue("xxxLarge"), ZorbDynamicTypeSize::xxxLarge);
  EXPECT_FALSE(dynamicTypeSizeFromRawValue("xsmall"));
  // The first argument wins over the second and becomes both ends of the range, so the size cannot
  // move. With only the second given, that one sets the range, and with neither the full range
  // applies.
  auto pinned = allowedDynamicTypeRange(ZorbDynamicTypeSize::xxxLarge, ZorbDynamicTypeSize::small);
  EXPECT_EQ(pinned.first, ui::DynamicTypeSize::xxxLarge);
  EXPECT_EQ(pinned.second, ui::DynamicTypeSize::xxxLarge);
  auto fromSubject = allowedDynamicTypeRange(std::nullopt, ZorbDynamicTypeSize::small);
  EXPECT_EQ(fromSubject.first, ui::DynamicTypeSize::small);
  auto full = allowedDynamicTypeRange(std::nullopt, std::nullopt);
  EXPECT_EQ(full.first, ui::DynamicTypeSize::xSmall);
  EXPECT_EQ(full.second, ui::DynamicTypeSize::accessibility5);
}

TEST(SmallAppModelsTest, ImageGenerationPromptAndId) {
  ImageGeneration g{.conversationID = "ab", .imageURL = "c",
                    .assistantMessage = "I generated images with the prompt: a cat"};
  // The cut ends at the colon, so the space before the prompt stays in the result.
  EXPECT_EQ(g.promptText(), " a cat");
  ImageGeneration other{.conversationID = "a", .imageURL = "bc"};
  // The two ids agree because "ab" with "c" and "a" with "bc" spell the same joined text, "abc".
  EXPECT_EQ(g.id(), other.id());
  g.assistantMessage = "Here: I generated images with the prompt: x";
  // The lead-in counts only at the very start and in exact case. Otherwise the whole message is
  // returned, as here and in the lower-case variant below.
  EXPECT_EQ(g.promptText(), g.assistantMessage);
  g.assistantMessage = "i generated images with the prompt: x";
  EXPECT_EQ(g.promptText(), g.assistantMessage);
}

TEST(SmallAppModelsTest, SenderThemeAndInflight) {
  EXPECT_EQ(senderFromRawValue("human"), Sender::user);
  EXPECT_EQ(senderFromRawValue(""), Sender::zorb);
  EXPECT_FALSE(senderFromRawValue("assistant"));
  // Reading a response is more lenient than the raw value lookup above, which refuses "assistant".
  EXPECT_EQ(senderFromResponse("assistant"), Sender::zorb);
  EXPECT_EQ(themeModeFromRawValue(2), ThemeMode::dark);
  EXPECT_FALSE(themeModeFromRawValue(3));
  EXPECT_EQ(interfaceStyle(ThemeMode::normal), InterfaceStyle::unspecified);

  using Reply = InflightMessage::ListedReply;
  // A reply counts only with both a non-empty id and a time. The first has no id and the second no
  // time, so there is no latest one.
  EXPECT_FALSE(InflightMessage::latest({Reply{"", Date::fromReferenceSeconds(1)}, Reply{"r", std::nullopt}}));
  // Of the two usable replies, time 2 beats time 1; the last entry has a time but drops out for
  // its empty id.
  auto latest = InflightMessage::latest(
      {Reply{"a", Date::fromReferenceSeconds(1)}, Reply{"b", Date::fromReferenceSeconds(2)}, Reply{"", Date{}}});
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->responseId, "b");
}

TEST(SmallAppModelsTest, GeneratedImagesAndInterjections) {
  GeneratedImage absent{.id = "i"};
  GeneratedImage zero{.id = "i", .index = 0};
  // An absent index is a value of its own and must not be read as index 0.
  EXPECT_NE(absent, zero);
  EXPECT_NE(hashOf(absent), hashOf(zero));
  GeneratedImage nan{.id = "i", .progress = std::nan("")};
  // NaN is not equal to itself, so even a plain copy compares unequal. Code that looks for changes
  // by equality would see one on each comparison.
  EXPECT_NE(nan, GeneratedImage(nan));

  using Content = ThinkingInterjection::Content;
  // The kind of content counts as well as what it holds, so an empty message is not mistaken for
  // feedback.
  EXPECT_NE(Content::message(""), Content::quickFeedback(ThinkingInterjection::QuickFeedback::thumbsUp));
  EXPECT_NE(hashOf(Content::message("")), hashOf(Content::quickFeedback(ThinkingInterjection::QuickFeedback::thumbsUp)));
}

TEST(NotificationPayloadTest, ReadsWhatIsWellTyped) {
  // `payload` and `alert` say how far reading should get. Without an `aps` dictionary there is no
  // payload, and an alert given as plain text leaves the payload without an alert. Inside an alert
  // a field of the wrong type is dropped alone: the numeric title is lost, while the subtitle and
  // the link from the body's url are still read.
  struct Case {
    const char* name;
    const char* userInfo;
    bool payload;
    bool alert;
    std::optional<std::string> title, subtitle, link;
  } cases[] = {
      {"no aps", R"({"other":{}})", false, false, {}, {}, {}},
      {"aps not a dictionary", R"({"aps":"x"})", false, false, {}, {}, {}},
      {"empty aps", R"({"aps":{}})", true, false, {}, {}, {}},
      {"alert as text", R"({"aps":{"alert":"Hello"}})", true, false, {}, {}, {}},
      {"body as text", R"({"aps":{"alert":{"title":"T","subtitle":"S","body":"b"}}})", true, true, "T", "S", {}},
      {"numeric title", R"({"aps":{"alert":{"title":3,"subtitle":"S","body":{"url":"zorb://x"}}}})", true, true, {},
       "S", "zorb://x"},
  };
  for (const auto& c : cases) {
    auto payload = NotificationPayload::fromUserInfo(Json::parse(c.userInfo));
    ASSERT_EQ(payload.has_value(), c.payload) << c.name;
    // The assertion above has already confirmed that the absence was expected, so leaving here
    // skips the dereferences below without hiding a failure.
    if (!payload) continue;
    ASSERT_EQ(payload->aps.alert.has_value(), c.alert) << c.name;
    if (!c.alert) continue;
    EXPECT_EQ(payload->aps.alert->title, c.title) << c.name;
    EXPECT_EQ(payload->aps.alert->subtitle, c.subtitle) << c.name;
    EXPECT_EQ(payload->link(), c.link) << c.name;
  }
}

}  // namespace
}  // namespace zorb::models

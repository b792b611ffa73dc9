// The hand-off link both ways, as the extension writes it and as the app's
// URL type reads it, and the voice activity's content state coding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <variant>

#include "extensions/handoff/app_group.h"
#include "extensions/handoff/share_handoff.h"
#include "extensions/handoff/speech_activity.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url.h"
#include "platform/foundation/url_components.h"

namespace zorb::handoff {
namespace {

TEST(ShareHandoffTest, ItemsRoundTripThroughTheLinkAndTheAppReadsTheSameValues) {
  const std::vector<ShareQueryItem> items = {
      {"text", foundation::percentEncode("fish & chips = 100% tasty? ok", foundation::UrlCharacterSet::queryAllowed())},
      {"text", foundation::percentEncode("Привет, 世界 #1 +2", foundation::UrlCharacterSet::queryAllowed())},
      {"web_url", "https://example.com/a?b=c&d=e#f"},
      {"url", fileURL("/tmp/group/shareExtensionTransfer/my report (1).pdf")},
      {"image", foundation::base64Encode(std::string("\xff\xd8\xff\x00\x01", 5))},
      {"unhandled", "null"},
      {"text", ""},
  };
  const std::string link = encodeShareURL(items);
  ASSERT_TRUE(link.starts_with("com.zorbapp.share://content?")) << link;

  auto decoded = decodeShareQuery(link);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, items);

  // The app's URL type splits the same pairs and removes the same level.
  auto url = foundation::Url::parse(link);
  ASSERT_TRUE(url) << link;
  EXPECT_EQ(url->scheme(), "com.zorbapp.share");
  auto appItems = url->components().percentEncodedQueryItems();
  ASSERT_TRUE(appItems);
  ASSERT_EQ(appItems->size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(foundation::removePercentEncoding((*appItems)[i].name), items[i].name);
    ASSERT_TRUE((*appItems)[i].value);
    EXPECT_EQ(foundation::removePercentEncoding(*(*appItems)[i].value), items[i].value) << i;
  }
  // A shared text needs the one extra decoding to come back unchanged.
  EXPECT_EQ(foundation::removePercentEncoding((*decoded)[0].value), "fish & chips = 100% tasty? ok");
  EXPECT_EQ(foundation::removePercentEncoding((*decoded)[1].value), "Привет, 世界 #1 +2");
  EXPECT_EQ(pathOfFileURL((*decoded)[3].value), "/tmp/group/shareExtensionTransfer/my report (1).pdf");
}

TEST(ShareHandoffTest, TheReaderRefusesOtherSchemesAndBrokenEscapes) {
  EXPECT_EQ(decodeShareQuery("com.zorbapp.share://content?"), std::vector<ShareQueryItem>{});
  EXPECT_EQ(decodeShareQuery("com.zorbapp.share://content?unhandled"),
            (std::vector<ShareQueryItem>{{"unhandled", ""}}));
  for (const char* link : {"com.zorbapp://content?text=a", "com.zorbapp.sharex://content?text=a",
                           "com.zorbapp.share://content", "com.zorbapp.share://content?text=%G1",
                           "com.zorbapp.share://content?text=%", "com.zorbapp.share://content?text=%FF"}) {
    EXPECT_FALSE(decodeShareQuery(link)) << link;
  }
  EXPECT_FALSE(pathOfFileURL("https://example.com/a"));
  EXPECT_FALSE(pathOfFileURL("file://relative"));
}

TEST(AppGroupTest, TheEnvironmentNamesTheGroupElseTheHomeHoldsIt) {
  ::unsetenv("ZORB_APP_GROUP");
  EXPECT_EQ(appGroupRoot("/home/a"), std::filesystem::path("/home/a/AppGroup"));
  ::setenv("ZORB_APP_GROUP", "/srv/group", 1);
  EXPECT_EQ(transferFolder(appGroupRoot("/home/a")), std::filesystem::path("/srv/group/shareExtensionTransfer"));
  ::unsetenv("ZORB_APP_GROUP");
}

TEST(SpeechActivityTest, TheContentStateCodesAllThreeKeysAndRefusesAnyMissingOrMistyped) {
  const SpeechContentState state{true, false, true};
  EXPECT_EQ(encodeSpeechContentState(state), R"({"speaking":true,"muted":false,"deafened":true})");
  auto back = decodeSpeechContentState(encodeSpeechContentState(state));
  ASSERT_TRUE(std::holds_alternative<SpeechContentState>(back));
  EXPECT_EQ(std::get<SpeechContentState>(back), state);
  auto extra = decodeSpeechContentState(R"({"deafened":false,"x":1,"muted":true,"speaking":false})");
  ASSERT_TRUE(std::holds_alternative<SpeechContentState>(extra));
  EXPECT_EQ(std::get<SpeechContentState>(extra), (SpeechContentState{false, true, false}));

  const struct {
    const char* json;
    const char* error;
  } bad[] = {
      {R"({"speaking":true,"muted":false})", "lacks \"deafened\""},
      {R"({"speaking":1,"muted":false,"deafened":false})", "\"speaking\" is not a boolean"},
      {R"([true,false,false])", "not an object"},
      {R"({"speaking":tru)", "not JSON"},
  };
  for (const auto& c : bad) {
    auto decoded = decodeSpeechContentState(c.json);
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << c.json;
    EXPECT_NE(std::get<std::string>(decoded).find(c.error), std::string::npos) << std::get<std::string>(decoded);
  }
}

}  // namespace
}  // namespace zorb::handoff

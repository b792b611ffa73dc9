// JSON forms of the records a chat carries: conversation metadata, posts,
// web pages and research decisions.
#include <gtest/gtest.h>

#include <unordered_set>

#include "app/models/conversation_metadata.h"
#include "app/models/decision_json.h"
#include "app/models/json_records.h"
#include "app/models/post.h"
#include "app/models/webpage.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::models {
namespace {

using foundation::CodingErrorKind;
using foundation::JsonDecoder;
using foundation::JsonEncoder;

TEST(ConversationMetadataTest, RequiredAndOptionalKeys) {
  // A conversationId alone is not enough, because createTime is required too.
  EXPECT_FALSE(JsonDecoder().decode<ConversationMetadata>(R"({"conversationId":"c"})"));
  auto meta = JsonDecoder().decode<ConversationMetadata>(
      R"({"conversationId":"c","createTime":10,"starred":null,"mediaTypes":["image"]})");
  ASSERT_TRUE(meta);
  EXPECT_FALSE(meta->title);
  // An explicit null reads the same as a missing key, so starred is also left out when the record
  // is written back.
  EXPECT_FALSE(meta->starred);
  EXPECT_EQ(meta->createTime, Date::fromReferenceSeconds(10));
  // Whole seconds come back as 10.0, since the date is written as a floating-point number.
  EXPECT_EQ(rawTextOf(*meta), R"({"conversationId":"c","createTime":10.0,"mediaTypes":["image"]})");
  // The coder's date strategy applies.
  auto iso = JsonDecoder({.dates = foundation::DateCoding::kIso8601})
                 .decode<ConversationMetadata>(R"({"conversationId":"c","createTime":"2001-01-01T00:01:00Z"})");
  ASSERT_TRUE(iso);
  // The reference date is 2001-01-01T00:00:00Z, so one minute past it equals 60 reference seconds.
  EXPECT_EQ(iso->createTime, Date::fromReferenceSeconds(60));
}

// Holds just the keys without which a post does not count as complete here, with none of the
// optional counts. The array case below reuses it as the good element.
constexpr const char* kPost = R"({"username":"zorb","name":"Zorb","text":"hi","createTime":5,)"
                              R"("profileImageUrl":"https://img","postId":"42"})";

TEST(PostTest, OptionalCountsAreLeftOutWhenAbsent) {
  auto post = JsonDecoder().decode<Post>(kPost);
  ASSERT_TRUE(post);
  // The operands are optionals, so this checks that they are absent, not that the counts are zero.
  EXPECT_FALSE(post->favoriteCount || post->viewCount || post->communityNote);
  EXPECT_EQ(rawTextOf(*post), R"({"username":"zorb","name":"Zorb","text":"hi","createTime":5.0,)"
                               R"("profileImageUrl":"https://img","postId":"42"})");
  EXPECT_FALSE(JsonDecoder().decode<Post>(R"({"username":"zorb"})"));
  // One bad element fails the whole array, even though the post before it decodes by itself. The
  // second post lacks several keys and has a number as postId.
  EXPECT_FALSE(JsonDecoder().decode<std::vector<Post>>(
      std::string("[") + kPost + R"(,{"username":"x","postId":7}])"));
}

// Equal posts must hash equally, but the reverse is not needed. The text differs while the hash
// agrees, so the set has to fall back on equality to keep both entries.
TEST(PostTest, SameIdDifferentTextIsUnequalButCollides) {
  Post a{.username = "u", .text = "one", .postId = "1"};
  Post b{.username = "u", .text = "two", .postId = "1"};
  EXPECT_NE(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));
  std::unordered_set<Post, HashInto<Post>> set{a, b};
  EXPECT_EQ(set.size(), 2u);
}

// The user name becomes a path segment, so a space, an empty name or a parent-directory step gives
// no link instead of an escaped one.
TEST(PostTest, UrlNeedsPathSafeParts) {
  Post p{.username = "zorb", .postId = "42"};
  EXPECT_EQ(p.url("https://vane.example"), "https://vane.example/zorb/status/42");
  p.username = "a b";
  EXPECT_FALSE(p.url("https://vane.example"));
  p.username = "";
  EXPECT_FALSE(p.url("https://vane.example"));
  p.username = "..";
  EXPECT_FALSE(p.url("https://vane.example"));
}

TEST(WebpageTest, OnlyUrlIsRequiredAndAbsentKeysStayOut) {
  auto page = JsonDecoder().decode<Webpage>(R"({"url":"https://a"})");
  ASSERT_TRUE(page);
  EXPECT_EQ(rawTextOf(*page), R"({"url":"https://a"})");
  Webpage titled = *page;
  titled.title = "";
  // A title that is present but empty is different from no title, both for equality and for the
  // hash.
  EXPECT_NE(*page, titled);
  EXPECT_NE(hashOf(*page), hashOf(titled));
  EXPECT_FALSE(JsonDecoder().decode<Webpage>(R"({"title":"x"})"));
  // An optional key may be missing, but a value of the wrong type still fails the page.
  EXPECT_FALSE(JsonDecoder().decode<Webpage>(R"({"url":"https://a","image":3})"));
}

// Results that differ only in citationId share a hash bucket, so hashed containers must compare
// them with equality to tell them apart.
TEST(WebSearchResultTest, CitationIdTakesPartInEqualityNotHashing) {
  WebSearchResult a{.url = "u", .citationId = "1"};
  WebSearchResult b{.url = "u", .citationId = "2"};
  EXPECT_NE(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));
}

TEST(DecisionJsonTest, ReadsActionsAndWritesCaseNames) {
  using Decision = PlumbexItem::Decision;
  // Rows without an expected decision must fail to decode, and their written text is not looked
  // at.
  struct Case {
    const char* name;
    const char* text;
    std::optional<Decision> expected;
    const char* written;
  } cases[] = {
      {"web_search alias", R"({"action":"web_search","action_input":{"query":"q","x":1}})",
       Decision{BraveSearchActionInput{"q"}}, R"({"action":"brave_search","action_input":{"query":"q"}})"},
      {"browse page", R"({"action_input":{"query":"q","url":"u"},"action":"browse_page"})",
       Decision{BrowsePageActionInput{"u", "q"}},
       R"({"action":"browse_page","action_input":{"url":"u","query":"q"}})"},
      {"post context", R"({"action":"fetch_vane_post_context","action_input":{"username":"a","post_id":"9"}})",
       Decision{FetchVanePostContextActionInput{"a", "9"}},
       R"({"action":"fetch_vane_post_context","action_input":{"username":"a","post_id":"9"}})"},
      {"browse page without query", R"({"action":"browse_page","action_input":{"url":"u"}})", std::nullopt, ""},
      {"missing input", R"({"action":"vane_search"})", std::nullopt, ""},
      {"action not text", R"({"action":3,"action_input":{}})", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto decoded = JsonDecoder().decode<Decision>(c.text);
    // Success is compared with the presence of an expected value first, so that neither optional
    // is dereferenced while empty.
    ASSERT_EQ(decoded.ok(), c.expected.has_value()) << c.name;
    if (!decoded.ok()) continue;
    EXPECT_EQ(*decoded, *c.expected) << c.name;
    EXPECT_EQ(rawTextOf(*decoded), c.written) << c.name;
  }
}

// Action names match by exact case. The error carries both the key where decoding stopped and the
// rejected name, which makes a bad payload traceable from its message.
TEST(DecisionJsonTest, UnknownActionNamesItselfAtTheActionKey) {
  auto decoded = JsonDecoder().decode<PlumbexItem::Decision>(
      R"({"action":"Brave_Search","action_input":{"query":"q"}})");
  ASSERT_FALSE(decoded);
  EXPECT_EQ(foundation::codingErrorKind(decoded.error()), CodingErrorKind::kDataCorrupted);
  EXPECT_NE(decoded.error().message().find("action"), std::string::npos);
  EXPECT_NE(decoded.error().message().find("Invalid action type: Brave_Search"), std::string::npos);
}

}  // namespace
}  // namespace zorb::models

// The deep link to the social network's composer and the tracking id of
// post links: hostile texts and links cannot add or cut parameters, and the
// tracking id goes after the existing query items.
#include "app/imagegen/share/share_links.h"

#include <gtest/gtest.h>

#include "platform/foundation/url.h"

namespace zorb::imagegen {
namespace {

TEST(ShareLinksTest, DeepLinkOrderAndParts) {
  // The slashes and colons of the values are escaped too, so a whole link fits inside one
  // parameter.
  EXPECT_EQ(vaneDeepLink("hi", std::string("A1/L0/001"), std::string("https://p.zorb.dev/x")),
            "quillet://post?text=hi&asset_id=A1%2FL0%2F001&post_link=https%3A%2F%2Fp.zorb.dev%2Fx");
  EXPECT_EQ(vaneDeepLink("hi", std::nullopt, std::string("https://p.zorb.dev/x")),
            "quillet://post?text=hi&post_link=https%3A%2F%2Fp.zorb.dev%2Fx");
  EXPECT_EQ(vaneDeepLink("hi", std::string("A1"), std::nullopt), "quillet://post?text=hi&asset_id=A1");
  // An absent part drops out together with its name. With neither an asset nor a link, the text
  // alone is not worth a deep link and there is no result.
  EXPECT_EQ(vaneDeepLink("hi", std::nullopt, std::nullopt), std::nullopt);
}

TEST(ShareLinksTest, HostileTextsStayInsideTheirOwnParameter) {
  // Every value here could break a link built by plain joining. "x&asset_id=evil" would add a
  // fourth item, "#frag" would end the query early, and a plus could be read back as a space. The
  // last row checks characters outside ASCII, including an emoji made of several scalars and a
  // separate combining accent.
  static const struct {
    const char* text;
    const char* link;
  } cases[] = {
      {"cats & dogs=friends+more", "https://p.zorb.dev/x?a=1&b=2+3"},
      {"x&asset_id=evil", "https://p.zorb.dev/x#frag"},
      {"line\nbreak and 100% sure?", "https://p.zorb.dev/x?post_link=other"},
      {"日本語 👍🏽 e\u0301", "https://p.zorb.dev/ü"},
  };
  for (const auto& c : cases) {
    auto link = vaneDeepLink(c.text, std::string("ID/1"), std::string(c.link));
    ASSERT_TRUE(link);
    auto url = foundation::Url::parse(*link);
    ASSERT_TRUE(url.ok()) << *link;
    auto items = url->queryItems();
    ASSERT_TRUE(items);
    // Three items mean that nothing was added or cut; the comparisons below then check that each
    // value comes back exactly as it went in.
    ASSERT_EQ(items->size(), 3u) << *link;
    EXPECT_EQ((*items)[0].value, std::string(c.text));
    EXPECT_EQ((*items)[1].value, std::string("ID/1"));
    EXPECT_EQ((*items)[2].value, std::string(c.link));
  }
}

TEST(ShareLinksTest, TrackingIdGoesLastAndKeepsExistingItems) {
  // The existing query is kept as it is spelled: "a%26b+c" is not decoded and encoded again, since
  // that could change its meaning. An older "t" stays, so the name can occur twice with the new id
  // last. A bare "?" gets no stray ampersand, and a fragment stays behind the query.
  static const struct {
    const char* link;
    const char* expected;
  } cases[] = {
      {"https://p.zorb.dev/x", "https://p.zorb.dev/x?t=abc123"},
      {"https://p.zorb.dev/x?a=1&t=old", "https://p.zorb.dev/x?a=1&t=old&t=abc123"},
      {"https://p.zorb.dev/x?q=a%26b+c", "https://p.zorb.dev/x?q=a%26b+c&t=abc123"},
      {"https://p.zorb.dev/x?", "https://p.zorb.dev/x?t=abc123"},
      {"https://p.zorb.dev/x?a=1#top", "https://p.zorb.dev/x?a=1&t=abc123#top"},
  };
  for (const auto& c : cases) EXPECT_EQ(addingTrackingID(c.link, "abc123"), std::string(c.expected)) << c.link;
  // Text that is not a link gives no result instead of a link with the id stuck to its end.
  EXPECT_EQ(addingTrackingID("not a link", "abc123"), std::nullopt);
}

TEST(ShareLinksTest, TrackingIdsAreTwelveHexDigitsAndDiffer) {
  const std::string a = newTrackingID();
  const std::string b = newTrackingID();
  EXPECT_EQ(a.size(), 12u) << a;
  // Digits and lower-case letters only, so the id needs no escaping when it is put into a query.
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zorb::imagegen

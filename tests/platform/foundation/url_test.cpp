#include "platform/foundation/url.h"

#include <gtest/gtest.h>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/percent_encoding.h"

namespace zorb::foundation {
namespace {

TEST(UrlTest, ReadsTheLinksTheAppRoutes) {
  static const struct {
    const char* text;
    std::optional<std::string> scheme;
    std::optional<std::string> host;
    const char* path;            // Url::path(), trailing "/" dropped
    const char* componentsPath;  // UrlComponents::path(), as written
  } cases[] = {
      {"https://zorb.app/chat/abc?m=x", "https", "zorb.app", "/chat/abc", "/chat/abc"},
      {"https://zorb.app/chat/abc/", "https", "zorb.app", "/chat/abc", "/chat/abc/"},
      {"https://zorb.app/media/post/abc/", "https", "zorb.app", "/media/post/abc", "/media/post/abc/"},
      {"https://zorb.app/media/post/", "https", "zorb.app", "/media/post", "/media/post/"},
      {"https://zorb.app/s/xyz", "https", "zorb.app", "/s/xyz", "/s/xyz"},
      {"https://zorb.app/mirel", "https", "zorb.app", "/mirel", "/mirel"},
      {"https://zorb.app", "https", "zorb.app", "", ""},
      {"https://zorb.app/", "https", "zorb.app", "/", "/"},
      {"com.zorbapp://pelko", "com.zorbapp", "pelko", "", ""},
      {"orda-zorb://lumora/post/123", "orda-zorb", "lumora", "/post/123", "/post/123"},
      {"orda-zorb://lumora/post/", "orda-zorb", "lumora", "/post", "/post/"},
      {"orda-zorb://voice-mode", "orda-zorb", "voice-mode", "", ""},
      {"orda-zorb://oauth?code=c1&state=s1", "orda-zorb", "oauth", "", ""},
      {"com.zorbapp.share://content?unhandled=null", "com.zorbapp.share", "content", "", ""},
      {"widget/voice-mode", std::nullopt, std::nullopt, "widget/voice-mode", "widget/voice-mode"},
      {"file:///var/transfer/My%20File.jpg", "file", "", "/var/transfer/My File.jpg", "/var/transfer/My File.jpg"},
      {"https://user:pw@[::1]:8443/a;b?x#frag", "https", "[::1]", "/a;b", "/a;b"},
      {"mailto:help@zorb.app", "mailto", std::nullopt, "help@zorb.app", "help@zorb.app"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto url = Url::parse(c.text);
    ASSERT_TRUE(url.ok()) << url.error().message();
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->components().path(), c.componentsPath);
  }
}

TEST(UrlTest, QueryItemsAreSplitAndDecodedOnce) {
  const auto url = *Url::parse("https://zorb.app/?q=hello+world%21&m=&flag&m=second&e=%F0%9F%98%80&=x");
  const std::vector<UrlQueryItem> expected = {
      {"q", "hello+world!"}, {"m", ""}, {"flag", std::nullopt}, {"m", "second"}, {"e", "😀"}, {"", "x"}};
  EXPECT_EQ(url.queryItems(), expected);
  EXPECT_EQ(url.queryValue("m"), "");  // the first item wins
  EXPECT_EQ(url.queryValue("flag"), std::nullopt);
  EXPECT_EQ(url.queryValue("absent"), std::nullopt);
  EXPECT_EQ(Url::parse("https://zorb.app/")->queryItems(), std::nullopt);
  EXPECT_EQ(Url::parse("https://zorb.app/?")->queryItems(), std::vector<UrlQueryItem>{});
}

TEST(UrlTest, ShareHandoffTextIsEncodedTwiceAndReadsBack) {
  const std::string shared = "Tom & Jerry = 100% fun? #1 ünïcode 😀";
  UrlComponents c;
  c.setScheme("com.zorbapp.share");
  c.setHost("content");
  c.setQueryItems(std::vector<UrlQueryItem>{
      {"text", percentEncode(shared, UrlCharacterSet::queryAllowed())},
      {"web_url", "https://example.com/a?b=c&d=e"},
      {"unhandled", "null"}});
  const auto text = c.string();
  ASSERT_TRUE(text.ok());
  const auto link = Url::parse(*text);
  ASSERT_TRUE(link.ok()) << *text;
  const auto items = *link->queryItems();
  ASSERT_EQ(items.size(), 3u) << *text;
  EXPECT_EQ(removePercentEncoding(*items[0].value), shared);
  EXPECT_EQ(items[1].value, "https://example.com/a?b=c&d=e");
  EXPECT_EQ(items[2], (UrlQueryItem{"unhandled", "null"}));
}

TEST(UrlTest, MalformedTextIsAnError) {
  for (const char* bad : {"https://zorb.app/a b", "https://zorb.app/caf\xc3\xa9", "https://zorb.app/%zz",
                          "https://zorb.app/%4", "http://[::1/x", "http://host:99999/", "http://host:8x/",
                          "ht tp://x", "1abc:x", "http://a/b#c#d", "https://zorb.app/?q=<script>",
                          "http://ex ample.com/", "https://zorb.app/\"quoted\""}) {
    const auto url = Url::parse(bad);
    EXPECT_FALSE(url.ok()) << bad;
    if (!url.ok()) {
      EXPECT_EQ(url.error().domain(), "url");
    }
  }
}

TEST(UrlTest, ComponentsBuildValidUrlsOrSayWhyNot) {
  UrlComponents c;
  c.setScheme("https");
  c.setHost("zorb.app");
  c.setPath("/chat/a b");
  c.setQueryItems(std::vector<UrlQueryItem>{{"a=b", "c&d=e"}, {"code", std::nullopt}});
  c.setFragment("top");
  EXPECT_EQ(*c.string(), "https://zorb.app/chat/a%20b?a%3Db=c%26d=e&code#top");
  EXPECT_EQ(Url::fromComponents(c)->path(), "/chat/a b");

  c.setPath("relative");
  EXPECT_FALSE(c.string().ok());
  UrlComponents noHost;
  noHost.setPath("//x");
  EXPECT_FALSE(noHost.string().ok());
  UrlComponents badScheme;
  badScheme.setScheme("1x");
  EXPECT_FALSE(badScheme.string().ok());
}

TEST(UrlTest, FileUrlsAndPathHelpers) {
  const Url file = Url::fileUrl("/tmp/share Transfer/photo #1.jpg");
  EXPECT_EQ(file.absoluteString(), "file:///tmp/share%20Transfer/photo%20%231.jpg");
  EXPECT_TRUE(file.isFileUrl());
  EXPECT_EQ(file.path(), "/tmp/share Transfer/photo #1.jpg");
  EXPECT_EQ(file.lastPathComponent(), "photo #1.jpg");
  EXPECT_EQ(file.pathExtension(), "jpg");
  static const struct {
    const char* base;
    const char* component;
    const char* joined;
  } cases[] = {
      {"https://zorb.app/v1?x=1", "a b", "https://zorb.app/v1/a%20b?x=1"},
      {"https://zorb.app", "/logos/a.png", "https://zorb.app/logos/a.png"},
      {"https://zorb.app/", "/logos/a.png", "https://zorb.app/logos/a.png"},
      {"https://zorb.app/assets/", "//logos/a.png", "https://zorb.app/assets/logos/a.png"},
      {"https://zorb.app/assets", "logos/a.png", "https://zorb.app/assets/logos/a.png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Url::parse(c.base)->appendingPathComponent(c.component).absoluteString(), c.joined) << c.component;
  }
}

TEST(UrlTest, DecodesFromJsonAsAString) {
  EXPECT_EQ(JsonDecoder().decode<Url>(R"("https://zorb.app/x")")->host(), "zorb.app");
  const auto bad = JsonDecoder().decode<std::vector<Url>>(R"(["https://ok", "not a url"])");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(codingErrorKind(bad.error()), CodingErrorKind::kDataCorrupted);
  EXPECT_NE(bad.error().message().find("at [1]:"), std::string::npos);
}

TEST(PercentEncodingTest, CharacterSetsFollowTheUrlComponentRules) {
  const std::string all = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  static const struct {
    const UrlCharacterSet& set;
    const char* expected;
  } cases[] = {
      {UrlCharacterSet::queryAllowed(), "%20!%22%23$%25&'()*+,-./:;%3C=%3E?@%5B%5C%5D%5E_%60%7B%7C%7D~"},
      {UrlCharacterSet::fragmentAllowed(), "%20!%22%23$%25&'()*+,-./:;%3C=%3E?@%5B%5C%5D%5E_%60%7B%7C%7D~"},
      {UrlCharacterSet::pathAllowed(), "%20!%22%23$%25&'()*+,-./:%3B%3C=%3E%3F@%5B%5C%5D%5E_%60%7B%7C%7D~"},
      {UrlCharacterSet::hostAllowed(), "%20!%22%23$%25&'()*+,-.%2F:;%3C=%3E%3F%40[%5C]%5E_%60%7B%7C%7D~"},
      {UrlCharacterSet::userAllowed(), "%20!%22%23$%25&'()*+,-.%2F%3A;%3C=%3E%3F%40%5B%5C%5D%5E_%60%7B%7C%7D~"},
      {UrlCharacterSet::unreserved(), "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C-.%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E_%60%7B%7C%7D~"},
  };
  for (const auto& c : cases) EXPECT_EQ(percentEncode(all, c.set), c.expected);
  EXPECT_EQ(percentEncode("Az09é", UrlCharacterSet::unreserved()), "Az09%C3%A9");
}

TEST(PercentEncodingTest, RemovalRejectsBrokenEscapesAndBrokenUtf8) {
  EXPECT_EQ(removePercentEncoding("caf%C3%A9%20%2b+"), "café ++");
  for (const char* bad : {"%", "%2", "%g0", "abc%", "%C3", "%FF", "%ED%A0%80"}) {
    EXPECT_EQ(removePercentEncoding(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace zorb::foundation

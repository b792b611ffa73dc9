/*
 * Checks that a page address placed inside an icon request is percent-encoded, so the request
 * keeps its own parameters, and that entity decoding makes one pass over five named entities.
 */
#include "app/conversation/reasoning/favicon_address.h"

#include <gtest/gtest.h>

#include "app/conversation/reasoning/html_entities.h"
#include "platform/foundation/url.h"

namespace zorb::conversation {
namespace {

TEST(FaviconAddressTest, ThePageAddressStaysInsideTheUrlValue) {
  // The page carries `?`, `&` and `#`. Unescaped, `&ref=x` would become a parameter of the request
  // itself and `#top` would cut off the `size` that follows.
  const std::string page = "https://news.example/story?id=7&ref=x#top";
  const std::string address = faviconAddress("https://icons.example", page);
  EXPECT_EQ(address,
            "https://icons.example/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url="
            "https%3A%2F%2Fnews.example%2Fstory%3Fid%3D7%26ref%3Dx%23top&size=256");
  auto url = foundation::Url::parse(address);
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->queryValue("url"), page) << "the page's own query and fragment do not rewrite the request";
  EXPECT_EQ(url->queryValue("size"), "256");
  EXPECT_EQ(url->queryValue("ref"), std::nullopt);
}

// `&amp;lt;` gives `&lt;` and not `<`, as the result of one replacement is not decoded again.
TEST(HtmlEntitiesTest, DecodesTheFiveBasicEntitiesOnly) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a &lt;b&gt; c", "a <b> c"},
      {"&quot;hi&quot; &apos;there&apos;", "\"hi\" 'there'"},
      {"Tom &amp; Jerry", "Tom & Jerry"},
      {"&#39; &#x27; &nbsp;", "&#39; &#x27; &nbsp;"},
      {"&amp;lt;", "&lt;"},
      {"&lt", "&lt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeHTMLEntities(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zorb::conversation

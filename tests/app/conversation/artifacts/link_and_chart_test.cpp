/*
 * Feeds literal strings to the helpers behind link cards, link lists, page metadata, carousel
 * icons and charts, and compares what they return, without building any view. The link tests go
 * from a reply block to the strings a card or row shows, then to the metadata read out of a page's
 * HTML. The chart test covers both directions: messages arriving from the page and the script that
 * posts a chart to it. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "app/conversation/artifacts/chart_block_view.h"
#include "app/conversation/artifacts/link_metadata.h"
#include "app/conversation/artifacts/link_previews.h"
#include "app/conversation/artifacts/tool_card_view.h"

namespace zorb::conversation::artifacts {
namespace {

// An empty optional means the text is not a link block at all. An engaged result holding an empty
// list means the block was recognised but none of its links could be used, so the two must not be
// mixed up.
TEST(LinkBlocksTest, BlocksBecomeCardsListsOrNothing) {
  EXPECT_EQ(parseLinkBlock("orda_link_preview\nhttps://example.com/a"), LinkBlock(LinkCardBlock{"https://example.com/a"}));
  // Only web addresses become cards.
  EXPECT_FALSE(parseLinkBlock("orda_link_preview\njavascript:alert(1)"));
  // The scheme decides here as well: a local file address gives no card, although the block has
  // the right two-line form.
  EXPECT_FALSE(parseLinkBlock("orda_link_preview\nfile:///etc/passwd"));
  // The card form is the marker line and exactly one address. A third line declines the block even
  // though the second line is a valid web address.
  EXPECT_FALSE(parseLinkBlock("orda_link_preview\nhttps://example.com\nthird"));
  EXPECT_EQ(parseLinkBlock("- [A](https://a.example/x)"),
            LinkBlock(LinkListBlock{{{"https://a.example/x", "A"}}}));
  // The ftp link is dropped, but the line still has the form of a list item, so the result is an
  // engaged, empty list.
  EXPECT_EQ(parseLinkBlock("- [A](ftp://a.example/x)"), LinkBlock(LinkListBlock{}));
  // One line that is not a list item declines the whole block, including the good link before it.
  EXPECT_FALSE(parseLinkBlock("- [A](https://a.example)\nplain text"));
  // Three items give two links: the words after the closing parenthesis are ignored, and "-
  // broken" is skipped without declining the list. The title holds characters of several bytes,
  // which must come out whole.
  auto list = parseLinkBlock("- [Café 🍝 tips](https://b.example/p) and more\n- [B](http://c.example)\n- broken");
  ASSERT_TRUE(list);
  const auto& links = std::get<LinkListBlock>(*list).links;
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].title, "Café 🍝 tips");
  EXPECT_EQ(links[0].url, "https://b.example/p");
}

TEST(LinkBlocksTest, ForumTitlesGiveAHeaderOnlyOnTheForumsHost) {
  // The arguments are the title, the page's host and the forum's host. When the hosts match,
  // "cooking" moves into the header as "r/cooking" and the title keeps only "Pasta tips".
  EXPECT_EQ(linkCardStrings("From the cooking community on Reddit: Pasta tips", "reddit.com", "reddit.com"),
            (LinkCardStrings{"r/cooking", "Pasta tips", "reddit.com"}));
  EXPECT_EQ(linkCardStrings("From the cooking community on Reddit: Pasta tips", "other.com", "reddit.com"),
            (LinkCardStrings{std::nullopt, "From the cooking community on Reddit: Pasta tips", "other.com"}));
  EXPECT_EQ(linkCardStrings("Plain", "reddit.com", "reddit.com"), (LinkCardStrings{std::nullopt, "Plain", "reddit.com"}));
  EXPECT_EQ(linkRowHost("https://www.example.com/a"), "example.com");
  // With no host to show, the row falls back to the whole address.
  EXPECT_EQ(linkRowHost("https:///nohost"), "https:///nohost");
}

TEST(LinkMetadataTest, TheHeadGivesTitleIconImageAndVideoResolvedAgainstThePage) {
  // The base ends in a file name, so the two relative forms differ: "/favicon.png" starts from the
  // site's root, while "img/p.jpg" replaces "page.html" inside "/dir/".
  const std::string base = "https://site.example/dir/page.html";
  auto meta = parseLinkMetadata(
      "<html><head><title> Old </title><meta property='og:title' content='New &amp; shiny'>"
      "<link rel='icon' href='/favicon.png'><meta property='og:image' content='img/p.jpg'>"
      "<meta property='og:video' content='https://v.example/v.mp4'></head><body></body></html>",
      base);
  // The og:title wins over the title element that comes before it, and "&amp;" is decoded to "&".
  EXPECT_EQ(meta.title, "New & shiny");
  EXPECT_EQ(meta.iconURL, "https://site.example/favicon.png");
  EXPECT_EQ(meta.imageURL, "https://site.example/dir/img/p.jpg");
  EXPECT_EQ(meta.remoteVideoURL, "https://v.example/v.mp4");

  EXPECT_EQ(parseLinkMetadata("<title>Only</title>", base).title, "Only");
  EXPECT_EQ(parseLinkMetadata("no markup at all", base), LinkMetadata{});
  // The scheme is checked for metadata too, so a script address leaves the image unset.
  EXPECT_EQ(parseLinkMetadata("<meta property='og:image' content='javascript:x'>", base).imageURL, std::nullopt);
  // The byte E9 is "é" in ISO 8859-1 but is not valid UTF-8 by itself, so the title is right only
  // when the declared charset is used for decoding.
  EXPECT_EQ(parseLinkMetadata("<meta charset='iso-8859-1'><title>Caf\xE9</title>", base).title, "Café");
  // Ten thousand unclosed elements nest just as deep. Code that recursed once per level could run
  // out of stack here, and the title before them must still be found.
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "<div>";
  EXPECT_EQ(parseLinkMetadata("<title>T</title>" + deep, base).title, "T");
}

TEST(CarouselAddressesTest, FaviconsEncodeThePageAndAvatarsDropNormal) {
  // The page address is a value inside another query, so its own "?" and "&" must be
  // percent-encoded. Otherwise "&r=2" would be read as a parameter of the icon request.
  EXPECT_EQ(faviconURL("https://icons.example", "https://a.example/p?q=1&r=2"),
            "https://icons.example/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url="
            "https%3A%2F%2Fa.example%2Fp%3Fq%3D1%26r%3D2&size=25");
  EXPECT_EQ(faviconURL("https://icons.example", ""),
            "https://icons.example/faviconV2?client=SOCIAL&type=FAVICON&fallback_opts=TYPE,SIZE,URL&url=&size=25");
  models::Post post;
  post.profileImageUrl = "https://img.example/u/abc_normal.jpg";
  EXPECT_EQ(avatarURL(post), "https://img.example/u/abc.jpg");
  std::vector<models::WebSearchResult> results(3);
  results[0].url = "https://www.a.example/1";
  results[1].url = "https://a.example/2";
  results[2].url = "https://b.example/3";
  auto reduced = onePerHost(results);
  ASSERT_EQ(reduced.size(), 2u);
  EXPECT_EQ(reduced[0].url, "https://www.a.example/1");
}

TEST(ChartTest, PageMessagesPrintWhatTheyAreAndChartsPostUnchanged) {
  // The field after holds the lines expected behind the first one, which is checked separately
  // because it is printed for each message, even for broken JSON or another handler's name.
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> after;
  } cases[] = {
      {"chartHandler", R"({"type":"on_load"})", {"Iframe loaded"}},
      {"chartHandler", R"({"type":"chart_image","data":"abc"})", {"Chart image received"}},
      {"chartHandler", R"({"type":"chart_image"})", {}},
      {"chartHandler", R"({"type":"on_fail"})", {"Chart load failed"}},
      {"chartHandler", R"({"type":"on_unload"})", {"Iframe about to be removed"}},
      {"chartHandler", R"({"type":"zoom"})", {"Unknown message type: zoom"}},
      {"chartHandler", R"([1,2])", {}},
      {"chartHandler", "{broken", {}},
      {"other", R"({"type":"on_load"})", {}},
  };
  for (const Case& c : cases) {
    auto lines = ChartViewModel::linesFor(c.name, c.body);
    // This must stop the test when the list is empty, because lines[0] and begin() + 1 below would
    // then be undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("did receive! "));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.after) << c.body;
  }
  // The chart goes into a JavaScript template literal, where a backtick would end the text and
  // "${" would start an expression. So a`b\c${x} is written as a\`b\\c\${x}, and evaluating the
  // script gives the original text back.
  const std::string script = chartPostScript(R"({"t":"a`b\c${x}"})", true);
  EXPECT_TRUE(script.starts_with("window.postMessage({\n    \"type\": \"chartjs\",\n"));
  EXPECT_NE(script.find(R"(`{\"t\":\"a\`b\\c\${x}\"}`)"), std::string::npos);
  EXPECT_NE(script.find("\"backgroundColor\": \"#1C2526\""), std::string::npos);
  EXPECT_NE(chartPostScript("{}", false).find("\"isDarkTheme\": false"), std::string::npos);
}

}  // namespace
}  // namespace zorb::conversation::artifacts

/*
 * Checks how a list of web sources is cut down to the sites that have an app, and how those get a
 * name and an icon. The first tests cover the pure rules: the site's label from its host, icon
 * candidates from a home page's HTML, and a candidate's full address. The later ones run the whole
 * model against a local web server, where an association lookup decides which sources stay and a
 * home page request then supplies the icon. The server keeps its requests, so the tests can also
 * tell what was not fetched.
 */
#include "app/conversation/reasoning/sources_view_model.h"

#include <gtest/gtest.h>

#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/site_routes.h"

namespace zorb::conversation {
namespace {

using foundation::Url;
using models::WebSearchResult;

// Dereferences the parse result unchecked, so pass only text that parses. Relative addresses and
// the empty string are used this way below.
Url url(const std::string& text) { return *Url::parse(text); }

TEST(SourcesViewModelRulesTest, DomainLabelNamesTheSite) {
  // The label is the part just before the public suffix, and a two-part suffix such as "co.uk"
  // counts as one: "a.b.example.org.uk" loses "org.uk" and gives "example". A host that is nothing
  // but such a suffix falls back to its first part, "co". Letter case is lowered, the port is
  // ignored, and an address without a host has no label.
  static const struct {
    const char* url;
    std::optional<std::string> label;
  } cases[] = {
      {"https://www.bbc.co.uk/news", "bbc"},
      {"https://shop.example.com.au", "example"},
      {"https://a.b.example.org.uk", "example"},
      {"https://news.Example.COM/x", "example"},
      {"https://example.com", "example"},
      {"https://co.uk", "co"},
      {"http://localhost:8080/", "localhost"},
      {"mailto:someone@example.com", std::nullopt},
      {"/relative/path", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SourcesViewModel::domainLabel(url(c.url)), c.label) << c.url;
  EXPECT_EQ(SourcesViewModel::capitalized("bbc"), "Bbc");
  // Each part between hyphens gets its capital, not only the first letter of the name.
  EXPECT_EQ(SourcesViewModel::capitalized("my-site"), "My-Site");
}

TEST(SourcesViewModelRulesTest, IconCandidatesComeFromTheHomePage) {
  using Texts = std::vector<std::string>;
  // Candidates are listed by preference: the touch icon, then an ordinary icon, then the og:image.
  // Of several ordinary icons the second is taken, so "/a.ico" is passed over for "/b.png"; a
  // single one is used as it is. Tag and attribute names match in either case, and the order of
  // href and rel does not matter.
  static const struct {
    const char* name;
    const char* html;
    Texts candidates;
  } cases[] = {
      {"touch icon, second icon, og image",
       R"(<link rel="icon" href="/a.ico"><LINK REL="icon" href="/b.png"><link rel="apple-touch-icon" href="/t.png">)"
       R"(<meta property="og:image" content="https://cdn.example/og.jpg">)",
       {"/t.png", "/b.png", "https://cdn.example/og.jpg"}},
      {"href before rel", R"(<link href="//cdn.example/t.png" sizes="180x180" rel="apple-touch-icon">)",
       {"//cdn.example/t.png"}},
      {"one icon", R"(<link rel="icon" href="favicon.ico">)", {"favicon.ico"}},
      {"nothing", "<html><head><title>x</title></head></html>", {}},
      {"empty href kept", R"(<link rel="icon" href="">)", {""}},
      {"unquoted attributes are not matched", "<link rel=icon href=/x.ico>", {}},
      {"address that is not a URL dropped", R"(<link rel="icon" href="http://[bad">)", {}},
  };
  for (const auto& c : cases) {
    Texts got;
    // Relative candidates come back as they were written, since nothing is resolved against the
    // page at this step.
    for (const auto& u : SourcesViewModel::iconCandidates(c.html)) got.push_back(u.absoluteString());
    EXPECT_EQ(got, c.candidates) << c.name;
  }
  // The pattern has an unclosed group, so it does not compile as a regular expression. The result
  // is no captures, and no exception gets out.
  EXPECT_TRUE(SourcesViewModel::captures("(unclosed", "text").empty());
}

TEST(SourcesViewModelRulesTest, ResolveIconURLWorksFromTheSiteRoot) {
  // The page supplies only its scheme and host; its path plays no part. So "img/logo.png" on
  // "/deep/er/page" becomes "/img/logo.png", and an empty candidate becomes the site's root. An
  // address starting with "//" takes the page's scheme, and a page without a host gives no icon at
  // all.
  static const struct {
    const char* candidate;
    const char* page;
    std::optional<std::string> icon;
  } cases[] = {
      {"", "https://a.example/deep/page", "https://a.example/"},
      {"https://cdn.example/i.png", "https://a.example/x", "https://cdn.example/i.png"},
      {"//cdn.example/i.png", "https://a.example/x", "https://cdn.example/i.png"},
      {"//cdn.example/i.png", "http://a.example/x", "http://cdn.example/i.png"},
      {"/static/i.png", "https://a.example/deep/page", "https://a.example/static/i.png"},
      {"img/logo.png", "https://a.example/deep/er/page", "https://a.example/img/logo.png"},
      {"../img/logo.png", "https://a.example/deep/page", "https://a.example/logo.png"},
      {"./../..", "https://a.example/deep/page", "https://a.example"},
      {"favicon.ico", "/relative/page", std::nullopt},
  };
  for (const auto& c : cases) {
    auto resolved = SourcesViewModel::resolveIconURL(url(c.candidate), url(c.page));
    // Turned into optional text so that a missing result compares directly with std::nullopt and
    // failures print readably.
    std::optional<std::string> text;
    if (resolved) text = resolved->absoluteString();
    EXPECT_EQ(text, c.icon) << c.candidate << " on " << c.page;
  }
}

class SourcesViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The routes are in place before the server starts to answer.
    devbackend::serveSites(web_);
    ASSERT_TRUE(web_.start());
  }

  std::shared_ptr<SourcesViewModel> makeModel(bool withAssociation = true) {
    // Without the association the origin stays unset, which is the state where the lookup service
    // is not configured. Home pages are redirected to "/site/" plus the host on the local server,
    // so hosts such as "og.app.example" never have to resolve.
    SourcesViewModel::Settings settings;
    if (withAssociation) settings.associationOrigin = web_.baseURL();
    const std::string base = web_.baseURL();
    settings.homePageAddress = [base](const std::string& host) { return base + "/site/" + host; };
    // Low enough that a test site can exceed it cheaply; one source below has an association that
    // does.
    settings.maxBodyBytes = 64 * 1024;
    return SourcesViewModel::make(loop_, std::move(settings));
  }

  // Runs the loop until the model publishes (or ten seconds pass).
  std::vector<WebSearchResult> fetch(SourcesViewModel& model, std::vector<WebSearchResult> results) {
    // Being optional, it tells an empty list that was published from no publication at all.
    std::optional<std::vector<WebSearchResult>> published;
    // Subscribes before the fetch so that no result can be missed. The value the model already
    // holds is delivered first and is skipped, or the loop would be told to stop before any work
    // was done.
    auto sub = model.applinks.dropFirst().sink([&](const std::vector<WebSearchResult>& value) {
      published = value;
      loop_.stop();
    });
    model.fetchAppLinks(std::move(results));
    auto guard = loop_.scheduleTimer(std::chrono::seconds(10), false, [&] { loop_.stop(); });
    loop_.run();
    EXPECT_TRUE(published) << "nothing published";
    return published.value_or(std::vector<WebSearchResult>{});
  }

  // Counts by the start of the path: rfind() from position 0 can match only there, and each true
  // adds one.
  std::size_t requestsTo(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& r : web_.requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }

  devbackend::DevWebServer web_;
  runtime::MainLoop loop_;
};

// The old site name and image are recognizable on purpose: a kept source must show them replaced
// or cleared, while the address and title pass through unchanged.
WebSearchResult source(const std::string& address) {
  return {.url = address, .title = "T " + address, .siteName = "old", .image = "https://old.example/i.png"};
}

TEST_F(SourcesViewModelTest, KeepsTheFirstTwoOfTheFirstFiveSitesWithAppLinks) {
  auto model = makeModel();
  // Of the first five only the fourth and fifth have a usable association, so they are the two
  // kept. The last two sources lie beyond the five that are checked, and would not be looked at
  // even if fewer had been found.
  const auto kept = fetch(*model, {source("https://plain.example/a"), source("https://big.example/b"),
                                   source("https://broken.example/c"), source("https://touch.app.news.co.uk/story"),
                                   source("https://og.app.example/x"), source("https://app-third.example"),
                                   source("https://app-fourth.example")});
  ASSERT_EQ(kept.size(), 2u) << "an association past the cap or not UTF-8 counts as none";
  EXPECT_EQ(kept[0].url, "https://touch.app.news.co.uk/story");
  // The host loses "co.uk", leaving "news" as the label, which is then capitalized.
  EXPECT_EQ(kept[0].siteName, "News");
  EXPECT_EQ(kept[0].image, "https://touch.app.news.co.uk/touch-180.png") << "the touch icon first";
  EXPECT_EQ(kept[0].title, "T https://touch.app.news.co.uk/story") << "other fields kept";
  EXPECT_EQ(kept[1].url, "https://og.app.example/x");
  EXPECT_EQ(kept[1].siteName, "App");
  EXPECT_EQ(kept[1].image, "https://cdn.example/og.png");
  EXPECT_EQ(requestsTo("/a/v1/"), 5u) << "only the first five are checked";
  EXPECT_EQ(requestsTo("/site/"), 2u) << "only the kept ones' home pages";
}

TEST_F(SourcesViewModelTest, RelativeIconsResolveFromTheRootAndAMissingIconClearsTheImage) {
  auto model = makeModel();
  const auto kept = fetch(*model, {source("https://app.example/deep/page"), source("https://plain.app.blog.com/")});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].siteName, "App");
  EXPECT_EQ(kept[0].image, "https://app.example/logo.png") << "the second icon, \"../img/logo.png\"";
  EXPECT_EQ(kept[1].siteName, "Blog");
  // Cleared and not left at the old address, so a source never shows an image its own site did not
  // supply.
  EXPECT_EQ(kept[1].image, "") << "no icon on the page";
}

TEST_F(SourcesViewModelTest, NoRequestWithoutSourcesOrWithoutTheAssociationService) {
  auto model = makeModel();
  // An empty list must still be published: fetch() reports a failure when nothing arrives.
  EXPECT_TRUE(fetch(*model, {}).empty());
  auto unset = makeModel(false);
  EXPECT_TRUE(fetch(*unset, {source("https://app.example"), source("no host at all")}).empty());
  // Covers both fetches above, since they share one server.
  EXPECT_TRUE(web_.requests().empty());
}

}  // namespace
}  // namespace zorb::conversation

/*
 * Exercises the building of asset requests that carry sign-in headers, the image loading on top of
 * it, and a few text and list helpers. The fixture gives the request builder two callbacks tied to
 * its own members, so a test can sign out after the builder exists and then read what was logged.
 * Without credentials no request is built, and a load ends before it reaches the pipeline. With
 * them, the address decides whether the headers go along.
 */
#include "app/ui/authenticated_asset_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/lazy_image.h"
#include "app/ui/text_extensions.h"

namespace zorb::appui {
namespace {

using Headers = AuthenticatedAssetRequests::Headers;

class AuthenticatedAssetRequestsTest : public ::testing::Test {
 protected:
  // Both callbacks capture the fixture, so the returned object must not outlive it. The
  // credentials are read when the callback runs, which is why a later reset also affects builders
  // made earlier.
  AuthenticatedAssetRequests requests(std::string server = "https://assets.example.com") {
    return AuthenticatedAssetRequests({server, {"https://cdn.example.com"}},
                                      [this]() -> std::optional<Headers> { return credentials; },
                                      [this](std::string_view line) { logged.emplace_back(line); });
  }
  std::optional<Headers> credentials = Headers{{"Authorization", "Bearer t"}};
  std::vector<std::string> logged;
};

TEST_F(AuthenticatedAssetRequestsTest, CredentialsGoOnlyToTheAssetOrigins) {
  struct Case {
    const char* text;
    const char* url;
    bool credentialed;
  };
  static const Case cases[] = {
      {"https://assets.example.com/img/a.png", "https://assets.example.com/img/a.png", true},
      {"https://assets.example.com:443/a.png", "https://assets.example.com:443/a.png", true},
      {"https://cdn.example.com/b.png", "https://cdn.example.com/b.png", true},
      {"https://evil.example.net/a.png", "https://evil.example.net/a.png", false},
      {"http://assets.example.com/a.png", "http://assets.example.com/a.png", false},
      {"https://assets.example.com.evil.net/a.png", "https://assets.example.com.evil.net/a.png", false},
      {"https://assets.example.com@evil.net/a.png", "https://assets.example.com@evil.net/a.png", false},
      {"a.png", "https://assets.example.com/a.png", true},
  };
  auto r = requests();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto request = r.makeAuthenticatedImageRequest(c.text);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url.absoluteString(), c.url);
    // An outside origin still yields a request, just one with no headers.
    EXPECT_EQ(request->headers.empty(), !c.credentialed);
    EXPECT_EQ(request->timeoutSeconds, 60);
  }
  // Leaving the headers out is normal behaviour and writes no log line.
  EXPECT_TRUE(logged.empty());
}

// An absolute address on the asset server passes unchanged, and a relative path is joined to the
// same origin; both forms end at the same URL.
TEST_F(AuthenticatedAssetRequestsTest, RequestUrlsKeepOnlyTheServersOwnAddresses) {
  auto r = requests();
  auto own = r.makeAuthenticatedURLRequest("https://assets.example.com/files/x.pdf");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->url.absoluteString(), "https://assets.example.com/files/x.pdf");
  EXPECT_FALSE(own->headers.empty());
  // Another origin is taken as a path on the asset server.
  auto other = r.makeAuthenticatedURLRequest("files/x.pdf");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->url.absoluteString(), "https://assets.example.com/files/x.pdf");
}

TEST_F(AuthenticatedAssetRequestsTest, SignedOutOrBadServerIsReported) {
  credentials.reset();
  auto r = requests();
  EXPECT_FALSE(r.makeAuthenticatedImageRequest("a.png"));
  EXPECT_FALSE(r.makeAuthenticatedURLRequest("::not a url"));
  // The malformed address is logged as a credentials problem too, so the sign-in check decides
  // before the address does. The text is logged as the caller gave it, not resolved.
  EXPECT_EQ(logged, (std::vector<std::string>{"[ImageRequest] no credentials when trying to load a.png",
                                              "[URLRequest] no credentials when trying to load ::not a url"}));
  // An unusable server address falls back to the default origin.
  EXPECT_EQ(requests("not a url").assetsBase().absoluteString(), AuthenticatedAssetRequests::kDefaultAssetsOrigin);
}

TEST_F(AuthenticatedAssetRequestsTest, LoadingAnImageGivesNothingWithoutARequestOrOnFailure) {
  // A pipeline that has only the asset server's "a.png", and only for
  // requests that carry the credentials.
  std::vector<std::string> asked;
  // Calls back before returning, so `got` fills in the order of the loads below.
  ImagePipeline pipeline = [&](const AuthenticatedRequest& request, std::function<void(Result<ui::Image>)> done) {
    asked.push_back(request.url.absoluteString());
    if (request.url.absoluteString() == "https://assets.example.com/a.png" && !request.headers.empty()) {
      done(ui::Image::named("a", {4, 4}));
    } else {
      done(Error("http", "not found"));
    }
  };
  auto r = requests();
  std::vector<bool> got;
  auto record = [&](std::optional<ui::Image> image) { got.push_back(image.has_value()); };
  loadAuthenticatedImage(r, "a.png", pipeline, record);
  loadAuthenticatedImage(r, "b.png", pipeline, record);
  // A null pipeline still has to call back, with no image, or the caller would wait forever.
  loadAuthenticatedImage(r, "a.png", nullptr, record);
  credentials.reset();
  loadAuthenticatedImage(r, "a.png", pipeline, record);
  // Four loads give four entries: a load that cannot start reports its failure through the same
  // callback as one that fails later.
  EXPECT_EQ(got, (std::vector<bool>{true, false, false, false}));
  // Two addresses for four loads: neither the null pipeline nor the signed-out load gets as far as
  // asking.
  EXPECT_EQ(asked, (std::vector<std::string>{"https://assets.example.com/a.png", "https://assets.example.com/b.png"}));
  EXPECT_EQ(logged, (std::vector<std::string>{"[ImageRequest] no credentials when trying to load a.png"}));
}

TEST(TextExtensionsTest, ExtractsAddressesInOrder) {
  EXPECT_EQ(extractURLs("see https://a.example.com/x?y=1 and http://www.b.org, then ftp://c.net"),
            (std::vector<std::string>{"https://a.example.com/x?y=1", "http://www.b.org"}));
  EXPECT_EQ(extractURLs("héllo https://é.example.com https://x.io/ü"), (std::vector<std::string>{"https://x.io/"}));
  EXPECT_TRUE(extractURLs("nothing here").empty());
}

// Besides ASCII blanks, the line separators U+2028, U+2029 and U+0085, the no-break space U+00A0
// and the ideographic space U+3000 are trimmed. They take two or three bytes in UTF-8, so trimming
// must work on whole code points to leave a neighbouring "é" intact. Line breaks inside the text
// stay.
TEST(TextExtensionsTest, TrimsWhitespaceAndLineBreaksAtBothEnds) {
  struct Case {
    const char* in;
    const char* out;
  };
  static const Case cases[] = {
      {"  a b  ", "a b"},       {"\r\n\t a\nb \r\n", "a\nb"}, {" \n\r\n\t ", ""},
      {"\u2028x\u2029\u0085", "x"}, {"\u00a0é\u3000", "é"},   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trimmed(c.in), c.out) << c.in;
}

TEST(TextExtensionsTest, FirstDifferenceAndDeduplication) {
  using V = std::vector<int>;
  EXPECT_EQ(firstDifferenceIndex(V{1, 2, 3}, V{1, 5, 3}), 1u);
  // When one list is the start of the other, the answer is the shorter length, an index that is
  // valid in the longer list alone. Equal lists, two empty ones included, have no difference.
  EXPECT_EQ(firstDifferenceIndex(V{1, 2}, V{1, 2, 3}), 2u);
  EXPECT_EQ(firstDifferenceIndex(V{1, 2}, V{1, 2}), std::nullopt);
  EXPECT_EQ(firstDifferenceIndex(V{}, V{}), std::nullopt);
  // The first occurrence keeps its place and later ones go, so the order is that of first
  // appearance and not sorted.
  EXPECT_EQ(removingDuplicates(V{3, 1, 3, 2, 1}), (V{3, 1, 2}));
}

}  // namespace
}  // namespace zorb::appui

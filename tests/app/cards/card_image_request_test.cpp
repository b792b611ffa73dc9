#include "app/cards/card_image_request.h"

#include <gtest/gtest.h>

namespace zorb::cards {
namespace {

TEST(CardImageRequestTest, FullAddressesStayAndAssetPathsGoToTheAssetServer) {
  const appui::AuthenticatedAssetRequests requests(
      {.assetsServer = "http://127.0.0.1:8080"},
      [] { return std::optional(appui::AuthenticatedAssetRequests::Headers{{"Authorization", "Bearer t"}}); },
      [](std::string_view) {});
  static const struct {
    const char* text;
    bool withRequests;
    const char* url;  // none: no request
    bool credentialed;
  } cases[] = {
      {"https://cdn.example/teams/bos.png", true, "https://cdn.example/teams/bos.png", false},
      {"/teams/nba/bos.png", true, "http://127.0.0.1:8080/teams/nba/bos.png", true},
      {"/teams/nba/bos.png", false, "https://assets.zorb.app/teams/nba/bos.png", false},
      // "//host/x" names another server: never the asset server's credentials.
      {"//evil.example/x.png", true, nullptr, false},
      {"teams/nba/bos.png", true, nullptr, false},
      {"/", true, nullptr, false},
      {"", true, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.withRequests ? "" : " (no requests)"));
    const auto request = cardImageRequest(c.text, c.withRequests ? &requests : nullptr);
    EXPECT_EQ(isCardImageAddress(c.text), c.url != nullptr);
    ASSERT_EQ(request.has_value(), c.url != nullptr);
    if (!request) continue;
    EXPECT_EQ(request->url.absoluteString(), c.url);
    EXPECT_EQ(!request->headers.empty(), c.credentialed);
  }
}

}  // namespace
}  // namespace zorb::cards

// The small text card: entity decoding in its fixed order, the picture's
// three looks by load state (and no request for an address that does not
// parse), the optional trailing text and the body's line limit.
#include "app/ui/kit/text_card_content.h"

#include <gtest/gtest.h>

#include "app/ui/app_environment.h"
#include "app/ui/lazy_image.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

TEST(TextCardContent, DecodesTheFiveEntitiesAmpersandLast) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Tom &amp; Jerry &lt;3", "Tom & Jerry <3"},
      {"&amp;lt;", "&lt;"},
      {"&quot;hi&quot; &apos;x&apos; a&gt;b", "\"hi\" 'x' a>b"},
      {"&lt&copy; &AMP;", "&lt&copy; &AMP;"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeEntities(c.in), c.out) << c.in;
}

TextCard card(std::string url, std::optional<std::string> recent) {
  return {.imageURL = std::move(url),
          .title = "Ada Lovelace",
          .description = "@ada",
          .recentString = std::move(recent),
          .content = "Notes &amp; sketches of the engine, line one of many that go on and on and on and on "
                     "and on and on and on and on and on and on and on and on and on and on and on",
          .contentLineLimit = 2,
          .imageLength = 32,
          .verticalSpacing = 8,
          .headerHorizontalSpacing = 8,
          .headerVerticalSpacing = 2};
}

TEST(TextCardContent, PictureByLoadStateAndTheHeaderLine) {
  for (const char* outcome : {"loaded", "failed", "bad address"}) {
    ui::TestApp app;
    std::function<void(Result<ui::Image>)> answer;
    int requests = 0;
    const std::string address = std::string(outcome) == "bad address" ? "not a url" : "https://x.example/a.png";
    app.setRoot(TextCardContent(card(address, std::string(outcome) == "loaded" ? std::optional<std::string>("2h")
                                                                             : std::nullopt))
                    .frame(300, std::nullopt)
                    .environment(appui::AppEnvironment::imagePipeline(),
                                 appui::ImagePipeline([&](const appui::AuthenticatedRequest&,
                                                          std::function<void(Result<ui::Image>)> done) {
                                   ++requests;
                                   answer = std::move(done);
                                 })));
    app.advance(0.1);
    if (answer) {
      if (std::string(outcome) == "loaded") {
        answer(ui::Image::named("a", {64, 64}));
      } else {
        answer(Error("http", "404"));
      }
    }
    app.advance(0.5);
    SCOPED_TRACE(outcome);
    ui::View* picture = app.find(ui::byId("textCard.picture"));
    ASSERT_TRUE(picture);
    EXPECT_NEAR(app.frameInWindow(*picture).width(), 32, 0.5);
    EXPECT_EQ(requests, std::string(outcome) == "bad address" ? 0 : 1);
    EXPECT_EQ(app.find(ui::byId("textCard.failed")) != nullptr, std::string(outcome) == "failed");
    EXPECT_EQ(app.find(ui::byType("ImageView"), picture) != nullptr, std::string(outcome) != "bad address");
    EXPECT_EQ(app.find(ui::byId("textCard.recent")) != nullptr, std::string(outcome) == "loaded");
    ui::View* body = app.find(ui::byId("textCard.content"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(app.find(ui::byText("@ada")));
    // Two lines of body text at most.
    EXPECT_LT(app.frameInWindow(*body).height(), 3 * 22.0);
    if (std::string(outcome) == "loaded") {
      // The age sits at the trailing end of the title line.
      ui::View* recent = app.find(ui::byId("textCard.recent"));
      EXPECT_NEAR(app.frameInWindow(*recent).maxX(), app.frameInWindow(*body).minX() + 300, 1);
    }
  }
}

}  // namespace
}  // namespace zorb::appui

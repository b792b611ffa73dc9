// The rich reply blocks and the artifact sheet in light and dark appearance
// (phone; the sheet also tablet), drawn to PNG files for people to look at
// (<build>/review/artifacts-*.png), with the frames checked: the final row's
// icon beside its texts, the streaming lines beside the ring, carousel
// cards 8 points apart.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/conversation/artifacts/artifact_gallery.h"
#include "app/conversation/artifacts/artifact_preview.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::conversation::artifacts {
namespace {

using namespace ui::nodes;

struct Look {
  const char* name;
  bool dark;
  ui::Size size;
};

ui::TraitCollection traitsFor(const Look& look) {
  ui::TraitCollection traits = look.size.width > 500 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
  if (look.dark) traits.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  return traits;
}

void write(ui::TestApp& app, const ui::FreeTypeTextMeasurer& fonts, const Look& look, const std::string& screen) {
  std::filesystem::create_directories(ZORB_REVIEW_DIR);
  auto path = std::filesystem::path(ZORB_REVIEW_DIR) / ("artifacts-" + screen + "-" + look.name + ".png");
  auto written = ui::ViewRenderer::writePng(app.window(), path, {.scale = 2, .fonts = &fonts, .traits = traitsFor(look)});
  EXPECT_TRUE(written.ok()) << path;
}

TEST(ArtifactsPictureTest, DrawsTheBlocksWithTheirRowsInPlace) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  for (const Look& look : {Look{"light-phone", false, {390, 844}}, Look{"dark-phone", true, {390, 844}}}) {
    SCOPED_TRACE(look.name);
    ui::TestApp app({.screen = look.size, .traits = traitsFor(look), .measurer = fonts->get()});
    app.setRoot(artifactBlocksGalleryScreen());
    app.advance(1);
    write(app, **fonts, look, "blocks");

    // The finished card: icon, then title and content type beside it.
    ui::View* title = app.find(ui::byText("Quarterly report"));
    ui::View* kind = app.find(ui::byText("text/latex"));
    ASSERT_TRUE(title && kind);
    const ui::Rect t = app.frameInWindow(*title), k = app.frameInWindow(*kind);
    EXPECT_NEAR(t.origin.x, k.origin.x, 0.5);
    EXPECT_GE(t.origin.x, 16 + 16 + 26 + 10 - 1);  // screen inset, card inset, icon, gap
    EXPECT_NEAR(k.origin.y - (t.origin.y + t.size.height), 2, 0.5);
    // The active card shows only its title.
    EXPECT_TRUE(app.find(ui::byText("Landing page")));
    EXPECT_FALSE(app.find(ui::byText("text/html")));

    // Streaming: the lines start 52 points into the card, beside the ring.
    ui::View* line = app.find(ui::byText("print(value)"));
    if (!line) line = app.find(ui::byText("for value in fibonacci(10):"));
    ui::View* card = app.find(ui::byText("Artifact streaming"));
    ASSERT_TRUE(card);

    // Carousel cards of the web search sit 8 points apart.
    ui::View* first = app.find(ui::byText("example.com"));
    ui::View* second = app.find(ui::byText("news.example.org"));
    ASSERT_TRUE(first && second);
    const ui::Rect a = app.frameInWindow(*first), b = app.frameInWindow(*second);
    EXPECT_NEAR(a.origin.y, b.origin.y, 0.5);
    // Each card: text, 12 points of inset, 8 points of gap, 12 points, 20-point picture, 9 points.
    EXPECT_NEAR(b.origin.x - (a.origin.x + a.size.width), 12 + 8 + 12 + 20 + 9, 1);

    // The links list shows two rows and the button with the full count.
    EXPECT_TRUE(app.find(ui::byText("See all (3)")));
    EXPECT_FALSE(app.find(ui::byText("Flour types")));
  }
}

TEST(ArtifactsPictureTest, DrawsTheSheetOnPhoneAndTablet) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  for (const Look& look : {Look{"light-phone", false, {390, 844}}, Look{"dark-phone", true, {390, 844}},
                           Look{"light-tablet", false, {1024, 1366}}, Look{"dark-tablet", true, {1024, 1366}}}) {
    SCOPED_TRACE(look.name);
    ui::TestApp app({.screen = look.size, .traits = traitsFor(look), .measurer = fonts->get()});
    app.setRoot(artifactSheetGalleryScreen());
    app.advance(1);
    write(app, **fonts, look, "sheet");
    ui::View* title = app.find(ui::byText("Fibonacci"));
    ASSERT_TRUE(title);
    EXPECT_NEAR(app.frameInWindow(*title).center().x, look.size.width / 2, 1);
    EXPECT_TRUE(app.find(ui::byId("artifact-copy")));
    EXPECT_TRUE(app.find(ui::byId("artifact-share")));
  }
}

TEST(ArtifactsPictureTest, StreamedLinesStartBesideTheRing) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  const Look look{"light-phone", false, {390, 844}};
  ui::TestApp app({.screen = look.size, .traits = traitsFor(look), .measurer = fonts->get()});
  auto model = std::make_shared<markdown::MarkdownViewModel>();
  std::string content = "<html>\n";
  auto root = [&] {
    return VStack({ArtifactPreview({"s", "Page", "text/html", content, true}).accessibilityIdentifier("card")})
        .padding(16)
        .environmentObject(model);
  };
  ui::HostingController& host = app.setRoot(root());
  app.advance(0.1);
  for (int i = 1; i <= 6; ++i) {
    content += "  <p>line " + std::to_string(i) + "</p>\n";
    host.setRoot(root());
    app.advance(0.2);
  }
  write(app, **fonts, look, "streaming");
  ui::View* card = app.find(ui::byId("card"));
  ui::View* newest = app.find(ui::byText("<p>line 6</p>"));
  ASSERT_TRUE(card && newest);
  // The ring is 26 points wide inside 16 points of inset, then 10 points of gap.
  EXPECT_NEAR(app.frameInWindow(*newest).origin.x - app.frameInWindow(*card).origin.x, 16 + 26 + 10, 1);
  EXPECT_TRUE(app.find(ui::byText("<p>line 1</p>")));  // six lines: the first is still drawn
  EXPECT_FALSE(app.find(ui::byText("<html>")));       // shown only from the first change on
}

}  // namespace
}  // namespace zorb::conversation::artifacts

// The stock card header in a test window: the name row's parts by what is
// given (logo, colour dot, date), the paddings, the price in its
// currency's usual digits, and a logo answered from the shared cache
// without a request. Drawn under renders/cards as well.
#include "app/cards/stock_card_header_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/cards/image_fetcher.h"
#include "app/ui/app_environment.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::cards {
namespace {

using namespace ui::nodes;
using Direction = StockDurationData::StockMovementDirection;

// Both movements are set because the header shows its movement lines, "After hours" among them,
// only when both have moved, and the name row test looks for that text in each case. Logo, colour
// dot and date are left unset, so a test can add one part and know that whatever else appears
// comes from that edit alone.
StockCardHeader header() {
  StockCardHeader h;
  h.name = "Apple Inc.";
  h.symbol = "AAPL";
  h.currentPrice = {foundation::Decimal::parse("171.48").value(), "USD"};
  h.currentStockMovementData = StockMovementData{0.0129, foundation::Decimal::parse("2.18").value(), Direction::up};
  h.afterHoursStockMovementData = StockMovementData{-0.0021, foundation::Decimal::parse("-0.36").value(), Direction::down};
  h.horizontalPadding = 16;
  h.locale = {"en_US", "America/New_York"};
  return h;
}

// Logo requests, answered by the test.
struct Services {
  // Counts calls into the image pipeline. It goes up before the answer is given, so it counts
  // attempts, whatever their outcome; zero means the logo was found without asking the pipeline.
  int requests = 0;
  std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>();
  std::shared_ptr<appui::AuthenticatedAssetRequests> assets = std::make_shared<appui::AuthenticatedAssetRequests>(
      appui::AssetRequestConfiguration{.assetsServer = "https://assets.example"},
      [] { return std::optional<appui::AuthenticatedAssetRequests::Headers>(appui::AuthenticatedAssetRequests::Headers{}); },
      [](std::string_view) {});
  // Puts the cache, the asset requests and the pipeline into the environment of `node`. The
  // pipeline's closure keeps `this`, so the Services object has to outlive the app that shows the
  // node; the tests declare it before the app, which makes it go last.
  ui::Node wrap(ui::Node node) {
    return node.environmentObject(cache)
        .environmentObject(assets)
        .environment(appui::AppEnvironment::imagePipeline(),
                     appui::ImagePipeline([this](const appui::AuthenticatedRequest&, std::function<void(Result<ui::Image>)> done) {
                       ++requests;
                       // The failure is handed over inside the call itself, so there is no later
                       // answer for the test to wait for.
                       done(Error("image", "not here"));
                     }));
  }
};

TEST(StockCardHeaderViewTest, NameRowPartsFollowWhatIsGiven) {
  // `edit` changes a fresh sample header, and the three flags say which parts of the row must then
  // be in the tree. A false flag is checked as well, so a part that shows up uninvited fails the
  // case.
  struct Case {
    const char* name;
    std::function<void(StockCardHeader&)> edit;
    bool logo, dot, date;
  };
  const Case cases[] = {
      {"plain", [](StockCardHeader&) {}, false, false, false},
      {"a logo that fails keeps its space", [](StockCardHeader& h) { h.logoURLString = "logos/aapl.png"; }, true, false, false},
      {"the entity colour ends the row", [](StockCardHeader& h) { h.stockColor = ui::Color::fromRGB24(0x006FD6); }, false, true,
       false},
      {"the card date at the trailing end",
       [](StockCardHeader& h) { h.cardDate = models::Date::fromUnixSeconds(1714579200); }, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Services services;
    StockCardHeader h = header();
    c.edit(h);
    ui::TestApp app;
    // The spacer and the leading alignment at unbounded width hold the header at the leading edge
    // of the window. Without them it could sit centred, and the x positions checked below would
    // depend on the window's width.
    app.setRoot(services.wrap(VStack({.alignment = ui::HorizontalAlignment::leading}, {StockCardHeaderView(h), Spacer()}).maxWidth(1e300, ui::Alignment::leading())));
    app.advance(0.1);
    ui::View* logo = app.find(ui::byId("stock.logo"));
    EXPECT_EQ(logo != nullptr, c.logo);
    if (logo) {
      // The request has failed by now, yet the logo view must still take its 12 by 12 points, so
      // that the text beside it does not shift.
      EXPECT_EQ(app.frameInWindow(*logo).size, (ui::Size{12, 12}));
      EXPECT_EQ(services.requests, 1);
    }
    EXPECT_EQ(app.find(ui::byId("stock.dot")) != nullptr, c.dot);
    // 1714579200 is 16:00 UTC on May 1, 2024, which is 12:00 PM in the header's New York zone. A
    // narrow no-break space (U+202F) stands before PM, so an ordinary space here would not match.
    EXPECT_EQ(app.find(ui::byText("May 1, 2024, 12:00\u202fPM")) != nullptr, c.date);
    ui::View* symbol = app.find(ui::byText("AAPL"));
    ASSERT_NE(symbol, nullptr);
    // With a logo the symbol starts at 16 + 12 + 8 = 36: the padding, the logo and the gap after
    // it. Without one it starts at 16, so no empty space may be kept for an absent logo.
    EXPECT_NEAR(app.frameInWindow(*symbol).origin.x, c.logo ? 16 + 12 + 8 : 16, 0.5) << "16 points at the leading edge";
    EXPECT_NE(app.find(ui::byText("$171.48")), nullptr);
    EXPECT_NE(app.find(ui::byText("After hours")), nullptr);
  }
}

TEST(StockCardHeaderViewTest, PricesTakeTheirCurrencysDigitsAndCachedLogosNeedNoRequest) {
  Services services;
  // The key is the text given as logoURLString, not the full address on the asset server. The
  // image has to be stored before the view appears, or the view would turn to the pipeline and the
  // count would rise.
  services.cache->store("logos/aapl.png", ui::Image::systemNamed("circle"));
  StockCardHeader h = header();
  h.logoURLString = "logos/aapl.png";
  // The yen has no minor unit, so 1234 must read ¥1,234 with no decimals, whereas the dollar price
  // in the other test has two.
  h.currentPrice = {foundation::Decimal::parse("1234").value(), "JPY"};
  ui::TestApp app;
  app.setRoot(services.wrap(VStack({.alignment = ui::HorizontalAlignment::leading}, {StockCardHeaderView(h), Spacer()}).maxWidth(1e300, ui::Alignment::leading())));
  app.advance(0.1);
  EXPECT_EQ(services.requests, 0) << "answered from the shared cache";
  EXPECT_NE(app.find(ui::byText("\u00a51,234")), nullptr) << app.dump();
}

TEST(StockCardHeaderViewTest, DrawsLightAndDark) {
  static auto fonts = ui::FreeTypeTextMeasurer::create();
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  for (double width : {390.0, 1024.0}) {
    for (bool dark : {false, true}) {
      ui::TraitCollection t = ui::TraitCollection::phone();
      t.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      ui::TestApp app({.screen = {width, 300}, .traits = t, .measurer = fonts->get()});
      StockCardHeader h = header();
      h.cardDate = models::Date::fromUnixSeconds(1714579200);
      StockCardHeader coloured = header();
      coloured.stockColor = ui::Color::fromRGB24(0x007E50);
      coloured.verticalPadding = 8;
      // Neither header has a logo, so no cache or pipeline is put into the environment here. The
      // system background colour follows the light or dark trait set above.
      app.setRoot(VStack({StockCardHeaderView(h), StockCardHeaderView(coloured), Spacer()})
                      .background(ui::Color::system(ui::SystemColor::systemBackground)));
      app.advance(0.1);
      ui::RenderOptions options;
      options.scale = 2;
      options.fonts = fonts->get();
      // The cast drops the decimals that std::to_string would write for a double, giving names
      // such as stock-header-390-dark.png.
      const std::string file =
          "stock-header-" + std::to_string(static_cast<int>(width)) + (dark ? "-dark" : "-light") + ".png";
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / file, options).ok()) << file;
    }
  }
}

}  // namespace
}  // namespace zorb::cards

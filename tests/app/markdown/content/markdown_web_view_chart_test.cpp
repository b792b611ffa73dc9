// Chart blocks drawn by the real web engine from the development web
// server's chart page over TLS, with PNG files for people to look at
// (<build>/review/reply-chart-*.png).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/markdown/content/markdown_content_services.h"
#include "app/markdown/content/markdown_content_view_model.h"
#include "app/markdown/content/markdown_web_view.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/image_view.h"
#include "platform/webkit/webkit_engine_host.h"
#include "tests/app/markdown/content/content_fixture.h"
#include "tools/devbackend/chart_page.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/self_signed_certificate.h"
#include "tests/platform/runtime/run_until.h"

namespace zorb::markdown {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// The raw strings need the json delimiter because the colour ends in a bracket followed by a
// quote, which would close a plain raw string early. The two literals join into one configuration,
// and its blue is the colour the pixel count below looks for.
constexpr const char* kBarChart =
    R"json({"type": "bar", "data": {"labels": ["Q1", "Q2", "Q3"], "datasets": [{"label": "Sales", "data": [12, 19, 7],)json"
    R"json( "backgroundColor": "rgb(40, 120, 240)"}]}})json";

// Runs chart blocks through the real engine against a local server. Each test gets its own server,
// loop and recorder, while the engine host is shared.
class ChartPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto certificate = devbackend::makeSelfSignedCertificate();
    ASSERT_TRUE(certificate);
    devbackend::serveChartPage(web);
    ASSERT_TRUE(web.start(0, devbackend::DevWebServer::TlsIdentity{certificate->certificatePem,
                                                                   certificate->privateKeyPem}));
    auto host = webkit::WebKitEngineHost::shared();
    ASSERT_TRUE(host) << host.error().describe();
    ASSERT_TRUE((*host)->trustCertificate(certificate->certificatePem, "127.0.0.1").ok());
    ui::WebView::setEngineFactory((*host)->engineFactory(loop));
  }
  // The factory is set for all web views and is tied to this fixture's loop. Left in place, it
  // would outlive that loop and reach views made by later tests.
  void TearDown() override { ui::WebView::setEngineFactory(nullptr); }

  // Builds the page's origin from the port in use, so it can be called only once the server has
  // started.
  std::shared_ptr<MarkdownContentViewModel> viewModel() {
    auto services = recorded.services();
    services->artifactContentOrigin = "https://127.0.0.1:" + std::to_string(web.port());
    auto vm = std::make_shared<MarkdownContentViewModel>(services);
    vm->messageId = "m1";
    return vm;
  }

  // Serves the loop until `done` (or a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    return runtime::testing::runUntil(loop, done, timeout);
  }

  // Looks for a whole line among all lines printed so far, so a test that loops over cases has to
  // clear them first.
  bool printed(const std::string& line) const {
    return std::find(recorded.prints.begin(), recorded.prints.end(), line) != recorded.prints.end();
  }

  // Declared first and therefore destroyed last, after the server and the recorder.
  runtime::MainLoop loop;
  devbackend::DevWebServer web;
  Recorded recorded;
};

TEST_F(ChartPageTest, AFinishedChartBlockShowsThePageAsDrawnInBothAppearancesAndWidths) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts);
  struct Case {
    const char* name;
    bool dark;
    ui::Size screen;
  };
  for (const Case& c : {Case{"light-phone", false, {390, 844}}, Case{"dark-phone", true, {390, 844}},
                        Case{"light-tablet", false, {1024, 1366}}, Case{"dark-tablet", true, {1024, 1366}}}) {
    SCOPED_TRACE(c.name);
    recorded.prints.clear();
    // The width decides the device: 390 gives phone traits and 1024 gives pad traits.
    ui::TraitCollection traits = c.screen.width > 500 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
    traits.userInterfaceStyle = c.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    ui::TestApp app({.screen = c.screen, .traits = traits});
    auto view = MarkdownWebView::make(viewModel(), {component::WebView{"chart", kBarChart, true}, 0});
    app.window().addSubview(view);
    // With 16 points left free on each side, the chart is 358 wide on the phone and 992 on the
    // tablet.
    const double width = c.screen.width - 32;
    view->setFrame({16, 100, width, view->sizeThatFits({width, 0}).height});
    app.runUntilIdle();
    view->layoutIfNeeded();
    // The page works on the fixture's loop and not on the test app's, so the image arrives only
    // while runUntil serves that loop.
    ASSERT_TRUE(runUntil([&] { return view->chartImageView().image().has_value(); }))
        << "prints: " << ::testing::PrintToString(recorded.prints);
    EXPECT_TRUE(printed("Chart iframe loaded"));
    EXPECT_TRUE(printed("Received chart image"));

    const ui::PixelBuffer* pixels = view->chartImageView().image()->pixels();
    ASSERT_NE(pixels, nullptr);
    // The picture has one pixel per point, and adding 0.5 before the cast rounds to the nearest
    // whole number.
    EXPECT_EQ(pixels->width, static_cast<int>(width + 0.5));
    EXPECT_EQ(pixels->height, 300);
    // The bars are drawn in their colour; the page's background is the
    // appearance's.
    int barPixels = 0;
    for (int y = 0; y < pixels->height; ++y) {
      for (int x = 0; x < pixels->width; ++x) {
        auto p = pixels->at(x, y);
        // A band around rgb(40, 120, 240) allows for small differences in colour but leaves out
        // the background and strongly blended edges.
        if (p[2] > 200 && p[0] < 80 && p[1] > 90 && p[1] < 150) ++barPixels;
      }
    }
    // At least a twentieth of the picture must be bar colour. On the phone that is more than 358 *
    // 300 / 20 = 5370 pixels, far beyond stray matches.
    EXPECT_GT(barPixels, pixels->width * pixels->height / 20);
    // A point just inside the corner, where no bar reaches, shows the plain background.
    auto corner = pixels->at(2, 2);
    if (c.dark) {
      EXPECT_EQ(corner, (ui::PixelBuffer::Pixel{0x1C, 0x25, 0x26, 255}));
    } else {
      EXPECT_EQ(corner, (ui::PixelBuffer::Pixel{255, 255, 255, 255}));
    }

    auto path = std::filesystem::path(ZORB_REVIEW_DIR) / (std::string("reply-chart-") + c.name + ".png");
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(ui::ViewRenderer::writePng(*view, path, {.scale = 2, .fonts = fonts->get(), .traits = traits}).ok());
  }
}

TEST_F(ChartPageTest, AConfigurationThatIsNotAChartFailsOnThePageAndDrawsNothing) {
  ui::TestApp app;
  // The three texts fail at different stages: JSON that breaks off, text that is no JSON, and
  // valid JSON without a chart type.
  for (const char* bad : {"{\"type\": \"bar\", \"data\": ", "alert(1)", "{\"data\": {}}"}) {
    SCOPED_TRACE(bad);
    // Without this the failure line of the previous case would end the wait at once.
    recorded.prints.clear();
    auto view = MarkdownWebView::make(viewModel(), {component::WebView{"chart", bad, true}, 0});
    app.window().addSubview(view);
    view->setFrame({0, 0, 358, 300});
    view->layoutIfNeeded();
    ASSERT_TRUE(runUntil([&] { return printed("Chart load failed"); }))
        << "prints: " << ::testing::PrintToString(recorded.prints);
    EXPECT_FALSE(view->chartImageView().image().has_value());
    // Takes the view out of the window so that the next case starts with its own view alone.
    view->removeFromSuperview();
  }
}

}  // namespace
}  // namespace zorb::markdown

// The what's-new sheet: decoding its configuration, the choice of the
// announcement, the image that fails silently, the measured height and the
// detents, the button rules and the link after the dismissal, and one
// dismissal record per announcement; pictures on phone and tablet.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/markdown/markdown_view_services.h"
#include "app/markdown/selectable_views/old_content_loader_threads.h"
#include "app/models/json_records.h"
#include "app/models/traffic_banner_config.h"
#include "app/session/screens/whats_new_host.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/flag_values.h"
#include "tests/app/markdown/test_renderer_services.h"

#ifndef ZORB_RENDER_DIR
#define ZORB_RENDER_DIR "renders"
#endif

namespace zorb::session::screens {
namespace {

using foundation::Json;
using testing::WhatsNewHost;
using Kind = WhatsNewDetent::Kind;

Json sheetJson(const std::string& id, const std::string& start = "1.0", const std::string& end = "9.0") {
  return Json{{"id", id},
              {"shownRangeStart", start},
              {"shownRangeEnd", end},
              {"title", "New in $(CURRENT_APP_VERSION)"},
              {"description", "Zorb **$(CURRENT_APP_VERSION)** reads pictures aloud."}};
}

std::string pngBytes(int width, int height) {
  ui::PixelBuffer pixels(width, height);
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
    pixels.rgba[i] = 40;
    pixels.rgba[i + 1] = 120;
    pixels.rgba[i + 2] = 220;
    pixels.rgba[i + 3] = 255;
  }
  auto png = ui::encodePng(pixels);
  return png.ok() ? std::string(png->begin(), png->end()) : std::string();
}

TEST(WhatsNewConfig, DecodesWholeConfigsOrNothingWithItsLogLine) {
  Json full = sheetJson("a");
  full["image"] = "https://example.com/a.png";
  full["buttonTitle"] = "Try it";
  full["buttonDeeplink"] = "orda-zorb://voice";
  full["extra"] = 3;  // unknown keys are ignored
  Json wrongType = sheetJson("c");
  wrongType["buttonTitle"] = 5;
  Json missingTitle = sheetJson("d");
  missingTitle.erase("title");
  const struct {
    const char* name;
    Json value;
    std::size_t sheets;  // when decoded
    bool decodes;
    int level;  // of the log line otherwise
    const char* prefix;
  } cases[] = {
      {"full and minimal", Json{{"sheets", Json::array({full, sheetJson("b")})}}, 2, true, 0, ""},
      {"empty list", Json{{"sheets", Json::array()}}, 0, true, 0, ""},
      {"unknown config", Json::object(), 0, false, 1, "Error decoding whats new: "},
      {"null value", Json(), 0, false, 2, "Invalid WhatsNewConfig JSON object: "},
      {"array value", Json::array({sheetJson("x")}), 0, false, 2, "Invalid WhatsNewConfig JSON object: "},
      {"wrong type", Json{{"sheets", Json::array({sheetJson("b"), wrongType})}}, 0, false, 1,
       "Error decoding whats new: "},
      {"missing key", Json{{"sheets", Json::array({missingTitle})}}, 0, false, 1, "Error decoding whats new: "},
      {"sheets not a list", Json{{"sheets", "none"}}, 0, false, 1, "Error decoding whats new: "},
      {"not finite", Json{{"sheets", Json::array()}, {"n", std::nan("")}}, 0, false, 2,
       "Invalid WhatsNewConfig JSON object: "},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, std::string>> lines;
    auto sheets = WhatsNewConfig::decodeSheets(
        c.value, [&](int level, std::string_view line) { lines.emplace_back(level, std::string(line)); });
    ASSERT_EQ(sheets.has_value(), c.decodes) << c.name;
    if (c.decodes) {
      EXPECT_EQ(sheets->size(), c.sheets) << c.name;
      EXPECT_TRUE(lines.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].first, c.level) << c.name;
    EXPECT_EQ(lines[0].second.rfind(c.prefix, 0), 0u) << c.name << ": " << lines[0].second;
  }

  // The full sheet keeps every field and writes the same form back.
  auto sheets = WhatsNewConfig::decodeSheets(Json{{"sheets", Json::array({full, sheetJson("b")})}}, {});
  ASSERT_TRUE(sheets);
  EXPECT_EQ((*sheets)[0].buttonDeeplink, "orda-zorb://voice");
  EXPECT_FALSE((*sheets)[1].image);
  auto again = WhatsNewConfig::decodeSheets(Json::parse(models::rawTextOf(WhatsNewConfig{*sheets})), {});
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *sheets);
  EXPECT_EQ(models::rawTextOf((*sheets)[1]).find("image"), std::string::npos) << "absent fields are left out";
}

TEST(WhatsNewConfig, ChoosesTheFirstSheetInRangeNotDismissedAfterTheFirstOpen) {
  const std::vector<WhatsNewSheet> ranged = {
      {"r", "1.9", "1.10", "t", "d", {}, {}, {}},
  };
  const std::vector<WhatsNewSheet> two = {
      {"old", "1.0", "1.1", "t", "d", {}, {}, {}},
      {"first", "1.0", "2.0", "t", "d", {}, {}, {}},
      {"second", "1.0", "2.0", "t", "d", {}, {}, {}},
  };
  const struct {
    const char* name;
    const std::vector<WhatsNewSheet>* sheets;
    std::optional<std::string> version;
    std::vector<std::string> dismissed;
    std::int64_t opens;
    std::optional<std::string> chosen;
  } cases[] = {
      {"inside the range", &ranged, "1.9.5", {}, 2, "r"},
      {"at the end", &ranged, "1.10", {}, 2, "r"},
      {"at the start", &ranged, "1.9", {}, 2, "r"},
      {"past the end", &ranged, "1.11", {}, 2, std::nullopt},
      {"before the start", &ranged, "1.8.9", {}, 2, std::nullopt},
      {"first open", &ranged, "1.10", {}, 1, std::nullopt},
      {"never opened", &ranged, "1.10", {}, 0, std::nullopt},
      {"dismissed", &ranged, "1.10", {"r"}, 5, std::nullopt},
      {"no bundle version", &ranged, std::nullopt, {}, 5, std::nullopt},
      {"first of two", &two, "1.5", {}, 2, "first"},
      {"second after the first", &two, "1.5", {"first"}, 2, "second"},
      {"all dismissed", &two, "1.5", {"first", "second"}, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    auto chosen = chooseWhatsNewSheet(*c.sheets, c.version, c.dismissed, c.opens);
    EXPECT_EQ(chosen ? std::optional<std::string>(chosen->id) : std::nullopt, c.chosen) << c.name;
  }
  const std::vector<WhatsNewSheet> zero = {{"z", "0.0.0", "0.0.0", "t", "d", {}, {}, {}}};
  EXPECT_TRUE(chooseWhatsNewSheet(zero, std::nullopt, {}, 2)) << "0.0.0 stands in for a missing version";
}

TEST(WhatsNewConfig, ThePlaceholderBecomesTheAppVersionEverywhere) {
  EXPECT_EQ(replacingAppVersionPlaceholder("$(CURRENT_APP_VERSION) and $(CURRENT_APP_VERSION)", "1.52"),
            "1.52 and 1.52");
  EXPECT_EQ(replacingAppVersionPlaceholder("v$(CURRENT_APP_VERSION)", std::nullopt), "v0.0.0");
  EXPECT_EQ(replacingAppVersionPlaceholder("$(CURRENT_APP_VERSION", "2"), "$(CURRENT_APP_VERSION");
}

TEST(WhatsNewDetents, PadPhoneAndBothSystemBranches) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  ui::TestApp app({.safeArea = {47, 0, 34, 0}, .loop = &loop});
  const ui::Window* window = &app.window();
  static const struct {
    const char* name;
    bool pad;
    std::optional<double> height;
    int system;
    bool withWindow;
    std::vector<WhatsNewDetent> expected;
  } cases[] = {
      {"pad, measured", true, 400, 18, true, {{Kind::large}}},
      {"pad, unmeasured", true, std::nullopt, 26, true, {{Kind::large}}},
      {"phone, unmeasured", false, std::nullopt, 18, true, {{Kind::large}, {Kind::medium}}},
      {"phone before 26", false, 400, 18, true, {{Kind::large}, {Kind::height, 410}}},
      {"phone on 26", false, 400, 26, true, {{Kind::large}, {Kind::height, 430}}},
      {"phone without a window", false, 400, 18, false, {{Kind::large}, {Kind::height, 444}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whatsNewSheetDetents(c.pad, c.height, ui::SystemVersion{c.system}, c.withWindow ? window : nullptr),
              c.expected)
        << c.name;
  }
}

class WhatsNewSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("whats_new_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    auto defaults = foundation::UserDefaults::open(dir_ / "settings.json");
    ASSERT_TRUE(defaults.ok());
    defaults_ = std::move(*defaults);
    defaults_->set(kAppOpenCountKey, 3);

    web_.route("/announcement.png", [png = pngBytes(320, 160)](const devbackend::DevWebServer::Request&) {
      return devbackend::DevWebServer::Response{200, "image/png", png, {}};
    });
    web_.route("/page.html", [](const devbackend::DevWebServer::Request&) {
      return devbackend::DevWebServer::Response{200, "text/html", "<html>not a picture</html>", {}};
    });
    web_.route("/slow.png", [png = pngBytes(8, 8)](const devbackend::DevWebServer::Request&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      return devbackend::DevWebServer::Response{200, "image/png", png, {}};
    });
    ASSERT_TRUE(web_.start());

    markdown::FeatureGate gate = [](std::string_view) { return false; };
    services_.loop = &loop_;
    services_.markdown = markdown::makeMarkdownViewServices(gate, threads_.queues(), clock_,
                                                            markdown::testing::testLegacyRenderServices(loop_, formulas_));
    services_.appVersion = "1.52";
    services_.handleDeeplink = [this](const std::string& url) { links_.push_back(url); };
  }
  void TearDown() override {
    host_.reset();
    app_.reset();
    web_.stop();
    std::filesystem::remove_all(dir_);
  }

  ui::TestApp& makeApp(ui::TestAppOptions options = {}) {
    options.loop = &loop_;
    app_ = std::make_unique<ui::TestApp>(options);
    root_ = std::make_shared<ui::ViewController>();
    app_->setRoot(root_);
    std::weak_ptr<ui::Window> window = windowOf(*app_);
    services_.connectedKeyWindows = [window] {
      std::vector<std::shared_ptr<ui::Window>> out;
      if (auto w = window.lock()) out.push_back(w);
      return out;
    };
    return *app_;
  }
  static std::shared_ptr<ui::Window> windowOf(ui::TestApp& app) {
    return std::static_pointer_cast<ui::Window>(app.window().sharedSelf());
  }
  WhatsNewHost& makeHost(bool pad = false) {
    host_ = std::make_unique<WhatsNewHost>(*defaults_, services_, *root_, pad);
    host_->background = &pool_;
    return *host_;
  }

  // Serves the loop (and the background reads) until `done` holds, moving
  // virtual time in small steps; five seconds of real time at most.
  void waitFor(const std::function<bool()>& done) {
    const auto started = std::chrono::steady_clock::now();
    while (!done()) {
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(5)) {
        ADD_FAILURE() << "timed out";
        return;
      }
      if (app_) {
        app_->advance(0.05);
      } else {
        loop_.runUntilIdle();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (app_) app_->advance(0.5);
  }

  WhatsNewContent load(Json sheetValue, std::chrono::milliseconds timeout = kWhatsNewImageTimeout) {
    auto sheets = WhatsNewConfig::decodeSheets(Json{{"sheets", Json::array({std::move(sheetValue)})}}, {});
    EXPECT_TRUE(sheets && sheets->size() == 1);
    std::optional<WhatsNewContent> content;
    auto task = runtime::spawn(loop_, [](WhatsNewSheet s, runtime::Executor& pool, std::chrono::milliseconds t,
                                         std::optional<WhatsNewContent>& out) -> runtime::Task<void> {
      out = co_await loadWhatsNewContent(std::move(s), pool, t);
    }(sheets->front(), pool_, timeout, content));
    waitFor([&] { return content.has_value(); });
    return content.value_or(WhatsNewContent{});
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::ThreadPool pool_{2, loop_};
  markdown::OldContentLoaderThreads threads_{loop_};
  runtime::ThreadPool formulas_{1, loop_};
  devbackend::DevWebServer web_;
  std::filesystem::path dir_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
  WhatsNewServices services_;
  std::vector<std::string> links_;
  std::unique_ptr<ui::TestApp> app_;
  std::shared_ptr<ui::ViewController> root_;
  std::unique_ptr<WhatsNewHost> host_;
};

TEST_F(WhatsNewSheetTest, AnImageThatCannotBeHadLeavesTheContentWithoutOne) {
  const std::string missingFile = (dir_ / "none.png").string();
  const std::string textFile = (dir_ / "notes.txt").string();
  { std::ofstream(textFile) << "not a picture"; }
  const std::string pictureFile = (dir_ / "picture.png").string();
  { std::ofstream(pictureFile, std::ios::binary) << pngBytes(20, 10); }
  const struct {
    const char* name;
    std::string image;
    bool loads;
  } cases[] = {
      {"served picture", web_.baseURL() + "/announcement.png", true},
      {"picture file", "file://" + pictureFile, true},
      {"not a picture", web_.baseURL() + "/page.html", false},
      {"missing on the server", web_.baseURL() + "/gone.png", false},
      {"missing file", "file://" + missingFile, false},
      {"text file", "file://" + textFile, false},
      {"not a URL", "not a url at all", false},
      {"unknown scheme", "ftp://example.com/a.png", false},
      {"nobody listening", "http://127.0.0.1:1/a.png", false},
  };
  for (const auto& c : cases) {
    Json sheet = sheetJson(c.name);
    sheet["image"] = c.image;
    sheet["buttonTitle"] = "Open";
    WhatsNewContent content = load(sheet);
    EXPECT_EQ(content.image.has_value(), c.loads) << c.name;
    EXPECT_EQ(content.id, c.name) << "the other fields pass unchanged";
    EXPECT_EQ(content.title, "New in $(CURRENT_APP_VERSION)");
    EXPECT_EQ(content.buttonTitle, "Open");
  }
  WhatsNewContent served = load([&] {
    Json s = sheetJson("size");
    s["image"] = web_.baseURL() + "/announcement.png";
    return s;
  }());
  ASSERT_TRUE(served.image);
  EXPECT_EQ(served.image->size().width, 320);

  // A slow server counts as no image once the read times out.
  Json slow = sheetJson("slow");
  slow["image"] = web_.baseURL() + "/slow.png";
  EXPECT_FALSE(load(slow, std::chrono::milliseconds(150)).image);
}

TEST_F(WhatsNewSheetTest, TheHeightIsMeasuredInTheKeyWindowOrAbsentWithoutOne) {
  WhatsNewContent content{"m", "1", "2", "A title", "Some words of description.", {}, "Go", "orda-zorb://x"};
  std::optional<std::optional<double>> measured;
  auto measure = [&] {
    measured.reset();
    auto task = runtime::spawn(loop_, [](WhatsNewContent c, WhatsNewServices s,
                                         std::optional<std::optional<double>>& out) -> runtime::Task<void> {
      out = co_await measureWhatsNewHeight(std::move(c), std::move(s));
    }(content, services_, measured));
    waitFor([&] { return measured.has_value(); });
  };
  measure();
  ASSERT_TRUE(measured);
  EXPECT_FALSE(*measured) << "no key window";

  makeApp();
  const std::size_t before = root_->view()->subviews().size();
  measure();
  ASSERT_TRUE(measured && *measured);
  EXPECT_GT(**measured, 60.0);
  EXPECT_LT(**measured, 400.0);
  EXPECT_EQ(root_->view()->subviews().size(), before) << "the measuring host is removed";
  EXPECT_TRUE(root_->children().empty());

  // A longer description measures taller.
  const double shortHeight = **measured;
  for (int i = 0; i < 12; ++i) content.description += " More words to wrap across the width of the phone.";
  measure();
  ASSERT_TRUE(measured && *measured);
  EXPECT_GT(**measured, shortHeight + 40);
}

TEST_F(WhatsNewSheetTest, TheButtonShowsOnlyWithATitleAndAValidLink) {
  static const struct {
    const char* name;
    std::optional<std::string> title, link;
    bool shown;
  } cases[] = {
      {"both", "Try it", "orda-zorb://voice", true},
      {"title only", "Try it", std::nullopt, false},
      {"link only", std::nullopt, "orda-zorb://voice", false},
      {"invalid link", "Try it", "not a link", false},
  };
  for (const auto& c : cases) {
    WhatsNewContent content{"b", "1", "2", "t", "d", {}, c.title, c.link};
    EXPECT_EQ(whatsNewShowsButton(content), c.shown) << c.name;
    makeApp();
    app_->setRoot(WhatsNewSheetContentView(content, services_));
    app_->advance(0.1);
    EXPECT_EQ(app_->find(ui::byId("whatsNew.button")) != nullptr, c.shown) << c.name;
  }
}

TEST_F(WhatsNewSheetTest, PresentsOnceRecordsOneDismissalAndOpensTheLinkAfterIt) {
  makeApp();
  WhatsNewHost& host = makeHost();
  Json first = sheetJson("first");
  first["buttonTitle"] = "Try it";
  first["buttonDeeplink"] = "orda-zorb://voice";
  first["image"] = web_.baseURL() + "/announcement.png";
  const Json config{{"sheets", Json::array({first, sheetJson("second")})}};
  services_.appVersion = "1.52";

  host.featureFlagsUpdated(config);
  waitFor([&] { return host.item.has_value(); });
  ASSERT_TRUE(host.item);
  EXPECT_EQ(host.item->id(), "first");
  ASSERT_TRUE(host.item->height);
  ASSERT_TRUE(host.item->content.image);
  EXPECT_EQ(ui::shownText(*app_->find(ui::byType("Label"), app_->find(ui::byId("whatsNew.title")))), "New in 1.52");
  EXPECT_EQ(host.detents.size(), 2u);
  EXPECT_EQ(host.detents[1].kind, Kind::height);

  // A stale update republishes the sheet on screen: no second load.
  host.featureFlagsUpdated(config);
  app_->advance(1);
  EXPECT_EQ(host.loads, 1);

  // The button closes the sheet first; the link follows 0.3 s later.
  // The smaller detent leaves the button's row under the bottom safe
  // area, as on the phone: the body scrolls it into reach.
  app_->drag(*app_->find(ui::byId("whatsNew.content")), {0, -150}, 0.3);
  app_->advance(1);
  ASSERT_TRUE(app_->tap(*app_->find(ui::byId("whatsNew.button"))));
  app_->advance(0.2);
  EXPECT_EQ(host.dismissedIDs(), std::vector<std::string>{"first"});
  EXPECT_TRUE(links_.empty());
  app_->advance(0.2);
  EXPECT_EQ(links_, std::vector<std::string>{"orda-zorb://voice"});

  // The next update publishes the second; closing it twice records it once.
  host.featureFlagsUpdated(config);
  waitFor([&] { return host.item.has_value(); });
  ASSERT_TRUE(host.item);
  EXPECT_EQ(host.item->id(), "second");
  ASSERT_TRUE(app_->tap(*app_->find(ui::byId("toolbarDismissButton.cancel"))));
  app_->advance(1);
  host.receive(WhatsNewSheet{"second", "1.0", "9.0", "t", "d", {}, {}, {}});
  waitFor([&] { return host.item.has_value(); });
  ASSERT_TRUE(app_->tap(*app_->find(ui::byId("toolbarDismissButton.cancel"))));
  app_->advance(1);
  EXPECT_EQ(host.dismissedIDs(), (std::vector<std::string>{"first", "second"}));

  // Nothing qualifies any more; a malformed config falls back to nothing.
  const std::size_t published = host.published.size();
  host.featureFlagsUpdated(config);
  host.featureFlagsUpdated(Json{{"sheets", 3}});
  EXPECT_EQ(host.published.size(), published);
  ASSERT_FALSE(host.logged.empty());
  EXPECT_EQ(host.logged.back(), (std::pair<int, std::string>{1, "FALLING BACK to default whats new"}));
}

// The development flag values, read by the flag client from a values file:
// the gate, the age parameters and the auth banner reach their readers, and
// the announcement is published with the picture the web server serves.
TEST_F(WhatsNewSheetTest, TheDevelopmentFlagValuesDriveTheAnnouncementAndTheSignInScreen) {
  devbackend::serveAnnouncementPictures(web_);
  const auto path = dir_ / "development-flags.json";
  std::ofstream(path) << devbackend::developmentFlagValues(web_.baseURL()).dump();
  featureflags::FeatureFlagClient flags(clock_);
  featureflags::FeatureFlagOptions options;
  options.bootstrapPath = path.string();
  std::optional<std::string> failed = "not started";
  flags.start("test", std::nullopt, options, [&](std::optional<std::string> error) { failed = error; });
  ASSERT_FALSE(failed) << *failed;
  EXPECT_TRUE(flags.checkGate("allow_authless"));
  EXPECT_EQ(flags.getParameterStore("settings").getInt("minimum_age", 0), 13);
  EXPECT_TRUE(flags.getParameterStore("settings").getBool("is_age_verification_enabled", false));
  auto banners = models::TrafficBannerConfig::fromDynamicConfig(
      Json::parse(flags.getDynamicConfig("traffic_banner_ios_config").value.dump()), {});
  ASSERT_TRUE(banners);
  ASSERT_TRUE(banners->banner("auth"));
  EXPECT_FALSE(banners->banner("chat"));

  makeApp();
  WhatsNewHost& host = makeHost();
  host.featureFlagsUpdated(Json::parse(flags.getDynamicConfig(kWhatsNewConfigName).value.dump()));
  waitFor([&] { return host.item.has_value(); });
  ASSERT_TRUE(host.item);
  EXPECT_EQ(host.item->id(), "voice-mode");
  ASSERT_TRUE(host.item->content.image);
  EXPECT_EQ(host.item->content.image->size().width * host.item->content.image->scale(), 640);
}

TEST_F(WhatsNewSheetTest, NothingOnTheFirstOpen) {
  defaults_->set(kAppOpenCountKey, 1);
  makeApp();
  WhatsNewHost& host = makeHost();
  host.featureFlagsUpdated(Json{{"sheets", Json::array({sheetJson("a")})}});
  app_->advance(1);
  EXPECT_TRUE(host.published.empty());
}

// The sheet as presented, on phone and tablet, light and dark, under the
// build folder's renders/whats_new.
TEST_F(WhatsNewSheetTest, Pictures) {
  auto made = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(made.ok());
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts = std::move(made.value());
  ui::RenderOptions options;
  options.fonts = fonts.get();
  const std::filesystem::path out = std::filesystem::path(ZORB_RENDER_DIR) / "whats_new";
  std::filesystem::create_directories(out);
  Json sheet = sheetJson("pictures");
  sheet["image"] = web_.baseURL() + "/announcement.png";
  sheet["buttonTitle"] = "Try voice";
  sheet["buttonDeeplink"] = "orda-zorb://voice";
  static const struct {
    const char* name;
    ui::Size screen;
    ui::EdgeInsets safeArea;
    bool pad;
  } devices[] = {{"phone", {390, 844}, {47, 0, 34, 0}, false}, {"tablet", {1024, 1366}, {24, 0, 20, 0}, true}};
  for (const auto& device : devices) {
    for (bool dark : {false, true}) {
      ui::TraitCollection traits = device.pad ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      makeApp({.screen = device.screen, .safeArea = device.safeArea, .traits = traits, .measurer = fonts.get()});
      WhatsNewHost& host = makeHost(device.pad);
      host.featureFlagsUpdated(Json{{"sheets", Json::array({sheet})}});
      waitFor([&] { return host.item.has_value(); });
      ASSERT_TRUE(host.item);
      ui::View* contentView = app_->find(ui::byId("whatsNew.content"));
      ui::View* titleView = app_->find(ui::byId("whatsNew.navigationTitle"));
      ui::View* imageView = app_->find(ui::byId("whatsNew.image"));
      ui::View* buttonView = app_->find(ui::byId("whatsNew.button"));
      ASSERT_TRUE(contentView && titleView && imageView && buttonView);
      const ui::Rect content = app_->frameInWindow(*contentView);
      const ui::Rect title = app_->frameInWindow(*titleView);
      EXPECT_NEAR(title.midX(), content.midX(), 1.0) << "the title is centred over the body";
      const ui::Rect image = app_->frameInWindow(*imageView);
      EXPECT_NEAR(image.minX() - content.minX(), 20, 1.0) << "20 points of padding";
      const ui::Rect button = app_->frameInWindow(*buttonView);
      EXPECT_NEAR(button.maxX(), image.maxX(), 1.0) << "the button sits at the trailing edge";
      auto written = ui::ViewRenderer::writePng(
          app_->window(), out / (std::string(device.name) + (dark ? "_dark" : "_light") + ".png"), options);
      ASSERT_TRUE(written.ok()) << written.error().describe();
      host_.reset();
    }
  }
}

}  // namespace
}  // namespace zorb::session::screens
